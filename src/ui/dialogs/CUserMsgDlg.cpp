/*
 * Builds the program's notice box. Callers, usually Run, set the mode, countdown, close action,
 * width, alignment and message before exec. Initialise applies them once, on the first show. OK,
 * Cancel, Escape, a cancel from outside and the end of the countdown all pass through Finish.
 * Finish stores the caller's result before done stops the timer and releases the open-dialog
 * state.
 */
#include "ui/dialogs/CUserMsgDlg.h"

#include "app/CDebugViews.h"
#include "app/LogLevel.h"
#include "ui/controls/CHoverButton.h"
#include "ui/controls/CTextStatic.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace brivex {

namespace {

constexpr int kBackgroundBitmap = 170;
constexpr int kOkBitmap = 191;
constexpr int kCancelBitmap = 279;
constexpr std::uint32_t kLabelBackground = 0xDDDBDA;
constexpr std::uint32_t kLabelText = 0x787878;
constexpr int kIconSize = 32;
// A notice is a message box; its text may be long, so at most this much is shown.
constexpr int kMaxTextLength = 1023;

// Any identifier not listed, exclamation included, gets the warning pixmap.
QStyle::StandardPixmap StandardIcon(int iconId) {
    switch (iconId) {
    case CUserMsgDlg::kIconError:
        return QStyle::SP_MessageBoxCritical;
    case CUserMsgDlg::kIconQuestion:
        return QStyle::SP_MessageBoxQuestion;
    case CUserMsgDlg::kIconInformation:
        return QStyle::SP_MessageBoxInformation;
    default:
        return QStyle::SP_MessageBoxWarning;
    }
}

// The label's drawing format for an alignment value: the text is broken at
// words inside the label so a notice longer than one line stays readable.
int FormatFor(int alignment) {
    // Vertical centring and word breaking apply to every alignment; any value other than centre or
    // right stays left-aligned.
    const int base = CTextStatic::kFormatVCentre | CTextStatic::kFormatWordBreak;
    switch (alignment) {
    case CTextStatic::kAlignCentre:
        return base | CTextStatic::kFormatCentre;
    case CTextStatic::kAlignRight:
        return base | CTextStatic::kFormatRight;
    default:
        return base;
    }
}

}  // namespace

CUserMsgDlg::CUserMsgDlg(QWidget* owner, CEngineState* state)
    : CSkinnedDialog(owner, state, kKindNotice, /*nested=*/true),
      m_label(new CTextStatic(this)),
      m_ok(new CHoverButton(this)),
      m_cancel(new CHoverButton(this)) {
    SetCaptionBand(true);
    SetBackground(kBackgroundBitmap, Background::Stretched);
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &CUserMsgDlg::OnCountdownTick);
    connect(m_ok, &QAbstractButton::clicked, this, &CUserMsgDlg::OnOk);
    connect(m_cancel, &QAbstractButton::clicked, this, &CUserMsgDlg::OnCancel);
}

void CUserMsgDlg::SetMode(int mode) { m_mode = mode; }
void CUserMsgDlg::SetCountdown(int seconds) { m_count = seconds; }
void CUserMsgDlg::SetCloseAction(int action) { m_closeAction = action; }
void CUserMsgDlg::SetWidth(int width) { m_width = width; }
void CUserMsgDlg::SetAlignment(int alignment) { m_alignment = alignment; }

void CUserMsgDlg::SetMessage(const std::string& text, int iconId) {
    // The limit counts UTF-16 code units, not bytes.
    m_text = QString::fromStdString(text).left(kMaxTextLength);
    m_iconId = iconId == 0 ? kIconExclamation : iconId;
    m_icon = QApplication::style()->standardIcon(StandardIcon(m_iconId));
}

int CUserMsgDlg::IconIdFor(CWindowSeam::Icon icon) {
    switch (icon) {
    case CWindowSeam::Icon::Error:
        return kIconError;
    case CWindowSeam::Icon::Information:
        return kIconInformation;
    case CWindowSeam::Icon::Warning:
    case CWindowSeam::Icon::Exclamation:
        return kIconExclamation;
    }
    // Reached only for a value outside the listed enumerators.
    return kIconExclamation;
}

int CUserMsgDlg::Run(QWidget* owner, const CWindowSeam::UserMsg& msg, CEngineState* state) {
    CUserMsgDlg dialog(owner, state);
    dialog.SetMode(msg.mode);
    dialog.SetCountdown(msg.countdown);
    dialog.SetCloseAction(msg.closeAction);
    dialog.SetWidth(msg.width);
    dialog.SetAlignment(msg.alignment);
    dialog.SetMessage(msg.text, IconIdFor(msg.icon));
    dialog.exec();
    return dialog.Result();
}

