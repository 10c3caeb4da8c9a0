/*
 * Owns a QThread made on first use and a CCallQueue moved onto it. Ensure makes both, Run and Post
 * hand closures to the queue, and Shutdown destroys the queue on its own thread before it stops
 * and joins the thread.
 */
#include "audio/CAudioThread.h"

#include <QCoreApplication>

namespace brivex {

CAudioThread::CAudioThread(const char* name) : m_name(name) {}

CAudioThread::~CAudioThread()
{
    Shutdown();
}

void CAudioThread::Shutdown(const std::function<void()>& last)
{
    if (!Started())
        return;
    // The context is freed inside the thread's last call because it lives on that thread. Quit and
    // wait follow, so the QThread is joined before it is destroyed.
    Run([this, &last] {
        if (last)
            last();
        m_context.reset();
    });
    m_thread->quit();
    m_thread->wait();
    std::lock_guard lock(m_mutex);
    m_thread.reset();
}

bool CAudioThread::Ensure(std::string& error)
{
    std::lock_guard lock(m_mutex);
    if (m_thread)
        return true;
    if (!QCoreApplication::instance()) {
        error = "no Qt application object";
        return false;
    }
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(m_name);
    m_context = std::make_unique<CCallQueue>();
    m_context->moveToThread(m_thread.get());
    m_thread->start();
    return true;
}

bool CAudioThread::Started() const
{
    std::lock_guard lock(m_mutex);
    return m_thread != nullptr;
}

bool CAudioThread::OnThread() const
{
    std::lock_guard lock(m_mutex);
    return m_thread && QThread::currentThread() == m_thread.get();
}

void CAudioThread::Run(const std::function<void()>& fn)
{
    if (!Started() || OnThread() || !m_context) {
        fn();
        return;
    }
    m_context->Call(fn);
}

void CAudioThread::Post(std::function<void()> fn)
{
    if (m_context)
        m_context->Post(std::move(fn));
}

}  // namespace brivex
