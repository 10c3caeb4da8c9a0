#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace brivex {

class CEngine;
class CDaoSmsDb;

// The hidden SMS view. It is never shown, but it carries the short-message
// state the rest of the program uses: the message counts and the voice-mail
// slot the modem operations report (kept in the engine state, read here),
// the send record and the send batch behind the operator requests ("num",
// "bal", the recharge voucher), and the clean-up of the voice-mail row.
// Everything here runs on the user-interface thread; the main window routes
// message 1525 and timers 106 and 110 to it.
class CSmsView {
public:
    static constexpr int kResetLinkRestart = 0;
    static constexpr int kResetViewSwitch = 1;
    static constexpr int kStepTimer = 106;
    static constexpr int kRetryStepMs = 1500;     // the send was not handed to the modem
    static constexpr int kResultWaitMs = 10000;   // the send was handed over: wait for its result
    static constexpr std::uint8_t kAsciiEncoding = 2;
    static constexpr std::uint8_t kNoEncoding = 255;
    static constexpr std::size_t kNumberBytes = 36;  // zero-terminated fields
    static constexpr std::size_t kTextBytes = 229;
    static constexpr const char* kFailedSummary = "Sending messages have %d failed of %d total.";
    static constexpr const char* kSuccessSummary = "Sending messages have successful.";
    static constexpr const char* kSendingLabel = "number:\n%s\nYour message is sending.";

    CSmsView(CEngine& engine, CDaoSmsDb& sms);

    // 0: the modem link restarted, everything back to its start values.
    // 1: the main window switched views; ignored while a batch runs.
    void Reset(int mode);

    // Timer 110: removes the voice-mail notification row of the SMS table
    // once the modem dropped the message. The program always passes false;
    // there is no message list page for true to act on.
    void VoiceMailCleanup(bool onList);

    // A request of the main window or the recharge dialog: fills the send
    // record and posts the batch step (1525, wParam 1) to this view.
    void SendFromOutside(const std::string& text, const std::string& destination);

    // Message 1525: wParam 1 sends the record; wParam 0 is a result
    // (lParam 0 delivered, anything else failed).
    void OnSendBatchStep(std::uintptr_t wParam, std::intptr_t lParam);

    // Timer 106: no result came in time, which counts as a failure.
    void OnTimer106();

    // Adds a recipient to the batch (the send record's destination is taken
    // from the head of this list for each result that arrives).
    void QueueRecipient(const std::string& number);

    std::uint16_t Page() const { return m_page; }
    bool Sending() const;
    int MemoryCount() const;
    int CardCount() const;
    std::int32_t VoiceMailSlot() const;
    int VoiceMailCount() const;
    std::uint8_t Encoding() const;
    std::int32_t SentCount() const { return m_sent; }
    std::int32_t FailedCount() const { return m_failed; }
    std::size_t RecipientCount() const { return m_recipients.size(); }
    std::string Destination() const;
    std::string Text() const;
    // The view's status label ("number:\n...\nYour message is sending.").
    const std::string& StatusLabel() const { return m_statusLabel; }

private:
    void CountResult(std::intptr_t lParam);
    void ShowSummary(std::intptr_t lParam);
    void EndBatch();
    void SetDestination(const std::string& number);
    void SendRecord();

    CEngine& m_engine;
    CDaoSmsDb& m_sms;
    std::uint16_t m_page = 0;
    std::int32_t m_sent = 0;
    std::int32_t m_failed = 0;
    std::deque<std::string> m_recipients;
    std::string m_statusLabel;
};

}  // namespace brivex
