#include "support/CFakeWindow.h"

#include <chrono>

namespace brivex::test {

using namespace std::chrono_literals;

// m_thread is the last member declared, so every other member is constructed before Loop starts
// using them.
CFakeWindow::CFakeWindow() : m_thread([this] { Loop(); }) {}

CFakeWindow::~CFakeWindow()
{
    {
        std::lock_guard lock(m_queueMutex);
        // m_stop is set under m_queueMutex so Loop's and the waiters' predicates see it. Loop then
        // returns without serving what is still queued, and blocked Send or RunOnUiThread callers
        // return with result 0.
        m_stop = true;
    }
    m_queueCv.notify_all();
    m_thread.join();
}

void CFakeWindow::Record(Event e)
{
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(e));
    }
    m_eventCv.notify_all();
}

std::vector<CFakeWindow::Event> CFakeWindow::Events() const
{
    std::lock_guard lock(m_mutex);
    return m_events;
}

std::vector<CFakeWindow::Event> CFakeWindow::EventsOf(const std::string& kind) const
{
    std::vector<Event> out;
    std::lock_guard lock(m_mutex);
    for (const auto& e : m_events)
        if (e.kind == kind)
            out.push_back(e);
    return out;
}

void CFakeWindow::ClearEvents()
{
    std::lock_guard lock(m_mutex);
    m_events.clear();
}

bool CFakeWindow::WaitFor(const std::function<bool(const std::vector<Event>&)>& pred, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    // The predicate runs with m_mutex held, so it must not call Events, EventsOf or anything else
    // that locks m_mutex again. On timeout this returns the predicate's last result.
    return m_eventCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return pred(m_events); });
}

void CFakeWindow::SetHandler(Target target, unsigned message, Handler handler)
{
    std::lock_guard lock(m_mutex);
    // The key pairs the target with the message number, and a second call for the same pair
    // replaces the handler.
    m_handlers[{static_cast<int>(target), message}] = std::move(handler);
}

void CFakeWindow::SetPinAnswer(bool confirmed, std::function<void(PinMode)> store)
{
    std::lock_guard lock(m_mutex);
    m_pinConfirmed = confirmed;
    m_pinStore = std::move(store);
}

bool CFakeWindow::TimerRunning(int id) const
{
    std::lock_guard lock(m_mutex);
    return m_timers.count(id) != 0;
}

void CFakeWindow::SetTimerHandler(int id, std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    m_timerHandlers[id] = std::move(handler);
}

void CFakeWindow::SetTimerAutoFire(int id, bool on)
{
    std::lock_guard lock(m_queueMutex);
    if (on)
        m_autoFire.insert(id);
    else
        m_autoFire.erase(id);
}

void CFakeWindow::FireTimer(int id)
{
    std::function<void()> handler;
    {
        std::lock_guard lock(m_mutex);
        // Each timer except id 104 counts as stopped once it fires, so TimerRunning turns false
        // for it; 104 stays in m_timers. The handler is copied under the lock and run outside it,
        // so it may start or kill timers itself.
        if (id != 104)
            m_timers.erase(id);
        auto it = m_timerHandlers.find(id);
        if (it != m_timerHandlers.end())
            handler = it->second;
    }
    // "fired" is recorded before the handler runs, and also when no handler is set.
    Record({"fired", id, 0, 0, {}, 0});
    if (handler)
        RunOnUiThread(handler);
}

// --- indicators and texts ---------------------------------------------------

void CFakeWindow::SetIndicator(int id, std::uint8_t value)
{
    {
        std::lock_guard lock(m_mutex);
        m_indicators[id] = value;
    }
    Record({"indicator", id, value, 0, {}, 0});
}

void CFakeWindow::SetLongSignal(int id, std::int32_t dbm) { Record({"long", id, dbm, 0, {}, 0}); }

std::uint8_t CFakeWindow::LastIndicator(int id)
{
    std::lock_guard lock(m_mutex);
    auto it = m_indicators.find(id);
    // A never-set indicator reads as 0, the same as one set to 0.
    return it == m_indicators.end() ? 0 : it->second;
}

void CFakeWindow::ForgetIndicator(int id)
{
    {
        std::lock_guard lock(m_mutex);
        m_indicators.erase(id);
    }
    Record({"forget", id, 0, 0, {}, 0});
}

void CFakeWindow::SetStatusText(int line, const std::string& text)
{
    if (line < 1 || line > 3)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_status[line] = text;
    }
    Record({"status", line, 0, 0, text, 0});
}

