#pragma once

namespace brivex {

class CDialdeckDlg;

// The main window's view switch: home (0), the voice-call view (1) in the
// view area, and the modal views (4 settings, 5 traffic, 6 recharge). Views
// that need the modem are refused while the port is closed; the voice view is
// refused in the broadband-only mode. UI thread only.
class CViewSwitch {
public:
    static constexpr const char* kEvdoOnly = "Cannot call in the EVDO Only mode. Please try different settings !";
    static constexpr int kHomeTimer = 107;
    static constexpr int kHomeDelayMs = 300;

    explicit CViewSwitch(CDialdeckDlg& dlg);

    // True when the view was shown.
    bool Activate(int view, int argument);

private:
    bool ModemAvailable();
    void ShowHome();
    bool ShowVoice();
    bool RunModal(int view, int argument);

    CDialdeckDlg& m_dlg;
};

}  // namespace brivex
