#pragma once

#include "ui/app/IAppWindow.h"
#include "ui/dbus/CModemBus.h"
#include "ui/main/CDialdeckDlg.h"

namespace brivex {

// The real main window as the application object runs it. Header-only so the
// start-up library and its tests stand without the main window's library;
// only the executable brings the two together.
class CDialdeckDlgHost final : public IAppWindow {
public:
    CDialdeckDlgHost(CDaoSmsDb& sms, CDaoPbookDb& pbook, CDaoVcallDb& vcall) : m_dlg(sms, pbook, vcall), m_bus(m_dlg) {}

    // The window goes on the session bus as it starts; the bus side goes first at the end.
    int RunModal() override
    {
        m_bus.Publish();
        return m_dlg.RunModal();
    }
    void BringToFront() override { m_dlg.BringToFront(); }
    void RequestExit() override { m_dlg.RequestExit(); }

private:
    CDialdeckDlg m_dlg;
    CModemBus m_bus;
};

}  // namespace brivex
