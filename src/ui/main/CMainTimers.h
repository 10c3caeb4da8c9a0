#pragma once

#include <string>

namespace brivex {

class CDialdeckDlg;

// The handlers of the main window's timers, installed in its timer table.
// Each runs on the UI thread when its timer expires (or when a test fires it).
class CMainTimers {
public:
    static constexpr int kStatusRestore = 101;
    static constexpr int kCallTime = 104;
    static constexpr int kRetry = 105;
    static constexpr int kSmsStep = 106;
    static constexpr int kHome = 107;
    static constexpr int kAnswer = 108;
    static constexpr int kTrayRestore = 109;
    static constexpr int kVoiceMail = 110;
    static constexpr int kWeakSignal = 111;
    static constexpr int kHalt = 112;
    static constexpr int kExit = 113;
    static constexpr int kConnectionRestart = 114;
    static constexpr int kNotice = 115;
    static constexpr int kCallStart = 1000;
    static constexpr int kOwnNumber = 1001;
    static constexpr int kBalance = 1002;

    explicit CMainTimers(CDialdeckDlg& dlg);
    void Install();

private:
    void RestoreStatus();
    void EndWeakSignal();

    CDialdeckDlg& m_dlg;
};

}  // namespace brivex
