/*
 * Drives outgoing short messages for the rest of the program and clears the voice-mail row of the
 * SMS table. A send starts either from SendFromOutside, which fills the shared send record under
 * the engine state's mutex and posts a batch step, or from recipients queued with QueueRecipient.
 * Each step hands DM_SMS_SEND to the modem operations and may arm timer 106. A result, or that
 * timer running out and counting as a failure, returns as a step with wParam 0; it is counted, and
 * then the next queued recipient gets the message, or, with none left, the summary is shown and
 * the batch ends. Counts and recipients live here; what the worker shares sits in the engine
 * state.
 */
#include "ui/views/CSmsView.h"

#include "app/CDebugViews.h"
#include "modem/CEngine.h"
#include "modem/CWindowSeam.h"
#include "modem/WorkerCommands.h"
#include "store/CDaoException.h"
#include "store/CDaoSmsDb.h"

#include <algorithm>
#include <cstdio>

namespace brivex {

namespace {

using Target = CWindowSeam::Target;

constexpr std::intptr_t kNotIdle = 402;   // DM_SMS_SEND refused: the modem is not idle
constexpr int kSummaryCountdown = 3;

// What a zero-terminated field of `bytes` bytes can hold of the text.
std::string Field(const std::string& text, std::size_t bytes)
{
    // Everything from the first zero byte on is dropped before the length cut, as a
    // zero-terminated field would read it.
    const std::string cut = text.substr(0, text.find('\0'));
    // Leaves room for the terminator: with kNumberBytes at 36, a number keeps at most 35
    // characters.
    return cut.substr(0, bytes - 1);
}

}  // namespace

CSmsView::CSmsView(CEngine& engine, CDaoSmsDb& sms) : m_engine(engine), m_sms(sms) {}

void CSmsView::Reset(int mode)
{
    CEngineState& state = m_engine.State();
    // Modes other than 0 and 1 fall through to the check below and change nothing.
    if (mode == kResetViewSwitch) {
        // A running batch keeps its recipients across a view switch.
        if (state.smsSending.load())
            return;
        m_page = 0;
        m_recipients.clear();
        return;
    }
    if (mode != kResetLinkRestart)
        return;
    m_page = 0;
    state.smsEncoding = kNoEncoding;
    state.smsMemoryCount = 0;
    state.smsCardCount = 0;
    state.voiceMailSlot = -1;
    state.voiceMailCount = 0;
    state.smsSending = false;
    m_recipients.clear();
    m_engine.Window().ShowProgress(false);
}

void CSmsView::VoiceMailCleanup(bool onList)
{
    if (onList) {
        BX_LOG(LEVEL_SMS, "voice-mail clean-up: no message list to update");
        return;
    }
    CEngineState& state = m_engine.State();
    // The message word of the notification: modem memory in the high half.
    const std::int32_t word = (CDaoSmsDb::kMemoryStorage << 16) + state.voiceMailSlot.load();
    try {
        // The slot is reset only after the row is found and deleted; on a miss or a database
        // exception it keeps its value, so a later call can try again.
        if (!m_sms.FindFirstIndex(word)) {
            BX_LOG(LEVEL_SMS, "remove voice msg error (line=%d)\n", __LINE__);
            return;
        }
        m_sms.Delete();
        state.voiceMailSlot = -1;
    } catch (const CDaoException& e) {
        BX_LOG(LEVEL_DB, "%s (line=%d)\n", e.Description().c_str(), __LINE__);
    }
}

void CSmsView::SendFromOutside(const std::string& text, const std::string& destination)
{
    CEngineState& state = m_engine.State();
    {
        std::lock_guard lock(state.mutex);
        state.smsCallback.clear();
        state.smsDestination = Field(destination, kNumberBytes);
        // find gives npos when there is no zero byte, so the body is then cut at kTextBytes (229)
        // characters; unlike Field, no byte is kept back for a terminator.
        const std::string body = text.substr(0, std::min(text.find('\0'), kTextBytes));
        state.smsText.assign(body.begin(), body.end());
    }
    state.smsEncoding = kAsciiEncoding;
    // Makes SendRecord stop timer 106 at once and clear this flag, so no result is awaited for
    // this send.
    state.smsOutsideRequest = 1;
    // wParam 1 skips the result count and goes straight to SendRecord.
    m_engine.Window().Post(Target::SmsView, WM_SMS_SEND_STEP, 1, 0);
}

void CSmsView::QueueRecipient(const std::string& number)
{
    m_recipients.push_back(Field(number, kNumberBytes));
}

void CSmsView::OnTimer106()
{
    // lParam 1 makes CountResult count a failure; the step then moves on like any other result.
    m_engine.Window().Post(Target::SmsView, WM_SMS_SEND_STEP, 0, 1);
}

void CSmsView::OnSendBatchStep(std::uintptr_t wParam, std::intptr_t lParam)
{
    // Stopped first, so a timer still running cannot report a second result for the same send.
    m_engine.Window().KillTimer(kStepTimer);
    if (wParam == 0) {
        CountResult(lParam);
        if (m_recipients.empty()) {
            ShowSummary(lParam);
            EndBatch();
            return;
        }
        // With recipients A and B queued, one result sends to A and drops it, the next sends to B
        // and drops it, and the third finds the list empty and shows the summary.
        SetDestination(m_recipients.front());
        BX_LOG(LEVEL_SMS, "Send Dest Number %s\n", m_recipients.front().c_str());
    }
    SendRecord();
}

void CSmsView::CountResult(std::intptr_t lParam)
{
    if (lParam != 0)
        ++m_failed;
    else
        ++m_sent;
}

// The batch's summary: a refusal because the modem was busy offers OK only,
// any other result OK and Cancel, the countdown acting as Cancel.
void CSmsView::ShowSummary(std::intptr_t lParam)
{
    CWindowSeam::UserMsg msg;
    char text[128];
    if (m_failed > 0) {
        std::snprintf(text, sizeof text, kFailedSummary, m_failed, m_failed + m_sent);
        msg.text = text;
        msg.icon = CWindowSeam::Icon::Error;
    } else {
        msg.text = kSuccessSummary;
        msg.icon = CWindowSeam::Icon::Information;
    }
    msg.countdown = kSummaryCountdown;
    msg.alignment = 1;
    if (lParam == kNotIdle) {
        msg.mode = 2;
        msg.closeAction = 1;
    } else {
        msg.mode = 0;
        msg.closeAction = 0;
    }
    m_engine.Window().ShowUserMsg(msg);
}

// A summary ends the batch; the next request starts its own count.
void CSmsView::EndBatch()
{
    m_sent = 0;
    m_failed = 0;
    m_engine.State().smsSending = false;
    m_engine.Window().ShowProgress(false);
}

void CSmsView::SetDestination(const std::string& number)
{
    CEngineState& state = m_engine.State();
    std::lock_guard lock(state.mutex);
    state.smsDestination = Field(number, kNumberBytes);
}

void CSmsView::SendRecord()
{
    CEngineState& state = m_engine.State();
    CWindowSeam& window = m_engine.Window();
    const std::string destination = Destination();
    char label[kNumberBytes + 64];
    std::snprintf(label, sizeof label, kSendingLabel, destination.c_str());
    m_statusLabel = label;

    // A result not named below arms no timer.
    const std::uint16_t result = m_engine.Ops().DmSub(DM_SMS_SEND, 0, false);
    switch (result) {
    case DM_RESULT_TRANSACTION_FAILED:
    case DM_RESULT_MODEM_REFUSED:
        // When either period runs out, OnTimer106 posts a result that is counted as a failure;
        // this wait is only shorter.
        window.StartTimer(kStepTimer, kRetryStepMs);
        break;
    case DM_SMS_SEND:
        window.StartTimer(kStepTimer, kResultWaitMs);
        break;
    case DM_RESULT_WORKER_ENDING:
        // The link is down: the batch cannot go on.
        m_recipients.clear();
        state.smsOutsideRequest = 0;
        return;
    default:
        break;
    }
    // A request from outside follows no progress: no result is awaited.
    if (state.smsOutsideRequest.load() != 0) {
        window.KillTimer(kStepTimer);
        state.smsOutsideRequest = 0;
    }
    // An outside request with no queued recipients leaves the list as it is.
    if (m_recipients.empty()) {
        BX_LOG(LEVEL_SMS, "Removed !!! Send Dest Number %s\n", destination.c_str());
        return;
    }
    BX_LOG(LEVEL_SMS, "Removed !!! Send Dest Number %s\n", m_recipients.front().c_str());
    // The head is dropped only after the hand-off; on DM_RESULT_WORKER_ENDING the whole list was
    // already cleared above.
    m_recipients.pop_front();
}

bool CSmsView::Sending() const { return m_engine.State().smsSending.load(); }

// A negative count reads as 0; VoiceMailSlot and VoiceMailCount pass theirs through unchanged,
// including the -1 slot that Reset and VoiceMailCleanup store.
int CSmsView::MemoryCount() const { return std::max(0, m_engine.State().smsMemoryCount.load()); }

int CSmsView::CardCount() const { return std::max(0, m_engine.State().smsCardCount.load()); }

std::int32_t CSmsView::VoiceMailSlot() const { return m_engine.State().voiceMailSlot.load(); }

int CSmsView::VoiceMailCount() const { return m_engine.State().voiceMailCount.load(); }

std::uint8_t CSmsView::Encoding() const { return m_engine.State().smsEncoding.load(); }

std::string CSmsView::Destination() const
{
    CEngineState& state = m_engine.State();
    std::lock_guard lock(state.mutex);
    // Copied under the engine state's mutex, the same lock that SendFromOutside and SetDestination
    // write under.
    return state.smsDestination;
}

std::string CSmsView::Text() const
{
    CEngineState& state = m_engine.State();
    std::lock_guard lock(state.mutex);
    return std::string(state.smsText.begin(), state.smsText.end());
}

}  // namespace brivex
