#pragma once

#include <QObject>

namespace brivex {

class CDialdeckDlg;

// What the main window's buttons do: exit, minimise to the tray, the user
// manual, connect and disconnect, the operator requests (own number and
// balance), the recharge dialog, and the views that come later.
class CMainButtons : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceNumber = "51230";
    static constexpr const char* kRequestSent = "Your request is sent.";
    static constexpr const char* kBroadbandRefusal = "This feature cannot work in 'Broadband' mode.";
    static constexpr const char* kManual = "User Manual TRM-410Z.pdf";
    static constexpr int kRequestDelayMs = 5000;

    explicit CMainButtons(CDialdeckDlg& dlg);
    void Connect();

    void OnHelp();
    // "num" (own number, timer 1001) or "bal" (balance, timer 1002).
    void OnOperatorRequest(const char* text, int timerId, int buttonId);
    void OnView(int view);

private:
    void OnClicked(int id);

    CDialdeckDlg& m_dlg;
};

}  // namespace brivex
