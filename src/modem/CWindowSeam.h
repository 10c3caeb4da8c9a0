#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace brivex {

// Everything the engine (modem worker, modem operations, restart, connection
// thread, device watch) asks of the main window. The Qt main window implements
// it with queued and blocking-queued calls onto its own thread; the tests
// implement it with a recording fake that runs its own message queue. Every
// operation may be called from any engine thread.
//
// The ordering rules both implementations keep (one typed test suite checks
// them against both):
//
// 1. Timers. StartTimer and KillTimer calls for one id take effect in the
//    order they were made, whichever threads made them: a kill made after a
//    start (on the UI thread or on a worker, once the start has returned)
//    leaves the timer stopped, and a start made after a kill leaves it
//    running. Called on the UI thread they act at once. Handlers run on the
//    UI thread; a started timer fires once (104 repeats) unless killed or
//    started again first.
// 2. Posts against sends. Posts from one thread are handled on the UI thread
//    in the order they were made. A Send from a worker is handled after every
//    post that thread made before it, and returns the handler's result once
//    the handler has run. A Send made on the UI thread runs its handler at
//    once, ahead of anything queued.
// 3. Modal requests (PIN dialog, notice, message box) made on a worker run on
//    the UI thread and block the worker until they have ended; made on the UI
//    thread they run there at once. A worker's request is not served while the
//    UI thread is busy elsewhere (in a handler, a join), only when it handles
//    its queue: its own loop, or PumpUntil.
// 4. PumpUntil on the UI thread handles queued posts, sends, timers and modal
//    requests while it waits, so the UI thread may wait for a worker that
//    sends or asks for a dialog; on another thread it only waits. It returns
//    true as soon as the condition holds, false when the time-out passed.
// 5. The UI thread never waits for a thread in any other way unless that
//    thread cannot be waiting for the UI thread. Once the window's exit has
//    begun, modal requests return at once with their cancel answer (the PIN
//    dialog unconfirmed, the notice 2); once the window has ended, sends and
//    modal requests not yet begun return at once, unhandled.
class CWindowSeam {
public:
    // Receivers of the numbered window messages.
    enum class Target { MainWindow, SmsView, SettingsView };

    // Icons of message boxes and of CUserMsgDlg notices.
    enum class Icon { Error, Warning, Information, Exclamation };

    // The groups of main-window buttons the engine enables and disables.
    enum class Buttons {
        Connect,   // 1000 (Connect) and 1001 (Disconnect)
        Tabs,      // Setting 1003, traffic 1005, recharge 1006, balance 1007, own number 1008
        Volume,    // the (hidden) volume buttons, kept for their labels
        History,   // names nothing visible
        Menu,      // names nothing visible
    };

    // The PIN dialog's two modes.
    enum class PinMode : std::uint8_t { Verify = 2, Unblock = 4 };

    // A CUserMsgDlg notice.
    struct UserMsg {
        std::string text;
        Icon icon = Icon::Exclamation;
        int mode = 2;            // 0/1 OK and Cancel, 2 OK only
        int countdown = 0;       // seconds; 0 or less: none
        int closeAction = 1;     // at the end of the countdown: non-zero OK, 0 Cancel
        int width = -1;          // -1: 344 pixels
        int alignment = 1;       // 1 left-aligned
    };

    virtual ~CWindowSeam() = default;

    // Indicators (ids and values as the main window interprets them).
    virtual void SetIndicator(int id, std::uint8_t value) = 0;
    // The long status layout's signal values (id 1041 or 3) in dBm.
    virtual void SetLongSignal(int id, std::int32_t dbm) = 0;
    // The value an indicator last showed, and forgetting it so the next value redraws.
    virtual std::uint8_t LastIndicator(int id) = 0;
    virtual void ForgetIndicator(int id) = 0;

    // Status line 1 (the main status text), 2 and 3.
    virtual void SetStatusText(int line, const std::string& text) = 0;
    virtual std::string StatusText(int line) = 0;

