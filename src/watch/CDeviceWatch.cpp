#include "watch/CDeviceWatch.h"

#include "app/CDebugViews.h"
#include "app/CPortDiscovery.h"
#include "app/CReg.h"
#include "dialup/CConnectionQueue.h"
#include "dialup/CConnectionThread.h"
#include "modem/CEngine.h"
#include "modem/CWindowSeam.h"
#include "modem/WorkerCommands.h"
#include "platform/CSystemPaths.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace brivex {

namespace {

using std::chrono::milliseconds;

constexpr int kExitButton = 1136;
constexpr int kMinimiseButton = 1018;
constexpr int kHelpButton = 1019;
constexpr int kConnectButton = 1000;
constexpr int kDisconnectButton = 1001;
constexpr int kSettingButton = 1003;
constexpr std::uintptr_t kEmptyPhonebook = 6;
constexpr int kRestorePeriodMs = 500;
constexpr int kQuitPeriodMs = 200;
constexpr int kLinkRestartPeriodMs = 1000;

// What the display shows while no modem is there: battery 1, both signals
// without value, no service, call 1, no SMS, both lamps 1, roaming 128,
// no diversity, no charge, an empty data-rate bar.
constexpr std::pair<int, std::uint8_t> kNoModem[] = {
    {1040, 1}, {1041, 99}, {3, 99}, {1042, 3}, {1044, 1}, {1043, 0},
    {1045, 1}, {1046, 1}, {1117, 128}, {1121, 0}, {1128, 0}, {5, 128}};

}  // namespace

CDeviceWatch::CDeviceWatch(CEngine& engine, CConnectionThread* connection)
    : CDeviceWatch(engine, connection, Timing{})
{
}

CDeviceWatch::CDeviceWatch(CEngine& engine, CConnectionThread* connection, Timing timing)
    : m_engine(engine), m_connection(connection), m_timing(timing)
{
}

CDeviceWatch::~CDeviceWatch()
{
    m_engine.DiagPort().SetHangUpHandler({});
    if (m_thread.joinable())
        Stop();
    // The thread uses this object to the end: it must be gone before it is.
    std::lock_guard lock(m_threadMutex);
    if (m_thread.joinable())
        m_thread.join();
    DeleteRemovalEvent();
    m_event.Close();
}

bool CDeviceWatch::Start()
{
    std::lock_guard lock(m_threadMutex);
    if (m_running.load())
        return false;
    if (m_thread.joinable())
        m_thread.join();
    if (!m_event.Create(CUdevMonitor::Usable(CSystemPaths::SysfsRoot()))) {
        BX_LOG(LEVEL_ST, "not use notify change registry key");
        return false;
    }
    m_state = kWatching;
    m_running = true;
    m_hungUp = false;
    m_engine.DiagPort().SetHangUpHandler([this] {
        m_hungUp = true;
        m_event.Signal();
    });
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CDeviceWatch::Stop()
{
    BX_LOG(LEVEL_ST, "RegDestroy: 01 ");
    std::uint8_t state = m_state.load();
    while ((state == kWatching || state == kGone) && !m_state.compare_exchange_weak(state, kEnding)) {
    }
    // Wake whichever wait the thread is in.
    m_event.Signal();
    m_removal.Set();

    m_engine.DiagPort().SetHangUpHandler({});
    std::lock_guard lock(m_threadMutex);
    if (!m_thread.joinable())
        return;
    // Pumping lets a message the watch is sending (1529, the halt notice) through.
    if (!m_engine.Window().PumpUntil([this] { return !m_running.load(); }, m_timing.stopWait)) {
        BX_LOG(LEVEL_ST, "exit: the device watch did not end within %lld ms, going on",
               static_cast<long long>(m_timing.stopWait.count()));
        return;
    }
    m_thread.join();
    m_event.Close();
}

// --- the thread ---------------------------------------------------------------

void CDeviceWatch::Run()
{
    if (!OpenDriverKey()) {
        std::uint8_t expected = kWatching;
        m_state.compare_exchange_strong(expected, kFailed);
        BX_LOG(LEVEL_ST, "notifychangeregkey error");
        m_running = false;
        return;
    }
    while (true) {
        const bool gone = m_state.load() == kGone;
        WaitForChange(gone ? m_timing.removed : m_timing.watching, gone);
        if (StopRequested())
            break;
        // A hang-up seen while a removal was handled belongs to that removal.
        const bool hungUp = m_hungUp.exchange(false);
        FollowDriver();
        const int count = ReadCount();
        if (count < 0) {
            std::uint8_t state = m_state.load();
            if (state != kEnding)
                m_state.compare_exchange_strong(state, kFailed);
            BX_LOG(LEVEL_ST, "notifychangeregkey error");
            m_running = false;
            return;
        }
        // A removal found in this pass is judged "back or gone" only in the
        // next one, after the removal wait and a fresh count.
        const std::uint8_t pass = m_state.load();
        if (pass == kWatching && hungUp && count != 0)
            BX_LOG(LEVEL_ST, "device watch: the modem's port hung up, handled as a removal (Count %d)", count);
        if (pass == kWatching && (count == 0 || hungUp))
            HandleRemoval();
        else if (pass == kGone && !HandleReturn(count)) {
            m_running = false;
            return;
        }
        if (StopRequested())
            break;
    }
    BX_LOG(LEVEL_ST, "REG_NOTIFY_END: 01 ");
    m_running = false;
}

bool CDeviceWatch::OpenDriverKey()
{
    CPortDiscovery discovery;
    discovery.FindDiagnosticPort();
    m_driverKey = discovery.DriverKeyName();
    return ReadCount() >= 0;
}

void CDeviceWatch::FollowDriver()
{
    // While the watched driver serves ports the search (and its log lines)
    // is spared; without them the modem may be back under the other driver.
    if (ReadCount() > 0)
        return;
    CPortDiscovery discovery;
    discovery.FindDiagnosticPort();
    if (discovery.DriverType() != -1)
        m_driverKey = discovery.DriverKeyName();
}

void CDeviceWatch::WaitForChange(milliseconds period, bool whole)
{
    const auto deadline = std::chrono::steady_clock::now() + period;
    while (!StopRequested()) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= milliseconds(0))
            return;
        // An event that cannot be waited on must not turn the loop into a spin.
        if (m_event.Wait(left) == CWatchEvent::Wake::Error) {
            Pause(left);
            return;
        }
        if (!whole)
            return;
    }
}

