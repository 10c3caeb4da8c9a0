#pragma once

#include "ui/dialogs/CSkinnedDialog.h"

#include <QPixmap>
#include <QString>

#include <functional>
#include <string>

namespace brivex {

class CEditEx;
class CHoverButton;
class CTextStatic;

// Takes a 16-digit prepaid recharge voucher and hands "PIN <voucher>" to the
// operator's service number as a short message. The first "Active" sends, the
// second closes.
class CRCVDlg : public CSkinnedDialog {
    Q_OBJECT

public:
    // Hands an outgoing message to the SMS sending path (the main window
    // routes it to the SMS view's send-from-outside).
    using Sender = std::function<void(const std::string& text, const std::string& destination)>;

    static constexpr int kVoucherLength = 16;
    static constexpr const char* kServiceNumber = "51230";
    static constexpr const char* kRequestPrefix = "PIN ";

    explicit CRCVDlg(Sender sender, CEngineState* state = nullptr, QWidget* parent = nullptr);

    bool Sent() const { return m_sent; }
    CEditEx* VoucherField() const { return m_voucher; }
    CHoverButton* ActiveButton() const { return m_active; }
    CHoverButton* ExitButton() const { return m_exit; }
    CTextStatic* Label() const { return m_label; }

    // Exactly 16 decimal digits.
    static bool IsVoucher(const QString& text);
    // Runs the dialog modally.
    static void Run(QWidget* owner, Sender sender, CEngineState* state);

public slots:
    void OnActive();
    void OnExit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnVoucherChanged(const QString& text);
    static QPixmap LoadLogo();

    Sender m_sender;
    bool m_sent = false;
    CTextStatic* m_label;
    CEditEx* m_voucher;
    CHoverButton* m_active;
    CHoverButton* m_exit;
    QPixmap m_logo;
};

}  // namespace brivex
