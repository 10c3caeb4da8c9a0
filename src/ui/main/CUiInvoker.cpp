#include "ui/main/CUiInvoker.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace brivex {

// What a waiting caller and the queued call share; it outlives whichever ends first.
struct CUiInvoker::CallSlot {
    std::mutex mutex;
    std::condition_variable cv;
    bool started = false;
    bool done = false;
    bool abandoned = false;
};

namespace {

constexpr auto kPollStep = std::chrono::milliseconds(2);

}  // namespace

CUiInvoker::CUiInvoker(QObject* parent) : CCallQueue(parent) {}

bool CUiInvoker::OnUiThread() const { return QThread::currentThread() == thread(); }

void CUiInvoker::Post(std::function<void()> fn)
{
    CCallQueue::Post(std::move(fn));
}

bool CUiInvoker::Call(const std::function<void()>& fn, std::chrono::milliseconds startBound)
{
    if (OnUiThread()) {
        fn();
        return true;
    }
    auto slot = std::make_shared<CallSlot>();
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return false;
        // Forget the calls that have begun or given up since, so the list stays short.
        std::erase_if(m_waiting, [](const std::weak_ptr<CallSlot>& w) { return w.expired(); });
        m_waiting.push_back(slot);
    }
    const std::function<void()>* job = &fn;
    CCallQueue::Post([slot, job] {
        {
            std::lock_guard lock(slot->mutex);
            if (slot->abandoned)
                return;  // the caller gave up: fn is gone with its stack
            slot->started = true;
        }
        (*job)();
        {
            std::lock_guard lock(slot->mutex);
            slot->done = true;
        }
        slot->cv.notify_all();
    });
    std::unique_lock lock(slot->mutex);
    const bool begun =
        slot->cv.wait_for(lock, startBound, [&] { return slot->started || slot->done || slot->abandoned; });
    if (!begun || slot->abandoned) {
        slot->abandoned = true;
        return false;
    }
    slot->cv.wait(lock, [&] { return slot->done; });
    return true;
}

void CUiInvoker::Close()
{
    std::vector<std::shared_ptr<CallSlot>> waiting;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        for (const auto& weak : m_waiting)
            if (auto slot = weak.lock())
                waiting.push_back(std::move(slot));
        m_waiting.clear();
    }
    for (const auto& slot : waiting) {
        {
            std::lock_guard lock(slot->mutex);
            if (slot->started)
                continue;  // it runs to its end; its caller is released then
            slot->abandoned = true;
        }
        slot->cv.notify_all();
    }
}


bool CUiInvoker::PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const bool pump = OnUiThread();
    struct Depth {
        int& depth;
        bool counted;
        ~Depth()
        {
            if (counted)
                --depth;
        }
    } depth{m_pumpDepth, pump};
    if (pump)
        ++m_pumpDepth;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        if (pump)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        // A short sleep keeps the wait from spinning a core when nothing arrives.
        std::this_thread::sleep_for(kPollStep);
    }
    return true;
}

}  // namespace brivex
