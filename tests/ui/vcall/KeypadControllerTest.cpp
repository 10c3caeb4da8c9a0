// The keypad's key procedure against a recording window: what goes to the
// modem, what is edited locally, SEND's dial string and tones, the history
// once a run, and the notices CLR and timer 108 end.
#include "modem/CEngineState.h"
#include "modem/WorkerCommands.h"
#include "support/CFakeWindow.h"
#include "ui/vcall/CKeypadController.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace brivex::test {
namespace {

using K = CKeypadController;

// The post callback records each command id and whether it was queued at the head, then returns
// accept, so a test can make the worker refuse. The history callback counts requests and returns
// historyOpens.
class KeypadControllerTest : public ::testing::Test {
protected:
    // One post to the worker; the defaulted == lets a whole sequence of posts be compared at once.
    struct Posted {
        std::uint16_t id;
        bool atHead;
        bool operator==(const Posted&) const = default;
    };

    // 'p' is sent as kPause rather than as its own character code, so the strings read like dial
    // strings.
    void Type(const std::string& keys)
    {
        for (char ch : keys)
            keypad.Key(ch == 'p' ? K::kPause : static_cast<std::uint8_t>(ch), K::kButton);
    }
    std::deque<std::string> Keys()
    {
        // keyList is shared with the worker, so it is copied under the state mutex.
        std::lock_guard lock(state.mutex);
        return state.keyList;
    }
    // Puts the state into a showing notice: notice state 2, the call flags, and call slot 0
    // ("Desk") as the shown slot. The slots are written under the mutex because the worker shares
    // them.
    void ShowNotice(const std::string& line2)
    {
        state.noticeState = 2;
        state.callFlags = 0x03;
        state.callStateWord = 2;  // the conversation's call
        {
            std::lock_guard lock(state.mutex);
            state.callSlots[0] = {"0217770000", "Desk"};
            state.shownSlot = 0;
        }
        window.SetStatusText(2, line2);
    }

