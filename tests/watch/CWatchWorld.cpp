/*
 * Sets up the world the device watch runs in: the engine harness over a simulated modem, a
 * connection thread that environment variables point at a fake pppd, and handlers on the fake main
 * window. The constructor writes the fake pppd options file and a dialer ini naming the traffic
 * directory, then installs handlers for phonebook events, the link-restart timer and dialog
 * cancellation. Those handlers run on other threads and record into vectors under m_mutex, and the
 * accessors hand back copies of them.
 */
#include "CWatchWorld.h"

#include "app/CDebugViews.h"
#include "modem/WorkerCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace brivex::test {

using namespace std::chrono_literals;

CDeviceWatch::Timing CWatchWorld::Fast()
{
    CDeviceWatch::Timing t;
    t.watching = 20ms;
    t.removed = 500ms;
    t.settle = 10ms;
    t.dialogStep = 100ms;
    t.haltStep = 100ms;
    t.returned = 20ms;
    t.recheck = 5ms;
    return t;
}

// m_link takes the harness's fake and state, which works only because m_harness is declared, and
// so built, before m_link.
CWatchWorld::CWatchWorld() : m_link(m_harness.Fake(), m_harness.State())
{
    const auto dir = m_harness.Dir();
    m_pppd = std::make_unique<EnvGuard>("BRIVEX_PPPD", std::string(BRIVEX_FAKE_PPPD));
    m_pppdOptions = std::make_unique<EnvGuard>("BRIVEX_FAKE_PPPD_OPTIONS", (dir / "fake-pppd.options").string());
    std::ofstream(dir / "fake-pppd.options") << "fake-delay 40\n";
    std::filesystem::create_directories(TrafficDir());
    std::filesystem::create_directories(m_harness.Sim().Tree().RunDir());
    // Opened in append mode, so the ini keeps whatever the simulated tree already put there.
    std::ofstream(m_harness.Sim().Tree().SysDir() / "fer_dialer.ini", std::ios::app)
        << "[Curdir]\ndir=" << TrafficDir() << "\n";
    m_link.SetAccount({"#777", "user", "secret"});

    CEngine& engine = m_harness.Engine();
    // The main window's 1529: 10 reads the phonebook (the worker waits for
    // it), 6 empties the table (the fake only records it).
    Fake().SetHandler(CWindowSeam::Target::MainWindow, WM_MODEM_EVENT,
                      [this, &engine](std::uintptr_t wParam, std::intptr_t lParam) {
                          // Only wParam 10 reaches the engine; every other value returns 0 and is
                          // left to the fake's own event record.
                          if (wParam != 10)
                              return std::intptr_t{0};
                          {
                              std::lock_guard lock(m_mutex);
                              // Read before OnPhonebookEvent runs, so this is the flag as the
                              // worker found it, not after the reload.
                              m_loadedAtEvent.push_back(engine.State().phonebookLoaded.load());
                          }
                          return engine.Handlers().OnPhonebookEvent(lParam);
                      });
    Fake().SetTimerHandler(CDeviceWatch::kLinkRestartTimer, [this] { m_link.Restart(); });
    Fake().SetCancelDialogHandler([this] {
        std::lock_guard lock(m_mutex);
        // Each cancel records the open window and puts the one underneath in its place. With
        // OpenDialog(0x4004, 0x5005), the first cancel records 0x4004 and leaves 0x5005 open, and
        // the second records 0x5005 and leaves 0.
        m_cancelled.push_back(State().openDialogWindow.load());
        State().openDialogWindow = m_underneath;
        m_underneath = 0;
    });
}

CWatchWorld::~CWatchWorld()
{
    // The exit path's order: the connection thread, then the worker (the harness).
    m_link.Stop();
}

std::string CWatchWorld::TrafficDir() const { return (m_harness.Dir() / "traffic/").string(); }

void CWatchWorld::StartModem()
{
    m_harness.Start();
    // An ASSERT failure here returns from StartModem only, so the calling test keeps running.
    ASSERT_TRUE(m_harness.WaitForCommand(DM_GET_INFO));
    ASSERT_TRUE(m_link.Initialise());
}

void CWatchWorld::OpenDialog(std::uintptr_t window, std::uintptr_t underneath)
{
    std::lock_guard lock(m_mutex);
    m_underneath = underneath;
    State().openDialogWindow = window;
}

std::vector<std::uintptr_t> CWatchWorld::Cancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

bool CWatchWorld::FireLinkRestart()
{
    // False when the watch never started the timer within the harness's wait. In that case nothing
    // is fired.
    if (!m_harness.WaitForEvent("timer", CDeviceWatch::kLinkRestartTimer))
        return false;
    Fake().FireTimer(CDeviceWatch::kLinkRestartTimer);
    return true;
}

int CWatchWorld::LogIndex(const std::string& text)
{
    const auto lines = CDebugViews::Instance().Lines();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos)
            return static_cast<int>(i);
    return -1;
}

int CWatchWorld::LastLogIndex(const std::string& text)
{
    const auto lines = CDebugViews::Instance().Lines();
    // The countdown form i-- > 0 stops at index 0 and never runs on an empty log.
    for (std::size_t i = lines.size(); i-- > 0;)
        if (lines[i].find(text) != std::string::npos)
            return static_cast<int>(i);
    return -1;
}

std::vector<bool> CWatchWorld::LoadedAtPhonebookEvents() const
{
    std::lock_guard lock(m_mutex);
    return m_loadedAtEvent;
}

bool CWatchWorld::HasEvent(const CFakeWindow& fake, const std::string& kind, int id, std::int64_t a)
{
    for (const auto& e : fake.Events())
        if (e.kind == kind && e.id == id && e.a == a)
            return true;
    return false;
}

}  // namespace brivex::test
