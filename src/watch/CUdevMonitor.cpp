/*
 * Wraps a libudev netlink monitor that is filtered to the tty and usb-serial subsystems. Usable
 * decides whether events can arrive at all, Open builds the monitor and starts receiving, Fd
 * exposes its descriptor for polling, and Drain empties the queue after a wake-up. Open and Close
 * leave both handles set or both null, never one without the other.
 */
#include "watch/CUdevMonitor.h"

#include "app/CDebugViews.h"

#include <libudev.h>

#include <filesystem>

namespace brivex {

namespace {

// The udev daemon creates its control socket here while it runs.
constexpr const char* kUdevControl = "/run/udev/control";

}  // namespace

CUdevMonitor::~CUdevMonitor() { Close(); }

bool CUdevMonitor::Usable(const std::string& sysfsRoot)
{
    std::error_code ec;
    const auto root = std::filesystem::path(sysfsRoot).lexically_normal();
    // lexically_normal keeps a trailing separator, so "/sys//" becomes "/sys/", and both spellings
    // of the live root must be accepted.
    const bool live = root == "/sys" || root == "/sys/";
    // The error_code overload does not throw, and a failed check (for example, no permission)
    // returns false, so the monitor counts as not usable.
    return live && std::filesystem::exists(kUdevControl, ec);
}

bool CUdevMonitor::Open()
{
    // Closing first means a second Open does not leak the handles from the earlier one.
    Close();
    m_udev = udev_new();
    if (!m_udev)
        return false;
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    const bool ok = m_monitor && udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "tty", nullptr) >= 0
                    && udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "usb-serial", nullptr) >= 0
                    && udev_monitor_enable_receiving(m_monitor) >= 0;
    if (!ok) {
        BX_LOG(LEVEL_ST, "device watch: no udev monitor, waiting by time-outs");
        // Releases whatever the failed chain did create, so IsOpen reports false and waits fall
        // back to time-outs.
        Close();
        return false;
    }
    return true;
}

void CUdevMonitor::Close()
{
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
    // Nulling both handles makes a repeated Close, such as the destructor after an explicit Close,
    // do nothing.
    m_monitor = nullptr;
    m_udev = nullptr;
}

int CUdevMonitor::Fd() const { return m_monitor ? udev_monitor_get_fd(m_monitor) : -1; }

int CUdevMonitor::Drain(int limit)
{
    if (!m_monitor)
        return 0;
    // The limit bounds one call while events keep arriving; each device is dropped unread.
    int drained = 0;
    // The monitor's socket does not block: an empty queue gives null.
    while (drained < limit) {
        udev_device* device = udev_monitor_receive_device(m_monitor);
        if (!device)
            break;
        udev_device_unref(device);
        ++drained;
    }
    return drained;
}

}  // namespace brivex
