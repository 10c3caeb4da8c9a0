/*
 * Runs a dial-up connection as a state machine on its own thread, which the UI thread drives
 * through the window operations. Run waits on the wakeup event, bounded by 500 ms, then executes
 * the handler for m_state.connectionState and takes the next state from m_queue; handlers steer by
 * pushing states. Watch looks for an existing connection, Connect dials through DialAndWait,
 * Monitor reads statistics and counts missed sightings, and DisconnectOrHalt hangs up, records
 * traffic and replaces the client. The client, account and status text are shared under m_mutex;
 * the dial callback's error is kept process-wide under its own mutex.
 */
#include "dialup/CConnectionThread.h"

#include "app/CConfig.h"
#include "app/CDebugViews.h"
#include "dialup/CDialupEntry.h"
#include "dialup/CRasClient.h"
#include "dialup/CTrafficFiles.h"
#include "modem/CEngineState.h"
#include "modem/CWindowSeam.h"

#include <cstdio>

namespace brivex {

using namespace std::chrono_literals;

namespace {

constexpr int kNetworkLamp = 1046;
constexpr int kCallIndicator = 1044;
constexpr int kDataRateBar = 5;
constexpr int kStatusTimer = 101;
constexpr auto kCycle = 500ms;
// How long Stop pumps the window while waiting for the state to reach zero.
constexpr auto kExitWait = 10s;
constexpr auto kEndWait = 1s;         // the exit path, after the thread was told to end
constexpr auto kRestartWait = 250ms;  // timer 114: short, the UI thread stays responsive

// The first dial error of an attempt and its extended code, shared between the dial callback and
// the dialling thread.
std::mutex g_dialErrorMutex;
int g_dialError = 0;
int g_dialExtendedError = 0;

}  // namespace

// --- the process-wide dial error ---------------------------------------------

void CConnectionThread::ClearDialError()
{
    // Called before each dial, so the first-error rule in DialProgress starts over for the new
    // attempt.
    std::lock_guard lock(g_dialErrorMutex);
    g_dialError = 0;
    g_dialExtendedError = 0;
}

int CConnectionThread::DialError()
{
    std::lock_guard lock(g_dialErrorMutex);
    return g_dialError;
}

int CConnectionThread::DialExtendedError()
{
    std::lock_guard lock(g_dialErrorMutex);
    return g_dialExtendedError;
}

// Keeps only the first nonzero error until the next ClearDialError, so later errors of the same
// attempt cannot replace the first cause.
void CConnectionThread::DialProgress(unsigned /*message*/, int /*state*/, int error, int extended)
{
    std::lock_guard lock(g_dialErrorMutex);
    if (error != 0 && g_dialError == 0) {
        g_dialError = error;
        g_dialExtendedError = extended;
    }
}

// rawMs picks the layout and liveMs fills it: from one day of raw time (86400000 ms) a day count
// and ")" go in front and hours wrap at 24. liveMs 90061000, for example, is 90061 s and prints as
// 01)01:01:01.
std::string CConnectionThread::FormatDuration(std::uint32_t rawMs, std::uint32_t liveMs)
{
    const std::uint32_t s = liveMs / 1000;
    char text[48];
    if (rawMs >= 86400000u)
        std::snprintf(text, sizeof text, "%02u)%02u:%02u:%02u", s / 86400, (s / 3600) % 24, (s / 60) % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%02u:%02u:%02u", s / 3600, (s / 60) % 60, s % 60);
    return text;
}

// --- set-up and the window's operations ----------------------------------------

CConnectionThread::CConnectionThread(CWindowSeam& window, CEngineState& state, ClientFactory factory)
    : m_window(window), m_state(state), m_factory(std::move(factory))
{
}

// Halts through Stop only while the thread runs, then clears m_eventExists and sets the wakeup so
// a thread that Stop left busy ends its loop; the join waits as long as that thread takes.
CConnectionThread::~CConnectionThread()
{
    if (m_thread.joinable()) {
        if (m_running)
            Stop();
    }
    m_eventExists = false;
    m_wakeup.Set();
    if (m_thread.joinable())
        m_thread.join();
}

// Uses the injected factory when there is one; otherwise builds a client and returns null unless
// LoadStatisticsFunctions returns 1.
std::shared_ptr<CRasClient> CConnectionThread::MakeClient()
{
    if (m_factory)
        return m_factory();
    auto client = std::make_shared<CRasClient>();
    if (client->LoadStatisticsFunctions() != 1)
        return nullptr;
    return client;
}

// Returns a shared copy, so a caller keeps its client alive even while DisconnectOrHalt replaces
// m_client.
std::shared_ptr<CRasClient> CConnectionThread::Client() const
{
    std::lock_guard lock(m_mutex);
    return m_client;
}

void CConnectionThread::LoadAccount()
{
    // The new account is used at the next entry update or dial.
    SetAccount({CConfig::Text(keys::PhoneNumber), CConfig::Text(keys::UserName), CConfig::Text(keys::Password)});
}

void CConnectionThread::SetAccount(const SAccount& account)
{
    std::lock_guard lock(m_mutex);
    m_account = account;
}

CConnectionThread::SAccount CConnectionThread::Account() const
{
    std::lock_guard lock(m_mutex);
    return m_account;
}

std::string CConnectionThread::ConnectionStatusText() const
{
    std::lock_guard lock(m_mutex);
    return m_statusText;
}

// Only the pointer is kept; the event is pulsed when the thread halts and at the end of Stop.
void CConnectionThread::SetRemovalEvent(CEvent* removal)
{
    std::lock_guard lock(m_mutex);
    m_removal = removal;
}

// Works on copies of the client and account taken under the mutex; any failure text it reports
// replaces the status text.
bool CConnectionThread::CreateOrUpdateEntry()
{
    const auto client = Client();
    const SAccount account = Account();
    std::string failure;
    const bool ok =
        CDialupEntry::CreateOrUpdate(client.get(), account.phoneNumber, account.userName, account.password, failure);
    if (!failure.empty()) {
        std::lock_guard lock(m_mutex);
        m_statusText = failure;
    }
    return ok;
}

// With no client nothing starts and false is returned; otherwise the dial-up entry is written (its
// result ignored) and the thread starts in the watch state.
bool CConnectionThread::Initialise()
{
    auto client = MakeClient();
    if (!client) {
        BX_LOG(LEVEL_ST, "Ras userinitinstance() error ");
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_client = std::move(client);
    }
    CreateOrUpdateEntry();
    m_state.connectionState = CConnectionQueue::kWatch;
    StartThread();
    return true;
}

// Joins a thread that left its loop by itself before starting a new one; m_running is set here
// rather than in Run, so a WaitEnded right after cannot mistake the new thread for one that has
// ended.
void CConnectionThread::StartThread()
{
    if (m_thread.joinable())
        m_thread.join();  // a thread that ended by itself
    m_eventExists = true;
    m_wakeup.ResetEvent();
    m_running = true;
    m_thread = std::thread([this] { Run(); });
}

// Refuses without a client, without a phone number, or while the state test below holds, the last
// two with a warning box. Otherwise it refreshes the entry, queues a connect and disables the
// connect and settings buttons.
void CConnectionThread::OnConnect()
{
    if (!Client())
        return;
    const SAccount account = Account();
    if (account.phoneNumber.empty()) {
        m_window.MessageBox(kNeedAccount, CWindowSeam::Icon::Warning);
        return;
    }
    if ((m_state.serviceState & 0x06) != 0 && m_state.lastCallState > 130) {
        m_window.MessageBox(kDuringCall, CWindowSeam::Icon::Warning);
        return;
    }
    CreateOrUpdateEntry();
    m_external = false;
    m_window.EnableControl(kConnectButton, false);
    m_queue.Push(CConnectionQueue::kConnect, true);
    // With base 0 the new session's live duration equals the raw connect duration.
    m_counters.durationBase = 0;
    m_window.EnableControl(kSettingsButton, false);
}

// Only queues the request; the hang-up happens on the thread in DisconnectOrHalt.
void CConnectionThread::OnDisconnect()
{
    if (!Client())
        return;
    m_window.EnableControl(kDisconnectButton, false);
    m_queue.Push(CConnectionQueue::kDisconnect, true);
    m_window.EnableControl(kSettingsButton, true);
}

void CConnectionThread::Halt() { m_queue.Push(CConnectionQueue::kHalt, true); }

// Queues a halt unless the state is already 0 or halting, then pumps the window for up to 10 s
// until the thread reports state 0. It then clears the queue, tells the loop to end and pulses the
// removal event.
void CConnectionThread::Stop()
{
    const std::uint8_t state = m_state.connectionState;
    if (state != 0 && state != CConnectionQueue::kHalt) {
        m_window.EnableControl(kDisconnectButton, false);
        m_queue.Push(CConnectionQueue::kHalt, true);
    }
    if (m_running) {
        m_window.SetWaitCursor(true);
        if (!m_window.PumpUntil([this] { return m_state.connectionState == 0; }, kExitWait))
            BX_LOG(LEVEL_ST, "exit: the connection thread did not end within 10 s, going on");
        m_window.SetWaitCursor(false);
    }
    m_queue.Remove(CConnectionQueue::kAll);
    m_eventExists = false;
    m_wakeup.Set();
    // A thread still busy (it may wait for the window) is not waited for here;
    // the object's end joins it once the window no longer serves it.
    if (m_thread.joinable()) {
        // Waits at most 1 s for Run to clear m_running, so the join that follows cannot hold the
        // UI thread long.
        if (WaitEnded(kEndWait))
            m_thread.join();
        else
            BX_LOG(LEVEL_ST, "exit: the connection thread is still busy, going on");
    }
    // Pulsed under the mutex, so SetRemovalEvent cannot swap the event meanwhile.
    std::lock_guard lock(m_mutex);
    if (m_removal)
        m_removal->Pulse();
}

// Ends the current thread and starts a fresh one in the watch state, making a client if there is
// none; returns false, leaving the old thread running, when it does not end within 250 ms.
bool CConnectionThread::Restart()
{
    if (m_thread.joinable()) {
        m_eventExists = false;
        m_wakeup.Set();
        // The old thread may be waiting for a dialog of the UI thread that
        // runs this: never wait for it long. A busy thread goes on with its
        // queue (the halt the device watch queued) once it is free; the
        // caller asks again later.
        if (!WaitEnded(kRestartWait)) {
            // Re-arms the loop so the busy thread keeps serving its queue; the log line is written
            // once per pending restart.
            m_eventExists = true;
            if (!m_restartPending.exchange(true))
                BX_LOG(LEVEL_RAS, "ras thread restart: the thread is still busy, later");
            return false;
        }
        m_thread.join();
    }
    m_restartPending = false;
    // The old thread's queued states are dropped, so the new thread starts from watch alone.
    m_queue.Remove(CConnectionQueue::kAll);
    m_state.connectionState = CConnectionQueue::kWatch;
    if (!Client()) {
        auto client = MakeClient();
        std::lock_guard lock(m_mutex);
        m_client = std::move(client);
    }
    StartThread();
    BX_LOG(LEVEL_RAS, "ras thread restarted");
    return true;
}

// Polls m_running every 2 ms; true once Run has left its loop, false at the deadline.
bool CConnectionThread::WaitEnded(std::chrono::milliseconds bound) const
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (m_running.load()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// --- the thread ------------------------------------------------------------------

void CConnectionThread::Run()
{
    // The current state runs before the next one is taken, so a state a handler pushes runs one
    // cycle later at the earliest. A handler that returns true ends the thread; m_running is
    // cleared last, so WaitEnded reports the end only after the loop is left.
    while (m_eventExists) {
        m_wakeup.Wait(kCycle);
        if (!m_eventExists)
            break;
        if (Execute(m_state.connectionState))
            break;
        // With nothing taken, the current state stays and runs again on the next cycle.
        if (auto next = m_queue.TakeHead())
            m_state.connectionState = *next;
    }
    m_running = false;
}

// Only disconnect and halt can end the thread; any other value is an idle cycle.
bool CConnectionThread::Execute(std::uint8_t state)
{
    switch (state) {
    case CConnectionQueue::kWatch: Watch(); return false;
    case CConnectionQueue::kConnect: Connect(); return false;
    case CConnectionQueue::kMonitor: Monitor(); return false;
    case CConnectionQueue::kDisconnect:
    case CConnectionQueue::kHalt: return DisconnectOrHalt(state);
    default: return false;  // other values do nothing
    }
}

// Posts only while the settings view is open.
void CConnectionThread::Notify(std::uintptr_t wParam)
{
    if (m_window.IsOpen(CWindowSeam::Target::SettingsView))
        m_window.Post(CWindowSeam::Target::SettingsView, kSettingsNotify, wParam, 0);
}

// The text is stored for ConnectionStatusText under the mutex before it is shown.
void CConnectionThread::SetStatusText(const std::string& text)
{
    {
        std::lock_guard lock(m_mutex);
        m_statusText = text;
    }
    m_window.SetStatusText(1, text);
}

// Each watch cycle resets the counters' time stamp. A connection found under the entry name is
// adopted as external and handed to Connect; otherwise watch is queued again.
void CConnectionThread::Watch()
{
    m_counters.lastReset = std::time(nullptr);
    const auto client = Client();
    RasConnection found;
    if (client && client->FindConnection(CDialupEntry::kEntryName, found)) {
        m_counters.durationBase = 0;
        BX_LOG(LEVEL_RAS, "extern connecting");
        m_queue.Remove(CConnectionQueue::kWatch);
        m_queue.Push(CConnectionQueue::kConnect, false);
        client->AdoptHandle(found);
        m_external = true;
        m_hangUpNeeded = true;
    } else {
        m_queue.Push(CConnectionQueue::kWatch, false);
    }
}

// m_hangUpNeeded is set first, so the disconnect queued after a failed dial also hangs up. On
// success monitoring follows with empty statistics, and the status shows the dialled number from
// the engine state, read under its mutex, or a timer is started.
void CConnectionThread::Connect()
{
    m_hangUpNeeded = true;
    m_counters.StartSession();
    m_window.SetIndicator(kNetworkLamp, 0);
    m_window.ShowControl(kConnectButton, false);
    m_window.ShowControl(kDisconnectButton, true);
    m_window.EnableControl(kDisconnectButton, true);
    if (!DialAndWait()) {
        BX_LOG(LEVEL_RAS, "userrasthread error");
        m_window.EnableControl(kConnectButton, true);
        m_queue.Push(CConnectionQueue::kDisconnect, true);
    } else {
        m_queue.Remove(CConnectionQueue::kWatch);
        m_queue.Push(CConnectionQueue::kMonitor, false);
        m_statistics = RasStatistics{};
        std::string number;
        if (m_state.activeView == 1) {
            std::lock_guard lock(m_state.mutex);
            number = m_state.dialNumber;
        }
        if (!number.empty())
            m_window.SetStatusText(1, number);
        else
            m_window.StartTimer(kStatusTimer, 5000);
        m_window.SetIndicator(kCallIndicator, 128);
        m_window.OpenUrl(kStartPage);
    }
    m_missing = 0;
}

// Dials unless the client already holds a handle, as after adopting an external connection, then
// polls every 100 ms until the client reports the attempt finished. A queued halt or disconnect, a
// dial error, or an external connection missing from seven checks ends it early with false.
bool CConnectionThread::DialAndWait()
{
    const auto client = Client();
    if (!client)
        return false;
    ClearDialError();
    if (!client->HasHandle()) {
        const SAccount account = Account();
        const int started = client->Dial(CDialupEntry::kEntryName, &CConnectionThread::DialProgress,
                                         account.phoneNumber, account.userName, account.password, "",
                                         CDialupEntry::kPhonebook);
        // A dial that cannot even start is reported as the dial error it is.
        if (started != 0)
            DialProgress(ras::kDialEventMessage, ras::kDisconnected, started, 0);
    }
    int missing = 0;
    bool connected = false;
    int finished = 0;
    do {
        if (m_queue.Contains(CConnectionQueue::kHalt) || m_queue.Contains(CConnectionQueue::kDisconnect))
            return false;
        std::string text;
        // finished and connected come from the same read, so the result is connected as the last
        // read left it.
        finished = client->StatusText(text, connected);
        SetStatusText(text);
        std::this_thread::sleep_for(100ms);
        if (const int error = DialError()) {
            std::string message;
            CRasClient::ErrorText(error, DialExtendedError(), message);
            BX_LOG(LEVEL_RAS, "dial error %d: %s\n", error, message.c_str());
            m_window.MessageBox(message, CWindowSeam::Icon::Information);
            return false;
        }
        RasConnection found;
        if (!client->FindConnection(CDialupEntry::kEntryName, found) && m_external && ++missing > 6)
            return false;
    } while (!finished);
    return connected;
}

// Statistics are read only while m_statistics is set, from a successful Connect until
// DisconnectOrHalt. The live duration subtracts durationBase and is clamped to 0 below it: raw
// 5000 and base 2000 give 3000 ms, shown as 00:00:03.
void CConnectionThread::Monitor()
{
    const auto client = Client();
    RasStatistics statistics;
    if (client && m_statistics && client->GetStatistics(&statistics)) {
        *m_statistics = statistics;
        const std::uint32_t raw = statistics.connectDuration;
        const std::uint32_t base = m_counters.durationBase;
        const std::uint32_t live = raw >= base ? raw - base : 0;
        BX_LOG(LEVEL_RAS, "RAS ori=%d, last=%d, cp=%d ", static_cast<int>(raw), static_cast<int>(base),
               static_cast<int>(live));
        m_durationText = FormatDuration(raw, live);
        m_counters.bytesReceived = statistics.bytesRcved;
        m_counters.bytesSent = statistics.bytesXmited;
        m_counters.duration = live;
        Notify(4);
    }
    RasConnection found;
    if (client && client->FindConnection(CDialupEntry::kEntryName, found)) {
        m_missing = 0;
        m_queue.Push(CConnectionQueue::kMonitor, false);
        m_window.SetControlText(kConnectionTime, m_durationText);
        m_window.SetIndicator(kCallIndicator, 128);
        return;
    }
    // Eleven cycles in a row without the connection queue a disconnect; m_missing goes back to 0
    // whenever the connection is seen.
    if (m_missing++ >= 10) {
        m_queue.Push(CConnectionQueue::kDisconnect, true);
        m_window.SetControlText(kConnectionTime, "00:00:00:00");
        m_window.EnableControl(kSettingsButton, true);
    }
}

// Ends a session: records it in the traffic files if it received bytes, resets the counters, hangs
// up when a connection was started or adopted, and replaces the client with a fresh one. Returns
// true, which ends the thread, on a halt or when no fresh client can be made; a plain disconnect
// returns to watch.
bool CConnectionThread::DisconnectOrHalt(std::uint8_t state)
{
    m_window.ShowControl(kDisconnectButton, false);
    m_window.EnableControl(kConnectButton, false);
    m_window.ShowControl(kConnectButton, true);

    // Session end for the traffic counters.
    if (m_counters.bytesReceived > 0) {
        CTrafficFiles::AppendSession(m_counters.duration, m_counters.bytesSent, m_counters.bytesReceived);
        Notify(44);
    }
    m_counters.Reset();
    Notify(4);

    if (state == CConnectionQueue::kDisconnect) {
        m_window.SetStatusText(1, kDisconnecting);
        m_window.EnableControl(kSettingsButton, true);
    }
    m_external = false;
    auto client = Client();
    if (m_hangUpNeeded) {
        // A failed hang-up is only logged; the state machine goes on as if the line were down.
        if (!client || client->HangUp(CDialupEntry::kEntryName) != 1)
            BX_LOG(LEVEL_ST, "hang up connection error ");
        m_hangUpNeeded = false;
    }
    m_statistics.reset();
    if (client)
        client->ForgetHandle();
    m_window.EnableControl(kConnectButton, true);
    m_missing = 0;
    m_window.ForgetIndicator(kDataRateBar);
    m_window.SetIndicator(kDataRateBar, 128);
    m_window.SetControlText(kConnectionTime, "");

    // A fresh client for the next connection.
    if (client)
        client->Unload();
    client.reset();
    {
        std::lock_guard lock(m_mutex);
        m_client.reset();
    }
    auto fresh = MakeClient();
    if (!fresh) {
        BX_LOG(LEVEL_RAS, "Ras userinitinstance() error");
        m_eventExists = false;
        BX_LOG(LEVEL_RAS, "ras thread close 3");
        // The exit path waits for state 0; it must not wait in vain.
        m_state.connectionState = 0;
        return true;
    }
    {
        std::lock_guard lock(m_mutex);
        m_client = std::move(fresh);
    }

    // The halt sets state 0, which Stop's pump waits for, and pulses the removal event under the
    // mutex.
    if (state == CConnectionQueue::kHalt) {
        BX_LOG(LEVEL_RAS, "ras thread closed 1");
        m_state.connectionState = 0;
        std::lock_guard lock(m_mutex);
        if (m_removal)
            m_removal->Pulse();
        return true;
    }
    BX_LOG(LEVEL_RAS, "ras close ");
    m_queue.Push(CConnectionQueue::kWatch, false);
    m_window.StartTimer(kStatusTimer, 2000);
    m_window.SetIndicator(kNetworkLamp, 1);
    m_window.SetIndicator(kCallIndicator, 129);
    return false;
}

}  // namespace brivex
