// The call events the keypad view handles, against a real store: the in-call
// display, the history row written when a call ends, the calls that are never
// shown, the missed caller's name and the call clock. The last test runs a
// whole incoming call through the simulated modem.
#include "modem/CCallDisplay.h"
#include "modem/DiagCommands.h"
#include "modem/WorkerCommands.h"
#include "store/CStoreFiles.h"
#include "support/CEngineHarness.h"
#include "ui/vcall/CCallEvents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>

namespace brivex::test {
namespace {

using Events = CEngineHarness::Events;
using Target = CWindowSeam::Target;
// Passing this lParam with wParam 4 only refreshes the in-call display; the tests that use it
// expect no history row.
constexpr std::intptr_t kDisplayOnly = CCallEvents::kDisplayOnly;

// Each test gets a fresh harness, and the CCallEvents under test shares its fake window, call
// state, phonebook and history stores.
class CallEventsTest : public ::testing::Test {
protected:
    void StoreName(const std::string& number, const std::string& name)
    {
        // One memory-phonebook entry at index 1, written to the same phonebook store the events
        // object was given.
        const CDaoPbookDb::Entry entry{CDaoPbookDb::kMemory, 1, name, number};
        h.Pbook().Open();
        h.Pbook().AddEntries(std::span(&entry, 1));
        h.Pbook().Close();
    }
    void SetCall(const std::string& number, const std::string& callerText = {})
    {
        // The call fields are set under the state's mutex, the same lock the tests take when
        // reading them back.
        std::lock_guard lock(h.State().mutex);
        h.State().callNumber = number;
        h.State().secondNumber = callerText;
        // The start and timer are fixed values, so the first test can trace them into the row's
        // time text and its "00:03:09" call time.
        h.State().callStart = {2026, 12, 9, 7, 5, 2};
        h.State().callTimer = {0, 3, 9, 0};
    }
    CDaoVcallDb::Listing History() { return h.Vcall().ListNewest(); }
    // Runs the event on the fake's UI thread, where the window handles it.
    void Event(std::uintptr_t wParam, std::intptr_t lParam)
    {
        h.Fake().RunOnUiThread([&] { events.OnCallEvent(wParam, lParam); });
    }