int CDeviceWatch::ReadCount() const
{
    constexpr std::uint32_t kMissing = 0xFFFFFFFF;
    const std::uint32_t count = CReg(CReg::Root::LocalMachine, m_driverKey).ReadDword("Count", kMissing);
    if (count == kMissing)
        return -1;
    return static_cast<int>(std::min<std::uint32_t>(count, INT_MAX));
}

// --- removal ---------------------------------------------------------------------

void CDeviceWatch::HandleRemoval()
{
    std::uint8_t expected = kWatching;
    if (!m_state.compare_exchange_strong(expected, kGone))
        return;
    CWindowSeam& window = m_engine.Window();
    m_engine.Worker().PostCommand(DM_DEVICE_NULL, true);
    CreateRemovalEvent();
    if (window.MinimisedToTray())
        window.StartTimer(kRestoreTimer, kRestorePeriodMs);
    window.CloseActiveView();
    window.DisableAllButtons();
    ResetDisplay();
    Pause(m_timing.settle);
    CloseOpenDialog();
    BX_LOG(LEVEL_ST, "REG_NOTIFY_ING: 04 ");
    WaitForWorker();
    WaitForConnection();
    BX_LOG(LEVEL_ST, "REG_NOTIFY_ING: 05 ");
    DeleteRemovalEvent();
    window.EnableControl(kExitButton, true);
}

void CDeviceWatch::ResetDisplay()
{
    CWindowSeam& window = m_engine.Window();
    for (const auto& [id, value] : kNoModem)
        window.SetIndicator(id, value);
}

// The dialog must be gone before the worker is waited for: a worker showing
// the PIN dialog, or a view holding the port, cannot halt before that.
void CDeviceWatch::CloseOpenDialog()
{
    CEngineState& state = m_engine.State();
    CModemWorker& worker = m_engine.Worker();
    CWindowSeam& window = m_engine.Window();
    const auto open = [&] {
        return state.openDialogWindow.load() != 0 || worker.PinDialogOpen() || window.MessageBoxesOpen() > 0;
    };
    if (!open())
        return;
    BX_LOG(LEVEL_ST, "REG_NOTIFY_ING: 02 ");
    std::uintptr_t cancelled = 0;
    for (int step = 0; step < m_timing.dialogSteps && open() && !StopRequested(); ++step) {
        const std::uintptr_t dialog = state.openDialogWindow.load();
        if (dialog != 0 && dialog != cancelled) {
            window.CancelOpenDialog();
            cancelled = dialog;
        } else if (dialog == 0) {
            if (worker.PinDialogOpen())
                worker.CancelPinDialog();
            CloseMessageBoxes();
        }
        // A dialog opened over another one hands the handle back when it
        // closes; the one underneath is cancelled in the next step.
        WaitStep(m_timing.dialogStep, [&] {
            const std::uintptr_t now = state.openDialogWindow.load();
            return !open() || (now != 0 && now != cancelled);
        });
        BX_LOG(LEVEL_ST, "REG_NOTIFY_ING: 03 ");
    }
    if (open() && !StopRequested())
        BX_LOG(LEVEL_ST, "device watch: the open dialog did not close, going on");
}

