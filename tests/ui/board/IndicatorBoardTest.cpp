// The main window's indicator rules: values in, images and visibility out.
// A small "screen" applies every change the board makes, so the tables check
// what the user would see after a sequence of reports, not how the board got
// there; a few cases check the changes of the last report themselves.
#include "ui/board/CIndicatorBoard.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brivex {

// How a failing case prints a change.
void PrintTo(const IndicatorChange& c, std::ostream* os)
{
    *os << "{" << c.control << ", " << c.bitmap << ", " << (c.visible ? "shown" : "hidden") << "}";
}

namespace {

// One report to the board. longSignal sends the value as a signed dBm through SetLongSignal;
// otherwise Set gets it as a byte.
struct Step {
    int id;
    int value;
    bool longSignal = false;  // the long-value signal operation (dBm)
};

// What a control shows; the defaults describe a control that was never drawn.
struct Look {
    int bitmap = -1;
    bool visible = false;
    bool operator==(const Look&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Look& l)
{
    return os << "{bitmap " << l.bitmap << (l.visible ? ", shown}" : ", hidden}");
}

// Builds trace text such as "1042:2 1041L:-90 ", so a failing case names its steps.
std::string Describe(const std::vector<Step>& steps)
{
    std::string out;
    for (const Step& s : steps)
        out += std::to_string(s.id) + (s.longSignal ? "L:" : ":") + std::to_string(s.value) + " ";
    return out;
}

// Applies each change to a map of controls, the way the window would, so tests can check the final
// look after many reports.
class Screen {
public:
    // Runs the steps; returns the changes of the last one.
    std::vector<IndicatorChange> Run(const std::vector<Step>& steps)
    {
        std::vector<IndicatorChange> last;
        for (const Step& s : steps) {
            // Set takes a byte, so only values 0..255 reach it unchanged; the tables keep to that
            // range.
            last = s.longSignal ? board.SetLongSignal(s.id, s.value)
                                : board.Set(s.id, static_cast<std::uint8_t>(s.value));
            for (const IndicatorChange& c : last) {
                Look& look = controls[c.control];
                // A bitmap of -1 only shows or hides the control and keeps its previous image,
                // while visibility is always overwritten.
                if (c.bitmap != -1)
                    look.bitmap = c.bitmap;
                look.visible = c.visible;
            }
        }
        return last;
    }
    std::optional<Look> Of(int control) const
    {
        auto it = controls.find(control);
        // nullopt means no change ever touched this control.
        return it == controls.end() ? std::nullopt : std::optional<Look>(it->second);
    }

