#pragma once

#include <cstdint>
#include <atomic>
#include <deque>
#include <functional>
#include <string>

namespace brivex {

class CWindowSeam;
struct CEngineState;

// The keypad's key procedure: keys from the buttons and the keyboard go to
// the modem as key presses, keys the modem took come back for the local
// editing of the number, SEND dials, END and CLR clear. It also ends an
// unanswered incoming-call notice (timer 108). Runs on the UI thread.
class CKeypadController {
public:
    // Key codes besides digits, '*', '#' and '+'.
    static constexpr std::uint8_t kSend = 'P';
    static constexpr std::uint8_t kEnd = 'Q';
    static constexpr std::uint8_t kClear = 'R';
    static constexpr std::uint8_t kPause = 12;
    static constexpr std::uint8_t kToneStop = 255;

    // Where a key comes from.
    enum Source { kLocal = 0, kButton = 1, kKeyboard = 2 };

    static constexpr int kMaxLength = 30;
    static constexpr int kRestoreTimer = 101;
    static constexpr int kRestoreDelayMs = 20;
    static constexpr int kAnswerTimer = 108;
    static constexpr int kCallIndicator = 1044;
    static constexpr std::uint8_t kIndicatorShown = 128;

    // `post` queues a worker command (id, at head) and reports the filter's
    // answer; `openHistory` asks the main window for the call history.
    using PostCommand = std::function<bool(std::uint16_t id, bool atHead)>;
    // Asks for the call history; false when the window cannot open it yet.
    using OpenHistory = std::function<bool()>;

    CKeypadController(CWindowSeam& window, CEngineState& state, PostCommand post, OpenHistory openHistory);

    void Key(std::uint8_t code, int source);
    // A typed character (backspace as 8); false when the keypad does not take it.
    bool Character(char ch, bool shift);
    // A key the worker hands back once the modem took it (or once it found
    // the call gone). Edited only when this keypad left it to the modem: a key
    // already edited here is not edited twice.
    void HandedBack(std::uint8_t code);
    // Timer 108: the incoming-call notice was not answered in time.
    void OnAnswerTimeout();

    const std::string& Number() const { return m_number; }
    // Safe from any thread: the worker's status poll asks it.
    bool HoldsNumber() const { return m_holdsNumber.load(); }
    int TypedCount() const { return m_typed; }
    bool HistoryOpened() const { return m_historyOpened; }

private:
    void ClearStaleBanner();
    bool CallWaitingShows();
    void DismissNotice();
    void SendToModem(std::uint8_t code);
    void Edit(std::uint8_t code);
    // False when it opened the call history instead of dialling.
    bool Send();
    void End();
    void ClearLast();
    void Append(std::uint8_t code);
    void ShowNumber();
    bool CallExists() const;

    CWindowSeam& m_window;
    CEngineState& m_state;
    PostCommand m_post;
    OpenHistory m_openHistory;
    std::string m_number;
    std::atomic<bool> m_holdsNumber{false};
    int m_typed = 0;
    bool m_historyOpened = false;
    // Keys sent to the modem during a call and not edited here, oldest first.
    std::deque<std::uint8_t> m_leftToModem;
};

}  // namespace brivex
