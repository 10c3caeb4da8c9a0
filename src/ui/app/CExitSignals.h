#pragma once

#include <csignal>
#include <iterator>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace brivex {

// Turns the signals that end a user's session or a terminal run (SIGTERM,
// SIGINT, SIGHUP) into a call on the user-interface thread, so the program
// leaves through the main window's exit path (threads stopped in order)
// instead of dying half-way. The handler only writes a byte to a pipe; the
// pipe's notifier runs the call from the event loop. One object at a time;
// the old dispositions come back when it is destroyed.
class CExitSignals {
public:
    explicit CExitSignals(std::function<void(int signal)> onSignal);
    ~CExitSignals();
    CExitSignals(const CExitSignals&) = delete;
    CExitSignals& operator=(const CExitSignals&) = delete;

    // False when the pipe or a handler could not be installed (the signals
    // then keep their old effect).
    bool Installed() const { return m_installed; }

    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

private:
    static void OnSignal(int signal);
    void Drain();

    std::function<void(int)> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_old[std::size(kSignals)] {};
    bool m_installed = false;
};

}  // namespace brivex
