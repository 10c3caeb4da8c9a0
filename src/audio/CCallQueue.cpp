#include "audio/CCallQueue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <utility>

namespace brivex {

namespace {

const QEvent::Type kCallEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// What a waiting caller and its queued call share.
struct CallState {
    std::mutex mutex;
    std::condition_variable cv;
    bool over = false;
};

// Held by the queued call and its copies only: when the last of them goes,
// run or dropped unrun, the caller is released.
struct CallRelease {
    explicit CallRelease(std::shared_ptr<CallState> s) : state(std::move(s)) {}
    CallRelease(const CallRelease&) = delete;
    CallRelease& operator=(const CallRelease&) = delete;
    ~CallRelease()
    {
        {
            std::lock_guard lock(state->mutex);
            state->over = true;
        }
        state->cv.notify_all();
    }
    std::shared_ptr<CallState> state;
};

}  // namespace

CCallQueue::CCallQueue(QObject* parent) : QObject(parent) {}

CCallQueue::~CCallQueue() = default;

QEvent::Type CCallQueue::CallEventType() { return kCallEvent; }

bool CCallQueue::OnOwnThread() const { return QThread::currentThread() == thread(); }

void CCallQueue::Post(std::function<void()> fn)
{
    // The event is made before the lock is taken, so the receiving thread,
    // which takes the lock before Qt frees the event, is ordered after it.
    auto* wake = new QEvent(kCallEvent);
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(fn));
    }
    QCoreApplication::postEvent(this, wake);
}

void CCallQueue::Call(const std::function<void()>& fn)
{
    if (OnOwnThread()) {
        fn();
        return;
    }
    auto state = std::make_shared<CallState>();
    {
        auto release = std::make_shared<CallRelease>(state);
        Post([release, &fn] { fn(); });
    }
    std::unique_lock lock(state->mutex);
    state->cv.wait(lock, [&] { return state->over; });
}

void CCallQueue::customEvent(QEvent* event)
{
    std::function<void()> fn;
    {
        // Taken before the event is looked at: the posting thread made the
        // event before it released this lock.
        std::lock_guard lock(m_mutex);
        if (event->type() != kCallEvent || m_calls.empty())
            return;
        fn = std::move(m_calls.front());
        m_calls.pop_front();
    }
    // The call may delete this object (a thread's last call deletes its
    // context): nothing of it is touched afterwards.
    fn();
}

}  // namespace brivex
