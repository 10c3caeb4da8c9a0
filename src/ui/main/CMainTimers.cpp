#include "ui/main/CMainTimers.h"

#include "app/CDebugViews.h"
#include "dialup/CConnectionThread.h"
#include "modem/CBatteryRules.h"
#include "modem/CEngine.h"
#include "modem/CWindowSeam.h"
#include "ui/main/CDialdeckDlg.h"
#include "ui/vcall/CVcallView.h"
#include "ui/main/CMainControls.h"
#include "ui/main/CMainDialogs.h"
#include "ui/main/CTimerTable.h"
#include "ui/main/CViewSwitch.h"
#include "ui/views/CSmsView.h"

#include <cstdio>
#include <ctime>

namespace brivex {

namespace {

// The callFlags values that make a status restore due on their own. Only an exact match counts, so
// 0x03 is not due unless a pending status is.
constexpr std::uint8_t kConversationOnly = 0x01;
constexpr std::uint8_t kAnswerTimerOnly = 0x02;
constexpr std::uint8_t kCallUp = 130;
constexpr std::uint8_t kNoticeShown = 2;
constexpr std::uint8_t kNoNotice = 1;
constexpr std::uint8_t kChargeWarnedBit = 0x04;
constexpr int kCallIndicator = 1044;
constexpr int kChargeIndicator = 1128;
constexpr const char* kMissedCall = "Missed call";
constexpr const char* kNoService = "\nNVO";
constexpr int kRestartRetryMs = 500;

}  // namespace

CMainTimers::CMainTimers(CDialdeckDlg& dlg) : m_dlg(dlg) {}

void CMainTimers::Install()
{
    CTimerTable& table = m_dlg.Timers();
    CEngine& engine = m_dlg.Engine();
    table.SetHandler(kStatusRestore, [this] { RestoreStatus(); });
    table.SetHandler(kCallTime, [this] {
        if (CVcallView* view = m_dlg.VoiceView())
            view->OnTimer104();
    });
    table.SetHandler(kRetry, [&engine] { engine.Handlers().OnRetryTimer(); });
    table.SetHandler(kSmsStep, [this] {
        if (CSmsView* sms = m_dlg.SmsView())
            sms->OnTimer106();
    });
    table.SetHandler(kHome, [this] {
        if (m_dlg.Engine().State().activeView.load() != 0)
            m_dlg.ActivateView(0, 0);
    });
    table.SetHandler(kAnswer, [this] {
        if (CVcallView* view = m_dlg.VoiceView())
            view->OnTimer108();
    });
    table.SetHandler(kTrayRestore, [this] { m_dlg.RestoreFromTray(); });
    table.SetHandler(kVoiceMail, [this] {
        if (CSmsView* sms = m_dlg.SmsView())
            sms->VoiceMailCleanup(false);
    });
    table.SetHandler(kWeakSignal, [this] { EndWeakSignal(); });
    table.SetHandler(kHalt, [this] { m_dlg.EndAfterRemoval(); });
    table.SetHandler(kExit, [this, &engine] {
        // The engine's exit-timer work runs before the window takes its exit path.
        engine.Handlers().OnExitTimer();
        m_dlg.TakeExitPath();
    });
    table.SetHandler(kConnectionRestart, [this] {
        // No new thread once the exit path has begun; an old thread that is
        // still busy (a dial-error box may hold it) is asked again shortly.
        CConnectionThread* connection = m_dlg.Connection();
        // A Restart that returns false is tried again after kRestartRetryMs, 500 ms. No retry is
        // scheduled once closing has begun or when there is no connection thread.
        if (connection != nullptr && !m_dlg.Dialogs().Closing() && !connection->Restart())
            m_dlg.Seam().StartTimer(kConnectionRestart, kRestartRetryMs);
    });
    table.SetHandler(kNotice, [] { BX_LOG(LEVEL_DM, "call notice timer"); });
    table.SetHandler(kCallStart, [this] {
        if (CVcallView* view = m_dlg.VoiceView())
            view->OnTimer1000();
    });
    table.SetHandler(kOwnNumber, [this] { m_dlg.Controls().Enable(CMainControls::kOwnNumber, true); });
    table.SetHandler(kBalance, [this] { m_dlg.Controls().Enable(CMainControls::kBalance, true); });
}

// Puts the call's status text back on line 1 after a passing notice, or lets
// the next status-line code through.
void CMainTimers::RestoreStatus()
{
    CEngineState& state = m_dlg.Engine().State();
    CWindowSeam& seam = m_dlg.Seam();
    const std::uint8_t flags = state.callFlags.load();
    std::string pending;
    bool due = false;
    {
        std::lock_guard lock(state.mutex);
        // The pending text is taken and its due mark cleared under the mutex, so a text queued by
        // another thread is shown once.
        due = state.pendingStatusDue || flags == kConversationOnly || flags == kAnswerTimerOnly;
        if (due) {
            pending = state.pendingStatusText;
            state.pendingStatusDue = false;
        }
    }
    if (due) {
        seam.SetStatusText(1, pending);
        return;
    }
    if (state.connectionState.load() != 1 && seam.StatusText(1).find(kMissedCall) != std::string::npos)
        return;
    if (state.activeView.load() == 1 && m_dlg.VoiceViewHoldsNumber())
        return;
    if (state.lastCallState.load() > kCallUp)
        seam.SetStatusText(1, kNoService);
    else
        seam.ForgetIndicator(1);
}

// The weak-signal warning of the status poll ends; its mark on the charge
// indicator goes with it when the warning had set one.
void CMainTimers::EndWeakSignal()
{
    CEngineState& state = m_dlg.Engine().State();
    // One step: the worker's battery read rewrites the low bits meanwhile.
    const std::uint8_t charge = state.chargeDisplay.fetch_and(static_cast<std::uint8_t>(~CBatteryRules::kWarningStarted));
    if ((charge & kChargeWarnedBit) != 0) {
        CWindowSeam& seam = m_dlg.Seam();
        const std::uint8_t shown = seam.LastIndicator(kChargeIndicator);
        seam.ForgetIndicator(kChargeIndicator);
        // Reapplies the last shown image with its top bit cleared; for example, 0x85 becomes 0x05.
        seam.SetIndicator(kChargeIndicator, static_cast<std::uint8_t>(shown & 0x7F));
    }
}

}  // namespace brivex
