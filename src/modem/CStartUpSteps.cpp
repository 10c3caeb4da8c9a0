/*
 * Carries out the worker's start-up commands and a few small ones, each as one synchronous pass on
 * the worker thread. The usual chain is PrefRead queueing DM_GET_SERVICE, GetService queueing
 * DM_PBOOK_INFO and DM_RUIM_STATUS, and PhonebookInfo queueing DM_UI_ENABLE at the head and
 * DM_GET_INFO once both phonebooks are marked read; SmsInfo requeues itself until the message
 * store reports it is initialised. Results feed the shared engine state, the configuration store
 * and the window's indicators and status lines. The pause function given at construction lets a
 * step sleep while still ending early on an end request.
 */
#include "modem/CStartUpSteps.h"

#include "app/CConfig.h"
#include "app/CDebugViews.h"
#include "modem/CEngine.h"
#include "modem/CGeneralPackets.h"
#include "modem/CNvRelayPackets.h"
#include "modem/CSmsPackets.h"
#include "modem/CWindowSeam.h"
#include "modem/DiagCommands.h"
#include "modem/WorkerCommands.h"

#include <span>
#include <string>
#include <utility>

namespace brivex {

namespace {

using Buttons = CWindowSeam::Buttons;
using Target = CWindowSeam::Target;

constexpr std::uint16_t kCardChecked = 0x7FF3;
constexpr std::uint16_t kNoCall = 0xFFF0;
constexpr std::uint8_t kPhonebookMemoryRead = 0x04;
constexpr std::uint8_t kPhonebookCardRead = 0x08;
constexpr std::uint8_t kEvdoOnly = 0x20;
constexpr int kServiceSettleMs = 1000;
constexpr std::uint8_t kPhonebookMemoryStorage = 9;

// Appends the "still waiting" marks to the second status line, starting
// afresh once the line has grown past the limit.
void AppendWaitMarks(CWindowSeam& window, std::size_t limit)
{
    // Example with limit 20: a 22-character line is cleared and becomes "**"; a 20-character line
    // is kept and grows to 22.
    std::string line = window.StatusText(2);
    if (line.size() > limit)
        line.clear();
    window.SetStatusText(2, line + "**");
}

void ClearStatusTexts(CWindowSeam& window)
{
    for (int line = 1; line <= 3; ++line)
        window.SetStatusText(line, "");
}

}  // namespace

CStartUpSteps::CStartUpSteps(CEngine& engine, std::function<bool(int)> pause)
    : m_engine(engine), m_pause(std::move(pause))
{
}

int CStartUpSteps::Transact(const std::uint8_t* request, std::size_t length, std::uint32_t timeoutMs,
                            std::uint8_t* response, std::size_t& answerLength)
{
    // The response buffer is always kMinResponse bytes, so every caller passes an array of that
    // size.
    const int rc = m_engine.DiagPort().Transact(request, response, length, timeoutMs, CCommPort::kMinResponse);
    // Any non-answer code leaves the length at 0, so a parse of the span sees no bytes.
    answerLength = rc == CCommPort::kAnswer ? m_engine.DiagPort().LastResponseLength() : 0;
    return rc;
}

StepResult CStartUpSteps::PrefRead()
{
    CEngineState& state = m_engine.State();
    std::uint8_t response[CCommPort::kMinResponse];
    std::size_t length = 0;
    const auto prefRequest = CNvRelayPackets::BuildRead(NV_PREF_MODE_I, state.modemType.load());
    if (!prefRequest
        || Transact(prefRequest->data(), prefRequest->size(), prefRequest->TimeoutMs(), response, length) != 0) {
        BX_LOG(LEVEL_ERR, "read pef mode error ");
        return StepResult::Failure;
    }
    const auto pref = CNvRelayPackets::ParseReadResponse(std::span(response, length), NV_PREF_MODE_I);
    if (!pref) {
        BX_LOG(LEVEL_ERR, "read pef mode error ");
        return StepResult::Failure;
    }
    const std::uint16_t mode = pref->preferredMode;
    BX_LOG(LEVEL_DM, "===> PrfMode = %d", mode);
    CConfig::WriteInt(keys::PrefMode, mode);
    // Mode 1 sets flag bit 0x10 and mode 10 sets the EVDO-only bit; the flags are only ever ORed
    // here, so bits from an earlier read stay set.
    if (mode == 1)
        state.radioFlags.fetch_or(0x10);
    else if (mode == 10)
        state.radioFlags.fetch_or(kEvdoOnly);
    state.preferredMode = mode;
    // With the EVDO-only bit set the hybrid preference is not read at all.
    if ((state.radioFlags.load() & kEvdoOnly) == 0) {
        const auto hybridRequest = CNvRelayPackets::BuildRead(NV_HYBRID_PREF_I, state.modemType.load());
        if (!hybridRequest
            || Transact(hybridRequest->data(), hybridRequest->size(), hybridRequest->TimeoutMs(), response, length)
                   != 0) {
            BX_LOG(LEVEL_ERR, "read hybrid pref error ");
            return StepResult::Failure;
        }
        const auto hybrid = CNvRelayPackets::ParseReadResponse(std::span(response, length), NV_HYBRID_PREF_I);
        if (!hybrid) {
            BX_LOG(LEVEL_ERR, "read hybrid pref error ");
            return StepResult::Failure;
        }
        BX_LOG(LEVEL_DM, "===> hybrid = %d", hybrid->hybridPreference);
        CConfig::WriteInt(keys::Hybrid, hybrid->hybridPreference);
        // Hybrid preference 0 sets bit 0x02 and 1 sets bit 0x01; other values set nothing.
        if (hybrid->hybridPreference == 0)
            state.radioFlags.fetch_or(0x02);
        else if (hybrid->hybridPreference == 1)
            state.radioFlags.fetch_or(0x01);
    }
    // Queued only after both reads succeed, so a failed read stops the chain here.
    m_engine.Worker().PostCommand(DM_GET_SERVICE);
    return StepResult::Success;
}

StepResult CStartUpSteps::GetService()
{
    BX_LOG(LEVEL_DM, "DM_GET_SERVICE Start");
    // Counted as failed unless the whole identity read goes through.
    const std::uint16_t result = m_engine.Ops().DmSub(DM_GET_SERVICE, 0, true);
    if (result != DM_GET_SERVICE) {
        BX_LOG(LEVEL_ERR, "dm_get_service error=0x%x", result);
        return StepResult::Failure;
    }
    // A false pause means an end request arrived; Neutral ends the step without counting a
    // failure.
    if (!m_pause(kServiceSettleMs))
        return StepResult::Neutral;
    // A failed service read is only logged and does not fail the step, unlike the version read
    // after it.
    ReadServiceRecord();
    if (!ReadInfoVersion())
        return StepResult::Failure;
    // Both go to the queue's tail in this order, so the phonebook sizes run before the card check.
    m_engine.Worker().PostCommand(DM_PBOOK_INFO);
    // The card check comes right after the phonebook sizes (nothing else would queue it).
    m_engine.Worker().PostCommand(DM_RUIM_STATUS);
    m_engine.Window().SetIndicator(1044, 0);
    return StepResult::Success;
}

void CStartUpSteps::ReadServiceRecord()
{
    CEngineState& state = m_engine.State();
    CWindowSeam& window = m_engine.Window();
    std::uint8_t response[CCommPort::kMinResponse];
    std::size_t length = 0;
    const CRequestPacket request = CGeneralPackets::BuildServiceRequest();
    const int rc = Transact(request.data(), request.size(), request.TimeoutMs(), response, length);
    // Parsed before rc is checked; on a failed transaction the span is empty and the check below
    // rejects it either way.
    const auto service = CGeneralPackets::ParseServiceResponse(std::span(response, length));
    if (rc != 0 || !service) {
        BX_LOG(LEVEL_ERR, "dm_get_service status error=%d", rc);
        return;
    }
    BX_LOG(LEVEL_DM, "ServiceMode=0x%2X", service->serviceMode);
    CConfig::WriteInt(keys::CallbackMax, service->callbackLimit);
    CConfig::WriteInt(keys::UnicodeMax, service->unicodeSmsLimit);
    CConfig::WriteInt(keys::AsciiMax, service->asciiSmsLimit);
    state.unicodeSmsLimit = service->unicodeSmsLimit;
    state.asciiSmsLimit = service->asciiSmsLimit;
    window.SetIndicator(1045, 0);
    state.voiceVolume = service->voiceVolume;
    state.ringVolume = service->ringVolume;
    window.SetIndicator(4, service->ringVolume);
    window.SetIndicator(1121, service->indicatorValue);
    // serviceMode later chooses the status record layout that CStatusPoll::ReadStatus parses with.
    state.serviceMode = service->serviceMode;
}

bool CStartUpSteps::ReadInfoVersion()
{
    std::uint8_t response[CCommPort::kMinResponse];
    std::size_t length = 0;
    const CRequestPacket request = CGeneralPackets::BuildInfoVersionRequest();
    const int rc = Transact(request.data(), request.size(), request.TimeoutMs(), response, length);
    const auto version = CGeneralPackets::ParseInfoVersionResponse(std::span(response, length));
    if (rc != 0 || !version) {
        BX_LOG(LEVEL_ERR, "get info version error=%d", rc);
        return false;
    }
    BX_LOG(LEVEL_DM, "version=%d.%d", version->major, version->minor);
    m_engine.State().featureWord = version->featureWord;
    return true;
}

StepResult CStartUpSteps::PhonebookInfo()
{
    CEngineState& state = m_engine.State();
    CWindowSeam& window = m_engine.Window();
    // The memory bit is set before the test, so the ready check below depends only on the card
    // bit.
    state.messageFlags.fetch_or(kPhonebookMemoryRead);
    bool failed = false;
    if ((state.messageFlags.load() & kPhonebookCardRead) == 0) {
        const std::uint16_t result = m_engine.Ops().DmSub(DM_PBOOK_INFO, kPhonebookMemoryStorage, true);
        // Send rather than Post, so the main window handles event 10 before the card bit is tested
        // below.
        if (result == DM_PBOOK_INFO)
            window.Send(Target::MainWindow, WM_MODEM_EVENT, 10, 0);
        BX_LOG(LEVEL_DM, "memory phonebook info again!");
        // The information read or the phonebook read behind 1529 failed.
        failed = result != DM_PBOOK_INFO || (state.messageFlags.load() & kPhonebookCardRead) == 0;
    }
    const std::uint8_t ready = kPhonebookMemoryRead | kPhonebookCardRead;
    if ((state.messageFlags.load() & ready) == ready) {
        ClearStatusTexts(window);
        // UI enable goes to the head so the buttons come on the next pass, ahead of DM_GET_INFO at
        // the tail.
        m_engine.Worker().PostCommand(DM_UI_ENABLE, true);
        m_engine.Worker().PostCommand(DM_GET_INFO);
        state.noCardCounter = 0;
        return StepResult::Success;
    }
    window.SetIndicator(1, 5);
    AppendWaitMarks(window, 20);
    if (failed)
        return StepResult::Failure;  // the failure repeats the step; no second copy is queued
    // Queued at the head so the step runs again next pass until the card bit appears.
    m_engine.Worker().PostCommand(DM_PBOOK_INFO, true);
    return StepResult::Success;
}

StepResult CStartUpSteps::SmsInfo()
{
    CEngineState& state = m_engine.State();
    CWindowSeam& window = m_engine.Window();
    std::uint8_t response[CCommPort::kMinResponse];
    std::size_t length = 0;
    const CRequestPacket request = CSmsPackets::BuildInfoRequest();
    const int rc = Transact(request.data(), request.size(), request.TimeoutMs(), response, length);
    const auto info = CSmsPackets::ParseInfoResponse(std::span(response, length));
    if (rc != 0 || !info) {
        window.SetStatusText(2, "");
        window.SetStatusText(3, "");
        BX_LOG(LEVEL_ERR, "get ruim info2 error ");
        return StepResult::Failure;
    }
    if (info->initialised != 0) {
        state.smsMaxSlot = info->maxSlots;
        BX_LOG(LEVEL_DM, "sms_max_slot = 0x%02x", info->maxSlots);
        ClearStatusTexts(window);
        state.pbMaxNameLength = 65;
        state.pbMaxNumberLength = 32;
        // Once the store is initialised the phonebook sizes are read next, ahead of anything
        // already queued.
        m_engine.Worker().PostCommand(DM_PBOOK_INFO, true);
        state.noCardCounter = 0;
    } else {
        BX_LOG(LEVEL_DM, "false sms_max_slot = 0x%02x", info->maxSlots);
        window.SetIndicator(1, 5);
        AppendWaitMarks(window, 16);
        // An uninitialised store requeues this step at the tail, so other queued commands run
        // between tries.
        m_engine.Worker().PostCommand(DM_SMS_INFO2);
    }
    // Runs in both branches above: the kCardChecked call word is reset to kNoCall and the progress
    // display hidden.
    if (state.callStateWord.load() == kCardChecked) {
        state.callStateWord = kNoCall;
        window.ShowProgress(false);
    }
    return StepResult::Success;
}

StepResult CStartUpSteps::PcVoiceEnable()
{
    std::uint8_t response[CCommPort::kMinResponse];
    std::size_t length = 0;
    const CRequestPacket request = CGeneralPackets::BuildPcVoiceEnable(m_engine.Window().PcVoiceRunning());
    const int rc = Transact(request.data(), request.size(), request.TimeoutMs(), response, length);
    if (rc != 0 || !CGeneralPackets::ParsePcVoiceEnableResponse(std::span(response, length)))
        BX_LOG(LEVEL_ERR, "pcvoice_enable error");
    // Neutral whatever happens; an error is only logged.
    return StepResult::Neutral;
}

StepResult CStartUpSteps::UiEnable()
{
    CWindowSeam& window = m_engine.Window();
    window.EnableButtons(Buttons::Connect, true);
    window.EnableButtons(Buttons::Tabs, true);
    window.EnableButtons(Buttons::Volume, true);
    return StepResult::Success;
}

}  // namespace brivex
