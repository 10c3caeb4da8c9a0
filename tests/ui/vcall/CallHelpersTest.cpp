// The keypad's pure rules: splitting a dial string at its pauses, the call
// clock and its text, the history row's texts and the keyboard mapping.
#include "ui/vcall/CCallClock.h"
#include "ui/vcall/CCallHistoryRow.h"
#include "ui/vcall/CDialStringSplitter.h"
#include "ui/vcall/CKeyboardRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brivex::test {
namespace {

// Each case gives the whole number, the part dialled at once and one tone string per 'p'. A
// trailing 'p' yields an empty tone string, and two pauses in a row yield an empty one between
// them, so "1pp2" dials "1" with tones "" and "2". A number with no 'p' has no tones, and a
// leading 'p' leaves nothing to dial.
TEST(DialStringSplitterTest, EachPauseStartsOneToneString)
{
    struct Case {
        const char* number;
        const char* dial;
        std::vector<std::string> tones;
    } cases[] = {
        {"123p12p3", "123", {"12", "3"}},
        {"0215551234", "0215551234", {}},
        {"", "", {}},
        {"123p", "123", {""}},
        {"p45", "", {"45"}},
        {"1pp2", "1", {"", "2"}},
    };
    for (const auto& c : cases) {
        const auto parts = CDialStringSplitter::Split(c.number);
        EXPECT_EQ(parts.dial, c.dial) << c.number;
        EXPECT_EQ(parts.tones, c.tones) << c.number;
    }
}

// Builds a timer only by ticking it once per elapsed second from its default state, so Advance's
// own carrying of seconds into minutes, hours and days is what the texts check; 49 hours and 61
// seconds takes 176461 calls.
CCallClock::Timer After(long seconds)
{
    CCallClock::Timer timer;
    for (long i = 0; i < seconds; ++i)
        CCallClock::Advance(timer);
    return timer;
}

// Below a day the text is zero-padded hours, minutes and seconds. From 86400 seconds the hours
// start again at zero and the day count follows in brackets, so 49*3600+61 seconds is 2 days with
// 01:01:01.
TEST(CallClockTest, TextShowsTheDaysOnceADayHasPassed)
{
    struct Case {
        long seconds;
        const char* text;
    } cases[] = {
        {0, "Calling 00:00:00"},
        {59, "Calling 00:00:59"},
        {60, "Calling 00:01:00"},
        {3599, "Calling 00:59:59"},
        {3600, "Calling 01:00:00"},
        {24L * 3600 - 1, "Calling 23:59:59"},
        {24L * 3600, "Calling 00:00:00 (1))"},
        {25L * 3600, "Calling 01:00:00 (1))"},
        {49L * 3600 + 61, "Calling 01:01:01 (2))"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCallClock::Text(After(c.seconds)), c.text) << c.seconds;
}

// tm_wday counts from Sunday as 0, but the call start counts from Monday as 0, so Sunday becomes 6
// and Wednesday (3) becomes 2. tm_year counts from 1900 and tm_mon from 0, so 126 and 11 become
// 2026 and 12.
TEST(CallClockTest, TheCallStartCountsTheWeekFromMonday)
{
    struct Case {
        int tmWday;
        int weekday;
    } cases[] = {{0, 6}, {1, 0}, {3, 2}, {6, 5}};
    for (const auto& c : cases) {
        std::tm local{};
        local.tm_year = 126;
        local.tm_mon = 11;
        local.tm_mday = 9;
        local.tm_hour = 7;
        local.tm_min = 5;
        local.tm_wday = c.tmWday;
        const auto start = CCallClock::StartOf(local);
        EXPECT_EQ(start.weekday, c.weekday) << c.tmWday;
        EXPECT_EQ(start.year, 2026);
        EXPECT_EQ(start.month, 12);
        EXPECT_EQ(start.day, 9);
        EXPECT_EQ(start.hour, 7);
        EXPECT_EQ(start.minute, 5);
    }
}

// The date text has the day unpadded and the month padded ("4/03"), then the year and the weekday
// name the caller passed, then the start time padded ("09:07"). The call time leaves out the
// timer's days.
TEST(CallHistoryRowTest, TheRowCarriesTheCallsTexts)
{
    CEngineState::CallStart start;
    start.year = 2026;
    start.month = 3;
    start.day = 4;
    start.hour = 9;
    start.minute = 7;
    CEngineState::CallTimer timer;
    timer.hours = 1;
    timer.minutes = 2;
    timer.seconds = 3;
    timer.days = 1;  // not kept in the row

    const auto row = CCallHistoryRow::Build("Ana", 2, "0215551234", start, timer, "Wednesday");
    EXPECT_EQ(row.name, "Ana");
    EXPECT_EQ(row.storageType, 2);
    EXPECT_EQ(row.phoneNumber, "0215551234");
    EXPECT_EQ(row.time, "(4/03/2026/Wednesday-09:07)");
    EXPECT_EQ(row.callTime, "01:02:03");

    // An empty phone number is stored as "Unknown".
    EXPECT_EQ(CCallHistoryRow::Build("", 3, "", start, {}, "Mon").phoneNumber, "Unknown");
}

// The cut keeps the first sixteen characters. Exactly sixteen is unchanged, nineteen loses its
// last three, and an empty name stays empty. The escaped case holds the limit to characters rather
// than bytes.
TEST(CallHistoryRowTest, NamesAreCutToSixteenCharactersNotBytes)
{
    struct Case {
        std::string name;
        std::string cut;
    } cases[] = {
        {"Ana", "Ana"},
        {"0123456789abcdef", "0123456789abcdef"},
        {"0123456789abcdefXYZ", "0123456789abcdef"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCallHistoryRow::CutName(c.name), c.cut) << c.name;
}

// Map takes the character, the shift state, the number's length and how many keys were typed, and
// returns an action. Plus is a key only on an empty number. A digit is swallowed at length 30. A
// shifted star is swallowed with 30 typed even though the length is 10, and a shifted hash at
// length 30 with none typed. Both 'p' and 'P' give key 12. Backspace clears while typed keys
// remain and is passed on when none do, as letters are.
TEST(KeyboardRulesTest, TypedCharactersBecomeKeys)
{
    using K = CKeyboardRules::Kind;
    struct Case {
        const char* what;
        char ch;
        bool shift;
        int length, typed;
        K kind;
        int key;
    } cases[] = {
        {"plus first", '+', false, 0, 0, K::Key, '+'},
        {"plus after a digit", '+', false, 1, 1, K::Swallow, 0},
        {"plus with shift after a digit", '+', true, 1, 1, K::Swallow, 0},
        {"digit", '7', false, 3, 3, K::Key, '7'},
        {"digit at 30", '7', false, 30, 30, K::Swallow, 0},
        {"pause", 'p', false, 2, 2, K::Key, 12},
        {"shift pause", 'P', true, 2, 2, K::Key, 12},
        {"shift hash", '#', true, 0, 0, K::Key, '#'},
        {"shift star", '*', true, 4, 4, K::Key, '*'},
        {"shift star at 30 typed", '*', true, 10, 30, K::Swallow, 0},
        {"shift hash at 30 long", '#', true, 30, 0, K::Swallow, 0},
        {"backspace with typed keys", 8, false, 3, 3, K::Clear, 0},
        {"backspace with none typed", 8, false, 3, 0, K::PassOn, 0},
        {"letter", 'a', false, 0, 0, K::PassOn, 0},
        {"shifted letter", 'A', true, 0, 0, K::PassOn, 0},
    };
    for (const auto& c : cases) {
        const auto action = CKeyboardRules::Map(c.ch, c.shift, c.length, c.typed);
        EXPECT_EQ(action.kind, c.kind) << c.what;
        // Only Key actions carry a key value that the cases pin down.
        if (c.kind == K::Key) {
            EXPECT_EQ(action.key, c.key) << c.what;
        }
    }
}

}  // namespace
}  // namespace brivex::test