    virtual void EnableButtons(Buttons group, bool enable) = 0;
    // Single controls by their dialog id (Connect 1000, Disconnect 1001, ...).
    virtual void ShowControl(int id, bool show) = 0;
    virtual void EnableControl(int id, bool enable) = 0;
    // Text of a control other than the status lines (the connection time 1059).
    virtual void SetControlText(int id, const std::string& text) = 0;
    // Opens a document or address with the desktop's default handler.
    virtual void OpenUrl(const std::string& url) = 0;
    virtual void SetVolumeLabels(const std::string& plus, const std::string& minus) = 0;
    virtual void ShowProgress(bool show) = 0;
    virtual void SetWaitCursor(bool wait) = 0;

    // One-shot main-window timers by id (104 repeats); handlers run on the UI thread.
    virtual void StartTimer(int id, int milliseconds) = 0;
    virtual void KillTimer(int id) = 0;

    // Numbered window messages. Send blocks until the UI thread has handled
    // it and returns the handler's result. For 1535 lParam points to a
    // std::string holding the number; on return it holds the name or is empty.
    virtual void Post(Target target, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    virtual std::intptr_t Send(Target target, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    // True while the view (settings, SMS) exists, so a post would reach it.
    virtual bool IsOpen(Target target) = 0;

    // Modal requests from an engine thread; they block that thread until closed.
    // The PIN dialog stores the codes in the profile and returns the confirmed flag.
    virtual bool ShowPinDialog(PinMode mode) = 0;
    // Closes an open PIN dialog as cancelled (the stop operation, the device watch).
    virtual void CancelPinDialog() = 0;
    // Returns the notice's result: 1 or 3 OK, 2 Cancel.
    virtual int ShowUserMsg(const UserMsg& msg) = 0;
    // A message box captioned "Brivex".
    virtual void MessageBox(const std::string& text, Icon icon) = 0;
    // Message boxes asked for through MessageBox that have not ended yet,
    // counted from the request (a box still queued for the UI thread counts).
    // The device watch looks at it: a worker or the connection thread waiting
    // on a box cannot halt until the box is gone.
    virtual int MessageBoxesOpen() = 0;

    // Plays "message.wav" and returns when it has ended (bounded).
    virtual void PlayMessageSound() = 0;
    // PC voice for a call's conversation; starting twice does nothing.
    virtual void StartPcVoice() = 0;
    virtual void StopPcVoice() = 0;
    virtual bool PcVoiceRunning() = 0;

    // Closes an active view (voice view back to home).
    virtual void CloseActiveView() = 0;
    // The modem link restarted: the SMS view's pending state (counts,
    // voice-mail slot, send batch) goes back to its start values.
    virtual void ResetSmsView() = 0;

    // For the device watch. True while the window is minimised to the tray.
    virtual bool MinimisedToTray() = 0;
    // Sends the cancel command to the modal dialog that is open (the open
    // dialog window) and returns at once; the dialog ends as if Cancel was
    // pressed and clears the open dialog window when it has closed. A PIN
    // dialog closes as cancelled, as with CancelPinDialog. Message boxes
    // asked for through MessageBox and open at that moment close as if OK
    // was pressed, releasing the threads that wait on them.
    virtual void CancelOpenDialog() = 0;
    // Disables every button of the main window, Exit included; single
    // buttons come back through EnableControl.
    virtual void DisableAllButtons() = 0;
    // Hands a key the modem took during a call to the keypad view, which
    // applies it to its own editing (its key handling with source 0).
    virtual void KeypadKey(std::uint8_t key) = 0;

    // Handles the calling thread's pending messages until the condition holds
    // or the time-out passes; true when the condition held. On the UI thread it
    // keeps the windows alive; on other threads it just waits.
    virtual bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) = 0;
};

}  // namespace brivex
