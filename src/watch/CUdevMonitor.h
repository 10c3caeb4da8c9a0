#pragma once

#include <string>

struct udev;
struct udev_monitor;

namespace brivex {

// The kernel's device events as udev re-broadcasts them, limited to the tty
// and usb-serial subsystems: the ports of the modem's driver come and go
// there. The descriptor becomes readable when events are waiting; the watch
// only uses them as a wake-up and reads the driver directory itself.
class CUdevMonitor {
public:
    CUdevMonitor() = default;
    ~CUdevMonitor();
    CUdevMonitor(const CUdevMonitor&) = delete;
    CUdevMonitor& operator=(const CUdevMonitor&) = delete;

    // True when the device tree is the live one (root "/sys") and the udev
    // daemon runs (its control socket exists), so events will arrive.
    static bool Usable(const std::string& sysfsRoot);

    // Opens the monitor with its subsystem filters; false (and nothing
    // open) when any step fails.
    bool Open();
    void Close();
    bool IsOpen() const { return m_monitor != nullptr; }
    // The pollable descriptor, -1 when closed.
    int Fd() const;
    // Reads and drops the waiting events (at most `limit`); returns how many.
    int Drain(int limit = 256);

private:
    struct udev* m_udev = nullptr;
    struct udev_monitor* m_monitor = nullptr;
};

}  // namespace brivex