    CEngineHarness h;
    // The weekday callable always returns "Wednesday", which keeps the history time text fixed.
    CCallEvents events{h.Fake(), h.State(), h.Pbook(), h.Vcall(), [](int) { return std::string("Wednesday"); }};
};

TEST_F(CallEventsTest, TheFirstCallAfterAnEmptyHistoryGetsIndexOne)
{
    StoreName("0215551234", "Ana");
    SetCall("0215551234");
    // wParam 4 with a call type ends the call and writes a history row of that type.
    Event(4, CCallDisplay::kTypeOutgoing);

    const auto listing = History();
    ASSERT_TRUE(listing.ok);
    ASSERT_EQ(listing.rows.size(), 1u);
    const auto& row = listing.rows[0];
    EXPECT_EQ(row.index, 1);
    EXPECT_EQ(row.storageType, CCallDisplay::kTypeOutgoing);
    EXPECT_EQ(row.name, "Ana");
    EXPECT_EQ(row.phoneNumber, "0215551234");
    EXPECT_EQ(row.time, "(9/12/2026/Wednesday-07:05)");
    EXPECT_EQ(row.callTime, "00:03:09");
    // The stored history count in the ini follows the new row.
    EXPECT_EQ(h.Ini(keys::HistoryNum), "1");
    std::lock_guard lock(h.State().mutex);
    // After a successful write the call timer is reset; the next test shows it is kept when the
    // write fails.
    EXPECT_EQ(h.State().callTimer.minutes, 0);
    EXPECT_EQ(h.State().callTimer.seconds, 0);
}

TEST_F(CallEventsTest, ACallTheStoreCannotTakeKeepsItsTimer)
{
    // A directory where the history file should be: every open fails.
    const auto store = CStoreFiles::StorePath(h.DatabaseDir());
    // Replacing the store file with a directory of the same name makes the history write fail.
    std::filesystem::remove(store);
    std::filesystem::create_directory(store);
    SetCall("0215551234");
    Event(4, CCallDisplay::kTypeOutgoing);
    // The count stays "0" and the timer still reads 3 min 9 s, so the duration is not lost.
    EXPECT_EQ(h.Ini(keys::HistoryNum), "0");
    std::lock_guard lock(h.State().mutex);
    EXPECT_EQ(h.State().callTimer.minutes, 3);
    EXPECT_EQ(h.State().callTimer.seconds, 9);
}

TEST_F(CallEventsTest, NamesComeFromThePhonebookOrTheCallerText)
{
    // The 27-character name appears as its first 16 characters, "Anastasia Konsta".
    StoreName("0215551234", "Anastasia Konstantinopoulou");
    struct Case {
        const char* number;
        const char* callerText;
        const char* name;
        const char* shownNumber;
    } cases[] = {
        {"0215551234", "", "Anastasia Konsta", "0215551234"},
        {"0219990000", "NETWORK NAME", "NETWORK NAME", "0219990000"},
        {"0219990000", "", "", "0219990000"},
        {"", "", "", "Unknown"},
    };
    // Rows build up over the cases; rows[0] is the newest, so each case checks only its own call.
    for (const auto& c : cases) {
        // A number missing from the phonebook takes the caller text as its name, and an empty
        // number is shown as "Unknown".
        SetCall(c.number, c.callerText);
        Event(4, CCallDisplay::kTypeMissed);
        const auto listing = History();
        ASSERT_FALSE(listing.rows.empty()) << c.number;
        EXPECT_EQ(listing.rows[0].name, c.name) << c.number;
        EXPECT_EQ(listing.rows[0].phoneNumber, c.shownNumber) << c.number;
        EXPECT_EQ(listing.rows[0].storageType, CCallDisplay::kTypeMissed) << c.number;
    }
}

TEST_F(CallEventsTest, ServiceCallsAreNeitherShownNorLogged)
{
    // 0x0C in messageFlags is the both-phonebooks-read state that the in-call display test uses.
    h.State().messageFlags = 0x0C;
    h.State().callStateWord = 2;
    // Each number begins with "*228": it gets no status event and no history row, while "*22"
    // below has only three characters and is logged.
    for (const char* number : {"*228", "*2281", "*228#77"}) {
        SetCall(number, "SERVICE");
        // The fake's events are cleared for each number, so the check sees only that number's
        // events.
        h.Fake().ClearEvents();
        Event(4, kDisplayOnly);
        Event(4, CCallDisplay::kTypeOutgoing);
        EXPECT_TRUE(h.Fake().EventsOf("status").empty()) << number;
    }
    EXPECT_TRUE(History().rows.empty());

    // Only the four leading characters count.
    SetCall("*22");
    Event(4, CCallDisplay::kTypeOutgoing);
    EXPECT_EQ(History().rows.size(), 1u);
}

TEST_F(CallEventsTest, TheInCallDisplay)
{
    StoreName("0215551234", "Ana");
    SetCall("0215551234");
    {
        std::lock_guard lock(h.State().mutex);
        h.State().pauseList = {"12", "3"};
    }
    // Before the phonebooks are read: the number and the next tones.
    Event(4, kDisplayOnly);
    EXPECT_EQ(h.Fake().StatusText(1), "0215551234\ndtmf:12");

    // Once both are read, an incoming call shows the name on line 2.
    h.State().messageFlags = 0x0C;
    for (std::uint16_t word : {2, 3}) {
        h.Fake().SetStatusText(2, "Incoming call");
        h.State().callStateWord = word;
        Event(4, kDisplayOnly);
        EXPECT_EQ(h.Fake().StatusText(2), word == 2 ? "Ana" : "Incoming call") << word;
    }
    EXPECT_TRUE(History().rows.empty());
}

TEST_F(CallEventsTest, TheMissedCallersName)
{
    StoreName("0215551234", "Ana");
    struct Case {
        const char* number;
        const char* callerText;
        const char* line2;
    } cases[] = {
        {"0215551234", "", "Ana"},
        {"0219990000", "NETWORK NAME", "NETWORK NAME"},
        {"0219990000", "", ""},
    };
    for (const auto& c : cases) {
        SetCall(c.number, c.callerText);
        h.Fake().SetStatusText(2, "x");
        Event(13, 0);
        EXPECT_EQ(h.Fake().StatusText(2), c.line2) << c.number;
    }
    EXPECT_TRUE(History().rows.empty());
}

TEST_F(CallEventsTest, TheCallClockShowsOnLineThree)
{
    {
        std::lock_guard lock(h.State().mutex);
        h.State().callTimer = {23, 59, 59, 0};
    }
    // One tick from 23:59:59 shows the clock wrapped back to 00:00:00.
    events.OnCallTimer();
    EXPECT_EQ(h.Fake().StatusText(3), "Calling 00:00:00 (1))");

    // OnCallStart takes the start from the system clock, so only bounds are checked: a year from
    // 2024 on and a weekday from 0 to 6.
    events.OnCallStart();
    std::lock_guard lock(h.State().mutex);
    EXPECT_GE(h.State().callStart.year, 2024);
    EXPECT_LE(h.State().callStart.weekday, 6);
}

// The worker sends 1529 while it waits; the fake runs it on its UI thread,
// as the main window does, and the call clock's timers fire by themselves.
TEST_F(CallEventsTest, AnIncomingCallAnsweredAndEndedIsLoggedOnce)
{
    CWindowHandlers& handlers = h.Engine().Handlers();
    // wParam 10 goes to the phonebook handler and every other modem event to CCallEvents.
    h.Fake().SetHandler(Target::MainWindow, WM_MODEM_EVENT, [&](std::uintptr_t wParam, std::intptr_t lParam) {
        if (wParam == 10)
            return handlers.OnPhonebookEvent(lParam);
        events.OnCallEvent(wParam, lParam);
        return std::intptr_t{0};
    });
    h.Fake().SetTimerHandler(104, [&] { events.OnCallTimer(); });
    h.Fake().SetTimerHandler(1000, [&] { events.OnCallStart(); });
    h.Fake().SetTimerAutoFire(104, true);
    h.Fake().SetTimerAutoFire(1000, true);

    // The entry goes into the simulated modem's phonebook before the engine starts.
    h.Control("phonebook add memory 1 0215551234 Ana");
    h.Start();
    ASSERT_TRUE(h.WaitForCommand(DM_GET_INFO, 40000));
    // The call begins only after both phonebooks are marked read, so the name can be found.
    ASSERT_TRUE(h.WaitFor([&](const Events&) { return (h.State().messageFlags.load() & 0x0C) == 0x0C; }));
    h.State().activeView = 1;

    h.Control("call incoming 0215551234");
    // Answer once the call is announced and rings.
    ASSERT_TRUE(h.WaitFor([&](const Events&) {
        return h.State().callStateWord.load() == 2 && h.State().lastCallState.load() == 0x85;
    }));
    {
        std::lock_guard lock(h.State().mutex);
        // The answer key is queued under the mutex before the command is posted, so the worker
        // finds it when it handles DM_KEY_PRESS.
        h.State().keyList.push_back(std::to_string(KEY_SEND));
    }
    ASSERT_TRUE(h.Engine().Worker().PostCommand(DM_KEY_PRESS, true));
    ASSERT_TRUE(h.WaitFor([&](const Events&) { return (h.State().callFlags.load() & 0x01) != 0; }));
    // Let the clock run past its first second.
    ASSERT_TRUE(h.WaitFor([&](const Events& ev) {
        for (const auto& e : ev)
            if (e.kind == "status" && e.id == 3 && e.text == "Calling 00:00:01")
                return true;
        return false;
    }));

    h.Control("call hangup");
    // The wait is for state word 0xFFF0 and then for the row itself, which appears after the
    // hangup has been handled.
    ASSERT_TRUE(h.WaitFor([&](const Events&) { return h.State().callStateWord.load() == 0xFFF0; }));
    ASSERT_TRUE(h.WaitUntil([&] { return !History().rows.empty(); }));
    h.Stop();

    const auto rows = History().rows;
    // Exactly one row, although the call passed through many events.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].index, 1);
    EXPECT_EQ(rows[0].storageType, CCallDisplay::kTypeIncoming);
    EXPECT_EQ(rows[0].name, "Ana");
    EXPECT_EQ(rows[0].phoneNumber, "0215551234");
    EXPECT_NE(rows[0].callTime, "00:00:00");
    // The call time is eight characters long, as in "00:03:09".
    EXPECT_EQ(rows[0].callTime.size(), 8u);
    EXPECT_EQ(rows[0].time.front(), '(');
    EXPECT_EQ(rows[0].time.back(), ')');
    EXPECT_NE(rows[0].time.find("/2"), std::string::npos);  // the call start was taken
}

}  // namespace
}  // namespace brivex::test
