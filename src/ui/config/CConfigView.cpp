/*
 * Builds the settings dialog, whose tabs open the pages 1, 2, 5 and 6 (version texts, account
 * fields, preferred mode, always-on-top), plus a traffic page numbered 9. Each tabbed page's
 * widgets are gathered in the m_pages slot that PageSlot gives. ShowPage hides everything, reloads
 * that page's values from the stored profile and shows only its widgets. Apply writes the current
 * page's values through CConfig. A preferred-mode change is also posted to the modem worker, whose
 * answer comes back later through OnNotify.
 */
#include "ui/config/CConfigView.h"

#include "app/CConfig.h"
#include "app/CDebugViews.h"
#include "app/LogLevel.h"
#include "dialup/CConnectionThread.h"
#include "modem/CEngine.h"
#include "modem/WorkerCommands.h"
#include "ui/common/CMessageBoxes.h"
#include "ui/config/CPrefModeChoice.h"
#include "ui/config/CTrafficPage.h"
#include "ui/controls/CEditEx.h"
#include "ui/controls/CHoverButton.h"
#include "ui/controls/CTextStatic.h"

#include <QBitmap>
#include <QComboBox>
#include <QFile>
#include <QPainter>

namespace brivex {

namespace {

constexpr std::uint32_t kLabelColour = 0x4A2E12;        // 0x00BBGGRR, deep navy on the pale panel
constexpr std::uint32_t kSeparatorColour = 0xFFA586;    // 0x00BBGGRR
constexpr int kSkin = 173;
constexpr int kApplyBitmap = 174;
constexpr int kCloseBitmap = 145;
constexpr int kMaxAccountLength = 63;
constexpr const char* kToolVersion = "Tool Ver : 3.4.";
constexpr const char* kToolBuild = "03";
constexpr const char* kHwVersion = "HW Ver : TRM-410Z v1.0";
// The data connection is being set up (1) or is up (2).
constexpr std::uint8_t kLinkConnecting = 1;
constexpr std::uint8_t kLinkUp = 2;

// Maps the page numbers 1, 2, 5 and 6 to slots 0 to 3 of m_pages; every other number, the traffic
// page 9 included, gives -1.
int PageSlot(int page)
{
    switch (page) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 5:
        return 2;
    case 6:
        return 3;
    default:
        return -1;
    }
}

// The height of the dotted separator that paintEvent draws on pages 2, 5 and 6; -1 means no line,
// as on page 1 and the traffic page.
int SeparatorY(int page)
{
    switch (page) {
    case 2:
        return 156;
    case 5:
        return 134;
    case 6:
        return 110;
    default:
        return -1;
    }
}

}  // namespace

// A page of 0 or less opens page 1, and ShowPage then sets m_page to 1. The traffic page must
// exist before ShowPage runs, because HideAllPages hides it. It gets no counters when there is no
// connection thread.
CConfigView::CConfigView(CEngine& engine, CConnectionThread* connection, int page, QWidget* parent)
    : CSkinnedDialog(parent, &engine.State(), kKindRecharge, false),
      m_engine(engine),
      m_connection(connection),
      m_page(page <= 0 ? kPageNotChosen : page)
{
    setWindowTitle("Brivex");
    setFixedSize(kWidth, kHeight);
    SetBackground(kSkin, Background::Shaped);
    if (parent != nullptr)
        move(parent->window()->pos() + QPoint(-80, 10));
    BuildChrome();
    BuildAbout();
    BuildAccount();
    BuildChoices();
    m_traffic = new CTrafficPage(connection != nullptr ? &connection->Counters() : nullptr, this);
    m_traffic->setGeometry(8, 53, 328, 252);
    LoadStoredChoices();
    ShowPage(m_page == kPageNotChosen ? 1 : m_page);
}

CConfigView::~CConfigView() = default;

// All labels share colour, left alignment, font and an 18-pixel height; only text, position and
// width vary.
CTextStatic* CConfigView::Label(const QString& text, int x, int y, int w)
{
    auto* label = new CTextStatic(this);
    label->SetTransparent(true);
    label->SetTextColor(kLabelColour);
    label->SetAlignment(CTextStatic::kAlignLeft);
    label->SetTextFont(-12, 400, "Sans");
    label->setGeometry(x, y, w, 18);
    label->SetText(text, false);
    return label;
}

