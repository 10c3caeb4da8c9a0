#pragma once

#include "audio/CCallQueue.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace brivex {

// Carries work from the engine's threads onto the user-interface thread.
// Post queues a call and returns; Call runs it directly on the UI thread and
// otherwise queues it and waits until it has run. A queued call that the UI
// thread has not begun within the start bound is dropped (the window is gone
// or wedged) so no engine thread waits for ever; once begun, it is waited for,
// because its arguments may live on the caller's stack. Both go through the
// call queue, so they keep their order and hand their data over under a lock
// of this program. Once the window has ended (Close), the UI thread no longer
// handles queued calls: calls not yet begun give up at once and new ones are
// refused, so a thread the UI thread then joins is never left waiting for it.
class CUiInvoker : public CCallQueue {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultStartBound{30000};

    explicit CUiInvoker(QObject* parent = nullptr);

    bool OnUiThread() const;
    void Post(std::function<void()> fn);
    // True when fn ran.
    bool Call(const std::function<void()>& fn, std::chrono::milliseconds startBound = kDefaultStartBound);
    // The UI thread stops handling calls: waiting callers are released.
    void Close();

    // Handles the UI thread's events until the condition holds or the time-out
    // passes; on other threads it only waits. True when the condition held.
    bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
    // True while the UI thread handles events inside PumpUntil: what runs then
    // runs in the middle of a wait for another thread.
    bool Pumping() const { return m_pumpDepth > 0; }

    struct CallSlot;

private:
    mutable std::mutex m_mutex;
    bool m_closed = false;
    int m_pumpDepth = 0;  // UI thread only
    std::vector<std::weak_ptr<CallSlot>> m_waiting;  // calls queued and not yet begun
};

}  // namespace brivex
