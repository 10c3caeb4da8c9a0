#include "ui/main/CMainControls.h"

#include "ui/controls/CEditEx.h"
#include "ui/controls/CHoverButton.h"
#include "ui/controls/CMacProgressCtrl.h"
#include "ui/controls/CTextStatic.h"
#include "ui/skin/CSkin.h"
#include "ui/skin/CSkinCatalogue.h"

#include <QLabel>
#include <QTimer>

namespace brivex {

namespace {

// The status texts are dark ink on the skin's light panel.
constexpr std::uint32_t kInk = 0x00382A0E;
constexpr std::uint32_t kProgressColour = 0x00D6A800;  // RGB 0, 168, 214 as a COLORREF
constexpr int kNoticeLine = 2;
// A little after the notice line's own five seconds.
constexpr int kNoticeCheckMs = CTextStatic::kClearDelayMs + 100;

// One row of the button layout: control id, skin bitmap resource, tooltip, and top-left position
// in window pixels.
struct ButtonPlace {
    int id;
    int bitmap;
    const char* tooltip;
    int x, y;
};

// The traffic button has no place of its own in the layout: it sits in the
// button row right of Recharge, where the row has room.
constexpr ButtonPlace kButtons[] = {
    {CMainControls::kExit, 145, "Exit !", 163, 4},
    {CMainControls::kMinimise, 146, "Minimize", 147, 4},
    {CMainControls::kHelp, 339, "Help", 131, 4},
    {CMainControls::kConnect, 147, "Connect", 130, 158},
    {CMainControls::kDisconnect, 148, "Disconnect", 130, 158},
    {CMainControls::kRecharge, 318, "RCV/STV Activation", 97, 156},
    {CMainControls::kOwnNumber, 341, "Get Phone Number", 10, 156},
    {CMainControls::kBalance, 340, "Get Balance", 39, 156},
    {CMainControls::kSettings, 151, "Setting", 68, 156},
};

// These ids get buttons that are never shown; they live in m_others, so Button(), ButtonId and
// DisableAllButtons never see them.
constexpr int kHiddenButtons[] = {1017, 1034, 1067, CMainControls::kVolumeUp, CMainControls::kVolumeDown, 1075};

// Geometry of one indicator label in window pixels: x, y, width, height.
struct IndicatorPlace {
    int id, x, y, w, h;
};

// Each label is created hidden; the data-rate bar takes nearly the same bottom strip as the
// progress bar.
constexpr IndicatorPlace kIndicators[] = {
    {1041, 29, 36, 15, 11}, {1117, 46, 35, 13, 13}, {1044, 60, 37, 13, 11},  {1043, 74, 36, 14, 13},
    {1121, 90, 38, 17, 13}, {1042, 108, 35, 43, 13}, {1040, 136, 38, 19, 13}, {1045, 29, 115, 12, 12},
    {1046, 45, 115, 12, 12}, {1128, 140, 114, 17, 13}, {1120, 0, 0, 1, 1},   {CMainControls::kDataRateBar, 8, 310, 171, 10},
};

}  // namespace

// The view area and progress bar are created after the lines and buttons, so they stack above them
// among the window's children.
CMainControls::CMainControls(QWidget* window) : QObject(window), m_window(window)
{
    MakeIndicators();
    MakeTextLines();
    MakeButtons();
    // A hidden, focusable container; the keypad view is later created as its child, and
    // ShowVoiceArea reveals it.
    m_viewArea = new QWidget(window);
    m_viewArea->setObjectName("viewArea");
    m_viewArea->setGeometry(13, 194, 160, 105);
    m_viewArea->setFocusPolicy(Qt::StrongFocus);
    m_viewArea->hide();
    // Starts hidden; ShowProgress shows it and hides the data-rate bar in the same call.
    auto* progress = new CMacProgressCtrl(window);
    progress->setGeometry(9, 310, 168, 8);
    progress->SetBarColor(kProgressColour);
    progress->SetStep(1);
    progress->hide();
    m_progress = progress;
}

// Registers the button under its id; a second call with the same id replaces the map entry while
// the earlier widget stays a child of the window.
CHoverButton* CMainControls::MakeButton(int id, int bitmap, const char* tooltip, int x, int y)
{
    auto* button = new CHoverButton(m_window);
    button->move(x, y);
    button->LoadBitmap(bitmap);
    button->SetTooltipText(QString::fromUtf8(tooltip));
    button->setObjectName(QString("button%1").arg(id));
    m_buttons[id] = button;
    return button;
}

// Hidden buttons get no bitmap, tooltip or place and go into m_others, so only Control() can find
// them.
void CMainControls::MakeHiddenButton(int id)
{
    auto* button = new CHoverButton(m_window);
    button->setObjectName(QString("button%1").arg(id));
    button->hide();
    m_others[id] = button;
}

void CMainControls::MakeButtons()
{
    for (const ButtonPlace& place : kButtons)
        MakeButton(place.id, place.bitmap, place.tooltip, place.x, place.y);
    // Traffic statistics: the button row is full, so it sits in the title
    // band beside Help.
    MakeButton(kTraffic, CSkinCatalogue::kTrafficButton, "Traffic", 115, 4);
    // The phonebook window at any time once the phonebooks are read: in the
    // title band too, left of the traffic button.
    MakeButton(kPhonebook, CSkinCatalogue::kPhonebookButton, "Phonebook", 99, 4)->setEnabled(false);
    // The new-mark badge sits over the phonebook button's top right, at x 99+10 = 109, y 4-3 = 1,
    // 9 by 9 pixels. It ignores the mouse, so clicks on it reach the button.
    m_phonebookMark = new QLabel(m_window);
    m_phonebookMark->setObjectName(QStringLiteral("phonebookMark"));
    m_phonebookMark->setPixmap(CSkin::Bitmap(CSkinCatalogue::kNewMark));
    m_phonebookMark->setGeometry(99 + 10, 4 - 3, 9, 9);
    m_phonebookMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_phonebookMark->hide();
    for (int id : kHiddenButtons)
        MakeHiddenButton(id);
    // Connect and Disconnect share one place at (130, 158); Disconnect starts hidden so only
    // Connect shows.
    m_buttons[kDisconnect]->hide();
    // Exactly these five make up the Tabs group that EnableGroup turns on and off together.
    for (int id : {kRecharge, kOwnNumber, kBalance, kSettings, kTraffic})
        m_buttons[id]->setEnabled(false);
}

// Contents scale to the label's box, so any bitmap fills it. The label ignores the mouse, so a
// press reaches the window, which drags on it.
QLabel* CMainControls::MakeIndicator(int id, int x, int y, int w, int h)
{
    auto* label = new QLabel(m_window);
    label->setGeometry(x, y, w, h);
    label->setScaledContents(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setObjectName(QString("indicator%1").arg(id));
    m_indicators[id] = label;
    return label;
}

void CMainControls::MakeIndicators()
{
    // Hidden until the indicator rules first show them, as the rules assume.
    for (const IndicatorPlace& place : kIndicators)
        MakeIndicator(place.id, place.x, place.y, place.w, place.h)->hide();
    // The data-rate bar takes the mouse for its tooltip.
    // The roaming mark only shows and hides; its picture is set once here.
    m_indicators[1117]->setPixmap(CSkin::Bitmap(CSkinCatalogue::kRoamingBitmap));
    // Mouse tracking delivers moves without a pressed button, which the main window's event filter
    // turns into the tooltip.
    m_indicators[kDataRateBar]->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_indicators[kDataRateBar]->setMouseTracking(true);
}

CTextStatic* CMainControls::MakeLine(int id, int x, int y, int w, int h)
{
    auto* line = new CTextStatic(m_window);
    line->setGeometry(x, y, w, h);
    line->SetTransparent(true);
    line->SetTextColor(kInk);
    line->SetTextFont(-11, 600, "DejaVu Sans");
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->setObjectName(QString("text%1").arg(id));
    m_others[id] = line;
    return line;
}

void CMainControls::MakeTextLines()
{
    m_lines[1] = MakeLine(kStatus1, 30, 54, 127, 40);
    // Line 1 holds two or three lines of text and reaches down behind line 2:
    // its text starts at the top so the two never overprint.
    m_lines[1]->SetAlignment(CTextStatic::kAlignCustom);
    m_lines[1]->SetCustomFormat(CTextStatic::kFormatCentre);
    m_lines[2] = MakeLine(kStatus2, 30, 79, 127, 17);
    m_lines[3] = MakeLine(kStatus3, 30, 96, 127, 17);
    // The connection time is not a status line: it has its own font and SetText writes it
    // directly, without the notice handling.
    m_time = MakeLine(kConnectionTime, 60, 114, 78, 14);
    m_time->SetTextFont(-13, 400, "DejaVu Serif");
    // The dial edit covers the status-line area at (32, 54), 120 by 59, and starts hidden;
    // ClearDialEdit empties and hides it again.
    m_dialEdit = new CEditEx(m_window);
    m_dialEdit->setGeometry(32, 54, 120, 59);
    m_dialEdit->SetTextFont(-14, 600, "DejaVu Sans Mono");
    m_dialEdit->hide();
    m_others[kDialEdit] = m_dialEdit;
}

void CMainControls::SetInitialIndicators(CWindowSeam& seam)
{
    // Pairs of id and value, fed to the seam in table order; ids 3 and 5 are not among the label
    // ids in kIndicators.
    static constexpr std::pair<int, std::uint8_t> kStart[] = {
        {1041, 99}, {3, 99}, {1043, 0}, {1045, 1}, {1046, 1}, {1121, 0}, {1128, 0}, {1117, 0}, {1044, 129}, {5, 128}};
    for (const auto& [id, value] : kStart)
        seam.SetIndicator(id, value);
}

// Lookups use find and return null for an unknown id instead of inserting an entry, as operator[]
// would.
CHoverButton* CMainControls::Button(int id) const
{
    auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

QLabel* CMainControls::Indicator(int control) const
{
    auto it = m_indicators.find(control);
    return it == m_indicators.end() ? nullptr : it->second;
}

CTextStatic* CMainControls::StatusLine(int line) const
{
    return line >= 1 && line <= 3 ? m_lines[line] : nullptr;
}

// The search order is buttons, indicators, the progress bar, the view area, then m_others. An id
// present in two places resolves to the first one found.
QWidget* CMainControls::Control(int id) const
{
    if (CHoverButton* button = Button(id))
        return button;
    if (QLabel* label = Indicator(id))
        return label;
    if (id == kProgress)
        return m_progress;
    if (id == kViewArea)
        return m_viewArea;
    auto it = m_others.find(id);
    return it == m_others.end() ? nullptr : it->second;
}

// A linear search over the visible buttons; 0 means the widget is none of them.
int CMainControls::ButtonId(const QObject* widget) const
{
    for (const auto& [id, button] : m_buttons)
        if (button == widget)
            return id;
    return 0;
}

// Unknown controls are skipped. A negative bitmap keeps the current picture and only shows or
// hides; a change for 1117 with bitmap -1 and visible true shows the roaming mark set at start.
void CMainControls::Apply(const std::vector<IndicatorChange>& changes)
{
    for (const IndicatorChange& change : changes) {
        QLabel* label = Indicator(change.control);
        if (label == nullptr)
            continue;
        if (change.bitmap >= 0)
            label->setPixmap(CSkin::Bitmap(change.bitmap));
        // Control 1120 stays hidden whatever the change asks.
        label->setVisible(change.visible && change.control != 1120);
    }
}

void CMainControls::SetStatusLine(int line, const std::string& text)
{
    CTextStatic* label = StatusLine(line);
    if (label == nullptr)
        return;
    const QString qtext = QString::fromStdString(text);
    // Line 1 wraps long texts; line 2 shows notices that pass; line 3 is plain.
    label->SetText(qtext, line == 1, line == kNoticeLine);
    // Empty texts and call texts start no check. Any other notice starts a timer of kClearDelayMs
    // plus 100 ms, which emits StatusCleared only if the line is empty by then. So a notice
    // replaced in the meantime is not reported as cleared, and the timer dies with this object.
    if (line == kNoticeLine && !qtext.isEmpty() && !CTextStatic::IsCallText(qtext)) {
        QTimer::singleShot(kNoticeCheckMs, this, [this, label] {
            if (label->Text().isEmpty())
                emit StatusCleared(kNoticeLine);
        });
    }
}

void CMainControls::Show(int id, bool show)
{
    if (QWidget* control = Control(id))
        control->setVisible(show);
}

void CMainControls::Enable(int id, bool enable)
{
    if (QWidget* control = Control(id))
        control->setEnabled(enable);
}

void CMainControls::EnableGroup(CWindowSeam::Buttons group, bool enable)
{
    using B = CWindowSeam::Buttons;
    switch (group) {
    case B::Connect:
        // Both connection buttons change together even though only one of them is visible at a
        // time.
        Enable(kConnect, enable);
        Enable(kDisconnect, enable);
        break;
    case B::Tabs:
        for (int id : {kSettings, kTraffic, kRecharge, kBalance, kOwnNumber})
            Enable(id, enable);
        break;
    case B::Volume:
        Enable(kVolumeUp, enable);
        Enable(kVolumeDown, enable);
        break;
    case B::History:
    case B::Menu:
        break;  // nothing visible carries these names
    }
}

// Only entries of m_buttons; hidden buttons in m_others keep their state.
void CMainControls::DisableAllButtons()
{
    for (const auto& [id, button] : m_buttons)
        button->setEnabled(false);
}

void CMainControls::SetText(int id, const std::string& text)
{
    // Checked in order: the time line, then a status line whose object name is text plus the id,
    // then the dial edit. Any other id is ignored; kStatus2 reaches m_lines[2] through
    // SetStatusLine and so gets the notice check.
    if (id == kConnectionTime) {
        m_time->SetText(QString::fromStdString(text), false, false);
        return;
    }
    for (int line = 1; line <= 3; ++line)
        if (m_lines[line]->objectName() == QString("text%1").arg(id)) {
            SetStatusLine(line, text);
            return;
        }
    if (id == kDialEdit)
        m_dialEdit->SetText(QString::fromStdString(text));
}

void CMainControls::SetVolumeLabels(const std::string& plus, const std::string& minus)
{
    // The volume buttons stay hidden; their labels are kept for the keypad view.
    static_cast<CHoverButton*>(m_others[kVolumeUp])->setText(QString::fromStdString(plus));
    // The casts rely on MakeHiddenButton having made both ids as CHoverButton.
    static_cast<CHoverButton*>(m_others[kVolumeDown])->setText(QString::fromStdString(minus));
}

void CMainControls::ShowProgress(bool show)
{
    m_progress->setVisible(show);
    // The data-rate bar shares the place of the progress bar.
    m_indicators[kDataRateBar]->setVisible(!show);
}

void CMainControls::ShowStatusLines(bool show)
{
    for (int line = 1; line <= 3; ++line)
        m_lines[line]->setVisible(show);
}

void CMainControls::ShowVoiceArea(bool show) { m_viewArea->setVisible(show); }

void CMainControls::FocusVoiceArea() { m_viewArea->setFocus(); }

// Raised each time it is shown, so it stays on top of its sibling widgets.
void CMainControls::SetPhonebookMark(bool marked)
{
    m_phonebookMark->setVisible(marked);
    if (marked)
        m_phonebookMark->raise();
}

// isHidden reads the label's own hidden flag, so the answer stays right while the main window
// itself is hidden in the tray.
bool CMainControls::PhonebookMarked() const { return !m_phonebookMark->isHidden(); }

void CMainControls::ClearDialEdit()
{
    // The edit is hidden as well as emptied, so it no longer covers the status lines beneath it.
    m_dialEdit->Clear();
    m_dialEdit->hide();
}

}  // namespace brivex