void CConfigView::BuildChrome()
{
    // Each entry holds the page number, tab bitmap, x position and tooltip; the buttons are
    // created below. These page numbers are the ones PageSlot and ShowPage expect.
    m_tabs = {{1, 274, 10, "About", nullptr},
              {2, 275, 62, "Basic", nullptr},
              {5, 276, 114, "Advanced", nullptr},
              {6, 277, 166, "User", nullptr}};
    for (STab& tab : m_tabs) {
        tab.button = new CHoverButton(this);
        tab.button->LoadBitmap(tab.bitmap);
        tab.button->move(tab.x, 26);
        tab.button->SetTooltipText(tab.tooltip);
        const int page = tab.page;
        // The page is copied into the lambda, so each tab opens its own page.
        connect(tab.button, &QAbstractButton::clicked, this, [this, page] { ShowPage(page); });
    }
    m_close = new CHoverButton(this);
    m_close->LoadBitmap(kCloseBitmap);
    m_close->move(316, 4);
    m_close->SetTooltipText("Exit !");
    connect(m_close, &QAbstractButton::clicked, this, &QDialog::reject);

    m_apply = new CHoverButton(this);
    m_apply->LoadBitmap(kApplyBitmap);
    m_apply->move(158, 280);
    m_apply->SetTooltipText("Setting OK");
    connect(m_apply, &QAbstractButton::clicked, this, &CConfigView::OnApply);
}

void CConfigView::BuildAbout()
{
    // The modem software version is read from the profile once, at construction.
    const QString sw = QString::asprintf("SW Ver : %s", CConfig::Text(keys::ModemSwVer).c_str());
    // The fourth label starts empty, but VersionText can still read it.
    const QString texts[4] = {QString(kToolVersion) + kToolBuild, sw, kHwVersion, QString()};
    for (int i = 0; i < 4; ++i) {
        m_versions[i] = Label(texts[i], 40, 86 + i * 26, 270);
        m_pages[0].push_back(m_versions[i]);
    }
}

void CConfigView::BuildAccount()
{
    const char* captions[3] = {"UserName :", "Password :", "ServiceNum :"};
    for (int i = 0; i < 3; ++i) {
        const int y = 76 + i * 26;
        m_pages[1].push_back(Label(captions[i], 24, y + 1, 100));
        auto* field = new CEditEx(this);
        // chopped(2) drops the trailing " :", so "UserName :" gives the field the caption
        // "UserName".
        field->SetCaption(QString::fromLatin1(captions[i]).chopped(2));
        field->setGeometry(124, y, 190, 20);
        field->SetMaxLength(kMaxAccountLength);
        m_account[i] = field;
        m_pages[1].push_back(field);
    }
    // Index 1 is the password row.
    m_account[1]->SetPasswordMode(true);
}

void CConfigView::BuildChoices()
{
    m_pages[2].push_back(Label("Pref Mode :", 24, 90, 110));
    m_prefMode = new QComboBox(this);
    m_prefMode->setGeometry(140, 88, 160, 22);
    m_prefMode->setAccessibleName(QStringLiteral("Pref Mode"));
    // The combo's index order is that of kEntryTexts, which ApplyPrefMode casts directly to
    // CPrefModeChoice::Entry.
    for (const char* text : CPrefModeChoice::kEntryTexts)
        m_prefMode->addItem(text);
    m_pages[2].push_back(m_prefMode);

    m_pages[3].push_back(Label("Always On Top :", 24, 72, 120));
    m_top = new QComboBox(this);
    m_top->setGeometry(150, 70, 100, 22);
    m_top->setAccessibleName(QStringLiteral("Always On Top"));
    m_top->addItem("OFF");
    m_top->addItem("ON");
    m_pages[3].push_back(m_top);
}

void CConfigView::LoadStoredChoices()
{
    FillAccount();
    // Besides filling widgets, this copies the stored DTMF mode into the engine's shared state.
    m_engine.State().dtmfMode = CConfig::DtmfMode();
    FillPrefMode();
    // Only a stored 1 shows ON; any other value shows OFF.
    m_top->setCurrentIndex(CConfig::Int(keys::Top) == 1 ? 1 : 0);
}

