// The hidden SMS view against the simulated modem: the operator requests go
// out through its send batch, refusals come back as summaries, the
// voice-mail row is cleaned up, and the resets put its state back.
#include "app/CDebugViews.h"
#include "modem/DiagCommands.h"
#include "modem/WorkerCommands.h"
#include "store/CDaoSmsDb.h"
#include "support/CEngineHarness.h"
#include "ui/views/CSmsView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace brivex::test {
namespace {

using Events = CEngineHarness::Events;
using Icon = CWindowSeam::Icon;
using Target = CWindowSeam::Target;
using SentSms = std::vector<sim::CSimModemState::SmsMessage>;

// The fixture routes the batch step message to OnSendBatchStep on the fake window's thread and
// counts every step handled. The step timer is routed to OnTimer106, so tests can both drive the
// batch and wait on it.
class SmsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = std::make_unique<CSmsView>(h.Engine(), h.Sms());
        h.Fake().SetHandler(Target::SmsView, WM_SMS_SEND_STEP, [this](std::uintptr_t w, std::intptr_t l) {
            view->OnSendBatchStep(w, l);
            ++steps;
            return std::intptr_t{0};
        });
        h.Fake().SetTimerHandler(CSmsView::kStepTimer, [this] { view->OnTimer106(); });
    }

    // A worker that polls from its first pass: the start-up sequence is not
    // what these tests are about.
    void StartPolling()
    {
        // Opens the diagnostic port on the simulated modem with the receive-flag event, as the
        // worker needs it for its polls.
        CCommPort& port = h.Engine().DiagPort();
        port.SetPortNumber(sim::CSimModem::kDiagInterface + 1);  // COM<n+1> is ttyUSB<n>
        port.SetEventMask(CCommPort::kEvRxFlag);
        ASSERT_TRUE(port.OpenPort()) << port.DevicePath();
        // An idle last call state lets the worker poll at once; the wait ends at its first status
        // poll.
        h.State().lastCallState = DIAG_D_IDLE_S;
        ASSERT_TRUE(h.Engine().Worker().Start(DM_GET_INFO));
        ASSERT_TRUE(h.WaitUntil([&] { return StatusPolls() > 0; }));
    }

    std::size_t StatusPolls() const
    {
        // Counts wire requests whose first byte is the general command and whose next two bytes,
        // low byte first, give the status sub-command.
        std::size_t n = 0;
        for (const auto& r : h.WireRequests())
            if (r.size() >= 3 && r[0] == QOR_CMD_GENERAL && (r[1] | (r[2] << 8)) == QOR_SUB_STATUS)
                ++n;
        return n;
    }

    // Copies the simulator's sent list through its state access.
    SentSms Sent() { return h.Sim().WithState([](auto& s) { return s.sms.sent; }); }

    std::vector<CFakeWindow::Event> Notices() { return h.Fake().EventsOf("notice"); }

    // Runs one batch step (message 1525) on the window's thread and waits until it was handled.
    void Step(std::uintptr_t w, std::intptr_t l)
    {
        // The count is read before posting, so the wait ends on this step and not an earlier one.
        const int before = steps.load();
        h.Fake().Post(Target::SmsView, WM_SMS_SEND_STEP, w, l);
        ASSERT_TRUE(h.WaitUntil([&] { return steps.load() > before; }));
    }

    std::unique_ptr<CSmsView> view;  // before the harness: the fake's handlers use it until the harness ends
    CEngineHarness h;
    // Atomic because steps are counted on the window's thread and read on the test thread.
    std::atomic<int> steps{0};
};

TEST_F(SmsViewTest, GetBalanceSendsOnceAndShowsNoSummary)
{
    StartPolling();
    // Runs on the window's thread, where the view expects to be called. The wait for more than one
    // further poll shows that the worker went back to polling.
    h.Fake().RunOnUiThread([&] { view->SendFromOutside("bal", "51230"); });
    ASSERT_TRUE(h.WaitUntil([&] { return steps.load() == 1; }));
    // The worker is back at its polls after the hand-over.
    const std::size_t polls = StatusPolls();
    ASSERT_TRUE(h.WaitUntil([&] { return StatusPolls() > polls + 1; }));

    const SentSms sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, "51230");
    EXPECT_EQ(std::string(sent[0].text.begin(), sent[0].text.end()), "bal");
    EXPECT_EQ(sent[0].encoding, 2);
    // One message goes out with the given number and text, encoding 2 and no callback number.
    EXPECT_TRUE(sent[0].callback.empty());

    // A single request shows no summary. It leaves the step timer stopped, the outside request
    // flag at 0 and both counters at 0, while the label keeps the sending text.
    EXPECT_TRUE(Notices().empty());
    EXPECT_FALSE(h.Fake().TimerRunning(CSmsView::kStepTimer));
    EXPECT_EQ(h.State().smsOutsideRequest.load(), 0u);
    EXPECT_EQ(view->Encoding(), 2);
    EXPECT_EQ(view->Destination(), "51230");
    EXPECT_EQ(view->StatusLabel(), "number:\n51230\nYour message is sending.");
    EXPECT_EQ(view->SentCount(), 0);
    EXPECT_EQ(view->FailedCount(), 0);
}