void CUserMsgDlg::showEvent(QShowEvent* event) {
    // Initialise runs first so the layout is in place when the base class claims the state.
    Initialise();
    CSkinnedDialog::showEvent(event);
}

void CUserMsgDlg::Initialise() {
    // The guard keeps a second show from logging again or restarting the countdown.
    if (m_initialised) {
        return;
    }
    m_initialised = true;
    // A notice is the program's message box: automated runs read its text in the log.
    BX_LOG(LEVEL_ST, "MessageBox: %s", m_text.toStdString().c_str());
    Layout();
    m_label->SetBackgroundColor(kLabelBackground);
    m_label->SetTextColor(kLabelText);
    m_label->SetTextFont(-11, 600, QStringLiteral("MS Sans Serif"));
    m_label->SetAlignment(CTextStatic::kAlignCustom);
    m_label->SetCustomFormat(FormatFor(m_alignment));
    m_label->SetText(m_text, /*wrap=*/false);
    m_ok->LoadBitmap(kOkBitmap);
    m_ok->SetTooltipText(QStringLiteral("OK"));
    m_cancel->LoadBitmap(kCancelBitmap);
    m_cancel->SetTooltipText(QStringLiteral("Cancel"));
    m_ok->move(Client(230, 85));
    m_cancel->move(Client(280, 85));
    // Mode 1 presets OK's result to 3; the other modes keep 1.
    m_result = m_mode == 1 ? kResultOkPreset3 : kResultOk;
    // Only mode 2 hides Cancel, and DefaultIsAccept then has automation accept the dialog instead
    // of rejecting it.
    m_cancel->setVisible(m_mode != 2);
    if (m_count > 0) {
        m_timer.start();
    }
    // Covers a dialog shown without SetMessage, whose icon is still null.
    if (m_icon.isNull()) {
        SetMessage(m_text.toStdString(), kIconExclamation);
    }
}

void CUserMsgDlg::Layout() {
    const bool defaultWidth = m_width < 0;
    const int width = defaultWidth ? kDefaultWidth : m_width;
    setFixedSize(width, kHeight);
    // Any negative width picks the default. Example: the default gives a 280-pixel label in a
    // 344-pixel window, and width 400 gives a 342-pixel label. Client(55, 15) puts the label at
    // window y 35.
    m_label->setGeometry(QRect(Client(55, 15), QSize(defaultWidth ? 280 : width - 58, 60)));
    // The notice sits beside the main window, a little lower than its top.
    if (QWidget* owner = parentWidget()) {
        const QRect ownerFrame = owner->window()->frameGeometry();
        // The left edge sits 80 pixels (default width) or 130 pixels left of the owner's frame,
        // and 10 pixels below its top.
        move(ownerFrame.left() - (defaultWidth ? 80 : 130), ownerFrame.top() + 10);
    }
}

void CUserMsgDlg::OnCountdownTick() {
    // The title shows the count before the decrement, and the close comes on the tick that shows
    // 0. Example: a countdown of 3 shows 3, 2, 1, 0 and closes on the fourth tick, about four
    // seconds after the show.
    const int shown = m_count;
    setWindowTitle(QStringLiteral(" %1 ").arg(shown));
    --m_count;
    if (shown > 0) {
        return;
    }
    m_timer.stop();
    if (m_closeAction != 0) {
        OnOk();
    } else {
        OnCancel();
    }
}

void CUserMsgDlg::OnOk() { Finish(m_result, QDialog::Accepted); }

void CUserMsgDlg::OnCancel() { Finish(kResultCancel, QDialog::Rejected); }

// Escape and a cancel from outside both end as Cancel with result 2.
void CUserMsgDlg::reject() { OnCancel(); }

void CUserMsgDlg::done(int code) {
    // Stopping here also covers closes that bypass Finish.
    m_timer.stop();
    CSkinnedDialog::done(code);
}

void CUserMsgDlg::Finish(int result, int code) {
    // Stored before done so the result is set when exec returns to Run.
    m_result = result;
    done(code);
}

void CUserMsgDlg::paintEvent(QPaintEvent* event) {
    CSkinnedDialog::paintEvent(event);
    if (!m_icon.isNull()) {
        QPainter painter(this);
        // Drawn in client coordinates after the background and caption band.
        m_icon.paint(&painter, QRect(Client(15, 15), QSize(kIconSize, kIconSize)));
    }
}

}  // namespace brivex