bool CDeviceWatch::CloseMessageBoxes()
{
    if (m_engine.Window().MessageBoxesOpen() <= 0)
        return false;
    m_engine.Window().CancelOpenDialog();
    return true;
}

// A thread on its way to halting may still ask for a box ("Dial error", the
// PIN outcome): each step closes the boxes open then, and a box that opens
// during a step cuts the step short so it is closed too.
bool CDeviceWatch::WaitClosingBoxes(const std::function<bool()>& done)
{
    const bool cancelled = CloseMessageBoxes();
    return WaitStep(m_timing.haltStep, [&] { return done() || (!cancelled && m_engine.Window().MessageBoxesOpen() > 0); });
}

void CDeviceWatch::WaitForWorker()
{
    CEngineState& state = m_engine.State();
    const auto halted = [&] { return state.currentCommand.load() == DM_HALTED; };
    for (int step = 0; step < m_timing.haltSteps && !halted() && !StopRequested(); ++step)
        WaitClosingBoxes(halted);
    if (!halted() && !StopRequested())
        BX_LOG(LEVEL_ST, "device watch: the worker did not halt, going on");
}

void CDeviceWatch::WaitForConnection()
{
    CEngineState& state = m_engine.State();
    const auto idle = [&] { return state.connectionState.load() == 0; };
    for (int step = 0; step < m_timing.haltSteps && !idle() && !StopRequested(); ++step) {
        const std::uint8_t now = state.connectionState.load();
        if (m_connection && now != 0 && now != CConnectionQueue::kHalt)
            m_connection->Halt();
        WaitClosingBoxes(idle);
    }
    if (!idle() && !StopRequested())
        BX_LOG(LEVEL_ST, "device watch: the connection thread did not end, going on");
}

void CDeviceWatch::CreateRemovalEvent()
{
    m_removal.ResetEvent();
    m_removalExists = true;
    if (m_connection)
        m_connection->SetRemovalEvent(&m_removal);
}

void CDeviceWatch::DeleteRemovalEvent()
{
    if (!m_removalExists.exchange(false))
        return;
    if (m_connection)
        m_connection->SetRemovalEvent(nullptr);
}

// --- return ------------------------------------------------------------------------

bool CDeviceWatch::HandleReturn(int count)
{
    CWindowSeam& window = m_engine.Window();
    BX_LOG(LEVEL_ST, "REG_NOTIFY_RELOAD: 01 ");
    if (count == 0) {
        window.MessageBox(kHaltedText, CWindowSeam::Icon::Error);
        window.StartTimer(kQuitTimer, kQuitPeriodMs);
        return false;
    }
    for (int id : {kMinimiseButton, kHelpButton, kConnectButton, kDisconnectButton, kSettingButton})
        window.EnableControl(id, true);
    std::uint8_t expected = kGone;
    if (!m_state.compare_exchange_strong(expected, kWatching))
        return true;  // the exit path came first
    window.Send(CWindowSeam::Target::MainWindow, WM_MODEM_EVENT, kEmptyPhonebook, 0);
    // No restart once the exit path has begun: it is ending the worker.
    if (!Pause(m_timing.returned))
        return true;
    window.StartTimer(kLinkRestartTimer, kLinkRestartPeriodMs);
    m_engine.State().phonebookLoaded = false;
    m_engine.Control().UserDmRestart();
    return true;
}

// --- waits ---------------------------------------------------------------------------

bool CDeviceWatch::WaitStep(milliseconds step, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + step;
    while (true) {
        if (done())
            return true;
        if (StopRequested())
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - now);
        m_removal.Wait(std::clamp(left, milliseconds(1), std::max(m_timing.recheck, milliseconds(1))));
    }
}

bool CDeviceWatch::Pause(milliseconds period)
{
    WaitStep(period, [] { return false; });
    return !StopRequested();
}

}  // namespace brivex
