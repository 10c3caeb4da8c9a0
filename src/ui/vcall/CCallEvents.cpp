/*
 * Turns the worker's call messages and the call timers into screen text and call-history rows.
 * OnCallEvent filters on wParam and skips numbers with the hidden prefix. With lParam 0xFFFF it
 * shows in-call text; with any other lParam it logs the ended call. OnCallStart stamps the start
 * and OnCallTimer advances the timer that LogCall records and then resets. Engine fields are
 * copied out under the engine mutex, and window and store calls run after the lock is released.
 */
#include "ui/vcall/CCallEvents.h"

#include "app/CDebugViews.h"
#include "app/LogLevel.h"
#include "modem/CCallDisplay.h"
#include "modem/CEngineState.h"
#include "modem/CWindowSeam.h"
#include "store/CDaoPbookDb.h"
#include "store/CDaoVcallDb.h"
#include "ui/vcall/CCallClock.h"
#include "ui/vcall/CCallHistoryRow.h"

#include <mutex>
#include <utility>

namespace brivex {

namespace {
using D = CCallDisplay;
constexpr int kCallTimeLine = 3;
}  // namespace

CCallEvents::CCallEvents(CWindowSeam& window, CEngineState& state, CDaoPbookDb& pbook, CDaoVcallDb& vcall,
                         WeekdayName weekdayName)
    : m_window(window), m_state(state), m_pbook(pbook), m_vcall(vcall), m_weekdayName(std::move(weekdayName))
{
    // An empty function falls back to the strftime-based name, so LogCall can always call
    // m_weekdayName.
    if (!m_weekdayName)
        m_weekdayName = &CCallHistoryRow::WeekdayName;
}

void CCallEvents::OnCallEvent(std::uintptr_t wParam, std::intptr_t lParam)
{
    if (wParam == kMissedName) {
        ShowMissedName();
        return;
    }
    if (wParam != kCallDisplay)
        return;
    std::string number;
    {
        std::lock_guard lock(m_state.mutex);
        number = m_state.callNumber;
    }
    // rfind from position 0 is a prefix test: "*2281" is dropped, "1*228" is not.
    if (number.rfind(kHiddenPrefix, 0) == 0)
        return;
    if (lParam == kDisplayOnly) {
        BX_LOG(LEVEL_DM, "In Call Display");
        // Before the phonebooks are read no name can be looked up, so the raw number and its
        // pending tones are shown instead.
        if (!D::PhonebooksReady(m_state)) {
            Display();
            return;
        }
    }
    const std::string name = NameOf(number);
    if (lParam == kDisplayOnly) {
        if (m_state.callStateWord.load() == D::kIncoming)
            m_window.SetStatusText(2, name);
        return;
    }
    // Any lParam other than 0xFFFF means the call ended, and lParam becomes the row's storage
    // type.
    LogCall(name, static_cast<int>(lParam));
}

// The number being called, and the tones still to send after it.
void CCallEvents::Display()
{
    std::string text;
    {
        std::lock_guard lock(m_state.mutex);
        text = m_state.callNumber;
        // Only the first pending tone string is shown, on its own line after a "dtmf:" label.
        if (!m_state.pauseList.empty())
            text += "\ndtmf:" + m_state.pauseList.front();
    }
    D::SetMainText(m_window, m_state, text);
}

void CCallEvents::LogCall(const std::string& name, int type)
{
    CEngineState::CallStart start;
    CEngineState::CallTimer timer;
    std::string number;
    {
        std::lock_guard lock(m_state.mutex);
        start = m_state.callStart;
        timer = m_state.callTimer;
        number = m_state.callNumber;
    }
    const auto row = CCallHistoryRow::Build(name, type, number, start, timer, m_weekdayName(start.weekday));
    if (!m_vcall.AddCall(row)) {
        // The store logged why; the timer stays as it was.
        BX_LOG(LEVEL_DB, "call history: the call to %.32s was not logged", row.phoneNumber.c_str());
        return;
    }
    // The duration is cleared only once the row has been stored.
    std::lock_guard lock(m_state.mutex);
    m_state.callTimer = {};
}

void CCallEvents::ShowMissedName()
{
    std::string number;
    {
        std::lock_guard lock(m_state.mutex);
        number = m_state.callNumber;
    }
    m_window.SetStatusText(2, NameOf(number));
}

std::string CCallEvents::NameOf(const std::string& number)
{
    // The phonebook is searched without the engine mutex; the mutex is taken only to read the
    // fallback caller text.
    if (auto name = m_pbook.LookUpName(number))
        return CCallHistoryRow::CutName(*name);
    std::lock_guard lock(m_state.mutex);
    return CCallHistoryRow::CutName(m_state.secondNumber);
}

void CCallEvents::OnCallTimer()
{
    CEngineState::CallTimer timer;
    {
        std::lock_guard lock(m_state.mutex);
        CCallClock::Advance(m_state.callTimer);
        timer = m_state.callTimer;
    }
    m_window.SetStatusText(kCallTimeLine, CCallClock::Text(timer));
}

void CCallEvents::OnCallStart()
{
    const auto start = CCallClock::StartNow();
    std::lock_guard lock(m_state.mutex);
    m_state.callStart = start;
}

}  // namespace brivex
