/*
 * Lays out the settings window's traffic page at fixed pixel positions and fills it by label name.
 * Labels that change get object names, and SetText and Text look them up among direct children, so
 * Refresh, UpdateLive and ApplyLimit depend on the names the Build methods give. Refresh reads the
 * month file for dates and sums, keeps the sums for the bars, reapplies both limits and reloads
 * the chart, while UpdateLive rewrites only the session total. ApplyLimit sends a field's limit
 * and its side's sum to CTrafficLimit, which stores it and returns the scale texts and bar values.
 */
#include "ui/config/CTrafficPage.h"

#include "app/CConfig.h"
#include "dialup/CTrafficCounters.h"
#include "dialup/CTrafficFiles.h"
#include "dialup/CTrafficLimit.h"
#include "ui/config/CDailyTrafficChart.h"
#include "ui/controls/CEditEx.h"
#include "ui/controls/CHoverButton.h"
#include "ui/controls/CMacProgressCtrl.h"
#include "ui/controls/CTextStatic.h"

#include <charconv>
#include <ctime>
#include <string>

namespace brivex {

namespace {

constexpr std::uint32_t kLabelColour = 0x4A2E12;    // deep navy on the pale panel (0x00BBGGRR)
constexpr std::uint32_t kHeadingColour = 0x005AC0;  // dark orange headings
constexpr std::uint32_t kNoteColour = 0xE8D9B4;     // pale blue on the dark band below the panel
constexpr std::uint32_t kBarColour[2] = {0xE5881E, 0x007CF5};  // the chart's download and upload colours
// Row height of every label, and the vertical bars' top and height in pixels.
constexpr int kRow = 15;
constexpr int kBarTop = 18;
constexpr int kBarHeight = 96;
constexpr const ProfileKey* kLimitKey[2] = {&keys::DownloadMax, &keys::UploadMax};

// The field is read as the C library reads a number in the C locale:
// leading digits and a point, whatever the user's locale says; anything
// unreadable is 0 and so falls back to the default.
double ReadLimit(const std::string& typed)
{
    // from_chars reads the longest number it can and stops there: "1.2.3" gives 1.2, while "" or
    // "." fail and give 0.
    double value = 0;
    const auto [end, ec] = std::from_chars(typed.data(), typed.data() + typed.size(), value);
    return ec == std::errc() ? value : 0;
}

// What the limit field shows: the C locale's digits too.
QString Limit(double value)
{
    // Whole values print without a point and others with one decimal: 100 gives "100", 7.5 gives
    // "7.5".
    return QString::number(value, 'f', value == static_cast<double>(static_cast<long long>(value)) ? 0 : 1);
}

}  // namespace

CTrafficPage::CTrafficPage(CTrafficCounters* counters, QWidget* parent)
    : QWidget(parent), m_counters(counters)
{
    // The limits the user set last time come back with the window.
    m_limit[kDown] = CConfig::Int(keys::DownloadMax);
    m_limit[kUp] = CConfig::Int(keys::UploadMax);
    BuildPeriodAndLimits();
    BuildTransfer();
    BuildBars();
    m_chart = new CDailyTrafficChart(this);
    m_chart->setObjectName("dailyChart");
    // The chart takes the page's whole width between the session line and
    // the note: a value scale, a bar pair for every day and its figures line.
    m_chart->setGeometry(0, 168, 328, 66);
    // The note starts at y 234, just under the chart's 66 pixels.
    CTextStatic* note = Label(QString::fromLatin1(kNote), 8, 234, 312, "note");
    note->SetAlignment(CTextStatic::kAlignCentre);
    note->SetTextColor(kNoteColour);
}

CTextStatic* CTrafficPage::Label(const QString& text, int x, int y, int w, const char* name)
{
    auto* label = new CTextStatic(this);
    label->SetTransparent(true);
    label->SetTextColor(kLabelColour);
    label->SetAlignment(CTextStatic::kAlignLeft);
    label->SetTextFont(-10, 400, "Sans");
    label->setGeometry(x, y, w, kRow);
    label->SetText(text, false);
    // Only named labels can be found by SetText and Text; unnamed ones keep the text they were
    // built with.
    if (name != nullptr)
        label->setObjectName(name);
    return label;
}

CTextStatic* CTrafficPage::Heading(const QString& text, int y, int w)
{
    CTextStatic* heading = Label(text, 4, y, w);
    heading->SetTextColor(kHeadingColour);
    heading->SetTextFont(-9, 700, "Sans");
    return heading;
}

void CTrafficPage::BuildPeriodAndLimits()
{
    Heading("Date :", 4, 48);
    Label("Start :", 52, 4, 60);
    Label("", 116, 4, 100, "start");
    Label("End :", 52, 4 + kRow, 60);
    Label("", 116, 4 + kRow, 100, "end");

    Heading("Limit :", 40, 48);
    const char* names[2] = {"Download :", "Upload :"};
    for (int side = kDown; side <= kUp; ++side) {
        const int y = 38 + side * 20;
        Label(names[side], 52, y + 2, 66);
        auto* field = new CEditEx(this);
        field->setGeometry(118, y, 46, 18);
        field->SetMaxLength(9);
        // Only digits and points can be typed, at most 9 characters.
        field->SetValidator([](const QString&, QChar c) { return c.isDigit() || c == '.'; });
        field->SetText(Limit(m_limit[side]));
        m_limitField[side] = field;
        Label("MB", 166, y + 2, 20);
        auto* apply = new CHoverButton(this);
        apply->LoadBitmap(133);
        apply->move(186, y);
        apply->SetTooltipText("Setting OK");
        // side is captured by value so each button applies its own limit; the buttons call
        // ApplyLimit directly, not ApplyDownloadLimit or ApplyUploadLimit.
        connect(apply, &QAbstractButton::clicked, this, [this, side] { ApplyLimit(static_cast<Side>(side)); });
        m_limitApply[side] = apply;
    }
}

void CTrafficPage::BuildTransfer()
{
    Heading("Transfer :", 84, 48);
    const char* captions[3] = {"Download :", "Upload :", "Total :"};
    const char* names[3] = {"download", "upload", "total"};
    for (int i = 0; i < 3; ++i) {
        const int y = 84 + i * kRow;
        Label(captions[i], 52, y, 66);
        // These names are the ones Refresh writes to; the sums are right-aligned so their digits
        // line up.
        Label("0", 118, y, 70, names[i])->SetAlignment(CTextStatic::kAlignRight);
        Label("Bytes", 192, y, 40);
    }
    Heading("Current Session :", 138, 110);
    Label("Total :", 116, 152, 50);
    Label("0", 150, 152, 70, "session")->SetAlignment(CTextStatic::kAlignRight);
    Label("Bytes", 224, 152, 40);
}

void CTrafficPage::BuildBars()
{
    const char* headings[2] = {"<Download>", "<Upload>"};
    const char* names[2][2] = {{"downTop", "downMiddle"}, {"upTop", "upMiddle"}};
    for (int side = kDown; side <= kUp; ++side) {
        const int x = 234 + side * 48;
        CTextStatic* heading = Label(headings[side], x - 2, 2, 46);
        heading->SetTextFont(-8, 400, "Sans");
        heading->SetAlignment(CTextStatic::kAlignLeft);
        heading->SetTextColor(kHeadingColour);
        auto* bar = new CMacProgressCtrl(this);
        bar->SetVertical(true);
        bar->SetBarColor(kBarColour[side]);
        bar->setGeometry(x, kBarTop + 4, 10, kBarHeight);
        m_bar[side] = bar;
        // Each scale label sits beside the bar at its top, middle and bottom,
        // the number above its unit so long limits still fit.
        const int ys[3] = {kBarTop, kBarTop + kBarHeight / 2 - 6, kBarTop + kBarHeight - 6};
        for (int i = 0; i < 3; ++i) {
            // Labels sit at y 18, 60 and 108; the top and middle ones are named for ApplyLimit to
            // fill, and the bottom one stays "0 MB".
            CTextStatic* label = Label(i == 2 ? "0 MB" : "", x + 12, ys[i], 40, i == 2 ? nullptr : names[side][i]);
            label->SetTextFont(-9, 400, "Sans");
            label->resize(36, i == 2 ? 12 : 22);
            if (i < 2)
                label->SetCustomFormat(CTextStatic::kFormatWordBreak);
            if (i < 2)
                label->SetAlignment(CTextStatic::kAlignCustom);
        }
    }
}

void CTrafficPage::Refresh()
{
    Refresh(std::time(nullptr));
}

void CTrafficPage::Refresh(std::time_t now)
{
    const std::string file = CTrafficFiles::MonthFile();
    const CTrafficMonth::SSummary month = CTrafficMonth::Read(file, now);
    SetText("start", month.start);
    SetText("end", month.end);
    SetText("download", CTrafficMonth::FormatBytes(static_cast<double>(month.download)));
    SetText("upload", CTrafficMonth::FormatBytes(static_cast<double>(month.upload)));
    SetText("total", CTrafficMonth::FormatBytes(static_cast<double>(month.total)));
    m_sum[kDown] = month.download;
    m_sum[kUp] = month.upload;
    // The sums are stored first because ApplyLimit places the bars from them; it also rereads the
    // fields, so whatever they hold now is applied and stored.
    ApplyLimit(kDown);
    ApplyLimit(kUp);
    std::tm local{};
    localtime_r(&now, &local);
    // The chart's today comes from the same now, so it matches the period's end date.
    m_chart->SetDays(CTrafficMonth::Daily(CTrafficFiles::ReadAll(file), now), local.tm_mday);
    UpdateLive();
}

void CTrafficPage::UpdateLive()
{
    double total = 0;
    // With no counters the session total shows "0".
    if (m_counters != nullptr)
        total = static_cast<double>(m_counters->bytesSent.load()) + static_cast<double>(m_counters->bytesReceived.load());
    SetText("session", CTrafficMonth::FormatBytes(total));
}

void CTrafficPage::ApplyDownloadLimit()
{
    ApplyLimit(kDown);
}

void CTrafficPage::ApplyUploadLimit()
{
    ApplyLimit(kUp);
}

void CTrafficPage::ApplyLimit(Side side)
{
    // The typed text goes through ReadLimit and, with the side's month sum, to
    // CTrafficLimit::ApplyAndStore. The scale labels, bar range, bar position and the field are
    // then rewritten from its result, so the field shows the limit kept, not the text typed.
    const double limit = ReadLimit(m_limitField[side]->Text().toStdString());
    const CTrafficLimit::SDisplay d = CTrafficLimit::ApplyAndStore(*kLimitKey[side], limit, m_sum[side]);
    m_limit[side] = d.limit;
    SetText(side == kDown ? "downTop" : "upTop", d.top + " MB");
    SetText(side == kDown ? "downMiddle" : "upMiddle", d.middle + " MB");
    m_bar[side]->SetRange(0, d.rangeMax);
    m_bar[side]->SetPos(d.position);
    m_limitField[side]->SetText(Limit(d.limit));
}

void CTrafficPage::SetText(const char* name, const std::string& text)
{
    // Only direct children are searched; an unknown name changes nothing.
    if (auto* label = findChild<CTextStatic*>(name, Qt::FindDirectChildrenOnly))
        label->SetText(QString::fromStdString(text), false);
}

QString CTrafficPage::Text(const char* name) const
{
    const auto* label = findChild<CTextStatic*>(name, Qt::FindDirectChildrenOnly);
    // Empty text when no label has that name.
    return label != nullptr ? label->Text() : QString();
}

}  // namespace brivex
