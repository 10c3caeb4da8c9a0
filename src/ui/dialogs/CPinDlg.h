#pragma once

#include "ui/dialogs/CSkinnedDialog.h"

#include <QString>

#include <cstdint>

namespace brivex {

class CEditEx;
class CHoverButton;
class CTextStatic;

// Asks for the card PIN (mode 2) or for the unblock code and a new PIN
// (mode 4). It only checks and stores the codes in the profile ([chv1] num,
// and [chv1_temp] num when unblocking); the modem worker reads the confirmed
// flag afterwards and sends the verification or unblock itself.
class CPinDlg : public CSkinnedDialog {
    Q_OBJECT

public:
    static constexpr std::uint8_t kModePin = 2;
    static constexpr std::uint8_t kModeUnblock = 4;
    static constexpr int kMaxCodeLength = 8;
    static constexpr int kMinCodeLength = 4;

    // Any mode other than 4 asks for the PIN.
    explicit CPinDlg(std::uint8_t mode, CEngineState* state = nullptr, QWidget* parent = nullptr);

    std::uint8_t Mode() const { return m_mode; }
    // 1 after a successful OK, 0 after Exit, Escape or a cancel from outside.
    std::uint8_t Confirmed() const { return m_confirmed; }

    CEditEx* PinField() const { return m_pin; }
    CEditEx* ConfirmField() const { return m_confirm; }
    CEditEx* UnblockField() const { return m_unblock; }
    CHoverButton* OkButton() const { return m_ok; }
    CHoverButton* ExitButton() const { return m_exit; }
    CTextStatic* PinCaption() const { return m_pinCaption; }

    // Runs the dialog modally and returns the confirmed flag.
    static bool Run(QWidget* owner, std::uint8_t mode, CEngineState* state);

public slots:
    // OK or Enter: check the fields, store the codes and close.
    void OnOk();
    // Exit or Escape.
    void OnExit();
    void reject() override;

protected:
    void OnCancelled() override { m_confirmed = 0; }
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CEditEx* MakeField();
    CTextStatic* MakeCaption(const QString& text);
    void LayoutPin();
    void LayoutUnblock();
    // True when the unblock checks pass; otherwise the failing field has the focus.
    bool CheckUnblockFields();
    void FocusField(CEditEx* field);

    std::uint8_t m_mode;
    std::uint8_t m_confirmed = 0;
    CTextStatic* m_pinCaption;
    CTextStatic* m_unblockCaption;
    CTextStatic* m_confirmCaption;
    CEditEx* m_pin;
    CEditEx* m_confirm;
    CEditEx* m_unblock;
    CHoverButton* m_ok;
    CHoverButton* m_exit;
};

}  // namespace brivex
