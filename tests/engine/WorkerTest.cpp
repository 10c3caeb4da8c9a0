// The modem worker: its pure rules (the command filter and the choice of the
// next command) from tables, and the worker end to end against the
// simulated modem: start-up order, card and PIN states, communication loss
// with the automatic restart, removal and the end requests.
#include "app/CConfig.h"
#include "modem/CCardPackets.h"
#include "modem/CDmControl.h"
#include "modem/CGeneralPackets.h"
#include "modem/CModemWorker.h"
#include "modem/CNvRelayPackets.h"
#include "modem/CPhonebookPackets.h"
#include "modem/CSmsPackets.h"
#include "modem/CStandardPackets.h"
#include "modem/DiagCommands.h"
#include "modem/WorkerCommands.h"
#include "support/CEngineHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace brivex::test {
namespace {

using Admission = CModemWorker::Admission;
using Bytes = std::vector<std::uint8_t>;
using Events = CEngineHarness::Events;
using Icon = CWindowSeam::Icon;
using Target = CWindowSeam::Target;

// --- the command filter -------------------------------------------------------

struct FilterCase {
    // Each row names one rule: `what` is streamed into the failure message so a failing row can be
    // found, `id` is the command offered to Filter, `in` is the worker state it is judged against,
    // and `expected` is the admission Filter must return.
    const char* what;
    std::uint16_t id;
    // The rows vary the first field for the worker's own current command, the second and third for
    // the call rules, the fourth between 0xFFF0 and 2, and the fifth only for the key press.
    CModemWorker::FilterInput in;
    Admission expected;
};

// Filter is called as a static function of CModemWorker, so this table runs without a harness, a
// port or a worker thread.
TEST(WorkerFilter, FollowsTheRules)
{
    using In = CModemWorker::FilterInput;
    // The first three rows show that a worker at DM_HALTED, DM_END_WORK or DM_DEVICE_NULL ignores
    // even a plain poll, while DM_PARKED or 1 queues it. For DM_OUT_CALL the fourth field only
    // matters on one row pair: with the second field 2 and the third 2, 0xFFF0 gives
    // RefusedWarning but 2 gives RefusedQuiet, whereas with the third field 4 the value 2 still
    // gives RefusedWarning.
    const FilterCase cases[] = {
        {"halted worker takes nothing", DM_GET_INFO, In{DM_HALTED, 0, 3, 0xFFF0, 0}, Admission::Ignored},
        {"ending worker takes nothing", DM_END_WORK, In{DM_END_WORK, 0, 3, 0xFFF0, 0}, Admission::Ignored},
        {"removed worker takes nothing", DM_GET_INFO, In{DM_DEVICE_NULL, 0, 3, 0xFFF0, 0}, Admission::Ignored},
        {"status poll", DM_GET_INFO, In{DM_PARKED, 0, 3, 0xFFF0, 0}, Admission::Queue},
        {"card check", DM_RUIM_STATUS, In{1, 0, 3, 0xFFF0, 0}, Admission::Queue},
        {"preferred mode", DM_PREF_CM_SYS_SEL, In{1, 0, 3, 0xFFF0, 0}, Admission::Queue},
        {"end request", DM_END_WORK, In{DM_PARKED, 0, 3, 0xFFF0, 0}, Admission::Queue},
        {"removal", DM_DEVICE_NULL, In{1, 0, 3, 0xFFF0, 0}, Admission::Queue},
        {"an operation id is no worker command", DM_PBOOK_READ, In{1, 0, 3, 0xFFF0, 0}, Admission::Refused},
        {"halted is no command", DM_HALTED, In{1, 0, 3, 0xFFF0, 0}, Admission::Refused},
        {"unknown id", 0x1234, In{1, 0, 3, 0xFFF0, 0}, Admission::Refused},
        {"key press outside the voice view", DM_KEY_PRESS, In{1, 0, 3, 0xFFF0, 0}, Admission::Refused},
        {"key press in the voice view", DM_KEY_PRESS, In{1, 0, 3, 0xFFF0, 1}, Admission::Queue},
        {"call with the link down", DM_OUT_CALL, In{1, 0, 2, 0xFFF0, 0}, Admission::Queue},
        {"call while connecting on EV-DO", DM_OUT_CALL, In{1, 1, 4, 0xFFF0, 0}, Admission::RefusedWarning},
        {"call while connected on EV-DO, call incoming", DM_OUT_CALL, In{1, 2, 4, 2, 0}, Admission::RefusedWarning},
        {"call while connected on 1x", DM_OUT_CALL, In{1, 2, 2, 0xFFF0, 0}, Admission::RefusedWarning},
        {"call while connected on 1x, call incoming", DM_OUT_CALL, In{1, 2, 2, 2, 0}, Admission::RefusedQuiet},
        {"call while connected, hybrid", DM_OUT_CALL, In{1, 2, 1, 0xFFF0, 0}, Admission::Queue},
        {"call while connected, no service", DM_OUT_CALL, In{1, 2, 3, 0xFFF0, 0}, Admission::Queue},
        {"call while the link is in another state", DM_OUT_CALL, In{1, 4, 4, 0xFFF0, 0}, Admission::Queue},
    };
    // EXPECT rather than ASSERT, so every wrong row is reported in one run.
    for (const FilterCase& c : cases)
        EXPECT_EQ(CModemWorker::Filter(c.id, c.in), c.expected) << c.what;
}

// The refused call shows its box only where the rules say, and always starts timer 101.
TEST(WorkerFilter, RefusedCallWarnsAndRestoresTheStatusLine)
{
    // The harness is never started here; the test writes the shared state directly and calls
    // PostCommand on the idle worker.
    CEngineHarness h;
    // A current command other than DM_HALTED is needed, since the filter table shows a halted
    // worker ignores everything and would never reach the call rules.
    h.State().currentCommand = DM_GET_INFO;
    // These three values together with callStateWord 2 match the table's "connected on 1x, call
    // incoming" row, which is RefusedQuiet: PostCommand returns false and no box appears, yet
    // timer 101 still starts.
    h.State().connectionState = 2;
    h.State().serviceState = 2;
    h.State().callStateWord = 2;
    EXPECT_FALSE(h.Engine().Worker().PostCommand(DM_OUT_CALL));
    EXPECT_TRUE(h.Fake().EventsOf("box").empty());
    EXPECT_TRUE(h.Fake().TimerRunning(101));
    // With 0xFFF0 the same state becomes the RefusedWarning row, so exactly one box with
    // kNoOutgoingCall and the warning icon is expected.
    h.State().callStateWord = 0xFFF0;
    EXPECT_FALSE(h.Engine().Worker().PostCommand(DM_OUT_CALL));
    const auto boxes = h.Fake().EventsOf("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, CModemWorker::kNoOutgoingCall);
    EXPECT_EQ(boxes[0].id, static_cast<int>(Icon::Warning));
    // Neither refusal leaves the call in the queue.
    EXPECT_FALSE(h.Engine().Worker().IsCommandQueued(DM_OUT_CALL));
    h.State().currentCommand = DM_HALTED;
}

TEST(WorkerQueue, HeadTailRemoveAndQueued)
{
    CEngineHarness h;
    CModemWorker& w = h.Engine().Worker();
    // DM_PARKED makes the filter answer Queue, so each post below lands in the queue.
    h.State().currentCommand = DM_PARKED;
    ASSERT_TRUE(w.PostCommand(DM_SMS_INFO2));
    ASSERT_TRUE(w.PostCommand(DM_GET_INFO));
    // The second argument true puts the command at the head: it was posted third but is first in
    // the snapshot. The two DM_SMS_INFO2 posts show duplicates are kept.
    ASSERT_TRUE(w.PostCommand(DM_RUIM_VERIFY, true));
    ASSERT_TRUE(w.PostCommand(DM_SMS_INFO2));
    EXPECT_EQ(w.QueueSnapshot(), (std::deque<std::uint16_t>{DM_RUIM_VERIFY, DM_SMS_INFO2, DM_GET_INFO, DM_SMS_INFO2}));
    w.RemoveCommand(DM_SMS_INFO2);  // the first one only
    EXPECT_EQ(w.QueueSnapshot(), (std::deque<std::uint16_t>{DM_RUIM_VERIFY, DM_GET_INFO, DM_SMS_INFO2}));
    EXPECT_TRUE(w.IsCommandQueued(DM_SMS_INFO2));
    w.RemoveCommand(DM_PBOOK_INFO);  // not queued: nothing changes
    EXPECT_EQ(w.QueueSnapshot().size(), 3u);
    // PostCommand returns true for an ignored command and false only for a refused one, so a
    // halted worker reports success while the queue stays at three.
    h.State().currentCommand = DM_HALTED;
    EXPECT_TRUE(w.PostCommand(DM_GET_INFO));  // accepted, not queued
    EXPECT_EQ(w.QueueSnapshot().size(), 3u);
    // Empties the three commands still held so nothing carries over.
    w.ClearQueue();
}

// --- the next command -----------------------------------------------------------

struct NextCase {
    // Each row gives the queue before the call, the current command, the error count and the lent
    // flag, then the command PickNext must return and the queue it must leave.
    const char* what;
    std::deque<std::uint16_t> queue;
    std::uint16_t current;
    int errors;
    bool lent;
    std::uint16_t next;
    std::deque<std::uint16_t> left;
};

// PickNext takes the queue by reference and removes what it picks, so both the return value and
// the remainder are checked.
TEST(WorkerNext, ChoosesByPriority)
{
    // The rows fix this order: a lent port with DM_PARKED stays parked even with an end request
    // queued; DM_END_WORK anywhere in the queue wins over removal, errors and parking;
    // DM_DEVICE_NULL wins over the head; a non-zero error count repeats the current command
    // without touching the queue; otherwise the head is taken. For example {DM_UI_ENABLE,
    // DM_GET_INFO, DM_END_WORK} yields DM_END_WORK from the tail and leaves the other two in
    // order. An empty queue yields DM_GET_INFO unless the current command is DM_PARKED.
    const NextCase cases[] = {
        {"empty queue polls", {}, DM_GET_INFO, 0, false, DM_GET_INFO, {}},
        {"empty queue after a command polls", {}, DM_SMS_INFO2, 0, false, DM_GET_INFO, {}},
        {"parked stays parked", {}, DM_PARKED, 0, false, DM_PARKED, {}},
        {"head first", {DM_UI_ENABLE, DM_GET_INFO}, DM_PBOOK_INFO, 0, false, DM_UI_ENABLE, {DM_GET_INFO}},
        {"parked leaves for any command", {DM_GET_INFO}, DM_PARKED, 0, false, DM_GET_INFO, {}},
        {"errors keep the command", {DM_UI_ENABLE}, DM_PREF_READ, 3, false, DM_PREF_READ, {DM_UI_ENABLE}},
        {"end request behind others", {DM_UI_ENABLE, DM_GET_INFO, DM_END_WORK}, 1, 0, false, DM_END_WORK,
         {DM_UI_ENABLE, DM_GET_INFO}},
        {"removal behind others", {DM_SMS_INFO2, DM_DEVICE_NULL, DM_GET_INFO}, 1, 0, false, DM_DEVICE_NULL,
         {DM_SMS_INFO2, DM_GET_INFO}},
        {"end wins over removal", {DM_DEVICE_NULL, DM_END_WORK}, 1, 0, false, DM_END_WORK, {DM_DEVICE_NULL}},
        {"end wins over errors", {DM_END_WORK}, DM_PREF_READ, 4, false, DM_END_WORK, {}},
        {"parked ends", {DM_END_WORK}, DM_PARKED, 0, false, DM_END_WORK, {}},
        {"lent port keeps the park, end or not", {DM_END_WORK, DM_GET_INFO}, DM_PARKED, 0, true, DM_PARKED,
         {DM_END_WORK, DM_GET_INFO}},
    };
    for (const NextCase& c : cases) {
        // A copy, since PickNext changes the queue it is given and the table row must stay intact
        // for the comparison.
        std::deque<std::uint16_t> queue = c.queue;
        EXPECT_EQ(CModemWorker::PickNext(queue, c.current, c.errors, c.lent), c.next) << c.what;
        EXPECT_EQ(queue, c.left) << c.what;
    }
}

// --- end to end -------------------------------------------------------------------

bool HasEvent(const Events& events, const std::string& kind, int id, std::optional<std::int64_t> a = {})
{
    // An empty `a` matches any value, so callers can test for an event by kind and id alone.
    return std::any_of(events.begin(), events.end(),
                       [&](const auto& e) { return e.kind == kind && e.id == id && (!a || e.a == *a); });
}

// Text is compared whole, not as a substring.
bool HasText(const Events& events, const std::string& kind, const std::string& text)
{
    return std::any_of(events.begin(), events.end(), [&](const auto& e) { return e.kind == kind && e.text == text; });
}

// Each test owns a fresh harness with its own simulated modem, fake window and event log.
class WorkerE2E : public ::testing::Test {
protected:
    // Index of the first request on the wire equal to the packet, or -1.
    long FirstIndex(const Bytes& packet) const
    {
        // Takes a fresh snapshot of every request sent since the start, so the index counts from
        // the first request on the wire.
        const auto wire = h.WireRequests();
        auto it = std::find(wire.begin(), wire.end(), packet);
        // -1 stands for a packet that never went out.
        return it == wire.end() ? -1 : static_cast<long>(it - wire.begin());
    }
    // Counts exact byte-for-byte matches among all wire requests.
    std::size_t Count(const Bytes& packet) const
    {
        const auto wire = h.WireRequests();
        return static_cast<std::size_t>(std::count(wire.begin(), wire.end(), packet));
    }
    // Requests are built with the packet builders and compared as raw bytes with the wire log.
    static Bytes CardStatus() { return CCardPackets::BuildStatusRequest().ToVector(); }
    static Bytes SmsInfo() { return CSmsPackets::BuildInfoRequest().ToVector(); }

    // Starts the worker and waits until the start-up reached its status polls.
    void StartUp()
    {
        h.Start();
        // The message store read comes after the card check in start-up, so seeing it means the
        // card stage passed; the poll command is then awaited.
        ASSERT_TRUE(h.WaitUntil([&] { return Count(SmsInfo()) > 0; }, 30000)) << "no message store read";
        ASSERT_TRUE(h.WaitForCommand(DM_GET_INFO, 15000));
    }

    // Returns how many milliseconds the callable took, so a test can bound how long a stop blocks.
    std::size_t EndedWithin(const std::function<void()>& end)
    {
        // steady_clock is used because it is monotonic and not moved by wall-clock changes.
        const auto start = std::chrono::steady_clock::now();
        end();
        return static_cast<std::size_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    }

    CEngineHarness h;
};

TEST_F(WorkerE2E, StartUpRunsInOrderAndWritesTheProfile)
{
    // The values given here reappear in the profile: PrefMode "9" and Hybrid "1" are expected
    // after start-up.
    h.Control("prefmode 9 1");
    StartUp();
    const long pref = FirstIndex(CNvRelayPackets::BuildRead(NV_PREF_MODE_I, 2)->ToVector());
    const long hybrid = FirstIndex(CNvRelayPackets::BuildRead(NV_HYBRID_PREF_I, 2)->ToVector());
    const long version = FirstIndex(CStandardPackets::BuildVersionRequest().ToVector());
    const long service = FirstIndex(CGeneralPackets::BuildServiceRequest().ToVector());
    const long infoVersion = FirstIndex(CGeneralPackets::BuildInfoVersionRequest().ToVector());
    const long phonebook = FirstIndex(CPhonebookPackets::BuildInfo(9)->ToVector());
    const long card = FirstIndex(CardStatus());
    const long sms = FirstIndex(SmsInfo());
    const long poll = FirstIndex(CGeneralPackets::BuildBatteryRequest().ToVector());
    // The preferred-mode read must be the very first request on the wire; each later step must
    // follow the one before.
    EXPECT_EQ(pref, 0);
    EXPECT_LT(pref, hybrid);
    EXPECT_LT(hybrid, version);
    EXPECT_LT(version, service);
    EXPECT_LT(service, infoVersion);
    EXPECT_LT(infoVersion, phonebook);
    EXPECT_LT(phonebook, card);
    EXPECT_LT(card, sms);
    // The battery request only has to appear; its position is not compared with the others.
    EXPECT_GE(poll, 0);

    EXPECT_EQ(h.Ini(keys::PrefMode), "9");
    EXPECT_EQ(h.Ini(keys::Hybrid), "1");
    EXPECT_EQ(h.Ini(keys::UserFlag), "0");
    EXPECT_EQ(h.Ini(keys::ChvEnable), "0");
    EXPECT_FALSE(h.Ini(keys::AsciiMax).empty());
    // Only the bits in 0x33 are checked, and of them only bit 0 must be set.
    EXPECT_EQ(h.State().radioFlags.load() & 0x33, 0x01);
    const Events events = h.Fake().Events();
    EXPECT_TRUE(HasEvent(events, "indicator", 1044, 0));
    EXPECT_TRUE(HasEvent(events, "indicator", 1045, 0));
    EXPECT_TRUE(HasEvent(events, "buttons", static_cast<int>(CWindowSeam::Buttons::Connect), 1));
    EXPECT_TRUE(HasEvent(events, "send", WM_MODEM_EVENT, 10));
    EXPECT_TRUE(h.State().phonebookLoaded.load());
    // 0xFFF0 is the value the filter table pairs with no incoming call.
    EXPECT_EQ(h.State().callStateWord.load(), 0xFFF0);
    EXPECT_TRUE(h.LogContains("UserDmRestart()"));
    EXPECT_TRUE(h.LogContains("m_dwWait = 200"));
    // The restart puts the SMS view's pending state back too.
    EXPECT_TRUE(HasEvent(events, "reset-sms-view", 0, 0));
}

TEST_F(WorkerE2E, EvdoOnlyModeSkipsTheHybridRead)
{
    // With this mode no hybrid read is sent and bit 0x20 of radioFlags is set.
    h.Control("prefmode 10");
    StartUp();
    EXPECT_EQ(Count(CNvRelayPackets::BuildRead(NV_HYBRID_PREF_I, 2)->ToVector()), 0u);
    EXPECT_EQ(h.State().radioFlags.load() & 0x20, 0x20);
}

TEST_F(WorkerE2E, PinIsAskedVerifiedAndAskedAgainWhenWrong)
{
    h.Control("lock 2");
    h.Control("pin 4321");
    // Counts dialog answers so the first can differ from the second.
    int asked = 0;
    // The first answer is wrong, the second right.
    h.Fake().SetPinAnswer(true, [&](CWindowSeam::PinMode) { CConfig::Write(keys::Chv1, ++asked == 1 ? "1111" : "4321"); });
    StartUp();
    const Events events = h.Fake().Events();
    // Two dialogs, one for each answer, with the second asked after the failure box.
    EXPECT_EQ(h.Fake().EventsOf("pin").size(), 2u);
    EXPECT_TRUE(HasEvent(events, "pin", static_cast<int>(CWindowSeam::PinMode::Verify)));
    EXPECT_TRUE(HasText(events, "box", "Unsuccessful PIN verification, at least one attempt left"));
    EXPECT_TRUE(HasText(events, "box", "Successful Pin Code Verification."));
    EXPECT_EQ(h.Ini(keys::ChvEnable), "1");
    // The verify request with the right PIN goes out before the message store read.
    EXPECT_LT(FirstIndex(CCardPackets::BuildVerifyChv("4321").ToVector()), FirstIndex(SmsInfo()));
}

TEST_F(WorkerE2E, BlockedPinAsksForTheUnblockCode)
{
    h.Control("lock 4");
    h.Control("retries 0 10");
    h.Control("puk 87654321");
    // In unblock mode the answer supplies both the unblock code in Chv1Temp and a new PIN in Chv1.
    h.Fake().SetPinAnswer(true, [](CWindowSeam::PinMode) {
        CConfig::Write(keys::Chv1Temp, "87654321");
        CConfig::Write(keys::Chv1, "2468");
    });
    StartUp();
    EXPECT_TRUE(h.WaitForEvent("pin", static_cast<int>(CWindowSeam::PinMode::Unblock)));
    EXPECT_TRUE(HasText(h.Fake().Events(), "box", "Successful UnBlock Pin Code Verification."));
    // The stored count is 10, the second number given to the retries control.
    EXPECT_EQ(h.Ini(keys::Chv1PukCount), "10");
}

TEST_F(WorkerE2E, UnblockCodeBlockedIsSaidAndNothingAsked)
{
    h.Control("lock 4");
    h.Control("retries 0 0");
    // Start instead of StartUp, because with the unblock code blocked start-up never reaches the
    // polls.
    h.Start();
    ASSERT_TRUE(h.WaitFor([](const Events& e) { return HasText(e, "box", CModemWorker::kUnblockBlocked); }));
    EXPECT_TRUE(h.Fake().EventsOf("pin").empty());
}

// Leaving the PIN dialog ends the worker and, through timer 113, the program.
TEST_F(WorkerE2E, LeavingThePinDialogEndsTheProgram)
{
    h.Control("lock 2");
    // false means the dialog is left without an answer.
    h.Fake().SetPinAnswer(false);
    h.Start();
    // Timer 113 must be set within 300 ms and then fire; the worker ends at DM_HALTED.
    ASSERT_TRUE(h.WaitForEvent("timer", 113, 300));
    ASSERT_TRUE(h.WaitForEvent("fired", 113));
    ASSERT_TRUE(h.WaitForCommand(DM_HALTED));
    ASSERT_TRUE(h.WaitUntil([&] { return !h.Engine().Worker().Running(); }));
    EXPECT_EQ(Count(CCardPackets::BuildVerifyChv("5960").ToVector()), 0u);
}

// A PIN dialog closed by the stop operation ends the worker, not the program.
TEST_F(WorkerE2E, PinDialogClosedByStopEndsOnlyTheWorker)
{
    h.Control("lock 2");
    // The dialog stays open until the stop closes it.
    h.Fake().SetPinAnswer(true, [&](CWindowSeam::PinMode) {
        // Blocks inside the dialog until the stop posts its "pin-cancel" event, holding the worker
        // in the PIN stage.
        h.Fake().WaitFor([](const Events& e) { return HasEvent(e, "pin-cancel", 0); }, 20000);
    });
    h.Start();
    ASSERT_TRUE(h.WaitForEvent("pin", static_cast<int>(CWindowSeam::PinMode::Verify)));
    // Stop returns only after the worker has ended, as the next check reads Running at once.
    h.Stop();
    EXPECT_FALSE(h.Engine().Worker().Running());
    // Unlike leaving the dialog, a stop-driven close must neither set nor leave running timer 113.
    EXPECT_FALSE(h.Fake().TimerRunning(113));
    EXPECT_FALSE(HasEvent(h.Fake().Events(), "timer", 113));
    EXPECT_EQ(Count(CCardPackets::BuildVerifyChv("5960").ToVector()), 0u);
}

// The modem pulled out while the PIN dialog waits: the removal closes the
// dialog and still runs its stop operation, so the port is closed and the
// restart on the modem's return opens it again.
TEST_F(WorkerE2E, PinDialogClosedByRemovalStopsThePortAndTheRestartOpensIt)
{
    h.Control("lock 2");
    h.Fake().SetPinAnswer(true, [&](CWindowSeam::PinMode) {
        h.Fake().WaitFor([](const Events& e) { return HasEvent(e, "pin-cancel", 0); }, 20000);
    });
    h.Start();
    ASSERT_TRUE(h.WaitForEvent("pin", static_cast<int>(CWindowSeam::PinMode::Verify)));
    h.Control("unplug");
    // What the device watch does on the removal.
    ASSERT_TRUE(h.Engine().Worker().PostCommand(DM_DEVICE_NULL, true));
    ASSERT_TRUE(h.WaitUntil([&] { return !h.Engine().Worker().Running(); }));
    EXPECT_EQ(h.State().currentCommand.load(), DM_HALTED);
    EXPECT_TRUE(h.LogContains("DM_DEVICE_NULL: driver remove."));
    // "dm thread close 2" is the log of the removal path; the end request logs "dm thread close
    // 1".
    EXPECT_TRUE(h.LogContains("dm thread close 2"));
    EXPECT_FALSE(h.Engine().DiagPort().IsOpen());
    // The removal also empties the queue.
    EXPECT_TRUE(h.Engine().Worker().QueueSnapshot().empty());
    EXPECT_FALSE(HasEvent(h.Fake().Events(), "timer", 113));

    h.Control("lock 1");
    h.Control("replug");
    // The second start must open the port again, without the kPortNotOpened status, and run on to
    // the status poll.
    h.Start();
    EXPECT_FALSE(HasText(h.Fake().Events(), "status", CDmControl::kPortNotOpened));
    EXPECT_TRUE(h.Engine().DiagPort().IsOpen());
    EXPECT_TRUE(h.WaitForCommand(DM_GET_INFO, 40000));
}

// The retry timer (UI thread) and the modem's return (device watch) can
// start the worker at the same moment: one start wins, the other is refused,
// and the thread handle is never replaced while a thread owns it.
TEST_F(WorkerE2E, StartsFromTwoThreadsAtOnceStartOneWorker)
{
    CModemWorker& worker = h.Engine().Worker();
    for (int round = 0; round < 100; ++round) {
        // A spin barrier: each thread counts itself in and waits for the other, so both calls to
        // Start land as close together as possible.
        std::atomic<int> ready{0};
        std::atomic<int> started{0};
        auto start = [&] {
            ready.fetch_add(1);
            while (ready.load() < 2) {
            }
            // Start returns whether this call started the worker; exactly one of the two must win
            // each round.
            if (worker.Start(DM_PARKED))
                started.fetch_add(1);
        };
        std::thread a(start), b(start);
        a.join();
        b.join();
        ASSERT_EQ(started.load(), 1) << "round " << round;
        // Ends this round's worker before the next round, so each round starts from a stopped
        // worker.
        ASSERT_TRUE(worker.PostCommand(DM_END_WORK, true));
        ASSERT_TRUE(h.WaitUntil([&] { return !worker.Running(); }, 5000)) << "round " << round;
    }
    // Joins the thread of the last round.
    worker.Join();
}

// The message sound and 1533 come once per rise of the new-message count, not per pass.
TEST_F(WorkerE2E, MessageSoundOncePerRise)
{
    StartUp();
    // DM_STOP_WORK parks the worker so no poll overwrites the counts written below.
    ASSERT_TRUE(h.Engine().Worker().PostCommand(DM_STOP_WORK));
    ASSERT_TRUE(h.WaitForCommand(DM_PARKED));  // no poll changes the count now
    h.Fake().ClearEvents();
    const auto sounds = [&] { return h.Fake().EventsOf("sound").size(); };
    // Traced: 0 to 2 is a rise, one sound; 2 again gives none; 2 to 1 is a fall, none; 1 to 3 is a
    // rise, second sound.
    for (auto [count, expected] : {std::pair{2, 1u}, {2, 1u}, {1, 1u}, {3, 2u}}) {
        h.State().newMessageCount = static_cast<std::uint16_t>(count);
        // Gives the parked worker time to react to the written count before it is checked.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        EXPECT_EQ(sounds(), expected) << count;
    }
    std::size_t fronts = 0;
    for (const auto& e : h.Fake().EventsOf("post"))
        fronts += e.id == WM_BRING_FRONT && e.a == 0 ? 1 : 0;
    // One WM_BRING_FRONT with 0 per rise, so two for the two rises.
    EXPECT_EQ(fronts, 2u);
}

// No card: the texts, the message at the counter's 20th poll and then the slower check.
TEST_F(WorkerE2E, NoCardSaysSoAndSlowsTheCheck)
{
    h.Control("card connected 0");
    h.Control("card state 0");
    h.Start();
    ASSERT_TRUE(h.WaitFor([](const Events& e) { return HasText(e, "status", "\nNO RUIM Card \nInserted"); }, 30000));
    ASSERT_TRUE(h.WaitFor([](const Events& e) { return HasText(e, "box", CModemWorker::kInsertCard); }, 60000));
    EXPECT_GE(Count(CardStatus()), 21u);  // counter 0..20: the box comes with the 21st read
    EXPECT_EQ(h.Fake().EventsOf("box").size(), 1u);
    // After the insert-card box the card check slows to every 5000 ms.
    ASSERT_TRUE(h.WaitForLog("card check every 5000 ms"));
    // Without a card the message store is never read.
    EXPECT_EQ(Count(SmsInfo()), 0u);
    // The slow check's wait does not hold up the end.
    EXPECT_LT(EndedWithin([&] { h.Stop(); }), 4000u);
    EXPECT_FALSE(h.Engine().Worker().Running());
}

// An end request while the card read waits for a slow card ends the worker at once.
TEST_F(WorkerE2E, EndDuringTheCardReadIsPrompt)
{
    // Each card read now takes 40000 ms in the simulator.
    h.Control("carddelay 40000");
    h.Start();
    ASSERT_TRUE(h.WaitUntil([&] { return Count(CardStatus()) > 0; }, 30000));
    // Lets the worker settle inside the slow read before the stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Well under the 40000 ms delay, so the stop must interrupt the waiting read.
    EXPECT_LT(EndedWithin([&] { h.Stop(); }), 5000u);
    EXPECT_FALSE(h.Engine().Worker().Running());
    EXPECT_EQ(h.State().currentCommand.load(), DM_HALTED);
    // The end path logs close 1; the removal below logs close 2.
    EXPECT_TRUE(h.LogContains("dm thread close 1"));
    EXPECT_FALSE(h.Engine().DiagPort().IsOpen());
}

TEST_F(WorkerE2E, RemovalDuringTheCardReadIsPrompt)
{
    h.Control("carddelay 40000");
    h.Start();
    ASSERT_TRUE(h.WaitUntil([&] { return Count(CardStatus()) > 0; }, 30000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Same slow read, but ended by a removal posted without the head flag.
    h.Engine().Worker().PostCommand(DM_DEVICE_NULL);
    ASSERT_TRUE(h.WaitForLog("dm thread close 2", 5000));
    ASSERT_TRUE(h.WaitUntil([&] { return !h.Engine().Worker().Running(); }, 5000));
}

// Five failures in a row are survived; six end in the communication loss and
// one automatic restart, after which a good poll clears the retry count.
TEST(WorkerLoss, SixFailuresLoseTheLinkFiveDoNot)
{
    struct Case {
        int corrupt;
        bool lost;
    };
    // Five and six corrupted answers lie either side of the loss threshold; both reach error_count
    // = 5.
    for (const Case c : {Case{5, false}, Case{6, true}}) {
        SCOPED_TRACE(c.corrupt);
        CEngineHarness run;
        run.Control("corrupt " + std::to_string(c.corrupt));
        run.Start();
        ASSERT_TRUE(run.WaitForCommand(DM_GET_INFO, 40000));
        ASSERT_TRUE(run.WaitForLog("error_count = 5"));
        // Only six failures log the loss.
        EXPECT_EQ(run.LogContains("did not communication !!! "), c.lost);
        if (c.lost) {
            // The first loss logs close 3 with 0 in the last place; after the third restart the
            // log carries 3.
            EXPECT_TRUE(run.LogContains("dm thread close 3 0"));
            const Events events = run.Fake().Events();
            // On a loss these indicators must be set to these values.
            for (auto [id, value] : {std::pair{1040, 1}, {1041, 99}, {1042, 3}, {1044, 1}, {1043, 0}, {1045, 1},
                                     {1046, 1}, {1, 0}, {1117, 128}, {1121, 0}})
                EXPECT_TRUE(HasEvent(events, "indicator", id, value)) << id;
            // Timer 105 with 100 starts the automatic restart.
            EXPECT_TRUE(HasEvent(events, "timer", 105, 100));
            EXPECT_TRUE(HasText(events, "status", "Retry Open !!"));
            // After the restart a good poll resets the retry count to 0.
            ASSERT_TRUE(run.WaitUntil([&] { return run.State().retryCount.load() == 0; }));
        }
        // Both cases end with the worker running: five failures are survived, six are followed by
        // a restart.
        EXPECT_TRUE(run.Engine().Worker().Running());
    }
}

TEST_F(WorkerE2E, AtMostThreeRestartsInARow)
{
    // Every answer fails, so each restart loses the link again.
    h.Control("corrupt 1000000");
    h.Start();
    ASSERT_TRUE(h.WaitForLog("dm thread close 3 3", 60000));
    ASSERT_TRUE(h.WaitUntil([&] { return !h.Engine().Worker().Running(); }));
    // Waits a little longer so a fourth restart timer, if set, would be counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::size_t restarts = 0;
    for (const auto& e : h.Fake().EventsOf("timer"))
        restarts += e.id == 105 ? 1 : 0;
    EXPECT_EQ(restarts, 3u);
    // The retry count stops at 3 and the worker stays halted with no phonebook loaded.
    EXPECT_EQ(h.State().retryCount.load(), 3);
    EXPECT_EQ(h.State().currentCommand.load(), DM_HALTED);
    EXPECT_FALSE(h.State().phonebookLoaded.load());
}

// Unplugged during polling: the battery read's failure does not count, so
// the worker polls on until the device watch reports the removal.
TEST_F(WorkerE2E, UnplugDuringPollingEndsOnTheRemoval)
{
    StartUp();
    h.Control("unplug");
    // Two seconds of polls with the modem gone must neither end the worker nor log a loss.
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    EXPECT_TRUE(h.Engine().Worker().Running());
    EXPECT_FALSE(h.LogContains("did not communication"));
    h.Engine().Worker().PostCommand(DM_DEVICE_NULL);
    ASSERT_TRUE(h.WaitForLog("dm thread close 2"));
    ASSERT_TRUE(h.WaitUntil([&] { return !h.Engine().Worker().Running(); }));
    EXPECT_TRUE(h.LogContains("DM_DEVICE_NULL: driver remove."));
    EXPECT_FALSE(h.Engine().DiagPort().IsOpen());
    // After the removal indicator 1 shows 3.
    EXPECT_EQ(h.Indicator(1), 3);
    EXPECT_TRUE(h.Engine().Worker().QueueSnapshot().empty());
}

TEST_F(WorkerE2E, StopWhileParkedAndAfterTheEnd)
{
    StartUp();
    ASSERT_TRUE(h.Engine().Worker().PostCommand(DM_STOP_WORK));
    ASSERT_TRUE(h.WaitForCommand(DM_PARKED));
    // Half a second shows the parked worker does not go back to polling by itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(h.State().currentCommand.load(), DM_PARKED);  // stays parked
    // Stopping from the parked state takes the end path: DM_END_WORK is logged and the close 1
    // path runs.
    h.Stop();
    EXPECT_EQ(h.State().currentCommand.load(), DM_HALTED);
    EXPECT_FALSE(h.Engine().Worker().Running());
    EXPECT_TRUE(h.LogContains("DM_END_WORK:"));
    EXPECT_TRUE(h.LogContains("dm thread close 1"));
    // A second stop queues nothing and returns at once.
    h.Stop();
    EXPECT_TRUE(h.Engine().Worker().QueueSnapshot().empty());
    EXPECT_TRUE(h.Engine().Worker().PostCommand(DM_GET_INFO));  // a halted worker accepts and drops
    EXPECT_TRUE(h.Engine().Worker().QueueSnapshot().empty());
}

// The preferred-mode write through command 80 and what the settings view hears.
TEST_F(WorkerE2E, PreferredModeWriteTellsTheSettingsView)
{
    StartUp();
    // The settings view must count as open for WM_SETTINGS_NOTIFY to be checked.
    h.Fake().SetOpen(Target::SettingsView, true);
    struct Case {
        const char* pref;
        const char* hybrid;
        std::int64_t wParam;
        std::uint8_t flags;
    };
    // PrefMode "1" with Hybrid "0" gives wParam 2; "-1" with Hybrid "1" gives 0xFFFFFFFF and the
    // unknown-value log line. Both leave radioFlags at 0x12.
    for (const Case c : {Case{"1", "0", 2, 0x12}, Case{"-1", "1", 0xFFFFFFFF, 0x12}}) {
        SCOPED_TRACE(c.pref);
        h.Fake().ClearEvents();
        CConfig::Write(keys::PrefMode, c.pref);
        CConfig::Write(keys::Hybrid, c.hybrid);
        ASSERT_TRUE(h.Engine().Worker().PostCommand(DM_PREF_CM_SYS_SEL));
        // Waits per case, since the events were cleared before each write.
        ASSERT_TRUE(h.WaitFor([&](const Events& e) { return HasEvent(e, "post", WM_SETTINGS_NOTIFY, c.wParam); }));
        EXPECT_EQ(h.State().radioFlags.load(), c.flags);
        // The write also leaves the Menu buttons disabled.
        EXPECT_TRUE(HasEvent(h.Fake().Events(), "buttons", static_cast<int>(CWindowSeam::Buttons::Menu), 0));
    }
    EXPECT_TRUE(h.LogContains("pref_mode value is unknown "));
    EXPECT_TRUE(h.LogContains("dm_pref_cm_sys_sel Ok"));
}

TEST_F(WorkerE2E, NoModemIsSaidAndThePortStaysClosed)
{
    // The modem is absent before the start, so opening the port fails at once.
    h.Sim().Unplug();
    h.Start();
    const Events events = h.Fake().Events();
    EXPECT_TRUE(HasText(events, "box", CDmControl::kNotAttached));
    // Exactly one box, kNotAttached, and the status line says the port was not opened.
    EXPECT_EQ(h.Fake().EventsOf("box").size(), 1u);
    EXPECT_TRUE(HasText(events, "status", CDmControl::kPortNotOpened));
    // Each indicator is forgotten and then set to its no-modem value.
    for (auto [id, value] : {std::pair{1040, 1}, {1041, 99}, {3, 99}, {1042, 3}, {1128, 0}, {5, 128}}) {
        EXPECT_TRUE(HasEvent(events, "forget", id)) << id;
        EXPECT_TRUE(HasEvent(events, "indicator", id, value)) << id;
    }
    EXPECT_TRUE(HasEvent(events, "enable", 1000, 1));
    // The failed open leaves no worker running and the command at DM_HALTED.
    EXPECT_FALSE(h.Engine().Worker().Running());
    EXPECT_EQ(h.State().currentCommand.load(), DM_HALTED);
}

}  // namespace
}  // namespace brivex::test