void CConfigView::FillAccount()
{
    m_userName = CConfig::Text(keys::UserName);
    m_password = CConfig::Text(keys::Password);
    m_phoneNumber = CConfig::Text(keys::PhoneNumber);
    m_account[0]->SetText(QString::fromStdString(m_userName));
    m_account[1]->SetText(QString::fromStdString(m_password));
    m_account[2]->SetText(QString::fromStdString(m_phoneNumber));
}

void CConfigView::FillPrefMode()
{
    const int prefMode = CConfig::Number(keys::PrefMode);
    const int hybrid = CConfig::Int(keys::Hybrid);
    m_prefMode->setCurrentIndex(CPrefModeChoice::FromProfile(prefMode, hybrid));
    // A locked profile still shows its choice, but its combo is disabled.
    m_prefMode->setEnabled(!CPrefModeChoice::Locked(prefMode, hybrid));
}

std::vector<QWidget*>& CConfigView::PageWidgets(int page)
{
    // The page must be one that PageSlot maps to a slot; ShowPage checks this before calling.
    return m_pages[PageSlot(page)];
}

CHoverButton* CConfigView::TabButton(int page) const
{
    for (const STab& tab : m_tabs) {
        if (tab.page == page)
            return tab.button;
    }
    return nullptr;
}

QString CConfigView::VersionText(int index) const
{
    return index >= 0 && index < 4 ? m_versions[index]->Text() : QString();
}

void CConfigView::HideAllPages()
{
    for (auto& widgets : m_pages) {
        for (QWidget* w : widgets)
            w->hide();
    }
    m_traffic->hide();
    m_apply->hide();
    // Every tab is re-enabled here so that ShowPage can disable just the current one.
    for (STab& tab : m_tabs)
        tab.button->setEnabled(true);
}

void CConfigView::ShowPage(int page)
{
    HideAllPages();
    if (CHoverButton* tab = TabButton(page))
        tab->setEnabled(false);
    // Each visit reloads the page from the profile, so unapplied edits are dropped when another
    // page is shown.
    if (page == 2)
        FillAccount();
    else if (page == 5)
        FillPrefMode();
    else if (page == 6)
        m_top->setCurrentIndex(CConfig::Int(keys::Top) == 1 ? 1 : 0);
    if (PageSlot(page) >= 0) {
        for (QWidget* w : PageWidgets(page))
            w->show();
        // Page 1 has nothing to apply, so the Apply button stays hidden there.
        if (page != 1)
            m_apply->show();
    } else if (page == 9) {
        m_traffic->show();
        m_traffic->Refresh();
    }
    // Pages 4 and 7 are reserved numbers: nothing shows on them.
    m_page = page;
    update();
}

void CConfigView::OnApply()
{
    // Disabled while the change is made; each page says whether it may be
    // pressed again (after a refused modem change it may not).
    m_apply->setEnabled(false);
    // Pages without an apply step keep the button enabled.
    bool again = true;
    switch (m_page) {
    case 2:
        again = ApplyAccount();
        break;
    case 5:
        again = ApplyPrefMode();
        break;
    case 6:
        again = ApplyTop();
        break;
    default:
        break;
    }
    m_apply->setEnabled(again);
}

bool CConfigView::ApplyAccount()
{
    std::string* values[3] = {&m_userName, &m_password, &m_phoneNumber};
    const ProfileKey* keysOf[3] = {&keys::UserName, &keys::Password, &keys::PhoneNumber};
    for (int i = 0; i < 3; ++i) {
        *values[i] = m_account[i]->Text().left(kMaxAccountLength).toStdString();
        CConfig::Write(*keysOf[i], *values[i]);
    }
    if (m_connection != nullptr)
        m_connection->SetAccount({m_phoneNumber, m_userName, m_password});
    CMessageBoxes::Show(this, kSaved, CMessageBoxes::Icon::Information);
    return true;
}

bool CConfigView::LinkBusy() const
{
    const std::uint8_t state = m_engine.State().connectionState.load();
    return state == kLinkConnecting || state == kLinkUp;
}

