#include "ui/vcall/CKeypadController.h"

#include "app/CDebugViews.h"
#include "app/LogLevel.h"
#include "modem/CCallDisplay.h"
#include "modem/CEngineState.h"
#include "modem/CWindowSeam.h"
#include "modem/WorkerCommands.h"
#include "ui/vcall/CDialStringSplitter.h"
#include "ui/vcall/CKeyboardRules.h"

#include <mutex>
#include <string_view>
#include <utility>

namespace brivex {

namespace {
using D = CCallDisplay;
constexpr std::uint8_t kReleased = 130;
constexpr std::string_view kCallWaiting = "Call Waiting";
constexpr std::string_view kIncomingCall = "Incoming call";
constexpr std::size_t kMostLeftToModem = 64;

bool StartsWith(const std::string& text, std::string_view head) { return text.rfind(head, 0) == 0; }

// Only the characters a dial string may hold are stored.
bool Storable(std::uint8_t code)
{
    return (code >= '0' && code <= '9') || code == '*' || code == '#' || code == '+';
}
}  // namespace

CKeypadController::CKeypadController(CWindowSeam& window, CEngineState& state, PostCommand post,
                                     OpenHistory openHistory)
    : m_window(window), m_state(state), m_post(std::move(post)), m_openHistory(std::move(openHistory))
{
}

bool CKeypadController::Character(char ch, bool shift)
{
    const auto action = CKeyboardRules::Map(ch, shift, static_cast<int>(m_number.size()), m_typed);
    switch (action.kind) {
    case CKeyboardRules::Kind::Key:
        Key(action.key, kKeyboard);
        return true;
    case CKeyboardRules::Kind::Clear:
        --m_typed;
        Key(kClear, kKeyboard);
        return true;
    case CKeyboardRules::Kind::Swallow:
        return true;
    case CKeyboardRules::Kind::PassOn:
        break;
    }
    return false;
}

void CKeypadController::Key(std::uint8_t code, int source)
{
    ClearStaleBanner();
    if (source == kLocal) {
        Edit(code);
        return;
    }
    const bool empty = m_number.empty();
    if (code == kClear && CallWaitingShows()) {
        DismissNotice();
        {
            std::lock_guard lock(m_state.mutex);
            m_state.keypadOneShot = true;  // the worker keeps this CLR to itself
        }
        m_state.callFlags.fetch_and(static_cast<std::uint8_t>(~D::kAnswerTimer));
        m_window.SetIndicator(kCallIndicator, kIndicatorShown);
    } else if (code == kClear && empty) {
        if (CallExists()) {
            {
                std::lock_guard lock(m_state.mutex);
                m_state.pendingStatusDue = true;
            }
            m_window.SetStatusText(1, m_number);
            m_window.StartTimer(kRestoreTimer, kRestoreDelayMs);
        }
        return;
    } else if (code == kPause && empty) {
        return;
    }
    SendToModem(code);
}

void CKeypadController::OnAnswerTimeout()
{
    const std::string line2 = m_window.StatusText(2);
    const bool notice = StartsWith(line2, kIncomingCall) || StartsWith(line2, kCallWaiting);
    if (!notice || m_state.noticeState.load() != 2)
        return;
    DismissNotice();
    m_state.callFlags.fetch_and(static_cast<std::uint8_t>(~D::kAnswerTimer));
    m_window.SetIndicator(kCallIndicator, kIndicatorShown);
}

// A banner left on line 2 after the call was released would read as call news.
void CKeypadController::ClearStaleBanner()
{
    if (m_state.lastCallState.load() != kReleased)
        return;
    std::string banner;
    {
        std::lock_guard lock(m_state.mutex);
        banner = m_state.networkBanner;
    }
    if (!banner.empty() && m_window.StatusText(2) == banner)
        m_window.SetStatusText(2, {});
}

bool CKeypadController::CallWaitingShows()
{
    return m_state.noticeState.load() == 2 && StartsWith(m_window.StatusText(2), kCallWaiting);
}

// The notice gives way to the call it announced: its name and number on line 1.
void CKeypadController::DismissNotice()
{
    std::string text;
    {
        std::lock_guard lock(m_state.mutex);
        const auto slot = static_cast<std::size_t>(m_state.shownSlot == 1 ? 1 : 0);
        text = m_state.callSlots[slot].name + "\n" + m_state.callSlots[slot].number;
    }
    D::SetMainText(m_window, m_state, text);
    m_window.SetStatusText(2, {});
    m_window.KillTimer(kAnswerTimer);
    m_state.noticeState = 1;
}

void CKeypadController::SendToModem(std::uint8_t code)
{
    {
        std::lock_guard lock(m_state.mutex);
        m_state.keyList.push_back(std::to_string(code));
    }
    if (!m_post(DM_KEY_PRESS, true)) {
        // The filter refused it (the voice view is not active): the key is dropped.
        std::lock_guard lock(m_state.mutex);
        if (!m_state.keyList.empty())
            m_state.keyList.pop_back();
        return;
    }
    // During a call the worker hands the key back once the modem took it.
    if (!D::CallMarked(m_state.callStateWord.load())) {
        Edit(code);
        return;
    }
    if (m_leftToModem.size() >= kMostLeftToModem)
        m_leftToModem.pop_front();  // keys the worker never handed back
    m_leftToModem.push_back(code);
}

void CKeypadController::HandedBack(std::uint8_t code)
{
    // Keys the worker kept (a refused tone, a CLR it ended a notice with) are
    // passed over: the worker takes the keys in the order they were sent.
    while (!m_leftToModem.empty()) {
        const std::uint8_t left = m_leftToModem.front();
        m_leftToModem.pop_front();
        if (left == code) {
            Key(code, kLocal);
            return;
        }
    }
    // Not left to the modem: it was edited when it was typed.
}

void CKeypadController::Edit(std::uint8_t code)
{
    const bool control = code == kSend || code == kEnd || code == kClear;
    if (!control && static_cast<int>(m_number.size()) >= kMaxLength)
        return;
    if (code == kSend) {
        if (!Send())
            return;  // the call history was opened instead
    } else if (code == kEnd) {
        if (m_number.empty()) {
            for (int line = 1; line <= 3; ++line)
                m_window.SetStatusText(line, {});
            m_window.StartTimer(kRestoreTimer, kRestoreDelayMs);
            return;
        }
        End();
    } else if (code == kClear) {
        ClearLast();
    } else {
        Append(code);
    }
    ShowNumber();
}

bool CKeypadController::Send()
{
    // An empty SEND opens the call history, once a run.
    if (m_number.empty() && m_state.callStateWord.load() != D::kIncoming && !m_historyOpened) {
        // A request the window refuses (phonebooks not read yet) does not use up the run's one opening.
        if (!m_openHistory || m_openHistory())
            m_historyOpened = true;
        return false;
    }
    auto parts = CDialStringSplitter::Split(m_number);
    BX_LOG(LEVEL_DM, "keypad SEND %s (%d tone strings)", parts.dial.c_str(), static_cast<int>(parts.tones.size()));
    {
        std::lock_guard lock(m_state.mutex);
        m_state.dialNumber = std::move(parts.dial);
        m_state.pauseList.assign(parts.tones.begin(), parts.tones.end());
    }
    m_post(DM_OUT_CALL, false);
    return true;
}

void CKeypadController::End()
{
    {
        std::lock_guard lock(m_state.mutex);
        m_state.pauseList.clear();
    }
    m_number.clear();
    m_holdsNumber.store(false);
    m_typed = 0;
    m_window.StartTimer(kRestoreTimer, kRestoreDelayMs);
}

void CKeypadController::ClearLast()
{
    if (!m_number.empty())
        m_number.pop_back();
    if (m_number.empty())
        m_window.StartTimer(kRestoreTimer, kRestoreDelayMs);
}

void CKeypadController::Append(std::uint8_t code)
{
    if (code == kPause)
        m_number.push_back(CDialStringSplitter::kPause);
    else if (Storable(code))
        m_number.push_back(static_cast<char>(code));
    m_typed = static_cast<int>(m_number.size());
}

void CKeypadController::ShowNumber()
{
    m_holdsNumber.store(!m_number.empty());
    m_window.SetStatusText(1, m_number);
}

bool CKeypadController::CallExists() const
{
    return m_state.callFlags.load() != 0 || m_state.callStateWord.load() == D::kOutgoing;
}

}  // namespace brivex
