#pragma once

#include "watch/CUdevMonitor.h"

#include <chrono>

namespace brivex {

// The device watch's event: it is signalled by a change of the driver's
// devices (when a udev monitor is in use) and by the stop request. A signal
// stays latched until the next wait takes it, so a stop that comes between
// two waits is never lost.
class CWatchEvent {
public:
    enum class Wake { Timeout, Change, Signal, Error };

    CWatchEvent() = default;
    ~CWatchEvent();
    CWatchEvent(const CWatchEvent&) = delete;
    CWatchEvent& operator=(const CWatchEvent&) = delete;

    // Makes the event; with useMonitor the udev monitor is opened too (a
    // monitor that cannot be opened leaves plain time-outs). False when the
    // event itself cannot be made.
    bool Create(bool useMonitor);
    void Close();
    bool Exists() const { return m_fd >= 0; }
    bool UsesMonitor() const { return m_monitor.IsOpen(); }

    // Wakes the waiter (from any thread).
    void Signal();
    // Waits at most `timeout` for a signal or a device change.
    Wake Wait(std::chrono::milliseconds timeout);

private:
    int m_fd = -1;  // eventfd
    CUdevMonitor m_monitor;
};

}  // namespace brivex
