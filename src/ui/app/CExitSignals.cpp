/*
 * Installs one handler for each signal in kSignals that writes the signal number as a byte into a
 * non-blocking pipe. A notifier on the pipe's read end runs Drain from the event loop, which
 * passes each byte to the callback. g_pipe[0] >= 0 marks that some object owns the pipe.
 */
#include "ui/app/CExitSignals.h"

#include "app/CDebugViews.h"
#include "app/LogLevel.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace brivex {

namespace {

// The pipe the handler writes to; a signal handler can reach nothing else.
int g_pipe[2] = {-1, -1};

}  // namespace

CExitSignals::CExitSignals(std::function<void(int)> onSignal) : m_onSignal(std::move(onSignal))
{
    // A second object keeps m_notifier null, so its destructor does nothing and Installed stays
    // false.
    if (g_pipe[0] >= 0) {
        BX_LOG(LEVEL_ERR, "exit signals: already handled by another object");
        return;
    }
    // O_NONBLOCK keeps the handler's write from blocking and lets Drain's read loop end on an
    // empty pipe.
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        BX_LOG(LEVEL_ERR, "exit signals: no pipe (%d)", errno);
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { Drain(); });
    struct sigaction action {};
    action.sa_handler = &CExitSignals::OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    m_installed = true;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        m_installed = sigaction(kSignals[i], &action, &m_old[i]) == 0 && m_installed;
}

CExitSignals::~CExitSignals()
{
    if (!m_notifier)
        return;
    // Dispositions come back before the pipe closes, so no handler writes into a closed
    // descriptor.
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &m_old[i], nullptr);
    m_notifier.reset();
    close(g_pipe[0]);
    close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void CExitSignals::OnSignal(int signal)
{
    // errno is saved because write may change it while the interrupted code still depends on it.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a wake-up; losing this byte loses nothing.
    [[maybe_unused]] const ssize_t put = write(g_pipe[1], &byte, 1);
    errno = saved;
}

void CExitSignals::Drain()
{
    unsigned char bytes[16];
    ssize_t got;
    // Reading until the pipe is empty gives one callback for each byte, even when several signals
    // arrived before one wake-up.
    while ((got = read(g_pipe[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < got; ++i) {
            BX_LOG(LEVEL_ST, "signal %d: taking the exit path", bytes[i]);
            if (m_onSignal)
                m_onSignal(bytes[i]);
        }
    }
}

}  // namespace brivex
