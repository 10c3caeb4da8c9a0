#pragma once

#include <QObject>

#include <functional>
#include <map>

class QTimer;

namespace brivex {

// The main window's timers by id. Every timer is one-shot (stopped before its
// handler runs) except the call timer 104, which repeats until killed.
// Starting a running timer restarts it with the new period. UI thread only.
class CTimerTable : public QObject {
    Q_OBJECT
public:
    static constexpr int kRepeatingTimer = 104;

    explicit CTimerTable(QObject* parent = nullptr);

    void SetHandler(int id, std::function<void()> handler);
    void Start(int id, int milliseconds);
    void Kill(int id);
    bool Running(int id) const;
    // Runs the handler as if the timer expired (stopping it unless it repeats).
    void Fire(int id);

private:
    QTimer* TimerOf(int id);

    std::map<int, QTimer*> m_timers;
    std::map<int, std::function<void()>> m_handlers;
};

}  // namespace brivex
