#pragma once

#include "audio/CCallQueue.h"

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace brivex {

// A thread of its own with an event loop for Qt Multimedia objects, made on
// first use: audio devices then never wait for the user-interface thread, so
// an engine thread can wait for a sound while the windows wait for the engine.
// Objects meant for the thread are parented to Context().
class CAudioThread {
public:
    explicit CAudioThread(const char* name);
    // Runs `last` on the thread (when it was started), then ends the thread.
    void Shutdown(const std::function<void()>& last = {});
    ~CAudioThread();
    CAudioThread(const CAudioThread&) = delete;
    CAudioThread& operator=(const CAudioThread&) = delete;

    // Starts the thread unless it runs; false (with the reason) without a Qt application.
    bool Ensure(std::string& error);
    bool Started() const;
    bool OnThread() const;
    // Runs fn on the thread and waits for it (at once when called there or before the start).
    void Run(const std::function<void()>& fn);
    // Queues fn on the thread without waiting.
    void Post(std::function<void()> fn);
    QObject* Context() const { return m_context.get(); }

private:
    const char* m_name;
    mutable std::mutex m_mutex;  // guards the making of the thread
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<CCallQueue> m_context;  // lives on the thread; carries Run and Post
};

}  // namespace brivex
