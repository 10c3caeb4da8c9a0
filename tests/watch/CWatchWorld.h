#pragma once

#include "dialup/CConnectionThread.h"
#include "support/CEngineHarness.h"
#include "support/EnvGuard.h"
#include "watch/CDeviceWatch.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace brivex::test {

// The device watch's surroundings: the engine against the simulated modem
// (CEngineHarness), a real connection thread with the pppd stand-in, and the
// main window's handlers the watch relies on (1529 wParam 6, timer 114).
// Tests make the CDeviceWatch themselves, after the world, so it ends first.
class CWatchWorld {
public:
    CWatchWorld();
    ~CWatchWorld();
    CWatchWorld(const CWatchWorld&) = delete;
    CWatchWorld& operator=(const CWatchWorld&) = delete;

    // Wait periods short enough for a removal-and-return cycle in a test.
    static CDeviceWatch::Timing Fast();

    CEngineHarness& H() { return m_harness; }
    CFakeWindow& Fake() { return m_harness.Fake(); }
    CEngineState& State() { return m_harness.State(); }
    CConnectionThread& Link() { return m_link; }

    // The worker through its start-up to the status poll, and the
    // connection thread watching for a connection.
    void StartModem();
    // Marks a pretend modal dialog open; cancelling it puts `underneath`
    // (0: none) in its place, as a dialog opened over another one does.
    void OpenDialog(std::uintptr_t window, std::uintptr_t underneath = 0);
    // Dialogs the watch cancelled, in order.
    std::vector<std::uintptr_t> Cancelled() const;
    // Runs timer 114's handler once the watch started it (the fake does not fire it by itself).
    bool FireLinkRestart();
    std::string TrafficDir() const;

    // Index of the first (last) debug-log line containing the text, -1 when none.
    static int LogIndex(const std::string& text);
    static int LastLogIndex(const std::string& text);
    // The phonebook-loaded flag as each 1529 wParam 10 found it.
    std::vector<bool> LoadedAtPhonebookEvents() const;
    static bool HasEvent(const CFakeWindow& fake, const std::string& kind, int id, std::int64_t a);

private:
    CEngineHarness m_harness;
    std::unique_ptr<EnvGuard> m_pppd, m_pppdOptions;
    CConnectionThread m_link;
    mutable std::mutex m_mutex;
    std::vector<std::uintptr_t> m_cancelled;
    std::uintptr_t m_underneath = 0;
    std::vector<bool> m_loadedAtEvent;
};

}  // namespace brivex::test
