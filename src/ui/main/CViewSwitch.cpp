/*
 * Activate first checks the modem for views 1, 5 and 6, then dispatches by view number. It records
 * the view in the engine's activeView only for home (0) and voice (1). The modal views 4 to 6
 * return straight from RunModal, so activeView keeps its earlier value. Any other number, such as
 * 2 or 3, is logged and refused.
 */
#include "ui/main/CViewSwitch.h"

#include "app/CDebugViews.h"
#include "modem/CEngine.h"
#include "modem/WorkerCommands.h"
#include "ui/common/CMessageBoxes.h"
#include "ui/main/CDialdeckDlg.h"
#include "ui/main/CMainControls.h"
#include "ui/main/CMainDialogs.h"
#include "ui/main/CTimerTable.h"
#include "ui/vcall/CVcallView.h"
#include "ui/views/CSmsView.h"

namespace brivex {

namespace {

constexpr std::uint8_t kEvdoOnlyService = 4;
constexpr int kSmsViewHidden = 1;
constexpr int kTrafficPage = 9;

}  // namespace

CViewSwitch::CViewSwitch(CDialdeckDlg& dlg) : m_dlg(dlg) {}

bool CViewSwitch::Activate(int view, int argument)
{
    // Home (0) and settings (4) open even with the port closed; voice, traffic and recharge need a
    // working modem.
    if (view == 1 || view == 5 || view == 6) {
        if (!ModemAvailable())
            return false;
    }
    switch (view) {
    case 0:
        ShowHome();
        break;
    case 1:
        if (!ShowVoice())
            return false;
        break;
    case 4:
    case 5:
    case 6:
        return RunModal(view, argument);
    default:
        BX_LOG(LEVEL_ERR, "UserActiveView error");
        return false;
    }
    m_dlg.Engine().State().activeView = static_cast<std::uint8_t>(view);
    return true;
}

// A closed port is said once; a worker that is ending is refused silently.
bool CViewSwitch::ModemAvailable()
{
    const std::uint16_t current = m_dlg.Engine().State().currentCommand.load();
    if (current == DM_HALTED) {
        CMessageBoxes::Show(&m_dlg, CDmControl::kPortNotOpened, CMessageBoxes::Icon::Error);
        return false;
    }
    return current != DM_END_WORK;
}

void CViewSwitch::ShowHome()
{
    // The SMS view is reset with its hidden code before each switch to home or voice, so it never
    // stays on screen beside them.
    if (CSmsView* sms = m_dlg.SmsView())
        sms->Reset(kSmsViewHidden);
    CMainControls& controls = m_dlg.Controls();
    if (CVcallView* voice = m_dlg.VoiceView())
        voice->Deactivate();
    controls.ShowVoiceArea(false);
    controls.ClearDialEdit();
    controls.ShowStatusLines(true);
    m_dlg.setFocus();
    m_dlg.update();
}

bool CViewSwitch::ShowVoice()
{
    if (m_dlg.Engine().State().serviceState.load() == kEvdoOnlyService) {
        CMessageBoxes::Show(&m_dlg, kEvdoOnly, CMessageBoxes::Icon::Error);
        // After the refusal the home timer is armed instead of switching at once. A second refusal
        // while it is pending restarts the 300 ms delay.
        m_dlg.Timers().Start(kHomeTimer, kHomeDelayMs);
        return false;
    }
    if (CSmsView* sms = m_dlg.SmsView())
        sms->Reset(kSmsViewHidden);
    CMainControls& controls = m_dlg.Controls();
    controls.ClearDialEdit();
    controls.ShowStatusLines(true);
    controls.ShowVoiceArea(true);
    // When there is no voice view object, the area itself takes the focus.
    if (CVcallView* voice = m_dlg.VoiceView())
        voice->Activate();
    else
        controls.FocusVoiceArea();
    m_dlg.update();
    return true;
}

bool CViewSwitch::RunModal(int view, int argument)
{
    switch (view) {
    case 4:
        // Settings opens at the page given in argument; view 5 ignores argument and always opens
        // the traffic page.
        m_dlg.Dialogs().RunSettings(argument);
        return true;
    case 5:
        m_dlg.Dialogs().RunSettings(kTrafficPage);
        return true;
    case 6:
        m_dlg.Dialogs().RunRecharge();
        return true;
    // Activate only passes 4, 5 or 6 here, so this branch reports failure for anything else.
    default:
        return false;
    }
}

}  // namespace brivex
