#pragma once

#include "modem/CWindowSeam.h"

#include <cstdint>
#include <memory>

namespace brivex {

class CDialdeckDlg;
class CRingTone;

// The numbered messages the engine posts and sends to the main window and
// its views, handled on the UI thread: worker and watch events (1529), the
// ring tone (1531, 1532), bring to front (1533, 1536), the call history
// (1534), the name look-up (1535), the new-message pop-up (1537) and the SMS
// view's send steps (1525).
class CMainMessages {
public:
    explicit CMainMessages(CDialdeckDlg& dlg);
    ~CMainMessages();

    std::intptr_t Handle(CWindowSeam::Target target, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    bool IsOpen(CWindowSeam::Target target);
    bool Ringing() const;
    // Both phonebooks have been read from the modem in this run.
    bool PhonebooksRead() const;
    // True (and logged) once the exit path runs: `what` is not opened then.
    bool ExitHolds(const char* what) const;
    void StopRing();

private:
    std::intptr_t MainWindow(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    std::intptr_t ModemEvent(std::uintptr_t wParam, std::intptr_t lParam);
    std::intptr_t ModemEventFor(std::uintptr_t wParam, std::intptr_t lParam);
    void StartRing();
    void BringToFrontFor(std::uintptr_t wParam);

    CDialdeckDlg& m_dlg;
    std::unique_ptr<CRingTone> m_ring;
};

}  // namespace brivex