std::string CFakeWindow::StatusText(int line)
{
    if (line < 1 || line > 3)
        return {};
    std::lock_guard lock(m_mutex);
    return m_status[line];
}

void CFakeWindow::EnableButtons(Buttons group, bool enable)
{
    Record({"buttons", static_cast<int>(group), enable ? 1 : 0, 0, {}, 0});
}

void CFakeWindow::ShowControl(int id, bool show) { Record({"show", id, show ? 1 : 0, 0, {}, 0}); }
void CFakeWindow::EnableControl(int id, bool enable) { Record({"enable", id, enable ? 1 : 0, 0, {}, 0}); }

void CFakeWindow::SetControlText(int id, const std::string& text)
{
    {
        std::lock_guard lock(m_mutex);
        m_controlTexts[id] = text;
    }
    Record({"text", id, 0, 0, text, 0});
}

std::string CFakeWindow::ControlText(int id) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_controlTexts.find(id);
    return it == m_controlTexts.end() ? std::string() : it->second;
}

void CFakeWindow::OpenUrl(const std::string& url) { Record({"url", 0, 0, 0, url, 0}); }

void CFakeWindow::SetVolumeLabels(const std::string& plus, const std::string& minus)
{
    Record({"volume", 0, 0, 0, plus + "|" + minus, 0});
}

void CFakeWindow::ShowProgress(bool show) { Record({"progress", 0, show ? 1 : 0, 0, {}, 0}); }
void CFakeWindow::SetWaitCursor(bool wait) { Record({"cursor", 0, wait ? 1 : 0, 0, {}, 0}); }

// --- timers -----------------------------------------------------------------

void CFakeWindow::StartTimer(int id, int milliseconds)
{
    {
        std::lock_guard lock(m_mutex);
        // Restarting a running timer overwrites its period and, with auto-fire, its deadline. A
        // deadline is only set when auto-fire was already on at start, and the notify makes Loop
        // recompute its earliest wait.
        m_timers[id] = milliseconds;
    }
    Record({"timer", id, milliseconds, 0, {}, 0});
    {
        std::lock_guard lock(m_queueMutex);
        if (m_autoFire.count(id) != 0)
            m_due[id] = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    }
    m_queueCv.notify_all();
}

void CFakeWindow::KillTimer(int id)
{
    {
        std::lock_guard lock(m_mutex);
        m_timers.erase(id);
    }
    {
        std::lock_guard lock(m_queueMutex);
        // Removing the deadline stops an auto-fire that is pending. "kill" is recorded even for a
        // timer that never ran.
        m_due.erase(id);
    }
    Record({"kill", id, 0, 0, {}, 0});
}

// --- messages ---------------------------------------------------------------

void CFakeWindow::Enqueue(Message m)
{
    {
        std::lock_guard lock(m_queueMutex);
        m_queue.push_back(std::move(m));
    }
    m_queueCv.notify_all();
}

void CFakeWindow::Post(Target target, unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    // The "post" event is recorded at once; a "handled" event follows later, when the UI thread
    // has run it.
    Record({"post", static_cast<int>(message), static_cast<std::int64_t>(wParam), lParam, {}, static_cast<int>(target)});
    Enqueue({target, message, wParam, lParam, {}, false, nullptr, nullptr});
}

std::intptr_t CFakeWindow::Send(Target target, unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    Record({"send", static_cast<int>(message), static_cast<std::int64_t>(wParam), lParam, {}, static_cast<int>(target)});
    // On the UI thread the handler is called directly, because queueing and waiting there would
    // block the only thread that serves the queue. No "handled" event is recorded on this path,
    // and a missing handler yields 0.
    if (OnUiThread()) {
        Handler handler;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_handlers.find({static_cast<int>(target), message});
            if (it != m_handlers.end())
                handler = it->second;
        }
        return handler ? handler(wParam, lParam) : 0;
    }
    bool done = false;
    std::intptr_t result = 0;
    // done and result live on this stack frame; HandleOne writes them under m_queueMutex, where
    // this wait's predicate reads them.
    Enqueue({target, message, wParam, lParam, {}, true, &done, &result});
    std::unique_lock lock(m_queueMutex);
    m_queueCv.wait(lock, [&] { return done || m_stop; });
    return result;
}

void CFakeWindow::RunOnUiThread(const std::function<void()>& fn)
{
    if (OnUiThread()) {
        fn();
        return;
    }
    bool done = false;
    // A job travels as a Message whose call is set; target and number are unused for it.
    Enqueue({Target::MainWindow, 0, 0, 0, fn, true, &done, nullptr});
    std::unique_lock lock(m_queueMutex);
    m_queueCv.wait(lock, [&] { return done || m_stop; });
}