    CFakeWindow window;
    CEngineState state;
    std::vector<Posted> posted;
    bool accept = true;
    int historyRequests = 0;
    bool historyOpens = true;
    // Declared after the window, state and recorders it captures, so those are built before it and
    // still exist when it is destroyed.
    CKeypadController keypad{window, state,
                             [this](std::uint16_t id, bool atHead) {
                                 posted.push_back({id, atHead});
                                 return accept;
                             },
                             [this] {
                                 ++historyRequests;
                                 return historyOpens;
                             }};
};

TEST_F(KeypadControllerTest, SendDialsTheNumberAndKeepsTheTonesAfterEachPause)
{
    Type("123p12p3");
    EXPECT_EQ(keypad.Number(), "123p12p3");
    EXPECT_EQ(window.StatusText(1), "123p12p3");
    // Typing posted its own key presses; clearing leaves only SEND's posts.
    posted.clear();

    keypad.Key(K::kSend, K::kButton);
    // SEND queues its key press at the head and then the outgoing call at the tail.
    EXPECT_EQ(posted, (std::vector<Posted>{{DM_KEY_PRESS, true}, {DM_OUT_CALL, false}}));
    std::lock_guard lock(state.mutex);
    // The dial number stops at the first pause, and each later segment becomes one queued tone
    // string, following the splitter's rules.
    EXPECT_EQ(state.dialNumber, "123");
    EXPECT_EQ(state.pauseList, (std::deque<std::string>{"12", "3"}));
}

// Each key is queued as the decimal text of its code: '1' is 49, the pause 12, '#' 35 and the tone
// stop 255.
TEST_F(KeypadControllerTest, EveryKeyGoesToTheModemAsItsDecimalCode)
{
    Type("1p#");
    keypad.Key(K::kToneStop, K::kButton);
    EXPECT_EQ(Keys(), (std::deque<std::string>{"49", "12", "35", "255"}));
    EXPECT_EQ(keypad.Number(), "1p#");  // the tone stop is not stored
}

// With nothing typed, the first SEND asks for the history and dials nothing. Once the history is
// open, later empty SENDs skip it.
TEST_F(KeypadControllerTest, AnEmptySendOpensTheHistoryOnceARun)
{
    keypad.Key(K::kSend, K::kButton);
    EXPECT_EQ(historyRequests, 1);
    EXPECT_EQ(posted, (std::vector<Posted>{{DM_KEY_PRESS, true}}));

    // The next empty SEND dials an empty number, which the worker ignores.
    keypad.Key(K::kSend, K::kButton);
    EXPECT_EQ(historyRequests, 1);
    EXPECT_EQ(posted.back(), (Posted{DM_OUT_CALL, false}));
    std::lock_guard lock(state.mutex);
    EXPECT_EQ(state.dialNumber, "");
}

// A refused request leaves HistoryOpened false, so the next empty SEND asks again. After it
// succeeds, the key press is still the last post and no call was posted.
TEST_F(KeypadControllerTest, AHistoryRequestTheWindowRefusesIsAskedAgainNextTime)
{
    historyOpens = false;  // the phonebooks are not read yet
    keypad.Key(K::kSend, K::kButton);
    EXPECT_FALSE(keypad.HistoryOpened());
    historyOpens = true;
    keypad.Key(K::kSend, K::kButton);
    EXPECT_EQ(historyRequests, 2);
    EXPECT_TRUE(keypad.HistoryOpened());
    EXPECT_EQ(posted.back(), (Posted{DM_KEY_PRESS, true}));  // nothing was dialled
}

TEST_F(KeypadControllerTest, AnEmptySendWhileACallComesInDoesNotOpenTheHistory)
{
    // With callStateWord 2, an empty SEND from the local source does not ask for the history.
    state.callStateWord = 2;
    keypad.Key(K::kSend, K::kLocal);
    EXPECT_EQ(historyRequests, 0);
    EXPECT_FALSE(keypad.HistoryOpened());
}

TEST_F(KeypadControllerTest, PlusIsTakenOnlyAsTheFirstTypedCharacter)
{
    // Character returns true when it consumed the character. The '+' after '5' is swallowed but
    // still returns true.
    EXPECT_TRUE(keypad.Character('5', false));
    EXPECT_TRUE(keypad.Character('+', false));
    EXPECT_EQ(keypad.Number(), "5");

    // END empties the number, so the next '+' is first and is kept.
    keypad.Key(K::kEnd, K::kButton);
    EXPECT_TRUE(keypad.Character('+', false));
    EXPECT_TRUE(keypad.Character('5', false));
    EXPECT_EQ(keypad.Number(), "+5");
}

TEST_F(KeypadControllerTest, TheNumberStopsAtThirtyCharacters)
{
    for (int i = 0; i < 35; ++i)
        keypad.Character('9', false);
    EXPECT_EQ(keypad.Number(), std::string(30, '9'));
    // The control keys still work on a full number.
    EXPECT_TRUE(keypad.Character(8, false));
    EXPECT_EQ(keypad.Number(), std::string(29, '9'));
    EXPECT_EQ(keypad.TypedCount(), 29);
}

TEST_F(KeypadControllerTest, BackspaceIsClearOnlyWhileTypedKeysRemain)
{
    keypad.Character('1', false);
    keypad.Character('2', false);
    EXPECT_TRUE(keypad.Character(8, false));
    EXPECT_TRUE(keypad.Character(8, false));
    EXPECT_EQ(keypad.Number(), "");
    // Clearing the last typed key starts the restore timer.
    EXPECT_TRUE(window.TimerRunning(K::kRestoreTimer));
    EXPECT_FALSE(keypad.Character(8, false));  // passed on
}

TEST_F(KeypadControllerTest, ARefusedKeyIsDroppedAndNotEdited)
{
    // When the post is refused, nothing is queued and nothing is edited, so the number never shows
    // a key the modem did not get.
    accept = false;
    Type("12");
    EXPECT_TRUE(Keys().empty());
    EXPECT_EQ(keypad.Number(), "");
}

TEST_F(KeypadControllerTest, DuringACallTheModemHandsTheKeyBackForEditing)
{
    // With callStateWord 2 or 3, a button key is left to the modem and edited only when handed
    // back. END from the local source empties the number so each round starts clean.
    for (std::uint16_t word : {2, 3}) {
        state.callStateWord = word;
        keypad.Key('4', K::kButton);
        EXPECT_EQ(keypad.Number(), "") << word;
        keypad.HandedBack('4');
        EXPECT_EQ(keypad.Number(), "4") << word;
        keypad.Key(K::kEnd, K::kLocal);
    }
}

// The worker hands back every key it takes; only those the keypad left to
// the modem are edited, whether the call was still there or had just ended.
TEST_F(KeypadControllerTest, AHandedBackKeyIsEditedOnlyWhenItWasLeftToTheModem)
{
    Type("7");  // no call: edited at once
    // With no call, Type already edited the 7, so this hand-back does not add a second one.
    keypad.HandedBack('7');
    EXPECT_EQ(keypad.Number(), "7");
    keypad.Key(K::kEnd, K::kLocal);

    // An empty SEND pressed while the call was ending: the worker finds the
    // call gone and hands it back; it opens the call history.
    state.callStateWord = 2;
    // While callStateWord is 2, SEND waits for the worker instead of asking for the history
    // itself.
    keypad.Key(K::kSend, K::kButton);
    EXPECT_EQ(historyRequests, 0);
    // After callStateWord changes to 0xFFF0, the hand-back of SEND opens the history. A repeated
    // hand-back is ignored because the keypad no longer waits for that key.
    state.callStateWord = 0xFFF0;
    keypad.HandedBack(K::kSend);
    EXPECT_EQ(historyRequests, 1);
    keypad.HandedBack(K::kSend);  // handed back once only
    EXPECT_EQ(historyRequests, 1);

    // A key the worker kept (a tone refused) does not hold up the next one.
    state.callStateWord = 3;
    // Both 1 and 2 are left to the modem. Only the 2 comes back, and it is edited anyway, so
    // hand-backs need not arrive in the order the keys were pressed.
    Type("12");
    keypad.HandedBack('2');
    EXPECT_EQ(keypad.Number(), "2");
}

TEST_F(KeypadControllerTest, EndClearsTheNumberAndTheTones)
{
    Type("12p3");
    keypad.Key(K::kSend, K::kButton);
    // END after SEND clears the number, the typed count and the tone strings that SEND queued, and
    // starts the restore timer.
    keypad.Key(K::kEnd, K::kButton);
    EXPECT_EQ(keypad.Number(), "");
    EXPECT_EQ(keypad.TypedCount(), 0);
    EXPECT_TRUE(window.TimerRunning(K::kRestoreTimer));
    std::lock_guard lock(state.mutex);
    EXPECT_TRUE(state.pauseList.empty());
}

TEST_F(KeypadControllerTest, EndWithAnEmptyNumberClearsTheStatusLines)
{
    for (int line = 1; line <= 3; ++line)
        window.SetStatusText(line, "x");
    keypad.Key(K::kEnd, K::kButton);
    for (int line = 1; line <= 3; ++line)
        EXPECT_EQ(window.StatusText(line), "") << line;
    EXPECT_TRUE(window.TimerRunning(K::kRestoreTimer));
}

// On an empty number none of these keys is posted. Clear restores the status with call flags 0x01
// or with callStateWord 3, and not with neither; pause does not restore it even with the flag set.
TEST_F(KeypadControllerTest, ClearOrPauseOnAnEmptyNumber)
{
    struct Case {
        const char* what;
        std::uint8_t key;
        std::uint8_t flags;
        std::uint16_t word;
        bool restores;
    } cases[] = {
        {"clear in a conversation", K::kClear, 0x01, 0xFFF0, true},
        {"clear while dialling", K::kClear, 0, 3, true},
        {"clear with no call", K::kClear, 0, 0xFFF0, false},
        {"pause in a conversation", K::kPause, 0x01, 0xFFF0, false},
    };
    for (const auto& c : cases) {
        // Each round stops the timer and resets the due flag first, so it sees only its own
        // effects.
        window.KillTimer(K::kRestoreTimer);
        state.callFlags = c.flags;
        state.callStateWord = c.word;
        {
            std::lock_guard lock(state.mutex);
            state.pendingStatusDue = false;
        }
        posted.clear();
        keypad.Key(c.key, K::kButton);
        EXPECT_TRUE(posted.empty()) << c.what;
        EXPECT_EQ(window.TimerRunning(K::kRestoreTimer), c.restores) << c.what;
        std::lock_guard lock(state.mutex);
        EXPECT_EQ(state.pendingStatusDue, c.restores) << c.what;
    }
}

TEST_F(KeypadControllerTest, ClearEndsACallWaitingNoticeAndStillGoesToTheModem)
{
    ShowNotice("Call Waiting");
    window.StartTimer(K::kAnswerTimer, 20000);
    keypad.Key(K::kClear, K::kButton);

    EXPECT_EQ(window.StatusText(1), "Desk\n0217770000");
    EXPECT_EQ(window.StatusText(2), "");
    EXPECT_FALSE(window.TimerRunning(K::kAnswerTimer));
    EXPECT_EQ(state.noticeState.load(), 1);
    EXPECT_EQ(state.callFlags.load(), 0x01);
    EXPECT_EQ(window.LastIndicator(K::kCallIndicator), K::kIndicatorShown);
    EXPECT_EQ(Keys(), (std::deque<std::string>{"82"}));
    std::lock_guard lock(state.mutex);
    EXPECT_TRUE(state.keypadOneShot);
    EXPECT_EQ(state.pendingStatusText, "Desk\n0217770000");
}

TEST_F(KeypadControllerTest, TheAnswerTimeOutEndsOnlyAShowingNotice)
{
    struct Case {
        const char* line2;
        std::uint8_t noticeState;
        bool ends;
    } cases[] = {
        {"Incoming call", 2, true},
        {"Call Waiting", 2, true},
        {"Incoming call", 1, false},
        {"Outgoing call", 2, false},
    };
    for (const auto& c : cases) {
        ShowNotice(c.line2);
        state.noticeState = c.noticeState;
        window.SetStatusText(1, "before");
        keypad.OnAnswerTimeout();
        EXPECT_EQ(window.StatusText(1), c.ends ? "Desk\n0217770000" : "before") << c.line2;
        EXPECT_EQ(window.StatusText(2), c.ends ? "" : c.line2) << c.line2;
        EXPECT_EQ(state.callFlags.load(), c.ends ? 0x01 : 0x03) << c.line2;
    }
}

TEST_F(KeypadControllerTest, AKeyAfterTheCallClearsTheLeftoverBanner)
{
    state.lastCallState = 130;
    {
        std::lock_guard lock(state.mutex);
        state.networkBanner = "NETWORK";
    }
    window.SetStatusText(2, "NETWORK");
    keypad.Key('1', K::kButton);
    EXPECT_EQ(window.StatusText(2), "");
}

}  // namespace
}  // namespace brivex::test
