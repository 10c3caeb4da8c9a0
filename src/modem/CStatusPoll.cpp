/*
 * Runs the worker's status poll: a battery read, a banner read and a status record read over one
 * diagnostic exchange, 50 ms apart, with the status record then applied to the shared engine state
 * and the window. Applying it updates kept fields, a weak-signal warning, signal and service
 * indicators, incoming-call and call-state handling through the call handler, data rates, a
 * storage-full notice and new-message handling that may list, pop up or delete voice mail. The
 * members remembering the last service state, storage-full value and written count persist between
 * polls, so their effects show only on changes. The call handler queues its commands at the worker
 * queue's tail through the lambda given at construction.
 */
#include "modem/CStatusPoll.h"

#include "app/CConfig.h"
#include "app/CDebugViews.h"
#include "modem/CBatteryRules.h"
#include "modem/CCallDisplay.h"
#include "modem/CDiagExchange.h"
#include "modem/CEngine.h"
#include "modem/CGeneralPackets.h"
#include "modem/CMessageRules.h"
#include "modem/CSignalDisplay.h"
#include "modem/CWindowSeam.h"
#include "modem/DiagCommands.h"
#include "modem/WorkerCommands.h"

#include <chrono>
#include <thread>

namespace brivex {

namespace {

using namespace std::chrono_literals;

constexpr auto kPause = 50ms;
constexpr int kWeakSignalTimer = 111;
constexpr int kWeakSignalMs = 5000;
constexpr std::uint8_t kLinkConnected = 2;
constexpr std::uint8_t kLinkWatching = 4;
constexpr std::uint8_t kMessageCountChanged = 0x02;
constexpr const char* kStorageFullText = "Not enough space to store new message\nPlease delete the old messege.";

// The list operation reports a read list with 0; the other operations with their own id.
bool Succeeded(std::uint16_t result, std::uint16_t id)
{
    // Example: a list that returns 0 counts as success for DM_SMS_LIST, while 0 for
    // DM_SMS_VOICENUM does not.
    return result == id || (id == DM_SMS_LIST && result == 0);
}

}  // namespace

CStatusPoll::CStatusPoll(CEngine& engine)
    : m_engine(engine),
      m_calls(engine.Window(), engine.State(), [&engine](std::uint16_t command) {
          engine.Worker().PostCommand(command, false);
      })
{
}

StepResult CStatusPoll::Run()
{
    CDiagExchange exchange(m_engine.DiagPort());
    // Without a battery answer the pass stops before the banner and status reads, and Neutral does
    // not count an error.
    if (!ReadBattery(exchange))
        return StepResult::Neutral;
    std::this_thread::sleep_for(kPause);
    // A failed banner read counts, but the pass goes on: a status record
    // read after it clears the count again.
    ReadBanner(exchange);
    std::this_thread::sleep_for(kPause);
    const std::optional<StatusRecord> status = ReadStatus(exchange);
    // Only a failed status read counts the pass as failed.
    if (!status)
        return StepResult::Failure;
    Apply(*status);
    return StepResult::Success;
}

bool CStatusPoll::ReadBattery(CDiagExchange& exchange)
{
    if (exchange.Run(CGeneralPackets::BuildBatteryRequest()) == 0) {
        const auto battery = CGeneralPackets::ParseBatteryResponse(exchange.Answer());
        if (battery) {
            ShowBattery(*battery);
            return true;
        }
    }
    BX_LOG(LEVEL_ST, "get vbat info error");
    return false;
}

void CStatusPoll::ShowBattery(const BatteryRecord& battery)
{
    CEngineState& state = m_engine.State();
    CWindowSeam& window = m_engine.Window();
    // The current display byte is passed in so the rules can compare with the previous charge
    // value.
    const auto display = CBatteryRules::Evaluate(battery, state.chargeDisplay.load());
    window.SetIndicator(1040, display.batteryLevel);
    state.batteryFlags.fetch_or(display.flagBits);
    if (display.charge) {
        window.SetIndicator(1128, *display.charge);
        // One step: the window's timer 111 clears the warning bit meanwhile.
        const auto value = static_cast<std::uint8_t>(*display.charge & 0x7F);
        std::uint8_t byte = state.chargeDisplay.load();
        // Retries until the store succeeds, keeping only the warning bit of whatever value is
        // current and replacing the rest. Example: charge 0x85 gives value 0x05, and the result is
        // 0x05 with the warning bit added if it was set.
        while (!state.chargeDisplay.compare_exchange_weak(
            byte, static_cast<std::uint8_t>((byte & CBatteryRules::kWarningStarted) | value))) {
        }
    }
}

bool CStatusPoll::ReadBanner(CDiagExchange& exchange)
{
    std::optional<BannerRecord> banner;
    if (exchange.Run(CGeneralPackets::BuildBannerRequest()) == 0) {
        auto parsed = CGeneralPackets::ParseBannerResponse(exchange.Answer());
        if (parsed)
            banner = std::move(parsed).Value();
    }
    if (!banner) {
        BX_LOG(LEVEL_ST, "DM_GET_INFO error.");
        return false;
    }
    if (banner->textLength == 0) {
        BX_LOG(LEVEL_DM, "GET_INFO TYPE ERROR.");
        return true;
    }
    CEngineState& state = m_engine.State();
    {
        std::lock_guard lock(state.mutex);
        state.networkBanner = banner->text;
    }
    // During a call and under a missed-call notice line 2 carries the call.
    CWindowSeam& window = m_engine.Window();
    if (CCallDisplay::BannerMayShow(state.callStateWord.load(), state.lastCallState.load(), window.StatusText(1)) &&
        window.StatusText(2) != banner->text)
        window.SetStatusText(2, banner->text);
    return true;
}

std::optional<StatusRecord> CStatusPoll::ReadStatus(CDiagExchange& exchange)
{
    // The layout follows the service mode stored by the start-up service read.
    const StatusLayout layout = StatusLayoutFor(m_engine.State().serviceMode.load());
    if (exchange.Run(CGeneralPackets::BuildStatusRequest()) == 0) {
        auto parsed = CGeneralPackets::ParseStatusResponse(exchange.Answer(), layout);
        if (parsed)
            return std::move(parsed).Value();
    }
    BX_LOG(LEVEL_ST, "dm_status error");
    return std::nullopt;
}

void CStatusPoll::Apply(const StatusRecord& status)
{
    CEngineState& state = m_engine.State();
    // Read before KeepFields overwrites it, so the call handler sees the old and new indicator
    // together.
    const std::uint8_t previousIndicator = state.incomingIndicator.load();
    KeepFields(status);
    WarnWeakSignal(status);
    if (status.serviceState != m_lastServiceState) {
        // A changed service state first sets indicator 1042 to 255, before ShowService writes the
        // new indicators.
        m_engine.Window().SetIndicator(1042, 255);
        m_lastServiceState = status.serviceState;
    }
    ShowService(status);
    m_calls.OnIncomingIndicator(previousIndicator, status.incomingCall);
    m_engine.Window().SetIndicator(1117, status.roaming);
    ReadDataRates(status);
    // While the data link is being watched on EVDO, the pass ends here: no storage notice, message
    // handling or call-state update.
    if (status.systemMode == SYS_MODE_EVDO && state.connectionState.load() == kLinkWatching) {
        m_engine.Window().SetIndicator(1044, 129);
        return;
    }
    StorageNotice(status.storageFull);
    NewMessages(status.newMessageCount);
    if (status.systemMode != SYS_MODE_EVDO)
        m_calls.OnCallState(status.callState);
}

void CStatusPoll::KeepFields(const StatusRecord& status)
{
    CEngineState& state = m_engine.State();
    state.newMessageCount = status.newMessageCount;
    state.storageFull = status.storageFull;
    state.incomingIndicator = status.incomingCall;
    state.roaming = status.roaming;
    state.signal1x = static_cast<std::int32_t>(status.signal1x);
    state.signalEvdo = static_cast<std::int32_t>(status.signalEvdo);
    state.alertFlag = status.alert;
    // A nonzero alert overrides indicator 1121, which the start-up service read also sets.
    if (status.alert != 0)
        m_engine.Window().SetIndicator(1121, 130);
}

void CStatusPoll::WarnWeakSignal(const StatusRecord& status)
{
    CEngineState& state = m_engine.State();
    // Only when the battery flags equal exactly kFlagCharging and no warning is running; the
    // warning bit stays set until the window's timer 111 clears it, so at most one warning starts
    // per timer period.
    if (state.batteryFlags.load() != CBatteryRules::kFlagCharging ||
        (state.chargeDisplay.load() & CBatteryRules::kWarningStarted) != 0)
        return;
    CSignalDisplay::Thresholds limits;
    // The thresholds are read from configuration on every check, so a changed setting takes effect
    // on the next poll.
    limits.oneEvdo = CConfig::Number(keys::RssiOneEvdo);
    limits.oneOne = CConfig::Number(keys::RssiOneOne);
    limits.one = CConfig::Number(keys::RssiOne);
    limits.evdo = CConfig::Number(keys::RssiEvdo);
    if (!CSignalDisplay::WeakSignal(status, limits))
        return;
    state.chargeDisplay.fetch_or(CBatteryRules::kWarningStarted);
    m_engine.Window().StartTimer(kWeakSignalTimer, kWeakSignalMs);
}

void CStatusPoll::ShowService(const StatusRecord& status)
{
    CEngineState& state = m_engine.State();
    CWindowSeam& window = m_engine.Window();
    const auto shown = CSignalDisplay::Evaluate(status, state.noCardCounter.load(), state.signalToggle.load());
    for (const auto& update : shown.updates) {
        if (update.kind == CSignalDisplay::Update::Kind::LongSignal)
            window.SetLongSignal(update.id, update.value);
        else
            window.SetIndicator(update.id, static_cast<std::uint8_t>(update.value));
    }
    if (shown.serviceState)
        state.serviceState = *shown.serviceState;
    state.signalToggle = shown.signalToggle;
    // An EVDO service result marks the last call state as the EVDO call state.
    if (shown.evdoService)
        state.lastCallState = CCallStateHandler::kEvdoCallState;
}

void CStatusPoll::ReadDataRates(const StatusRecord& status)
{
    CEngineState& state = m_engine.State();
    // Data rates are read only while the link is connected.
    if (state.connectionState.load() != kLinkConnected)
        return;
    std::this_thread::sleep_for(kPause);
    state.dataSystemMode = status.dataSystemMode;
    state.dataRateKind = status.dataSystemMode;
    // Modes other than EVDO and 1x read no rate, and the rate read's result is not checked.
    if (status.dataSystemMode == SYS_MODE_EVDO)
        m_engine.Ops().DmSub(DM_PREF_HDR_DRC, 0, true);
    else if (status.dataSystemMode == SYS_MODE_CDMA_1X)
        m_engine.Ops().DmSub(DM_PREF_1X_DRC, 0, true);
}

void CStatusPoll::StorageNotice(std::uint8_t storageFull)
{
    // Shown once when the store fills up, not on every poll while it stays full.
    const bool filled = storageFull != 0 && m_storageFullSeen == 0;
    m_storageFullSeen = storageFull;
    if (!filled)
        return;
    CWindowSeam::UserMsg notice;
    notice.text = kStorageFullText;
    notice.icon = CWindowSeam::Icon::Error;
    notice.mode = 2;
    notice.countdown = 3;
    notice.width = 420;
    notice.alignment = 1;
    m_engine.Window().ShowUserMsg(notice);
}

bool CStatusPoll::DeleteSilentVoiceMail()
{
    CEngineState& state = m_engine.State();
    // Here only -1 means no slot, while the SMS operations treat any negative value as none.
    if (state.voiceMailSlot.load() == -1)
        return false;
    // The voice-mail message is deleted only when its counter read succeeds and shows zero
    // messages.
    if (!Succeeded(m_engine.Ops().DmSub(DM_SMS_VOICENUM, 0, true), DM_SMS_VOICENUM) || state.voiceMailCount.load() != 0)
        return false;
    if (!Succeeded(m_engine.Ops().DmSub(DM_SMS_REMOVEAT, 0, true), DM_SMS_REMOVEAT))
        return false;
    int count = state.smsMemoryCount.load();
    // Decrements the memory count once without taking it below zero, retrying if another thread
    // changed it.
    while (count > 0 && !state.smsMemoryCount.compare_exchange_weak(count, count - 1)) {
    }
    return true;
}

void CStatusPoll::NewMessages(std::uint16_t count)
{
    CEngineState& state = m_engine.State();
    bool voiceMailDeleted = false;
    if (count > 0) {
        // The list runs on every poll with new messages and may raise the pop-up; the voice-mail
        // check runs only after a successful list.
        if (Succeeded(m_engine.Ops().DmSub(DM_SMS_LIST, SMS_STORAGE_MEMORY, true), DM_SMS_LIST))
            voiceMailDeleted = DeleteSilentVoiceMail();
        // A change in count sets message flag 0x02; a zero count resets the last count, so the
        // same count seen again later is reported as new.
        if (count != state.lastNewMessageCount.load()) {
            state.messageFlags.fetch_or(kMessageCountChanged);
            state.lastNewMessageCount = count;
            BX_LOG(LEVEL_SMS, "new_sms_cnt = %d", count);
        }
    } else {
        state.lastNewMessageCount = 0;
    }
    // The rules may return no value, and then indicator 1043 is left unchanged.
    const auto indicator = CMessageRules::SmsIndicator(state.voiceMailCount.load(), count, voiceMailDeleted);
    if (indicator)
        m_engine.Window().SetIndicator(1043, *indicator);
    WriteMessageCount(count);
}

void CStatusPoll::WriteMessageCount(std::uint16_t count)
{
    // The value is rewritten only when it changes: the poll runs five times a second.
    if (m_countWritten == count)
        return;
    CConfig::WriteInt(keys::SmsCount, count);
    m_countWritten = count;
}

}  // namespace brivex
