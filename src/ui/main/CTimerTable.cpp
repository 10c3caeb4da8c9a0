/*
 * Keeps one QTimer per id, created on the first Start and owned by the table through its Qt
 * parent, and routes each timeout through Fire to the handler registered for that id. Fire stops a
 * one-shot timer before running its handler, so the handler can start the same timer again.
 */
#include "ui/main/CTimerTable.h"

#include "app/CDebugViews.h"

#include <QTimer>

namespace brivex {

CTimerTable::CTimerTable(QObject* parent) : QObject(parent) {}

void CTimerTable::SetHandler(int id, std::function<void()> handler) { m_handlers[id] = std::move(handler); }

QTimer* CTimerTable::TimerOf(int id)
{
    auto it = m_timers.find(id);
    if (it != m_timers.end())
        return it->second;
    auto* timer = new QTimer(this);
    // Only kRepeatingTimer keeps running after a timeout; every other id fires once per Start.
    timer->setSingleShot(id != kRepeatingTimer);
    connect(timer, &QTimer::timeout, this, [this, id] { Fire(id); });
    m_timers.emplace(id, timer);
    return timer;
}

void CTimerTable::Start(int id, int milliseconds)
{
    // A negative period is clamped to 0, so Start(id, -5) fires on the next pass of the event
    // loop.
    TimerOf(id)->start(std::max(milliseconds, 0));
}

void CTimerTable::Kill(int id)
{
    auto it = m_timers.find(id);
    if (it != m_timers.end())
        it->second->stop();
}

bool CTimerTable::Running(int id) const
{
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}

void CTimerTable::Fire(int id)
{
    if (id != kRepeatingTimer)
        Kill(id);
    auto it = m_handlers.find(id);
    // A timer started without a handler fires, stops and only logs.
    if (it == m_handlers.end()) {
        BX_LOG(LEVEL_ERR, "timer %d has no handler", id);
        return;
    }
    // A copy: the handler may replace itself or restart its own timer.
    auto handler = it->second;
    handler();
}

}  // namespace brivex