    CIndicatorBoard board;
    std::map<int, Look> controls;
};

struct LookCase {
    std::vector<Step> steps;
    int control;
    Look expected;
};

// Each case gets a fresh screen and board, so no state carries between cases; the variant is set
// before the first report.
void CheckLooks(const std::vector<LookCase>& cases, std::uint8_t variant = 0)
{
    for (const LookCase& c : cases) {
        Screen screen;
        screen.board.SetServiceVariant(variant);
        screen.Run(c.steps);
        SCOPED_TRACE(Describe(c.steps) + "-> control " + std::to_string(c.control));
        const auto look = screen.Of(c.control);
        ASSERT_TRUE(look.has_value()) << "the control was never drawn";
        EXPECT_EQ(*look, c.expected);
    }
}

constexpr bool kShown = true;
constexpr bool kHidden = false;

// Each case sends its reports and checks one control's final look. For example, a service report
// of 2 then 3 keeps image 171 but hides it.
TEST(IndicatorBoard, ValueMapsToImageAndVisibility)
{
    CheckLooks({
        // service 1042; 3 hides it, leaving 3 shows it again, 255 redraws the last value
        {{{1042, 1}}, 1042, {137, kShown}},
        {{{1042, 2}}, 1042, {171, kShown}},
        {{{1042, 4}}, 1042, {172, kShown}},
        {{{1042, 2}, {1042, 3}}, 1042, {171, kHidden}},
        {{{1042, 3}, {1042, 4}}, 1042, {172, kShown}},
        {{{1042, 4}, {1042, 9}}, 1042, {172, kShown}},
        // SMS 1043
        {{{1043, 1}}, 1043, {139, kShown}},
        {{{1043, 2}}, 1043, {231, kShown}},
        {{{1043, 3}}, 1043, {230, kShown}},
        {{{1043, 3}, {1043, 0}}, 1043, {230, kHidden}},
        // call 1044: 0 and 1 change only the image, 128 shows, 129 resets and hides
        {{{1044, 1}}, 1044, {140, kHidden}},
        {{{1044, 1}, {1044, 128}}, 1044, {140, kShown}},
        {{{1044, 128}, {1044, 0}}, 1044, {138, kShown}},
        {{{1044, 1}, {1044, 128}, {1044, 129}}, 1044, {138, kHidden}},
        // lamps
        {{{1045, 0}}, 1045, {141, kShown}},
        {{{1045, 0}, {1045, 7}}, 1045, {142, kShown}},
        {{{1046, 0}}, 1046, {144, kShown}},
        {{{1046, 0}, {1046, 1}}, 1046, {143, kShown}},
        // diversity marker 1121
        {{{1121, 1}}, 1121, {226, kShown}},
        {{{1121, 130}}, 1121, {312, kShown}},
        {{{1121, 130}, {1121, 0}}, 1121, {312, kHidden}},
        {{{1121, 1}, {1121, 2}}, 1121, {226, kShown}},
        // charge 1128 (bit 7 is only the worker's mark) takes the battery's place
        {{{1128, 1}}, 1128, {246, kShown}},
        {{{1128, 2}}, 1128, {255, kShown}},
        {{{1128, 3}}, 1128, {258, kShown}},
        {{{1128, 0x84}}, 1128, {257, kShown}},
        {{{1128, 4}, {1128, 0}}, 1128, {257, kHidden}},
        {{{1040, 3}, {1128, 4}}, 1040, {176, kHidden}},
        {{{1128, 4}, {1040, 3}}, 1040, {176, kHidden}},
        {{{1040, 3}, {1128, 4}, {1128, 0}}, 1040, {176, kShown}},
    });
}

TEST(IndicatorBoard, ServiceVariantsPickTheirImages)
{
    // Variants 1 and 2 draw other images for the same service values.
    CheckLooks({{{{1042, 1}}, 1042, {304, kShown}}, {{{1042, 4}}, 1042, {302, kShown}}}, 1);
    CheckLooks({{{{1042, 1}}, 1042, {303, kShown}}, {{{1042, 4}}, 1042, {305, kShown}}}, 2);
}

TEST(IndicatorBoard, DataRateBarScales)
{
    struct Case {
        int id;
        int value;
        int bitmap;  // -1: nothing drawn
    };
    // The bar always goes to control 1123. Under id 5, value 13 draws like 10 and 15 like 12,
    // while 14 and 16 draw nothing; under id 6 only 0..4 draw.
    const Case cases[] = {
        {5, 0, 236},   {5, 128, 236}, {5, 1, 235},  {5, 2, 233},  {5, 3, 234},  {5, 4, 232},  {5, 5, 237},
        {5, 6, 238},   {5, 7, 239},   {5, 8, 240},  {5, 9, 241},  {5, 10, 242}, {5, 13, 242}, {5, 11, 243},
        {5, 12, 244},  {5, 15, 244},  {5, 14, -1},  {5, 16, -1},  {6, 0, 236},  {6, 1, 234},  {6, 2, 238},
        {6, 3, 241},   {6, 4, 244},   {6, 5, -1},
    };
    for (const Case& c : cases) {
        CIndicatorBoard board;
        const auto changes = board.Set(c.id, static_cast<std::uint8_t>(c.value));
        SCOPED_TRACE("indicator " + std::to_string(c.id) + " value " + std::to_string(c.value));
        if (c.bitmap == -1) {
            EXPECT_TRUE(changes.empty());
        } else {
            EXPECT_EQ(changes, (std::vector<IndicatorChange>{{1123, c.bitmap, true}}));
            // A drawn value is stored and can be read back with Last.
            EXPECT_EQ(board.Last(c.id), c.value);
        }
    }
}

TEST(IndicatorBoard, FifteenAfterTwelveIsNotRedrawn)
{
    Screen screen;
    // 15 after 12 would draw the same image, so nothing is sent and 12 stays stored; after 11, the
    // same 15 draws 244.
    EXPECT_TRUE(screen.Run({{5, 12}, {5, 15}}).empty());
    EXPECT_EQ(screen.board.Last(5), 12);
    EXPECT_EQ(screen.Run({{5, 11}, {5, 15}}), (std::vector<IndicatorChange>{{1123, 244, true}}));
}

TEST(IndicatorBoard, UnchangedValueIsIgnoredUntilForgotten)
{
    Screen screen;
    screen.Run({{1043, 1}});
    EXPECT_TRUE(screen.Run({{1043, 1}}).empty());
    screen.board.Forget(1043);
    // Forget clears the stored value, which then reads back as 0.
    EXPECT_EQ(screen.board.Last(1043), 0);
    EXPECT_EQ(screen.Run({{1043, 1}}), (std::vector<IndicatorChange>{{1043, 139, true}}));

    // 255 redraws the last service value and is not remembered itself.
    screen.Run({{1042, 2}});
    EXPECT_EQ(screen.Run({{1042, 255}}), (std::vector<IndicatorChange>{{1042, 171, true}}));
    EXPECT_EQ(screen.board.Last(1042), 2);
    CIndicatorBoard fresh;
    // A fresh board has no stored service value, so 255 has nothing to redraw.
    EXPECT_TRUE(fresh.Set(1042, 255).empty());

    // The volume level is only remembered.
    EXPECT_TRUE(screen.Run({{4, 9}}).empty());
    EXPECT_EQ(screen.board.Last(4), 9);
}

TEST(IndicatorBoard, RoamingBlinks)
{
    struct Case {
        std::vector<int> values;
        bool visible;
    };
    // A 2 toggles visibility on each repeat, starting shown. A 1 stays shown and shows again after
    // blinking 2s, while 0, 3 and 128 hide.
    const Case cases[] = {
        {{0}, kHidden},       {{1}, kShown},          {{2}, kShown},       {{2, 2}, kHidden},
        {{2, 2, 2}, kShown},  {{2, 2, 2, 2}, kHidden}, {{1, 1}, kShown},   {{2, 2, 1}, kShown},
        {{3}, kHidden},       {{2, 0}, kHidden},      {{1, 128}, kHidden},
    };
    for (const Case& c : cases) {
        Screen screen;
        std::vector<Step> steps;
        for (int v : c.values)
            steps.push_back({1117, v});
        screen.Run(steps);
        SCOPED_TRACE(Describe(steps));
        EXPECT_EQ(screen.Of(1117)->visible, c.visible);
    }
}

TEST(IndicatorBoard, SignalIsAveragedOverTenSamples)
{
    // Nine 0s and then 31 average to 31 / 10 = 3 in integer division. A single 31 fills all ten
    // slots, and four 0s then leave 6 x 31 = 186, so 186 / 10 = 18.
    std::vector<Step> nineZerosThen31(9, Step{1041, 0});
    nineZerosThen31.push_back({1041, 31});
    std::vector<Step> thirtyOneThenFourZeros(1, Step{1041, 31});
    thirtyOneThenFourZeros.insert(thirtyOneThenFourZeros.end(), 4, Step{1041, 0});
    // By average, up to 11 gives 179, 12 to 15 gives 183, 16 to 20 gives 181, 21 to 24 gives 182
    // and 25 to 31 gives 180. The cases sit on both sides of each edge.
    CheckLooks({
        // nine samples of 0 and one of 31 average to 3: one bar
        {nineZerosThen31, 1041, {179, kShown}},
        // the first sample fills the history, so one report shows at once
        {{{1041, 11}}, 1041, {179, kShown}},
        {{{1041, 12}}, 1041, {183, kShown}},
        {{{1041, 15}}, 1041, {183, kShown}},
        {{{1041, 16}}, 1041, {181, kShown}},
        {{{1041, 20}}, 1041, {181, kShown}},
        {{{1041, 21}}, 1041, {182, kShown}},
        {{{1041, 24}}, 1041, {182, kShown}},
        {{{1041, 25}}, 1041, {180, kShown}},
        {{{1041, 31}}, 1041, {180, kShown}},
        {{{1041, 31}, {1041, 0}}, 1041, {180, kShown}},    // (9 x 31) / 10 = 27
        {thirtyOneThenFourZeros, 1041, {181, kShown}},    // (6 x 31) / 10 = 18
        // above 31 (99 included) is no signal and empties the history
        {{{1041, 20}, {1041, 99}}, 1041, {136, kShown}},
        {{{1041, 20}, {1041, 32}}, 1041, {136, kShown}},
        {{{1041, 31}, {1041, 99}, {1041, 0}}, 1041, {179, kShown}},
        // EV-DO draws its own images into the same control
        {{{3, 12}}, 1041, {216, kShown}},
        {{{3, 25}}, 1041, {219, kShown}},
        {{{3, 99}}, 1041, {220, kShown}},
        // each scale keeps its own history and level; 255 redraws the stored level
        {{{1041, 0}, {3, 31}, {1041, 0}}, 1041, {179, kShown}},
        {{{3, 31}, {1041, 0}, {3, 31}}, 1041, {219, kShown}},
        {{{1041, 25}, {3, 12}, {1041, 255}}, 1041, {180, kShown}},
        {{{3, 16}, {1041, 12}, {3, 255}}, 1041, {217, kShown}},
    });
}

TEST(IndicatorBoard, LongSignalBoundaries)
{
    // Builds a step that goes through SetLongSignal.
    const auto L = [](int id, int dbm) { return Step{id, dbm, true}; };
    // Edges in dBm: -102 gives 136, -101 to -96 gives 179, -95 to -90 gives 183, -89 to -84 gives
    // 181, -83 to -77 gives 182 and -76 to -20 gives 180; 99 means no value.
    CheckLooks({
        {{L(1041, -102)}, 1041, {136, kShown}},
        {{L(1041, -101)}, 1041, {179, kShown}},
        {{L(1041, -96)}, 1041, {179, kShown}},
        {{L(1041, -95)}, 1041, {183, kShown}},
        {{L(1041, -90)}, 1041, {183, kShown}},
        {{L(1041, -89)}, 1041, {181, kShown}},
        {{L(1041, -84)}, 1041, {181, kShown}},
        {{L(1041, -83)}, 1041, {182, kShown}},
        {{L(1041, -77)}, 1041, {182, kShown}},
        {{L(1041, -76)}, 1041, {180, kShown}},
        {{L(1041, -20)}, 1041, {180, kShown}},
        {{L(1041, -100), L(1041, -19)}, 1041, {179, kShown}},  // -19 and above change nothing
        {{L(1041, -100), L(1041, 99)}, 1041, {136, kShown}},
        {{L(3, 99)}, 1041, {214, kShown}},
        {{L(3, -102)}, 1041, {220, kShown}},
        {{L(3, -76)}, 1041, {219, kShown}},
        // the long "no value" empties the history of the short scale too
        {{{1041, 31}, L(1041, 99), {1041, 0}}, 1041, {179, kShown}},
        // and its level is what 255 redraws
        {{L(1041, -85), {3, 25}, {1041, 255}}, 1041, {181, kShown}},
    });
    // On a fresh board, -19 changes nothing, and neither does a long value for indicator 1042.
    CIndicatorBoard board;
    EXPECT_TRUE(board.SetLongSignal(1041, -19).empty());
    EXPECT_TRUE(board.SetLongSignal(1042, -80).empty());
}

TEST(IndicatorBoard, BatteryLevelsAndBlink)
{
    struct Case {
        std::vector<int> values;  // indicator 1040
        Look expected;
        std::uint8_t state;
    };
    // The upper four bits of the expected state follow the stored level. For repeated zeros, the
    // low three bits count the repeats (1, 2, 3), and 0x08 appears together with the hidden phase.
    const Case cases[] = {
        {{3}, {176, kShown}, 0x30},
        {{0}, {135, kShown}, 0x00},
        {{1}, {135, kShown}, 0x10},
        {{2}, {175, kShown}, 0x20},
        {{4}, {177, kShown}, 0x40},
        {{5}, {178, kShown}, 0x50},
        {{6}, {245, kShown}, 0x60},
        {{7}, {-1, kHidden}, 0x70},
        {{5, 7}, {178, kHidden}, 0x70},
        {{5, 7, 5}, {178, kShown}, 0x50},
        // above 7: hidden and not stored; the stored level shows again on its next report
        {{3, 9}, {176, kHidden}, 0x30},
        {{3, 9, 3}, {176, kShown}, 0x30},
        {{3, 3}, {176, kShown}, 0x30},
        // an empty battery blinks, counting its repeats
        {{0, 0}, {135, kHidden}, 0x09},
        {{0, 0, 0}, {135, kShown}, 0x02},
        {{0, 0, 0, 0}, {135, kHidden}, 0x0B},
        // a new level during the hidden phase shows the control again
        {{0, 0, 2}, {175, kShown}, 0x20},
    };
    for (const Case& c : cases) {
        Screen screen;
        std::vector<Step> steps;
        for (int v : c.values)
            steps.push_back({1040, v});
        screen.Run(steps);
        SCOPED_TRACE(Describe(steps));
        // value_or covers a control never drawn, e.g. a first report of 7, so it compares as
        // bitmap -1, hidden.
        EXPECT_EQ(screen.Of(1040).value_or(Look{}), c.expected);
        EXPECT_EQ(screen.board.BatteryState(), c.state);
    }
}

TEST(IndicatorBoard, EmptyBatteryBeepsEveryEighthRepeatWhenAllowed)
{
    struct Case {
        std::uint8_t serviceMode;
        std::vector<int> values;
        int beeps;
    };
    // The names count repeats after the first report: nine reports of 0 are eight repeats.
    const std::vector<int> eightRepeats(9, 0);
    const std::vector<int> sixteenRepeats(17, 0);
    const std::vector<int> sevenRepeats(8, 0);
    // Beeps need the 0x20 bit of the service mode: 0x20 and 0xFF beep, while 0x00 and 0xDF (every
    // bit but 0x20) do not. Sixteen repeats give two beeps.
    const Case cases[] = {
        {0x20, sevenRepeats, 0},
        {0x20, eightRepeats, 1},
        {0x20, sixteenRepeats, 2},
        {0xFF, eightRepeats, 1},
        {0x00, sixteenRepeats, 0},
        {0xDF, sixteenRepeats, 0},
        // a new level starts the count again
        {0x20, {0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0}, 0},
        // repeated non-zero levels never beep
        {0x20, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, 0},
    };
    for (const Case& c : cases) {
        CIndicatorBoard board;
        board.SetServiceModeSource([mode = c.serviceMode] { return mode; });
        int beeps = 0;
        for (int v : c.values) {
            board.Set(1040, static_cast<std::uint8_t>(v));
            // TakeBeep is read after every report, so each beep is counted at the report that
            // caused it.
            beeps += board.TakeBeep() ? 1 : 0;
        }
        EXPECT_EQ(beeps, c.beeps) << "service mode " << int(c.serviceMode) << ", " << c.values.size() << " reports";
    }
    CIndicatorBoard unwired;  // no service-mode source: never a beep
    for (int i = 0; i < 9; ++i)
        unwired.Set(1040, 0);
    EXPECT_FALSE(unwired.TakeBeep());
}

TEST(IndicatorBoard, ForgetRedrawsTheSameValue)
{
    Screen screen;
    // Forget drops the stored value, so reporting the same value draws it again.
    screen.Run({{1040, 1}, {1041, 20}, {1117, 2}});
    screen.board.Forget(1040);
    EXPECT_EQ(screen.Run({{1040, 1}}), (std::vector<IndicatorChange>{{1040, 135, true}}));
    screen.board.Forget(1041);
    EXPECT_EQ(screen.Run({{1041, 20}}), (std::vector<IndicatorChange>{{1041, 181, true}}));
    // A forgotten roaming 2 shows again instead of turning the blink over.
    screen.board.Forget(1117);
    // The change carries bitmap -1, so only visibility changes and the roaming image stays as it
    // was.
    EXPECT_EQ(screen.Run({{1117, 2}}), (std::vector<IndicatorChange>{{1117, -1, true}}));
}

TEST(IndicatorBoard, StatusLineCodes)
{
    struct Case {
        std::string name;
        std::vector<std::pair<int, StatusContext>> before;
        int code;
        StatusContext ctx;
        std::optional<std::string> text;
    };
    // Each context sets a single field, so every case shows which one alone suppresses the text.
    const StatusContext idle{};
    StatusContext outgoing;
    outgoing.callStateWord = 3;
    StatusContext missed;
    missed.missedCallShown = true;
    StatusContext numberTyped;
    numberTyped.voiceViewHoldsNumber = true;
    StatusContext callUp;
    callUp.lastCallState = 134;
    StatusContext settingUp;
    settingUp.lastCallState = 131;
    StatusContext justIdle;
    justIdle.lastCallState = 130;
    StatusContext emptyLine;
    emptyLine.lineEmpty = true;

    // A call state word of 3, a shown missed call, a typed number, or a last call state of 134 or
    // 131 suppress the text; 130 does not. A repeated code is suppressed unless the line is empty.
    // The call-up context clears the stored code, the outgoing one does not, and unknown codes are
    // not stored.
    const Case cases[] = {
        {"0", {}, 0, idle, " "},
        {"1", {}, 1, idle, "\nNVO"},
        {"2", {}, 2, idle, "\nNVO"},
        {"3", {}, 3, idle, " "},
        {"4", {}, 4, idle, "Modem \nReset"},
        {"5", {}, 5, idle, "Initialize"},
        {"unknown code", {}, 6, idle, std::nullopt},
        {"outgoing call", {}, 5, outgoing, std::nullopt},
        {"missed call shown", {}, 5, missed, std::nullopt},
        {"number typed", {}, 5, numberTyped, std::nullopt},
        {"call up", {}, 5, callUp, std::nullopt},
        {"call being set up", {}, 5, settingUp, std::nullopt},
        {"call state 130 is idle", {}, 5, justIdle, "Initialize"},
        {"unchanged", {{5, idle}}, 5, idle, std::nullopt},
        {"unchanged but the line is empty", {{5, idle}}, 5, emptyLine, "Initialize"},
        {"changed", {{5, idle}}, 4, idle, "Modem \nReset"},
        {"a call forgets the code", {{5, idle}, {5, callUp}}, 5, idle, "Initialize"},
        {"an outgoing call does not", {{5, idle}, {5, outgoing}}, 5, idle, std::nullopt},
        {"an unknown code is not remembered", {{5, idle}, {9, idle}}, 5, idle, std::nullopt},
    };
    for (const Case& c : cases) {
        CIndicatorBoard board;
        for (const auto& [code, ctx] : c.before)
            board.StatusLineText(static_cast<std::uint8_t>(code), ctx);
        EXPECT_EQ(board.StatusLineText(static_cast<std::uint8_t>(c.code), c.ctx), c.text) << c.name;
    }

    // The status code is stored as indicator 1, so Last and Forget reach it like any other
    // indicator.
    CIndicatorBoard board;
    board.StatusLineText(4, idle);
    EXPECT_EQ(board.Last(1), 4);
    board.Forget(1);
    EXPECT_EQ(board.StatusLineText(4, idle), "Modem \nReset");
}

TEST(IndicatorBoard, DataRateTooltip)
{
    struct Case {
        int connectionState;
        int kind;
        std::string text;
    };
    // Only connection state 2 gives a tooltip: kind 2 names 1X, and kinds 0 and 1 name EVDO.
    const Case cases[] = {
        {2, 2, "1X Data Rate bar"}, {2, 0, "EVDO Data Rate bar"}, {2, 1, "EVDO Data Rate bar"},
        {1, 2, ""}, {4, 2, ""}, {0, 0, ""}, {5, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CIndicatorBoard::DataRateTooltip(static_cast<std::uint8_t>(c.connectionState),
                                                   static_cast<std::uint8_t>(c.kind)),
                  c.text)
            << "state " << c.connectionState << ", kind " << c.kind;
}

}  // namespace
}  // namespace brivex
