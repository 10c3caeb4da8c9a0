#pragma once

#include "platform/CEvent.h"
#include "watch/CWatchEvent.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace brivex {

class CConnectionThread;
class CEngine;

// The main window's device watch: a thread that reads the number of ports
// the modem's usb-serial driver serves after every device change (or wait
// period), and handles the modem's removal and its return.
//
// On a removal it tells the worker the device is gone, resets the display,
// closes an open dialog, waits (bounded) until the worker has halted and the
// connection thread has ended, and leaves only Exit enabled. One wait period
// later it looks again: if the modem is back, the buttons come back, the
// phonebook table is emptied and the worker restarts (the connection thread
// restarts from main-window timer 114); if not, the program ends with a
// message and timer 112.
//
// The diagnostic port's hang-up wakes the watch and counts as a removal,
// so a modem pulled and put back between two reads is still handled as
// removed and returned. Whenever the watched driver shows no ports the
// driver is looked up afresh: a modem that returns under the other driver is
// found there.
//
// Every wait ends at once when the exit path stops the watch.
class CDeviceWatch {
public:
    // Watch state byte.
    static constexpr std::uint8_t kFailed = 0;      // the driver key could not be opened or read
    static constexpr std::uint8_t kWatching = 1;
    static constexpr std::uint8_t kGone = 253;      // the modem was removed
    static constexpr std::uint8_t kEnding = 255;    // the exit path asked the watch to end

    static constexpr const char* kHaltedText = "Modem device has been removed !!. The Program has been halted. ";

    // Main-window timers the watch starts.
    static constexpr int kRestoreTimer = 109;   // restore the window from the tray
    static constexpr int kQuitTimer = 112;      // end the program
    static constexpr int kLinkRestartTimer = 114;  // restart the connection thread

    // The watch's wait periods. The defaults are the real ones; tests shorten them.
    struct Timing {
        std::chrono::milliseconds watching{2000};    // between two reads while the modem is there
        std::chrono::milliseconds removed{5000};     // between a removal and the look for its return
        std::chrono::milliseconds settle{1000};      // after resetting the display
        std::chrono::milliseconds dialogStep{4000};  // one wait for the open dialog to close
        int dialogSteps = 12;
        std::chrono::milliseconds haltStep{5000};    // one wait for the worker, or the connection thread, to end
        int haltSteps = 12;
        std::chrono::milliseconds returned{3000};    // between emptying the phonebook and the restart
        // How often a step re-checks what it waits for; the removal event's
        // pulses wake it sooner.
        std::chrono::milliseconds recheck{100};
        // The exit path's wait for the thread to end.
        std::chrono::milliseconds stopWait{10000};
    };

    // The connection thread may be null (no dial-up client): then only its
    // state byte is looked at.
    CDeviceWatch(CEngine& engine, CConnectionThread* connection);
    CDeviceWatch(CEngine& engine, CConnectionThread* connection, Timing timing);
    ~CDeviceWatch();
    CDeviceWatch(const CDeviceWatch&) = delete;
    CDeviceWatch& operator=(const CDeviceWatch&) = delete;

    // Creates the watch event and starts the thread (main-window
    // initialisation). False, with "not use notify change registry key" in
    // the log, when the event cannot be made.
    bool Start();
    // The exit path: asks the thread to end, wakes it and waits (bounded,
    // pumping the window's messages) until it has.
    void Stop();

    std::uint8_t State() const { return m_state.load(); }
    bool Running() const { return m_running.load(); }
    bool UsesDeviceEvents() const { return m_event.UsesMonitor(); }

private:
    void Run();
    // Opens the driver's key: the Enum key of the driver port discovery
    // settled on. False when the key does not exist.
    bool OpenDriverKey();
    // The pass's first step: while the watched driver shows no ports, the
    // driver the modem is found under now; the last key stays while the
    // modem is under neither.
    void FollowDriver();
    // The pass's wait: after a removal it lasts the whole period (only the
    // stop request ends it), so the return is judged on a fresh count.
    void WaitForChange(std::chrono::milliseconds period, bool whole);
    // Count of the driver key; -1 when the key cannot be read.
    int ReadCount() const;
    void HandleRemoval();
    // False when the modem is not back and the program ends.
    bool HandleReturn(int count);
    void ResetDisplay();
    void CloseOpenDialog();
    // Closes the message boxes engine threads wait on; false when none was open.
    bool CloseMessageBoxes();
    // One step of a wait for a thread to end, closing the boxes it waits on.
    bool WaitClosingBoxes(const std::function<bool()>& done);
    void WaitForWorker();
    void WaitForConnection();
    void CreateRemovalEvent();
    void DeleteRemovalEvent();

    // Waits up to `step` until done() holds; false when it did not (time-out
    // or stop request).
    bool WaitStep(std::chrono::milliseconds step, const std::function<bool()>& done);
    // A plain wait that ends early only for the stop request; false when stopped.
    bool Pause(std::chrono::milliseconds period);
    bool StopRequested() const { return m_state.load() == kEnding; }

    CEngine& m_engine;
    CConnectionThread* m_connection;
    const Timing m_timing;

    std::atomic<std::uint8_t> m_state{kWatching};
    std::atomic<bool> m_running{false};
    std::string m_driverKey;

    CWatchEvent m_event;
    // Set by the diagnostic port's hang-up; taken by the next pass.
    std::atomic<bool> m_hungUp{false};
    // Exists (registered with the connection thread) only while a removal is handled.
    CEvent m_removal{CEvent::Reset::Manual};
    std::atomic<bool> m_removalExists{false};

    std::mutex m_threadMutex;  // Start and Stop
    std::thread m_thread;
};

}  // namespace brivex