bool CConfigView::ApplyPrefMode()
{
    // While the link is connecting or up, nothing is written; returning true keeps Apply usable
    // for a later try.
    if (LinkBusy()) {
        CMessageBoxes::Show(this, kConnecting, CMessageBoxes::Icon::Warning);
        return true;
    }
    const int index = m_prefMode->currentIndex();
    // An index outside the entries, such as -1 from an empty combo, refuses the change and leaves
    // Apply disabled.
    if (index < 0 || index >= static_cast<int>(CPrefModeChoice::kEntryTexts.size())) {
        CMessageBoxes::Show(this, kCannotModify, CMessageBoxes::Icon::Error);
        return false;
    }
    const CPrefModeChoice::SStored stored = CPrefModeChoice::ToProfile(static_cast<CPrefModeChoice::Entry>(index));
    CConfig::Write(keys::PrefMode, stored.prefMode);
    CConfig::Write(keys::Hybrid, stored.hybrid);
    // A connection may have started while the values were written: the
    // modem is then left alone, though the profile already holds the choice.
    if (LinkBusy()) {
        CMessageBoxes::Show(this, kConnecting, CMessageBoxes::Icon::Warning);
        return true;
    }
    BX_LOG(LEVEL_ST, "Pref mode %s/%s queued", stored.prefMode, stored.hybrid);
    // The worker's result comes back as notification 2 or 0xFFFFFFFF.
    m_engine.Worker().PostCommand(DM_PREF_CM_SYS_SEL);
    return true;
}

bool CConfigView::ApplyTop()
{
    const bool on = m_top->currentIndex() == 1;
    // The flag is set on the top-level window of the dialog's parent. Without a parent nothing
    // changes, but the saved message still shows.
    QWidget* main = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (main != nullptr) {
        const bool visible = main->isVisible();
        main->setWindowFlag(Qt::WindowStaysOnTopHint, on);
        // Changing a window flag hides the window; it comes back where it was.
        if (visible)
            main->show();
        // The choice is stored only when the window really took the flag.
        if (main->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
            CConfig::Write(keys::Top, on ? "1" : "0");
    }
    CMessageBoxes::Show(this, kSaved, CMessageBoxes::Icon::Information);
    return true;
}

void CConfigView::OnNotify(std::uintptr_t wParam, std::intptr_t /*lParam*/)
{
    // 2 and 0xFFFFFFFF answer the posted preferred-mode command; 4 and 44 reach the traffic page
    // only while it is shown.
    switch (wParam) {
    case 2:
        CMessageBoxes::Show(this, kSaved, CMessageBoxes::Icon::Information);
        break;
    case 0xFFFFFFFFu:
        CMessageBoxes::Show(this, kSettingFail, CMessageBoxes::Icon::Error);
        break;
    case 4:
        if (m_page == 9)
            m_traffic->UpdateLive();
        break;
    case 44:
        if (m_page == 9)
            m_traffic->Refresh();
        break;
    default:
        break;
    }
}

void CConfigView::paintEvent(QPaintEvent* event)
{
    CSkinnedDialog::paintEvent(event);
    QPainter painter(this);
    // The brand strip in the working directory, magenta transparent; a
    // missing file draws nothing.
    if (QFile::exists("brivex.bmp")) {
        QPixmap brand("brivex.bmp");
        if (!brand.isNull()) {
            brand.setMask(brand.createMaskFromColor(QColor(255, 0, 255), Qt::MaskInColor));
            // The strip is scaled into a 77 by 22 rectangle at the top left.
            painter.drawPixmap(QRect(10, 0, 77, 22), brand);
        }
    }
    const int y = SeparatorY(m_page);
    if (y >= 0) {
        const std::uint32_t c = kSeparatorColour;
        // The low byte holds red, so 0xFFA586 gives red 0x86, green 0xA5 and blue 0xFF, drawn as a
        // 2-pixel dotted line.
        QPen pen(QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)),
                 2, Qt::DotLine);
        painter.setPen(pen);
        painter.drawLine(15, y, 325, y);
    }
}

}  // namespace brivex
