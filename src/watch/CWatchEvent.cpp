/*
 * Pairs an eventfd, used as a latching wake-up, with an optional udev monitor and waits on both
 * with poll. Create makes the eventfd and opens the monitor only when asked. Signal adds to the
 * eventfd counter from any thread. Wait polls until its deadline, reports why it woke and consumes
 * that wake-up.
 */
#include "watch/CWatchEvent.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace brivex {

CWatchEvent::~CWatchEvent() { Close(); }

bool CWatchEvent::Create(bool useMonitor)
{
    Close();
    // The counter starts at 0, so the first wait does not wake until something signals.
    m_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_fd < 0)
        return false;
    if (useMonitor)
        m_monitor.Open();
    return true;
}

void CWatchEvent::Close()
{
    m_monitor.Close();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void CWatchEvent::Signal()
{
    if (m_fd < 0)
        return;
    const std::uint64_t one = 1;
    // A full counter still wakes the waiter, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t n = ::write(m_fd, &one, sizeof one);
}

CWatchEvent::Wake CWatchEvent::Wait(std::chrono::milliseconds timeout)
{
    if (m_fd < 0)
        return Wake::Error;
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_monitor.Fd(), POLLIN, 0}};
    const nfds_t count = m_monitor.IsOpen() ? 2 : 1;
    // The deadline is fixed once, so a retry after EINTR waits only for the time left. For
    // example, a 2000 ms wait interrupted at 1500 ms polls again for about 500 ms.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Clamping to 0 turns a passed deadline into a non-blocking poll instead of poll's endless
        // wait on -1.
        const int rc = ::poll(fds, count, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0)
            return Wake::Error;
        if (rc == 0)
            return Wake::Timeout;
        // The eventfd is checked first, so a stop request wins over a device change that arrives
        // at the same time. The read resets the counter to zero, so several Signals before one
        // wait give a single wake.
        if (fds[0].revents & POLLIN) {
            std::uint64_t value = 0;
            [[maybe_unused]] const ssize_t n = ::read(m_fd, &value, sizeof value);
            return Wake::Signal;
        }
        if (count == 2 && (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL))) {
            // A broken monitor would wake every time: go on with time-outs.
            m_monitor.Close();
            return Wake::Change;
        }
        if (count == 2 && (fds[1].revents & POLLIN)) {
            m_monitor.Drain();
            return Wake::Change;
        }
        return Wake::Error;
    }
}

}  // namespace brivex