bool CFakeWindow::HandleOne(std::unique_lock<std::mutex>& lock)
{
    if (m_queue.empty())
        return false;
    Message m = std::move(m_queue.front());
    m_queue.pop_front();
    // The queue lock is released while the message runs, so handlers and jobs can Post, start
    // timers or enqueue more without deadlocking. Jobs record no "handled" event.
    lock.unlock();
    std::intptr_t result = 0;
    if (m.call) {
        m.call();
    } else {
        Handler handler;
        {
            std::lock_guard guard(m_mutex);
            auto it = m_handlers.find({static_cast<int>(m.target), m.number});
            if (it != m_handlers.end())
                handler = it->second;
        }
        if (handler)
            result = handler(m.wParam, m.lParam);
        Record({"handled", static_cast<int>(m.number), static_cast<std::int64_t>(m.wParam), m.lParam, {},
                static_cast<int>(m.target)});
    }
    // The lock is retaken before done is written, so the waiter's predicate sees done and result
    // together.
    lock.lock();
    if (m.done) {
        if (m.result)
            *m.result = result;
        *m.done = true;
        m_queueCv.notify_all();
    }
    return true;
}

// Fires the timer whose time has come first, if any, as the window's loop would.
bool CFakeWindow::FireDueTimer(std::unique_lock<std::mutex>& lock)
{
    // Of the deadlines already passed, the earliest is fired; false means none was due yet.
    const auto now = std::chrono::steady_clock::now();
    auto next = m_due.end();
    for (auto it = m_due.begin(); it != m_due.end(); ++it)
        if (it->second <= now && (next == m_due.end() || it->second < next->second))
            next = it;
    if (next == m_due.end())
        return false;
    const int id = next->first;
    // The deadline is erased before firing, so one expiry fires at most once. A timer no longer in
    // m_timers is skipped but still counts as handled. For example, a one-shot fired by hand
    // through FireTimer is skipped when its own deadline comes.
    m_due.erase(next);
    lock.unlock();
    // The queue lock is dropped because the timer's handler may call StartTimer or KillTimer,
    // which take m_queueMutex.
    if (TimerRunning(id))
        FireTimer(id);
    lock.lock();
    return true;
}

void CFakeWindow::Loop()
{
    std::unique_lock lock(m_queueMutex);
    while (true) {
        const auto ready = [this] { return m_stop || !m_queue.empty(); };
        if (m_due.empty()) {
            // With no deadlines, the wait lasts until a message, shutdown or a newly started
            // auto-fire timer arrives.
            m_queueCv.wait(lock, [&] { return ready() || !m_due.empty(); });
            if (!ready())
                continue;  // a timer was started: wait for it (or a message)
        } else {
            auto next = m_due.begin();
            for (auto it = m_due.begin(); it != m_due.end(); ++it)
                if (it->second < next->second)
                    next = it;
            // wait_until returns false only when the earliest deadline passed with nothing queued.
            // A waiting message is served first, and the deadline is looked at again on the next
            // turn.
            if (!m_queueCv.wait_until(lock, next->second, ready)) {
                FireDueTimer(lock);
                continue;
            }
        }
        if (m_stop)
            return;
        // One message per turn, so deadlines are rechecked between messages.
        HandleOne(lock);
    }
}

bool CFakeWindow::IsOpen(Target target)
{
    std::lock_guard lock(m_mutex);
    auto it = m_open.find(static_cast<int>(target));
    // A target never passed to SetOpen counts as closed.
    return it != m_open.end() && it->second;
}

void CFakeWindow::SetOpen(Target target, bool open)
{
    std::lock_guard lock(m_mutex);
    m_open[static_cast<int>(target)] = open;
}

// --- modal requests -----------------------------------------------------------

// Modal requests are answered on the fake's UI thread, as the window runs its
// dialogs there: a worker's request waits until that thread serves it.
bool CFakeWindow::ShowPinDialog(PinMode mode)
{
    bool confirmed = false;
    std::function<void(PinMode)> store;
    // The answer is read on the UI thread, but store runs afterwards on the caller's thread, so
    // the UI thread is not held while codes are stored.
    RunOnUiThread([&] {
        {
            std::lock_guard lock(m_mutex);
            confirmed = m_pinConfirmed;
            store = m_pinStore;
        }
        Record({"pin", static_cast<int>(mode), confirmed ? 1 : 0, 0, {}, 0});
    });
    // What the user does in the open dialog: a dialog's own loop keeps the UI
    // thread serving meanwhile, so this does not hold the fake's thread.
    if (confirmed && store)
        store(mode);
    return confirmed;
}