TEST_F(SmsViewTest, RequestWhileTheModemIsNotIdleEndsInTheFailureSummary)
{
    StartPolling();
    // The simulator reports call state 129, and the test waits until the engine has seen it before
    // sending.
    h.Control("call state 129");
    ASSERT_TRUE(h.WaitUntil([&] { return h.State().lastCallState.load() == 129; }));

    h.Fake().RunOnUiThread([&] { view->SendFromOutside("bal", "51230"); });
    ASSERT_TRUE(h.WaitFor([](const Events& ev) {
        for (const auto& e : ev)
            if (e.kind == "notice")
                return true;
        return false;
    }));
    const auto notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    // The busy refusal is counted as 1 failed of 1, with the error icon, a countdown of 3 and
    // nothing sent; the log holds "No Idle...".
    EXPECT_EQ(notices[0].text, "Sending messages have 1 failed of 1 total.");
    EXPECT_EQ(notices[0].id, static_cast<int>(Icon::Error));
    EXPECT_EQ(notices[0].a, 3);       // countdown
    EXPECT_EQ(notices[0].target, 2);  // the busy refusal offers OK only
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(h.LogContains("No Idle..."));
    EXPECT_FALSE(view->Sending());
}

// Each result is posted as a step's lParam. 0 gives success. 1, 402 and 0x7FF0 give the failure
// summary, and only 402 gives mode 2. The last case posts 1 and then 0; the first summary closed
// its batch, so the second counts only its own success.
TEST_F(SmsViewTest, ResultsEndInTheirSummary)
{
    struct Case {
        std::vector<std::intptr_t> results;  // lParam of each result; the last one ends the batch
        std::string text;
        Icon icon;
        int mode;  // 2 OK only, 0 OK and Cancel
    };
    const Case cases[] = {
        {{0}, "Sending messages have successful.", Icon::Information, 0},
        {{1}, "Sending messages have 1 failed of 1 total.", Icon::Error, 0},  // timer 106: no result in time
        {{402}, "Sending messages have 1 failed of 1 total.", Icon::Error, 2},
        {{0x7FF0}, "Sending messages have 1 failed of 1 total.", Icon::Error, 0},
        // each summary ends its batch: the next one counts afresh
        {{1, 0}, "Sending messages have successful.", Icon::Information, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (std::intptr_t r : c.results) {
            // Clearing before each step leaves only the last step's events to check.
            h.Fake().ClearEvents();
            Step(0, r);
        }
        const auto notices = Notices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].text, c.text);
        EXPECT_EQ(notices[0].id, static_cast<int>(c.icon));
        EXPECT_EQ(notices[0].target, c.mode);
        EXPECT_EQ(notices[0].a, 3);
        // Every summary comes with progress events, and the counters are back at 0 afterwards.
        EXPECT_FALSE(h.Fake().EventsOf("progress").empty());
        EXPECT_EQ(view->FailedCount() + view->SentCount(), 0);
    }
}

TEST_F(SmsViewTest, TimerExpiryPostsAFailedResult)
{
    // The timer posts a step with wParam 0 and lParam 1, the same failure the results test feeds
    // in directly.
    h.Fake().FireTimer(CSmsView::kStepTimer);
    const auto posts = h.Fake().EventsOf("post");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].id, WM_SMS_SEND_STEP);
    EXPECT_EQ(posts[0].a, 0);
    EXPECT_EQ(posts[0].b, 1);
    EXPECT_EQ(posts[0].target, static_cast<int>(Target::SmsView));
}

