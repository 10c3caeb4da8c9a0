/*
 * Runs a two-step recharge dialog. Active stays disabled until the field holds exactly sixteen
 * digits. The first press hands "PIN " plus the voucher to the sender for the service number, and
 * the second press accepts. Enter in the field is caught by an event filter and goes through the
 * same OnActive path. After sending, the label changes, Exit is hidden and the field turns
 * read-only. A logo file from the working directory is drawn over the background when it loads.
 */
#include "ui/dialogs/CRCVDlg.h"

#include "app/CDebugViews.h"
#include "app/LogLevel.h"
#include "ui/controls/CEditEx.h"
#include "ui/controls/CHoverButton.h"
#include "ui/controls/CTextStatic.h"
#include "ui/skin/CSkin.h"

#include <QBitmap>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>

namespace brivex {

namespace {

constexpr int kBackgroundBitmap = 315;
constexpr int kActiveBitmap = 316;
constexpr int kExitBitmap = 317;
constexpr std::uint32_t kLabelBackground = 0xF4F4F4;
constexpr std::uint32_t kLabelText = 0x000000;
const QString kPrompt = QStringLiteral("Enter the 16 digit recharge PIN:");
const QString kSentText = QStringLiteral("Recharge Request Sent");

}  // namespace

CRCVDlg::CRCVDlg(Sender sender, CEngineState* state, QWidget* parent)
    : CSkinnedDialog(parent, state, kKindRecharge, /*nested=*/false),
      m_sender(std::move(sender)),
      m_label(new CTextStatic(this)),
      m_voucher(new CEditEx(this)),
      m_active(new CHoverButton(this)),
      m_exit(new CHoverButton(this)),
      m_logo(LoadLogo()) {
    setFixedSize(240, 177);
    setWindowTitle(QStringLiteral("Enter PIN"));
    SetBackground(kBackgroundBitmap, Background::Shaped);

    m_label->setGeometry(25, 44, 180, 17);
    m_label->SetBackgroundColor(kLabelBackground);
    m_label->SetTextColor(kLabelText);
    m_label->SetText(kPrompt, /*wrap=*/false);

    m_voucher->setGeometry(50, 80, 130, 22);
    m_voucher->SetInputMode(CEditEx::kModeDigits);
    m_voucher->SetCaption(kPrompt);
    m_voucher->SetMaxLength(kVoucherLength);
    if (QLineEdit* line = m_voucher->LineEdit()) {
        // The filter sits on the inner line edit because key presses go to the focused widget, not
        // to the CEditEx.
        line->installEventFilter(this);
    }
    connect(m_voucher, &CEditEx::TextChanged, this, &CRCVDlg::OnVoucherChanged);

    m_active->LoadBitmap(kActiveBitmap);
    m_active->SetTooltipText(QStringLiteral("Active"));
    m_active->move(60, 130);
    // Only OnVoucherChanged enables it, once a full voucher is typed.
    m_active->setEnabled(false);
    m_exit->LoadBitmap(kExitBitmap);
    m_exit->SetTooltipText(QStringLiteral("Exit !"));
    m_exit->move(140, 130);
    connect(m_active, &QAbstractButton::clicked, this, &CRCVDlg::OnActive);
    connect(m_exit, &QAbstractButton::clicked, this, &CRCVDlg::OnExit);
}

void CRCVDlg::Run(QWidget* owner, Sender sender, CEngineState* state) {
    CRCVDlg dialog(std::move(sender), state, owner);
    dialog.exec();
}

bool CRCVDlg::IsVoucher(const QString& text) {
    return text.size() == kVoucherLength &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void CRCVDlg::OnVoucherChanged(const QString& text) {
    // After sending, text changes no longer touch the button, so Active stays enabled for the
    // closing press.
    if (!m_sent) {
        m_active->setEnabled(IsVoucher(text));
    }
}

void CRCVDlg::OnActive() {
    if (m_sent) {
        accept();
        return;
    }
    const QString voucher = m_voucher->Text();
    // The button only enables at 16 digits; the text is checked again here
    // because the field could have been filled some other way.
    if (!IsVoucher(voucher)) {
        m_active->setEnabled(false);
        return;
    }
    BX_LOG(LEVEL_SMS, "recharge request to %s\n", kServiceNumber);
    // An empty Sender skips the send, but the dialog still moves to its sent state. Example:
    // 0123456789012345 goes out as "PIN 0123456789012345".
    if (m_sender) {
        m_sender(kRequestPrefix + voucher.toStdString(), kServiceNumber);
    }
    m_label->SetText(kSentText, /*wrap=*/false);
    // With Exit hidden, a second Active press is the button left to close the dialog.
    m_exit->hide();
    m_voucher->SetReadOnly(true);
    m_sent = true;
}

void CRCVDlg::OnExit() { reject(); }

void CRCVDlg::showEvent(QShowEvent* event) {
    CSkinnedDialog::showEvent(event);
    m_voucher->Editor()->setFocus(Qt::OtherFocusReason);
}

bool CRCVDlg::eventFilter(QObject* watched, QEvent* event) {
    // Enter presses "Active" (the dialog's default button) rather than
    // reaching the digits-only field as a refused character.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_active->isEnabled()) {
                OnActive();
            }
            // Enter is swallowed even while Active is disabled, so a short voucher neither sends
            // nor reaches the field.
            return true;
        }
    }
    return CSkinnedDialog::eventFilter(watched, event);
}

QPixmap CRCVDlg::LoadLogo() {
    // A missing or unreadable file gives a null pixmap, and paintEvent then draws no logo.
    QPixmap logo(QDir::current().filePath(QStringLiteral("brivex.bmp")));
    if (!logo.isNull()) {
        logo.setMask(logo.createMaskFromColor(QColor::fromRgb(CSkin::kMagenta), Qt::MaskInColor));
    }
    return logo;
}

void CRCVDlg::paintEvent(QPaintEvent* event) {
    CSkinnedDialog::paintEvent(event);
    if (!m_logo.isNull()) {
        QPainter painter(this);
        // Drawn after the base background and scaled into a 70 by 22 rectangle.
        painter.drawPixmap(QRect(10, 1, 70, 22), m_logo);
    }
}

}  // namespace brivex