void CFakeWindow::CancelPinDialog() { Record({"pin-cancel", 0, 0, 0, {}, 0}); }

int CFakeWindow::ShowUserMsg(const UserMsg& msg)
{
    int result = 0;
    RunOnUiThread([&] {
        // The notice event carries the icon in id, the countdown in a, the width in b and the mode
        // in target.
        Record({"notice", static_cast<int>(msg.icon), msg.countdown, msg.width, msg.text, msg.mode});
        result = m_userMsgResult;
    });
    return result;
}

void CFakeWindow::MessageBox(const std::string& text, Icon icon)
{
    // The count rises before the box is shown and falls after it closes, so MessageBoxesOpen
    // reports a held box from any thread.
    ++m_boxesOpen;
    RunOnUiThread([&] {
        Record({"box", static_cast<int>(icon), 0, 0, text, 0});
        if (!m_holdBoxes)
            return;
        // Each box compares against its own snapshot of the cancel counter. One CancelOpenDialog
        // therefore closes every held box, nested ones included, while PumpUntil keeps serving the
        // queue and timers for up to 120 s.
        const std::uint64_t seen = m_boxCancels;
        PumpUntil([&] {
            std::lock_guard lock(m_queueMutex);
            return m_boxCancels != seen || m_stop;
        }, 120s);
    });
    --m_boxesOpen;
}

void CFakeWindow::PlayMessageSound() { Record({"sound", 0, 0, 0, "message.wav", 0}); }

void CFakeWindow::StartPcVoice()
{
    {
        std::lock_guard lock(m_mutex);
        // Starting twice records a single "pcvoice" event; events are only recorded when the state
        // changes.
        if (m_pcVoice)
            return;
        m_pcVoice = true;
    }
    Record({"pcvoice", 0, 1, 0, {}, 0});
}

void CFakeWindow::StopPcVoice()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_pcVoice)
            return;
        m_pcVoice = false;
    }
    Record({"pcvoice", 0, 0, 0, {}, 0});
}

bool CFakeWindow::PcVoiceRunning()
{
    std::lock_guard lock(m_mutex);
    return m_pcVoice;
}

void CFakeWindow::CloseActiveView() { Record({"close-view", 0, 0, 0, {}, 0}); }

void CFakeWindow::ResetSmsView() { Record({"reset-sms-view", 0, 0, 0, {}, 0}); }

bool CFakeWindow::MinimisedToTray()
{
    std::lock_guard lock(m_mutex);
    return m_minimised;
}

void CFakeWindow::SetMinimisedToTray(bool minimised)
{
    std::lock_guard lock(m_mutex);
    m_minimised = minimised;
}

void CFakeWindow::SetCancelDialogHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    m_cancelDialog = std::move(handler);
}

void CFakeWindow::CancelOpenDialog()
{
    std::function<void()> handler;
    {
        std::lock_guard lock(m_mutex);
        handler = m_cancelDialog;
    }
    Record({"dialog-cancel", 0, 0, 0, {}, 0});
    // The cancel handler runs on the caller's thread, before the boxes' close is queued behind
    // whatever is already waiting on the UI thread.
    if (handler)
        handler();
    // The boxes close on the UI thread, in turn with what is queued there,
    // as the window's do.
    Enqueue({Target::MainWindow, 0, 0, 0, [this] { ++m_boxCancels; }, false, nullptr, nullptr});
}

void CFakeWindow::DisableAllButtons() { Record({"disable-all", 0, 0, 0, {}, 0}); }
void CFakeWindow::KeypadKey(std::uint8_t key) { Record({"keypad", key, 0, 0, {}, 0}); }

bool CFakeWindow::PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    // The condition is checked before the deadline, so one that already holds returns true even
    // with a zero timeout; otherwise the result is false once the deadline passes.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        if (OnUiThread()) {
            std::unique_lock lock(m_queueMutex);
            // On the UI thread, each turn serves one queued message or else one due timer, and
            // sleeps 2 ms when there is neither. Off that thread this only polls the condition.
            if (!HandleOne(lock) && !FireDueTimer(lock)) {
                lock.unlock();
                std::this_thread::sleep_for(2ms);
            }
        } else {
            std::this_thread::sleep_for(2ms);
        }
    }
    return true;
}

}  // namespace brivex::test