TEST_F(SmsViewTest, LinkDownDropsTheBatchWithoutTimer)
{
    // The worker never started: the hand-over gives 0x7FF0.
    view->QueueRecipient("0215550001");
    view->QueueRecipient("0215550002");
    h.Fake().RunOnUiThread([&] { view->SendFromOutside("num", "51230"); });
    ASSERT_TRUE(h.WaitUntil([&] { return steps.load() == 1; }));
    EXPECT_EQ(view->RecipientCount(), 0u);
    EXPECT_TRUE(h.Fake().EventsOf("timer").empty());
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(h.State().smsOutsideRequest.load(), 0u);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(SmsViewTest, SendRecordIsBounded)
{
    const std::string longNumber(50, '7');
    const std::string longText(300, 'x');
    // The handler does nothing, so the call only fills the send record.
    h.Fake().SetHandler(Target::SmsView, WM_SMS_SEND_STEP, [](std::uintptr_t, std::intptr_t) { return 0; });
    view->SendFromOutside(longText, longNumber);
    // The text is likewise cut to 229 characters.
    EXPECT_EQ(view->Destination(), std::string(35, '7'));  // 36 bytes with the terminator
    EXPECT_EQ(view->Text(), std::string(229, 'x'));
    // An embedded NUL ends each field as in a C string, giving "ab" and "12".
    view->SendFromOutside(std::string("ab\0cd", 5), std::string("12\0" "34", 5));
    EXPECT_EQ(view->Text(), "ab");
    EXPECT_EQ(view->Destination(), "12");
    // No step ran, so nothing cleared the outside request flag.
    EXPECT_EQ(h.State().smsOutsideRequest.load(), 1u);
}

// Cleanup deletes the row whose slot matches voiceMailSlot and sets the slot to -1. A different
// slot leaves both the row and the slot and logs a remove error. A closed store leaves both and
// logs an error line.
TEST_F(SmsViewTest, VoiceMailCleanupRemovesTheMatchingRowOnly)
{
    struct Case {
        std::string name;
        std::int32_t voiceSlot;
        bool open;
        bool rowRemains;
        std::int32_t slotAfter;
        std::string log;
    };
    const Case cases[] = {
        {"matching row", 7, true, false, -1, ""},
        {"no matching row", 8, true, true, 8, "remove voice msg error (line="},
        {"store closed", 7, false, true, 7, " (line="},
    };
    // The row's word combines memory storage with slot 7; FindFirstIndex looks for it.
    const std::int32_t word = CDaoSmsDb::MessageWord(CDaoSmsDb::kMemoryStorage, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDaoSmsDb& sms = h.Sms();
        if (!sms.IsOpen())
            sms.Open();
        // The row is added only when missing, because the matching case deletes it and the later
        // cases need it again.
        if (!sms.FindFirstIndex(word)) {
            sms.AddNew();
            sms.m_index = word;
            sms.SetMessageText("1 new voice mail");
            sms.Update();
        }
        if (!c.open)
            sms.Close();
        CDebugViews::Instance().Clear();
        h.State().voiceMailSlot = c.voiceSlot;

        h.Fake().RunOnUiThread([&] { view->VoiceMailCleanup(false); });

        EXPECT_EQ(view->VoiceMailSlot(), c.slotAfter);
        // The store may have been closed by the case, so it is reopened before the row is looked
        // up.
        if (!sms.IsOpen())
            sms.Open();
        EXPECT_EQ(sms.FindFirstIndex(word), c.rowRemains);
        if (!c.log.empty()) {
            EXPECT_TRUE(h.LogContains(c.log)) << c.log;
        }
    }
}

// Mode 0 puts encoding back to 255, the counts to 0 and the slot to -1. It also stops sending,
// drops the recipients and shows one progress event. Mode 1 keeps all of that and shows no
// progress; it drops the recipients only when no batch is sending. Both modes return the page to
// 0.
TEST_F(SmsViewTest, ResetModes)
{
    struct Case {
        std::string name;
        int mode;
        bool sending;
        bool cleared;         // counters and slot back to their start values
        bool recipientsKept;
    };
    const Case cases[] = {
        {"link restart", 0, false, true, false},
        {"link restart during a batch", 0, true, true, false},
        {"view switch", 1, false, false, false},
        {"view switch during a batch", 1, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEngineState& s = h.State();
        s.smsEncoding = 2;
        s.smsMemoryCount = 4;
        s.smsCardCount = 2;
        s.voiceMailSlot = 9;
        s.voiceMailCount = 3;
        s.smsSending = c.sending;
        view->QueueRecipient("0215550001");
        h.Fake().ClearEvents();

        view->Reset(c.mode);

        EXPECT_EQ(view->Page(), 0);
        EXPECT_EQ(view->RecipientCount(), c.recipientsKept ? 1u : 0u);
        EXPECT_EQ(view->Encoding(), c.cleared ? 255 : 2);
        EXPECT_EQ(view->MemoryCount(), c.cleared ? 0 : 4);
        EXPECT_EQ(view->CardCount(), c.cleared ? 0 : 2);
        EXPECT_EQ(view->VoiceMailSlot(), c.cleared ? -1 : 9);
        EXPECT_EQ(view->VoiceMailCount(), c.cleared ? 0 : 3);
        EXPECT_EQ(view->Sending(), c.cleared ? false : c.sending);
        EXPECT_EQ(h.Fake().EventsOf("progress").size(), c.cleared ? 1u : 0u);
        // Reset(0) puts the view back at its start values for the next case.
        view->Reset(0);
    }
}

}  // namespace
}  // namespace brivex::test
