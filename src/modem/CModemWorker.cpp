/*
 * Runs the modem command loop on a thread of its own. Commands pass Filter into a mutex-guarded
 * deque, and ChooseNext picks one per pass. Execute then dispatches it to the poll, call,
 * start-up, card or ending steps. The engine state's currentCommand holds the step to run next.
 * Failures are counted, and more than five in a row, or a single unknown command, end the thread
 * as a communication loss. End requests (DM_END_WORK, DM_DEVICE_NULL) jump the queue, keep the
 * wake event set, and cut short a card read or the PIN dialog. A parked worker whose port
 * CModemOps has borrowed stays parked until the hand-over ends.
 */
#include "modem/CModemWorker.h"

#include "app/CConfig.h"
#include "app/CDebugViews.h"
#include "modem/CCardPackets.h"
#include "modem/CEngine.h"
#include "modem/CStandardPackets.h"
#include "modem/CWindowSeam.h"
#include "modem/DiagCommands.h"
#include "modem/WorkerCommands.h"

#include <algorithm>
#include <span>
#include <string>

namespace brivex {

namespace {

using Icon = CWindowSeam::Icon;
using Target = CWindowSeam::Target;

// Written to callStateWord after a successful card status read. CardVerify queues a new status
// check only while this value is still there.
constexpr std::uint16_t kCardChecked = 0x7FF3;
constexpr std::uint16_t kNoCall = 0xFFF0;
constexpr int kTimerCallTime = 104;
constexpr int kTimerRetry = 105;
constexpr int kTimerWeakSignal = 111;
constexpr int kTimerExit = 113;
constexpr int kTimerStatusRestore = 101;
constexpr std::uint8_t kCallUpState = 130;  // call-state codes above it mean a call is up

// The commands admitted as they are. DM_OUT_CALL and DM_KEY_PRESS are judged separately in Filter.
// Any other id, DM_HALTED included, is refused.
bool KnownCommand(std::uint16_t id)
{
    switch (id) {
    case DM_GET_INFO: case DM_IN_CALL: case DM_STOP_WORK: case DM_UI_ENABLE: case DM_SMS_INFO2:
    case DM_PREF_CM_SYS_SEL: case DM_PCVOICE_ENABLE: case DM_PBOOK_INFO: case DM_GET_SERVICE: case DM_PARKED:
    case DM_PREF_READ: case DM_RUIM_STATUS: case DM_RUIM_VERIFY: case DM_RUIM_UNBLOCK: case DM_END_WORK:
    case DM_DEVICE_NULL:
        return true;
    default:
        return false;
    }
}

bool IsEndRequest(std::uint16_t id) { return id == DM_END_WORK || id == DM_DEVICE_NULL; }

}  // namespace

// --- the pure rules ---------------------------------------------------------

CModemWorker::Admission CModemWorker::Filter(std::uint16_t id, const FilterInput& in)
{
    // Once the worker is halted, every post is swallowed as Ignored. PostCommand reports that as
    // true, so callers treat it as accepted.
    if (in.current >= DM_HALTED)
        return Admission::Ignored;
    if (id == DM_OUT_CALL) {
        // An outgoing call is refused while the link state is 1 or 2 and the service state is 2 or
        // 4. It is refused quietly only when the service is 2 and the call word is 2. Example:
        // connection 1, service 2 and callStateWord kNoCall give RefusedWarning.
        const bool linkUp = in.connectionState == 1 || in.connectionState == 2;
        if (linkUp && (in.serviceState == 2 || in.serviceState == 4)) {
            const bool warn = in.serviceState == 4 || in.callStateWord != 2;
            return warn ? Admission::RefusedWarning : Admission::RefusedQuiet;
        }
        return Admission::Queue;
    }
    if (id == DM_KEY_PRESS)
        return in.activeView == 1 ? Admission::Queue : Admission::Refused;
    return KnownCommand(id) ? Admission::Queue : Admission::Refused;
}

std::uint16_t CModemWorker::PickNext(std::deque<std::uint16_t>& queue, std::uint16_t current, int errorCount,
                                     bool portLent)
{
    // A parked worker with a lent port stays parked even when end requests are queued; they stay
    // in the queue for later.
    if (current == DM_PARKED && portLent)
        return DM_PARKED;
    // End requests are found anywhere in the queue, not just at its head. DM_END_WORK is taken
    // before DM_DEVICE_NULL.
    for (std::uint16_t end : {std::uint16_t{DM_END_WORK}, std::uint16_t{DM_DEVICE_NULL}}) {
        auto it = std::find(queue.begin(), queue.end(), end);
        if (it != queue.end()) {
            queue.erase(it);
            return end;
        }
    }
    // After a failed step the same command runs again and the queue stays untouched, so retries
    // are not delayed behind queued work.
    if (errorCount != 0)
        return current;
    if (!queue.empty()) {
        const std::uint16_t head = queue.front();
        queue.pop_front();
        return head;
    }
    // With nothing queued the worker polls, unless it is parked, in which case it stays parked.
    return current == DM_PARKED ? std::uint16_t{DM_PARKED} : std::uint16_t{DM_GET_INFO};
}

// --- the queue --------------------------------------------------------------

CModemWorker::CModemWorker(CEngine& engine) : m_engine(engine), m_startUp(engine, [this](int ms) { return Pause(ms); })
{
}

// The end request goes to the head of the queue and wakes any wait, so the thread ends soon and
// Join does not block for long.
CModemWorker::~CModemWorker()
{
    if (Running()) {
        PostCommand(DM_END_WORK, true);
        EndRequested();
    }
    Join();
}

// Returns whether the command was admitted. The filter sees the state fields as they are loaded
// one after another here.
bool CModemWorker::PostCommand(std::uint16_t id, bool atHead)
{
    CEngineState& state = m_engine.State();
    FilterInput in;
    in.current = state.currentCommand.load();
    in.connectionState = state.connectionState.load();
    in.serviceState = state.serviceState.load();
    in.callStateWord = state.callStateWord.load();
    in.activeView = state.activeView.load();
    switch (Filter(id, in)) {
    case Admission::Ignored:
        return true;
    case Admission::Refused:
        return false;
    case Admission::RefusedWarning:
        // The warning box is followed by the same 50 ms status-restore timer that the quiet
        // refusal uses.
        m_engine.Window().MessageBox(kNoOutgoingCall, Icon::Warning);
        [[fallthrough]];
    case Admission::RefusedQuiet:
        m_engine.Window().StartTimer(kTimerStatusRestore, 50);
        return false;
    case Admission::Queue:
        break;
    }
    {
        std::lock_guard lock(m_queueMutex);
        if (atHead)
            m_queue.push_front(id);
        else
            m_queue.push_back(id);
    }
    // The wake is raised after the push, so the woken pass finds the end request in the queue.
    // Other commands wake the worker only during the slow card poll, where a pass would otherwise
    // wait kSlowCardPollMs.
    if (IsEndRequest(id))
        EndRequested();
    else if (m_slowCardPoll)
        m_wake.Set();
    return true;
}

// Removes only the first match. HandedOver loops to remove every queued DM_STOP_WORK.
void CModemWorker::RemoveCommand(std::uint16_t id)
{
    std::lock_guard lock(m_queueMutex);
    auto it = std::find(m_queue.begin(), m_queue.end(), id);
    if (it != m_queue.end())
        m_queue.erase(it);
}

bool CModemWorker::IsCommandQueued(std::uint16_t id) const
{
    std::lock_guard lock(m_queueMutex);
    return std::find(m_queue.begin(), m_queue.end(), id) != m_queue.end();
}

void CModemWorker::ClearQueue()
{
    std::lock_guard lock(m_queueMutex);
    m_queue.clear();
}

std::deque<std::uint16_t> CModemWorker::QueueSnapshot() const
{
    std::lock_guard lock(m_queueMutex);
    return m_queue;
}

// Takes the end requests in the same order as PickNext, and returns 0 when none is queued.
std::uint16_t CModemWorker::TakeEndRequest()
{
    std::lock_guard lock(m_queueMutex);
    for (std::uint16_t end : {std::uint16_t{DM_END_WORK}, std::uint16_t{DM_DEVICE_NULL}}) {
        auto it = std::find(m_queue.begin(), m_queue.end(), end);
        if (it != m_queue.end()) {
            m_queue.erase(it);
            return end;
        }
    }
    return 0;
}

std::uint16_t CModemWorker::ChooseNext(std::uint16_t current, int errorCount)
{
    // Asked before the queue lock is taken, so the queue mutex is never held while CModemOps is
    // asked.
    const bool lent = current == DM_PARKED && m_engine.Ops().HandOverActive();
    std::lock_guard lock(m_queueMutex);
    return PickNext(m_queue, current, errorCount, lent);
}

// An end request wakes the pass's wait, ends a card read that waits for its
// answer and closes the PIN dialog.
void CModemWorker::EndRequested()
{
    m_wake.Set();
    {
        // Pairs with CardStatus under the same mutex. Either the status read sees the queued end
        // and skips itself, or this sees m_inLongRead and cancels the port's waits.
        std::lock_guard lock(m_longReadMutex);
        if (m_inLongRead)
            m_engine.DiagPort().CancelWaits();
    }
    if (m_pinDialogOpen)
        CancelPinDialog();
}

void CModemWorker::CancelPinDialog()
{
    // The flag is set before the dialog is closed, so PinDialog can tell a cancel from the user
    // leaving.
    if (!m_pinDialogOpen)
        return;
    m_pinCancelled = true;
    m_engine.Window().CancelPinDialog();
}

// --- the thread -------------------------------------------------------------

bool CModemWorker::Start(std::uint16_t firstCommand)
{
    // The UI thread (the retry timer) and the device watch (the modem's
    // return) both start the worker: one start at a time.
    std::lock_guard lock(m_threadMutex);
    // A worker that halted itself (the communication loss starts the retry
    // timer just before its thread returns) is joined; a running one stays.
    if (Running() && m_engine.State().currentCommand.load() != DM_HALTED) {
        BX_LOG(LEVEL_ST, "worker start refused: the worker still runs");
        return false;
    }
    // A worker starting itself would join its own thread.
    if (OnWorkerThread()) {
        BX_LOG(LEVEL_ST, "worker start refused: asked from the worker itself");
        return false;
    }
    // A halted or finished thread is joined before m_thread is reused.
    if (m_thread.joinable())
        m_thread.join();
    // Set before the thread exists, so the first pass runs this command.
    m_engine.State().currentCommand = firstCommand;
    // State from the previous run is reset: the slow poll, the card repeat count, the PIN cancel
    // flag and the finished flag.
    m_wake.ResetEvent();
    m_slowCardPoll = false;
    m_cardRepeats = 0;
    m_pinCancelled = false;
    m_finished = false;
    m_thread = std::thread([this] { Run(); });
    m_threadId = m_thread.get_id();
    return true;
}

void CModemWorker::Join()
{
    if (OnWorkerThread())
        return;
    std::lock_guard lock(m_threadMutex);
    if (m_thread.joinable())
        m_thread.join();
}

bool CModemWorker::Running() const { return !m_finished.load(); }

void CModemWorker::Run()
{
    // Known before the first step: the steps ask whether they run on the worker.
    m_threadId = std::this_thread::get_id();
    CEngineState& state = m_engine.State();
    // Holds until a card status read replaces it with kCardChecked.
    state.callStateWord = kNoCall;
    // Seeded with the current count, so messages already there do not sound on the first pass.
    state.previousPassCount = state.newMessageCount.load();
    int errorCount = 0;
    for (;;) {
        // Every step, the first included, comes after a wait of the pass period or an earlier
        // wake.
        WaitPass();
        m_passes.fetch_add(1);
        MessageSoundRise();
        const std::uint16_t command = state.currentCommand.load();
        const StepResult result = Execute(command);
        if (result == StepResult::Ended)
            break;
        // Success clears the count and Failure adds one. Neutral, such as parking, leaves it as it
        // is. Unknown forces 6, which ends the thread at once below.
        if (result == StepResult::Success)
            errorCount = 0;
        else if (result == StepResult::Failure)
            ++errorCount;
        else if (result == StepResult::Unknown)
            errorCount = 6;
        // For example, six failed polls in a row give errorCount 6 and end the thread.
        if (errorCount > 5) {
            CommunicationLoss();
            break;
        }
        // Someone else (the exit timer) may have halted the worker meanwhile.
        if (state.currentCommand.load() >= DM_HALTED)
            break;
        const std::uint16_t next = ChooseNext(command, errorCount);
        if (errorCount != 0 && next == command)
            BX_LOG(LEVEL_DM, "error_count = %d", errorCount);
        state.currentCommand = next;
    }
    m_finished = true;
}

void CModemWorker::WaitPass()
{
    // The slow card poll overrides the period taken from the shared state.
    const std::uint32_t period = m_slowCardPoll ? kSlowCardPollMs : m_engine.State().waitPeriod.load();
    m_wake.Wait(static_cast<long long>(period));
    // A queued end request keeps the event set, so the pauses of the steps
    // before it end at once. A parked worker whose port is lent takes no end
    // request until the port comes back: its passes wait as always.
    const bool lent =
        m_engine.State().currentCommand.load() == DM_PARKED && m_engine.Ops().HandOverActive();
    if (lent || (!IsCommandQueued(DM_END_WORK) && !IsCommandQueued(DM_DEVICE_NULL)))
        m_wake.ResetEvent();
}

// Sleeps inside a step; false when an end request cut it short.
bool CModemWorker::Pause(int ms)
{
    // True from Wait means the event was set. The pause then counts as cut only if an end request
    // is queued. A timeout always returns true.
    if (m_wake.Wait(static_cast<long long>(ms)))
        return !(IsCommandQueued(DM_END_WORK) || IsCommandQueued(DM_DEVICE_NULL));
    return true;
}

void CModemWorker::MessageSoundRise()
{
    CEngineState& state = m_engine.State();
    const std::uint16_t count = state.newMessageCount.load();
    // Only a rising count plays the sound and brings the window forward. A falling count just
    // updates the stored value.
    if (count > state.previousPassCount.load()) {
        m_engine.Window().PlayMessageSound();
        m_engine.Window().Post(Target::MainWindow, WM_BRING_FRONT, 0, 0);
    }
    state.previousPassCount = count;
}

StepResult CModemWorker::Execute(std::uint16_t command)
{
    switch (command) {
    case DM_GET_INFO: {
        // A good poll resets retryCount, the count that CommunicationLoss compares with 3 before
        // it starts the retry timer.
        const StepResult result = m_engine.Poll().Run();
        if (result == StepResult::Success)
            m_engine.State().retryCount = 0;  // a restart that works starts the count afresh
        return result;
    }
    case DM_IN_CALL: return m_engine.Calls().InCall();
    case DM_OUT_CALL: return m_engine.Calls().OutCall();
    case DM_KEY_PRESS: return m_engine.Calls().KeyPress();
    case DM_STOP_WORK: return StopWork();
    case DM_UI_ENABLE: return m_startUp.UiEnable();
    case DM_SMS_INFO2: return m_startUp.SmsInfo();
    case DM_PREF_CM_SYS_SEL:
        BX_LOG(LEVEL_DM, "DM_PREF_CM_SYS_SEL:");
        m_engine.Control().ResetFunction(DM_PREF_CM_SYS_SEL, false);
        return StepResult::Success;
    case DM_PCVOICE_ENABLE: return m_startUp.PcVoiceEnable();
    case DM_PBOOK_INFO: return m_startUp.PhonebookInfo();
    case DM_GET_SERVICE: return m_startUp.GetService();
    // Parking neither clears nor adds errors, so a park that follows failures keeps their count.
    case DM_PARKED: return StepResult::Neutral;
    case DM_PREF_READ: return m_startUp.PrefRead();
    case DM_RUIM_STATUS: return CardStatus();
    case DM_RUIM_VERIFY:
    case DM_RUIM_UNBLOCK: return CardVerify(command);
    case DM_END_WORK: return EndWork();
    case DM_DEVICE_NULL: return DeviceNull();
    case DM_HALTED: return StepResult::Ended;
    default: return StepResult::Unknown;
    }
}

int CModemWorker::Transact(const std::uint8_t* request, std::size_t length, std::uint32_t timeoutMs,
                           std::uint8_t* response, std::size_t& answerLength)
{
    // The answer length is taken only for kAnswer. Otherwise it is 0, so the parsers get an empty
    // span.
    const int rc = m_engine.DiagPort().Transact(request, response, length, timeoutMs, CCommPort::kMinResponse);
    answerLength = rc == CCommPort::kAnswer ? m_engine.DiagPort().LastResponseLength() : 0;
    return rc;
}

// --- the park -------------------------------------------------------------------

StepResult CModemWorker::StopWork()
{
    BX_LOG(LEVEL_DM, "DM_STOP_WORK:");
    // DM_PARKED goes to the head of the queue, so the next pass parks ahead of other queued work.
    // CModemOps::WaitForPark waits for this.
    PostCommand(DM_PARKED, true);
    return StepResult::Success;
}

// --- card-state machine -------------------------------------------------------

StepResult CModemWorker::CardStatus()
{
    std::uint8_t response[CCommPort::kMinResponse];
    std::size_t length = 0;
    const CRequestPacket request = CCardPackets::BuildStatusRequest();
    {
        // The check for a queued end and the setting of m_inLongRead happen under one lock, so
        // EndRequested cannot fall between them.
        std::lock_guard lock(m_longReadMutex);
        if (IsCommandQueued(DM_END_WORK) || IsCommandQueued(DM_DEVICE_NULL))
            return StepResult::Neutral;  // the end comes next; no 60-second read first
        m_inLongRead = true;
    }
    const int rc = Transact(request.data(), request.size(), request.TimeoutMs(), response, length);
    {
        std::lock_guard lock(m_longReadMutex);
        m_inLongRead = false;
        // Waits resume under the lock, so a cancel from EndRequested cannot land after the read
        // has ended.
        m_engine.DiagPort().ResumeWaits();
    }
    const auto card = CCardPackets::ParseStatusResponse(std::span(response, length));
    if (rc != 0 || !card) {
        BX_LOG(LEVEL_ERR, "get ruim status error ");
        return StepResult::Failure;
    }
    m_engine.State().callStateWord = kCardChecked;
    // A card that is not connected counts toward the message box and queues another check; it is
    // still reported as Success.
    if (card->connected == 0) {
        NoConnectedCard(*card);
        return StepResult::Success;
    }
    switch (card->cardState) {
    case CARD_VALID_CARD:
        BX_LOG(LEVEL_DM, "CARD_VALID_CARD");
        m_slowCardPoll = false;
        m_cardRepeats = 0;
        // A valid card returns to fast polling, resets the repeat count and queues the SMS info
        // step.
        PostCommand(DM_SMS_INFO2);
        break;
    // A card that is not initialised falls through to the lock check below.
    case CARD_NOT_INIT:
        BX_LOG(LEVEL_DM, "CARD_NOT_INIT");
        break;
    default: {
        const char* name = card->cardState == CARD_NO_CARD        ? "CARD_NO_CARD"
                           : card->cardState == CARD_INVALID_CARD ? "CARD_INVALID_CARD"
                           : card->cardState == CARD_NOT_READY    ? "CARD_NOT_READY"
                           : card->cardState == CARD_CARD_REINIT  ? "CARD_CARD_REINIT"
                                                                  : "default";
        BX_LOG(LEVEL_DM, "%s", name);
        RepeatCardCheck();
        return StepResult::Success;
    }
    }
    return CardLock(*card);
}

void CModemWorker::NoConnectedCard(const CardStatusRecord& card)
{
    CEngineState& state = m_engine.State();
    CWindowSeam& window = m_engine.Window();
    if (card.cardState == CARD_NO_CARD || card.cardState == CARD_INVALID_CARD) {
        if (card.cardState == CARD_NO_CARD) {
            BX_LOG(LEVEL_DM, "CARD_NO_CARD ");
            window.SetStatusText(1, "\nNO RUIM Card \nInserted");
        } else {
            BX_LOG(LEVEL_DM, "not card CARD_INVALID_CARD ");
            window.SetStatusText(1, "\nInvalid\nRUIM Card.");
        }
        // The box shows when the counter equals kNoCardMessageAt. Every not-connected state
        // advances the counter, which then wraps to 0, so the box repeats every kNoCardMessageAt+1
        // checks.
        if (state.noCardCounter.load() == kNoCardMessageAt)
            window.MessageBox(kInsertCard, Icon::Error);
    } else {
        BX_LOG(LEVEL_DM, "no card connetion uim_state = %d ", card.cardState);
    }
    const std::uint8_t counter = state.noCardCounter.load();
    state.noCardCounter = counter >= kNoCardMessageAt ? 0 : static_cast<std::uint8_t>(counter + 1);
    RepeatCardCheck();
}

// Queues the next card check; after kCardRepeatsBeforeSlow repeats in a row
// the passes of the card check wait kSlowCardPollMs instead of 200 ms.
void CModemWorker::RepeatCardCheck()
{
    // Only a valid card or Start resets m_cardRepeats. The exchange makes the slow-poll message
    // log once.
    if (m_cardRepeats < kCardRepeatsBeforeSlow)
        ++m_cardRepeats;
    else if (!m_slowCardPoll.exchange(true))
        BX_LOG(LEVEL_DM, "card check every %d ms from now on", kSlowCardPollMs);
    PostCommand(DM_RUIM_STATUS);
}

StepResult CModemWorker::CardLock(const CardStatusRecord& card)
{
    const int retries = card.retryCount;
    switch (card.lockState) {
    case CARD_PIN_DISABLED:
        BX_LOG(LEVEL_DM, "CARD_PIN_DISABLED");
        CConfig::Write(keys::ChvEnable, "0");
        CConfig::WriteInt(keys::Chv1Count, retries);
        return StepResult::Success;
    case CARD_PIN_ENABLED:
        BX_LOG(LEVEL_DM, "CARD_PIN_ENABLED");
        CConfig::WriteInt(keys::Chv1Count, retries);
        CConfig::Write(keys::ChvEnable, "1");
        return PinDialog(static_cast<std::uint8_t>(CWindowSeam::PinMode::Verify), DM_RUIM_VERIFY);
    case CARD_PIN_VERIFIED:
        BX_LOG(LEVEL_DM, "CARD_PIN_VERIFIED");
        // A verified PIN on a card that is not yet initialised puts a new status check at the head
        // of the queue. Otherwise only the retry count is saved.
        if (card.cardState == CARD_NOT_INIT)
            PostCommand(DM_RUIM_STATUS, true);
        else
            CConfig::WriteInt(keys::Chv1Count, retries);
        return StepResult::Success;
    case CARD_PIN_BLOCKED:
        BX_LOG(LEVEL_DM, "CARD_PIN_BLOCKED");
        // With PUK tries left the unblock dialog opens. With none left an error box shows and no
        // further check is queued.
        if (retries != 0) {
            CConfig::WriteInt(keys::Chv1PukCount, retries);
            return PinDialog(static_cast<std::uint8_t>(CWindowSeam::PinMode::Unblock), DM_RUIM_UNBLOCK);
        }
        m_engine.Window().MessageBox(kUnblockBlocked, Icon::Error);
        return StepResult::Success;
    default:
        BX_LOG(LEVEL_DM, "%s", card.lockState == CARD_PIN_PERM_DISABLED ? "CARD_PIN_PERM_DISABLED"
                               : card.lockState == CARD_PIN_NOT_VALID   ? "CARD_PIN_NOT_VALID"
                                                                        : "CARD_PIN_UNKNOWN");
        RepeatCardCheck();
        return StepResult::Success;
    }
}

StepResult CModemWorker::PinDialog(std::uint8_t mode, std::uint16_t next)
{
    // m_pinDialogOpen lets EndRequested close this modal dialog from another thread.
    m_pinCancelled = false;
    m_pinDialogOpen = true;
    const bool confirmed = m_engine.Window().ShowPinDialog(static_cast<CWindowSeam::PinMode>(mode));
    m_pinDialogOpen = false;
    // Drops one queued DM_SMS_INFO2 and puts the verify or unblock step at the head of the queue.
    if (confirmed && !m_pinCancelled) {
        RemoveCommand(DM_SMS_INFO2);
        PostCommand(next, true);
        return StepResult::Success;
    }
    m_engine.Window().ShowProgress(false);
    if (m_pinCancelled) {
        // Closed by the stop operation or the device watch: the worker ends, the program does not.
        // The end request that closed it runs now, so a removal closes the ports as it always does.
        BX_LOG(LEVEL_DM, "pin dialog closed: worker ends");
        // With no end request left in the queue, TakeEndRequest returns 0 and the removal path
        // runs.
        return TakeEndRequest() == DM_END_WORK ? EndWork() : DeviceNull();
    }
    // The user left: timer 113 ends the program; the worker stops with its ports first.
    m_engine.Window().StartTimer(kTimerExit, 300);
    QuietDown();
    return StepResult::Ended;
}

StepResult CModemWorker::CardVerify(std::uint16_t command)
{
    // The argument is 5 to unblock and 1 to verify. DmSub runs the operation directly on this
    // thread after a short settle.
    const std::uintptr_t subCommand = command == DM_RUIM_UNBLOCK ? 5 : 1;
    const std::uint16_t result = m_engine.Ops().DmSub(DM_RUIM_VERIFY, subCommand, true);
    if (m_engine.State().callStateWord.load() == kCardChecked)
        PostCommand(DM_RUIM_STATUS);
    // Only a failed transaction counts as a step failure; rejected PINs count as success.
    return result == DM_RESULT_TRANSACTION_FAILED ? StepResult::Failure : StepResult::Success;
}

// --- ending paths -------------------------------------------------------------

StepResult CModemWorker::EndWork()
{
    CEngineState& state = m_engine.State();
    BX_LOG(LEVEL_DM, "DM_END_WORK:");
    // While a call is up the end key is sent first. Its outcome is only logged, and the worker
    // halts either way.
    if (state.lastCallState.load() > kCallUpState) {
        std::uint8_t response[CCommPort::kMinResponse];
        std::size_t length = 0;
        const CRequestPacket request = CStandardPackets::BuildKeyPress(KEY_END, false);
        if (Transact(request.data(), request.size(), request.TimeoutMs(), response, length) == 0
            && CStandardPackets::ParseKeyPressResponse(std::span(response, length)))
            BX_LOG(LEVEL_DM, "dm end work: end key(%d) ok", 1);
    }
    state.currentCommand = DM_HALTED;
    BX_LOG(LEVEL_DM, "dm thread close 1");
    return StepResult::Ended;
}

// What the removal and the communication loss share: no call, no call
// timers, no PC voice, the worker halted and stopped with its ports.
void CModemWorker::QuietDown()
{
    CEngineState& state = m_engine.State();
    CWindowSeam& window = m_engine.Window();
    // Clears the call flags and timers and stops PC voice before halting, then stops the ports
    // through Control.
    state.callFlags = 0;
    window.KillTimer(kTimerCallTime);
    window.StopPcVoice();
    window.KillTimer(kTimerWeakSignal);
    state.currentCommand = DM_HALTED;
    m_engine.Control().Stop();
}

StepResult CModemWorker::DeviceNull()
{
    BX_LOG(LEVEL_DM, "DM_DEVICE_NULL: driver remove.");
    QuietDown();
    BX_LOG(LEVEL_DM, "dm thread close 2");
    return StepResult::Ended;
}

void CModemWorker::CommunicationLoss()
{
    CWindowSeam& window = m_engine.Window();
    // The indicators are set in table order.
    static constexpr std::pair<int, std::uint8_t> kLost[] = {{1040, 1}, {1041, 99}, {1042, 3}, {1044, 1},
                                                             {1043, 0}, {1045, 1},  {1046, 1}, {1, 0},
                                                             {1117, 128}, {1121, 0}};
    for (const auto& [id, value] : kLost)
        window.SetIndicator(id, value);
    BX_LOG(LEVEL_ST, "did not communication !!! ");
    QuietDown();
    const std::uint8_t retries = m_engine.State().retryCount.load();
    BX_LOG(LEVEL_ST, "dm thread close 3 %d", retries);
    // The retry timer starts only while retryCount is below 3. A successful poll resets that count
    // to 0.
    if (retries < 3)
        window.StartTimer(kTimerRetry, 100);
}

}  // namespace brivex
