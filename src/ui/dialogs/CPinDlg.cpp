/*
 * Asks for the card's PIN, or in unblock mode for the unblock code plus a new PIN typed twice, and
 * stores what was accepted in the configuration. The mode chosen at construction picks one of two
 * layouts over the same three caption and field pairs. Every way to OK (the button, or Enter in
 * the dialog or in a field) goes through OnOk, and every way out goes through OnExit, so
 * m_confirmed is 1 only after OnOk accepts. Run builds, shows and reads the dialog in one call.
 */
#include "ui/dialogs/CPinDlg.h"

#include "app/CConfig.h"
#include "app/ProfileKeys.h"
#include "ui/common/CMessageBoxes.h"
#include "ui/controls/CEditEx.h"
#include "ui/controls/CHoverButton.h"
#include "ui/controls/CTextStatic.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace brivex {

namespace {

constexpr int kBackgroundBitmap = 170;
constexpr int kOkBitmap = 191;
constexpr int kExitBitmap = 279;
constexpr std::uint32_t kCaptionText = 0xFFFFFF;

const QString kPinCaption = QStringLiteral("PIN Number :");
const QString kNewPinCaption = QStringLiteral("NEW PIN Number:");
const QString kUnblockCaption = QStringLiteral("UnBlock :");
const QString kConfirmCaption = QStringLiteral("Confirm PIN :");

constexpr const char* kNoPin = "You must input Pin Code";
constexpr const char* kNotMatched = "New Pin Number is not matched.";
constexpr const char* kNoUnblock = "You must input Unblock Code";

// Captions sit 4 pixels lower than their fields.
constexpr int kCaptionDrop = 4;

bool IsEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

CPinDlg::CPinDlg(std::uint8_t mode, CEngineState* state, QWidget* parent)
    : CSkinnedDialog(parent, state, kKindPin, /*nested=*/false),
      m_mode(mode == kModeUnblock ? kModeUnblock : kModePin),
      m_pinCaption(MakeCaption(kPinCaption)),
      m_unblockCaption(MakeCaption(kUnblockCaption)),
      m_confirmCaption(MakeCaption(kConfirmCaption)),
      m_pin(MakeField()),
      m_confirm(MakeField()),
      m_unblock(MakeField()),
      m_ok(new CHoverButton(this)),
      m_exit(new CHoverButton(this)) {
    SetCaptionBand(true);
    SetBackground(kBackgroundBitmap, Background::Stretched);
    m_ok->LoadBitmap(kOkBitmap);
    m_exit->LoadBitmap(kExitBitmap);
    m_exit->SetTooltipText(QStringLiteral("Exit !"));
    connect(m_ok, &QAbstractButton::clicked, this, &CPinDlg::OnOk);
    connect(m_exit, &QAbstractButton::clicked, this, &CPinDlg::OnExit);
    if (m_mode == kModeUnblock) {
        LayoutUnblock();
    } else {
        LayoutPin();
    }
}

bool CPinDlg::Run(QWidget* owner, std::uint8_t mode, CEngineState* state) {
    CPinDlg dialog(mode, state, owner);
    dialog.exec();
    // True only when OnOk accepted; Exit, Escape or closing the window give false.
    return dialog.Confirmed() == 1;
}

CEditEx* CPinDlg::MakeField() {
    auto* field = new CEditEx(this);
    // Digits only, masked, and at most kMaxCodeLength characters.
    field->SetInputMode(CEditEx::kModeDigits);
    field->SetPasswordMode(true);
    field->SetMaxLength(kMaxCodeLength);
    if (QLineEdit* line = field->LineEdit()) {
        line->setAlignment(Qt::AlignCenter);
        // Enter in a field is the dialog's OK, never a refused character.
        line->installEventFilter(this);
    }
    return field;
}

CTextStatic* CPinDlg::MakeCaption(const QString& text) {
    auto* caption = new CTextStatic(this);
    caption->SetTransparent(true);
    caption->SetTextColor(kCaptionText);
    caption->SetAlignment(CTextStatic::kAlignRight);
    caption->SetText(text, /*wrap=*/false);
    return caption;
}

void CPinDlg::LayoutPin() {
    setFixedSize(230, 110);
    // The unblock and confirm rows are hidden, so only the PIN row and the buttons show.
    m_unblockCaption->hide();
    m_unblock->hide();
    m_confirmCaption->hide();
    m_confirm->hide();
    m_pinCaption->setGeometry(QRect(Client(5, 10 + kCaptionDrop), QSize(110, 17)));
    m_pin->setGeometry(QRect(Client(130, 10), QSize(80, 22)));
    m_pin->SetCaption(m_pinCaption->Text());
    m_ok->move(Client(60, 50));
    m_exit->move(Client(140, 50));
    m_ok->SetTooltipText(QStringLiteral("Verify"));
    // The title shows the caption and the count stored under Chv1Count.
    setWindowTitle(QStringLiteral("%1 (%2)").arg(kPinCaption).arg(CConfig::Int(keys::Chv1Count)));
}

void CPinDlg::LayoutUnblock() {
    setFixedSize(230, 170);
    // In unblock mode the PIN row holds the new PIN.
    m_pinCaption->SetText(kNewPinCaption, /*wrap=*/false);
    const struct {
        CTextStatic* caption;
        CEditEx* field;
        int y;
    } rows[] = {{m_unblockCaption, m_unblock, 10}, {m_pinCaption, m_pin, 40}, {m_confirmCaption, m_confirm, 70}};
    for (const auto& row : rows) {
        // Rows are 30 pixels apart, at y 10, 40 and 70, and each caption sits at y + 4; for
        // example, the caption beside the field at 40 sits at 44.
        row.caption->setGeometry(QRect(Client(5, row.y + kCaptionDrop), QSize(110, 17)));
        row.field->setGeometry(QRect(Client(130, row.y), QSize(80, 22)));
        row.field->SetCaption(row.caption->Text());
    }
    m_ok->move(Client(40, 102));
    m_exit->move(Client(140, 102));
    m_ok->SetTooltipText(QStringLiteral("UnBlock"));
    setWindowTitle(QStringLiteral("%1 (%2)").arg(kUnblockCaption).arg(CConfig::Int(keys::Chv1PukCount)));
}

void CPinDlg::showEvent(QShowEvent* event) {
    CSkinnedDialog::showEvent(event);
    // The PIN field gets focus in both modes, even though the unblock row comes first.
    FocusField(m_pin);
}

void CPinDlg::FocusField(CEditEx* field) {
    field->Editor()->setFocus(Qt::OtherFocusReason);
}

void CPinDlg::OnOk() {
    // Any text beyond kMaxCodeLength is cut off before use.
    const QString pin = m_pin->Text().left(kMaxCodeLength);
    if (pin.isEmpty()) {
        CMessageBoxes::Show(this, kNoPin, CMessageBoxes::Icon::Error);
        FocusField(m_pin);
        return;
    }
    // The PIN is stored before the unblock checks: the card reads [chv1] as
    // the new PIN once the unblock goes through.
    CConfig::Write(keys::Chv1, pin.toStdString());
    if (m_mode == kModeUnblock) {
        // A failed check returns without confirming, and the PIN written above stays written.
        if (!CheckUnblockFields()) {
            return;
        }
        // The unblock code goes to Chv1Temp only after every check has passed.
        CConfig::Write(keys::Chv1Temp, m_unblock->Text().left(kMaxCodeLength).toStdString());
    }
    m_confirmed = 1;
    accept();
}

bool CPinDlg::CheckUnblockFields() {
    const QString pin = m_pin->Text();
    const QString confirm = m_confirm->Text();
    const QString unblock = m_unblock->Text();
    // A PIN or confirmation shorter than kMinCodeLength only moves focus to that field, with no
    // message.
    if (pin.size() < kMinCodeLength) {
        FocusField(m_pin);
        return false;
    }
    if (confirm.size() < kMinCodeLength) {
        FocusField(m_confirm);
        return false;
    }
    if (pin != confirm) {
        CMessageBoxes::Show(this, kNotMatched, CMessageBoxes::Icon::Error);
        return false;
    }
    if (unblock.size() < kMinCodeLength) {
        CMessageBoxes::Show(this, kNoUnblock, CMessageBoxes::Icon::Error);
        FocusField(m_unblock);
        return false;
    }
    return true;
}

void CPinDlg::OnExit() {
    m_confirmed = 0;
    // QDialog::reject is called directly because reject() is overridden to lead here.
    QDialog::reject();
}

// Escape and the close button end up here too, so they also clear m_confirmed.
void CPinDlg::reject() { OnExit(); }

void CPinDlg::keyPressEvent(QKeyEvent* event) {
    // Enter goes to OnOk rather than on to the base class.
    if (IsEnterKey(event)) {
        OnOk();
        return;
    }
    CSkinnedDialog::keyPressEvent(event);
}

bool CPinDlg::eventFilter(QObject* watched, QEvent* event) {
    if (IsEnterKey(event)) {
        OnOk();
        // Returning true consumes the key, so the field never sees it.
        return true;
    }
    return CSkinnedDialog::eventFilter(watched, event);
}

}  // namespace brivex
