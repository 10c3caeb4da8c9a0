#pragma once

#include "modem/CWindowSeam.h"
#include "ui/dialogs/CSkinnedDialog.h"

#include <QIcon>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <string>

namespace brivex {

class CHoverButton;
class CTextStatic;

// The program's own message box: a text with a system icon, OK and optionally
// Cancel, and an optional countdown shown in the title that closes it by
// itself. Opened over another dialog it gives the main window back that
// dialog's open-dialog kind and window when it closes.
class CUserMsgDlg : public CSkinnedDialog {
    Q_OBJECT

public:
    // System icon identifiers.
    static constexpr int kIconError = 32513;
    static constexpr int kIconQuestion = 32514;
    static constexpr int kIconExclamation = 32515;
    static constexpr int kIconInformation = 32516;

    static constexpr int kDefaultWidth = 344;
    static constexpr int kHeight = 145;
    static constexpr int kTickMs = 1000;

    // Results read by the caller: 1 or 3 OK, 2 Cancel.
    static constexpr int kResultOk = 1;
    static constexpr int kResultOkPreset3 = 3;
    static constexpr int kResultCancel = 2;

    explicit CUserMsgDlg(QWidget* owner = nullptr, CEngineState* state = nullptr);

    // 0: OK and Cancel, result 1; 1: OK and Cancel, result 3; 2: OK only, result 1.
    void SetMode(int mode);
    // Seconds before the dialog closes by itself; 0 or less: none.
    void SetCountdown(int seconds);
    // At the end of the countdown: non-zero acts as OK, 0 as Cancel.
    void SetCloseAction(int action);
    // Window width in pixels; -1 is the default 344.
    void SetWidth(int width);
    // The text label's alignment value (callers use 1, left).
    void SetAlignment(int alignment);
    // The text and the icon in one call; icon identifier 0 is the exclamation icon.
    void SetMessage(const std::string& text, int iconId);

    int Mode() const { return m_mode; }
    int Result() const { return m_result; }
    int RemainingCount() const { return m_count; }
    bool IsCountdownRunning() const { return m_timer.isActive(); }
    int IconId() const { return m_iconId; }
    QString MessageText() const { return m_text; }
    CTextStatic* TextLabel() const { return m_label; }
    CHoverButton* OkButton() const { return m_ok; }
    CHoverButton* CancelButton() const { return m_cancel; }

    // The system icon identifier of a notice icon.
    static int IconIdFor(CWindowSeam::Icon icon);
    // Opens a notice modally with the seam's parameters and returns its result.
    static int Run(QWidget* owner, const CWindowSeam::UserMsg& msg, CEngineState* state);

public slots:
    // The countdown timer's tick (also driven directly by tests).
    void OnCountdownTick();
    void OnOk();
    void OnCancel();
    void reject() override;
    void done(int code) override;

protected:
    bool DefaultIsAccept() const override { return m_mode == 2; }
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Initialise();
    void Layout();
    void Finish(int result, int code);

    int m_mode = 0;
    int m_count = 0;
    int m_closeAction = 0;
    int m_width = -1;
    int m_alignment = 0;
    int m_result = kResultOk;
    int m_iconId = 0;
    QString m_text;
    QIcon m_icon;
    bool m_initialised = false;
    CTextStatic* m_label;
    CHoverButton* m_ok;
    CHoverButton* m_cancel;
    QTimer m_timer;
};

}  // namespace brivex
