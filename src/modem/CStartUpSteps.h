#pragma once

#include "modem/StepResult.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace brivex {

class CEngine;

// The worker's start-up sequence and its small commands: preferred mode and
// hybrid preference, identity and service record, phonebook sizes, the
// message store, PC voice and the buttons. Each runs on the worker thread as
// one pass's command; the commands they queue go through the worker's queue.
class CStartUpSteps {
public:
    // pause sleeps inside a step; false when an end request cut it short.
    CStartUpSteps(CEngine& engine, std::function<bool(int)> pause);

    StepResult PrefRead();       // DM_PREF_READ
    StepResult GetService();     // DM_GET_SERVICE
    StepResult PhonebookInfo();  // DM_PBOOK_INFO
    StepResult SmsInfo();        // DM_SMS_INFO2
    StepResult PcVoiceEnable();  // DM_PCVOICE_ENABLE
    StepResult UiEnable();       // DM_UI_ENABLE

private:
    void ReadServiceRecord();
    bool ReadInfoVersion();
    int Transact(const std::uint8_t* request, std::size_t length, std::uint32_t timeoutMs, std::uint8_t* response,
                 std::size_t& answerLength);

    CEngine& m_engine;
    std::function<bool(int)> m_pause;
};

}  // namespace brivex
