/*
 * Turns the polled diagnostic call-state codes and the incoming-call indicator into the main
 * window's call display: the indicator blinking, the call timer, PC voice, status texts and
 * call-history messages. OnCallState sends each polled code to Ringing, Conversation or Release,
 * then stores it as lastCallState for the next pass to compare against. OnIncomingIndicator reacts
 * to changes of the indicator and queues DM_IN_CALL through the queue tail. Both work on the
 * shared CEngineState. callStateWord says whether a call is marked, and callFlags hold the
 * conversation, answer-timer, missed, origination and second-call bits. pendingCallEnd carries a
 * deferred end-of-call message from Release to a later INCALL_NONE pass.
 */
#include "modem/CCallStateHandler.h"

#include "app/CDebugViews.h"
#include "modem/CCallDisplay.h"
#include "modem/CEngineState.h"
#include "modem/CWindowSeam.h"
#include "modem/DiagCommands.h"
#include "modem/WorkerCommands.h"

#include <mutex>

namespace brivex {

namespace {

using Target = CWindowSeam::Target;
using D = CCallDisplay;

// The indicator that Ringing, and a conversation with the answer-timer bit, toggle between kShown
// and kHidden.
constexpr int kCallIndicator = 1044;
constexpr std::uint8_t kShown = 128;
constexpr std::uint8_t kHidden = 129;
// When noCardCounter has this value, the no-service case leaves the call indicator as it is.
constexpr std::uint8_t kNoCardLimit = 20;
// When preferredMode has this value, an idle state changes neither indicator.
constexpr std::uint16_t kEvdoOnlyMode = 10;

}  // namespace

CCallStateHandler::CCallStateHandler(CWindowSeam& window, CEngineState& state, QueueTail queueTail)
    : m_window(window), m_state(state), m_queueTail(std::move(queueTail))
{
}

// Chooses the type by callStateWord first, so an outgoing call is never reported as missed.
// Callers must read it before they clear callFlags or reset the word.
int CCallStateHandler::EndedCallType() const
{
    if (m_state.callStateWord.load() == D::kOutgoing)
        return D::kTypeOutgoing;
    // A call the caller gave up on goes into the history as missed.
    return (m_state.callFlags.load() & D::kMissed) != 0 ? D::kTypeMissed : D::kTypeIncoming;
}

void CCallStateHandler::NotifySettingsView()
{
    if (m_window.IsOpen(Target::SettingsView))
        m_window.Post(Target::SettingsView, WM_SETTINGS_NOTIFY, 3, 1);
}

void CCallStateHandler::EndCallDisplay()
{
    BX_LOG(LEVEL_DM, "display end !!");
    // Read before the flags are cut down and callStateWord becomes kNoCall, because the type
    // depends on both.
    const int type = EndedCallType();
    {
        std::lock_guard lock(m_state.mutex);
        m_state.slotIndex = 0;
    }
    m_state.noticeState = 1;
    m_window.KillTimer(kNoticeTimer);
    m_state.pendingCallEnd = 0;
    // An AND with kMissed keeps only the missed bit and drops the conversation, answer-timer,
    // origination and second-call bits.
    m_state.callFlags.fetch_and(D::kMissed);
    m_window.KillTimer(kCallTimer);
    m_window.StopPcVoice();
    m_window.KillTimer(kAnswerTimer);
    // A missed-call display keeps its texts on screen.
    if (!D::ShowsMissedCall(m_window))
        D::ClearStatusTexts(m_window, m_state);
    if (D::PhonebooksReady(m_state))
        m_window.Send(Target::MainWindow, WM_MODEM_EVENT, 4, type);
    D::ShowRingVolume(m_window, m_state);
    m_state.callStateWord = D::kNoCall;
    m_state.alertFlag = 0;
    m_window.SetIndicator(1121, 0);
    m_window.SetIndicator(kCallIndicator, kHidden);
    NotifySettingsView();
    m_window.EnableButtons(CWindowSeam::Buttons::Connect, true);
}

// previous is the indicator value from the last pass. Ringing and gave-up act only on entry to
// their value, so repeated polls queue DM_IN_CALL once.
void CCallStateHandler::OnIncomingIndicator(std::uint8_t previous, std::uint8_t indicator)
{
    const std::uint16_t word = m_state.callStateWord.load();
    switch (indicator) {
    case INCALL_ENDED:
        if (D::CallMarked(word))
            EndCallDisplay();
        break;
    case INCALL_ORIGINATION:
        // The origination bit limits this to one caller-ID read per origination; UpdateFlags in
        // the incoming display clears the bit again.
        if (word == D::kNoCall && (m_state.callFlags.load() & D::kOriginationShown) == 0) {
            BX_LOG(LEVEL_DM, "display org ");
            m_state.callFlags.fetch_or(D::kOriginationShown);
            m_queueTail(DM_IN_CALL);
        }
        break;
    case INCALL_NONE:
        // Delivers the message Release held back, only after the last polled state was a release.
        // For example, an outgoing call leaves 1 here, WM_MODEM_EVENT 4 is sent with 1, and then
        // the value is cleared so it is sent once.
        if (m_state.lastCallState.load() == DIAG_D_RELEASE_S && m_state.pendingCallEnd.load() != 0) {
            m_window.Send(Target::MainWindow, WM_MODEM_EVENT, 4, m_state.pendingCallEnd.load());
            m_state.pendingCallEnd = 0;
        }
        break;
    case INCALL_RINGING:
        if (previous != INCALL_RINGING) {
            // A ring while a call is already marked is a second call.
            if (D::CallMarked(word))
                m_state.callFlags.fetch_or(D::kSecondCall);
            m_queueTail(DM_IN_CALL);
        }
        break;
    case INCALL_GAVE_UP:
        if (previous != INCALL_GAVE_UP) {
            m_state.callFlags.fetch_or(D::kMissed);
            m_queueTail(DM_IN_CALL);
        }
        break;
    default:
        break;
    }
}

void CCallStateHandler::BlinkCallIndicator()
{
    // Shown becomes hidden. Any other value, including the 0 set when a conversation starts,
    // becomes shown.
    m_window.SetIndicator(kCallIndicator, m_window.LastIndicator(kCallIndicator) == kShown ? kHidden : kShown);
}

void CCallStateHandler::Ringing()
{
    if (m_state.callStateWord.load() == D::kIncoming)
        BlinkCallIndicator();
    BX_LOG(LEVEL_DM, "DIAG_D_WFA_S");
}

// last is the previous pass's state, or kSetUpCallState. The set-up block below runs only on a
// pass that starts the conversation.
void CCallStateHandler::Conversation(std::uint8_t last)
{
    const std::uint16_t word = m_state.callStateWord.load();
    if (D::CallMarked(word)) {
        if (word == D::kIncoming && m_state.ringing.load())
            m_window.Post(Target::MainWindow, WM_RING_STOP, 0, 0);
        if (!m_window.PcVoiceRunning())
            m_window.StartPcVoice();
        // 131 also follows a second call announced during this conversation:
        // that must not restart the running call's timer.
        const bool running = last == kSetUpCallState && (m_state.callFlags.load() & D::kConversation) != 0;
        // On the first pass with last DIAG_D_WFA_S, the set-up runs. On the next pass last is
        // DIAG_D_CONV_S and it is skipped. After a second call was announced, last is
        // kSetUpCallState with the conversation bit set, and it is skipped too.
        if (last != DIAG_D_CONV_S && !running) {
            std::string dialled;
            {
                std::lock_guard lock(m_state.mutex);
                dialled = m_state.callNumber;
                m_state.callTimer = {};
            }
            if (!D::IsEmergency(dialled))
                m_window.SetStatusText(2, {});
            m_window.StartTimer(kCallTimer, 1000);
            // Plain assignment, so the conversation start also drops the missed, origination and
            // second-call bits.
            m_state.callFlags = D::kConversation;
            m_window.SetIndicator(kCallIndicator, 0);
            m_window.SetIndicator(4, m_state.voiceVolume.load());
            m_window.SetVolumeLabels("+ Vol", "- Vol");
        }
        // While the answer notice runs, the indicator blinks once per pass; otherwise it stays
        // shown.
        if ((m_state.callFlags.load() & D::kAnswerTimer) != 0)
            BlinkCallIndicator();
        else
            m_window.SetIndicator(kCallIndicator, kShown);
        m_window.EnableButtons(CWindowSeam::Buttons::Connect, false);
    }
    BX_LOG(LEVEL_DM, "DIAG_D_CONV_S");
}

// Ends a marked call. It keeps the history message in pendingCallEnd instead of sending it.
void CCallStateHandler::Release()
{
    const std::uint16_t word = m_state.callStateWord.load();
    if (D::CallMarked(word)) {
        const bool missed = (m_state.callFlags.load() & D::kMissed) != 0;
        const int type = EndedCallType();
        m_state.callFlags.fetch_and(D::kMissed);
        m_window.KillTimer(kCallTimer);
        m_window.KillTimer(kAnswerTimer);
        m_window.StopPcVoice();
        // A missed call keeps its texts and indicator 1 as they are.
        if (!missed && !D::ShowsMissedCall(m_window)) {
            D::ClearStatusTexts(m_window, m_state);
            m_window.SetIndicator(1, 2);
        }
        // The end-of-call message waits for the pass that sees the indicator back at 0.
        if (D::PhonebooksReady(m_state))
            m_state.pendingCallEnd = static_cast<std::uint8_t>(type);
        D::ShowRingVolume(m_window, m_state);
        m_state.callStateWord = D::kNoCall;
        NotifySettingsView();
    }
    BX_LOG(LEVEL_DM, "DIAG_D_RELEASE_S");
}

// Every code, known or not, ends up in lastCallState, so the state handlers always see the
// previous pass.
void CCallStateHandler::OnCallState(std::uint8_t code)
{
    const std::uint8_t last = m_state.lastCallState.load();
    switch (code) {
    case DIAG_D_NO_SERVICE:
        // last is 0 only on the first pass after UserDmRestart, so that pass leaves the indicator
        // alone.
        if (last != 0 && m_state.noCardCounter.load() != kNoCardLimit)
            m_window.SetIndicator(kCallIndicator, kHidden);
        break;
    case DIAG_D_INIT_S:
        if (last != code)
            m_window.SetIndicator(kCallIndicator, kHidden);
        BX_LOG(LEVEL_DM, "DIAG_D_INIT_S");
        break;
    case DIAG_D_IDLE_S:
        if (m_state.preferredMode.load() != kEvdoOnlyMode && last != code) {
            m_window.SetIndicator(kCallIndicator, kHidden);
            m_window.SetIndicator(1, 2);
        }
        break;
    case DIAG_D_VC_INIT_S: BX_LOG(LEVEL_DM, "DIAG_D_VC_INIT_S"); break;
    case DIAG_D_WFO_S: BX_LOG(LEVEL_DM, "DIAG_D_WFO_S"); break;
    case DIAG_D_WFA_S: Ringing(); break;
    case DIAG_D_CONV_S: Conversation(last); break;
    case DIAG_D_RELEASE_S: Release(); break;
    case DIAG_D_OVHD_S: BX_LOG(LEVEL_DM, "DIAG_D_OVHD_S"); break;
    case DIAG_D_ORIG_S: BX_LOG(LEVEL_DM, "DIAG_D_ORIG_S"); break;
    case DIAG_D_PAGE_RES_S: BX_LOG(LEVEL_DM, "DIAG_D_PAGE_RES_S"); break;
    case DIAG_D_ORD_RES_S: BX_LOG(LEVEL_DM, "DIAG_D_ORD_RES_S"); break;
    case DIAG_D_REG_S: BX_LOG(LEVEL_DM, "DIAG_D_REG_S"); break;
    case DIAG_D_MSG_S: BX_LOG(LEVEL_DM, "DIAG_D_MSG_S"); break;
    default: BX_LOG(LEVEL_DM, "Unknown State:0x%02x", code); break;
    }
    // If a conversation code arrives while an origination or second call is being announced, it is
    // stored as kSetUpCallState. A later pass then runs the conversation set-up once the call is
    // marked, unless the conversation bit shows it is already running.
    const bool announcing = (m_state.callFlags.load() & (D::kOriginationShown | D::kSecondCall)) != 0;
    m_state.lastCallState = code == DIAG_D_CONV_S && announcing ? kSetUpCallState : code;
}

}  // namespace brivex
