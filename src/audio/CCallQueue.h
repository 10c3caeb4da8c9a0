#pragma once

#include <QEvent>
#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace brivex {

// Calls carried to the thread this object lives in, run there one by one in
// the order they were posted. A call and what it captured pass between the
// threads under this object's own lock; the Qt event that goes along carries
// nothing and only wakes the receiving thread. (Qt's queued calls would hand
// the data over under Qt's lock, which the thread-sanitized build cannot see,
// so every such hand-over would look like a race there.)
//
// Calls still queued when the object is deleted are dropped with it.
class CCallQueue : public QObject {
public:
    explicit CCallQueue(QObject* parent = nullptr);
    ~CCallQueue() override;

    // Queues fn and returns.
    void Post(std::function<void()> fn);
    // Runs fn on this object's thread and waits until it has run, or until
    // it was dropped with the object (at once when called on that thread).
    void Call(const std::function<void()>& fn);
    bool OnOwnThread() const;
    // The type of the event that wakes the receiving thread for one call.
    static QEvent::Type CallEventType();

protected:
    void customEvent(QEvent* event) override;

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_calls;
};

}  // namespace brivex
