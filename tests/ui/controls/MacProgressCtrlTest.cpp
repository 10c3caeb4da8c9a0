/*
 * Tests CMacProgressCtrl, a progress bar drawn in five shades derived from one base colour. The
 * colour arithmetic (Lighter, Darker, Shades, ShadowMidTone) and FilledLength are checked as
 * static functions with worked values. Position clamping, step wrapping and the indeterminate
 * phase counter are checked on a live control. Two rendering tests then grab the bar and check
 * where the base shades appear and that the stripes move as the phase advances.
 */
#include "ui/controls/CMacProgressCtrl.h"
#include "ui/controls/ControlStyle.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdint>

namespace brivex {
namespace {

TEST(MacProgressCtrl, ShadesMoveOnlyChannelsThatStayInRange) {
    struct Case {
        std::uint32_t base, lighter, darker;
    };
    // Each channel moves by 0x33 (51) only when the result stays in 0..255. In 0xFFCC99,
    // lightening leaves 0xFF alone and lifts 0xCC to 0xFF and 0x99 to 0xCC, giving 0xFFFFCC.
    const Case cases[] = {
        {0xFFCC99, 0xFFFFCC, 0xCC9966},  // blue stays when lightening
        {0x000000, 0x333333, 0x000000},
        {0xFFFFFF, 0xFFFFFF, 0xCCCCCC},
        {0xCDCCCB, 0xCDFFFE, 0x9A9998},  // 0xCD + 51 = 256 overflows: left alone
        {0x323334, 0x656667, 0x320001},  // 0x32 < 51: left alone when darkening
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CMacProgressCtrl::Lighter(c.base), c.lighter) << std::hex << c.base;
        EXPECT_EQ(CMacProgressCtrl::Darker(c.base), c.darker) << std::hex << c.base;
    }
    // The shade array is three successive lightenings followed by two successive darkenings of the
    // base. In the last shade, 0x00 cannot be darkened and stays as it is.
    const auto shades = CMacProgressCtrl::Shades(0x996633);
    EXPECT_EQ(shades[0], 0xCC9966u);
    EXPECT_EQ(shades[1], 0xFFCC99u);
    EXPECT_EQ(shades[2], 0xFFFFCCu);
    EXPECT_EQ(shades[3], 0x663300u);
    EXPECT_EQ(shades[4], 0x330000u);
}

TEST(MacProgressCtrl, ShadowMidToneIsHalfWayPerChannel) {
    EXPECT_EQ(CMacProgressCtrl::ShadowMidTone(0x808080, 0x000000), 0x404040u);
    EXPECT_EQ(CMacProgressCtrl::ShadowMidTone(0x000000, 0x808080), 0x404040u);
    // Halves are not rounded the same way in every channel: 0xFF to 0x00 gives 0x80, while 0x00 to
    // 0xFF gives 0x7F.
    EXPECT_EQ(CMacProgressCtrl::ShadowMidTone(0xFF0010, 0x00FF30), 0x807F20u);
}

TEST(MacProgressCtrl, FilledLengthFollowsPositionWithinRange) {
    struct Case {
        int length, lower, upper, pos, filled;
    };
    // 168 × 50 / 100 = 84. Positions past upper are clamped, an empty range fills nothing, and
    // -50..50 at 0 is half of 100. In the last row, 100 × 1000000000 does not fit in an int, so it
    // checks the computation does not overflow.
    const Case cases[] = {
        {168, 0, 100, 50, 84}, {168, 0, 100, 0, 0},    {168, 0, 100, 100, 168}, {168, 0, 100, 250, 168},
        {100, -50, 50, 0, 50}, {100, 10, 10, 10, 0},   {0, 0, 100, 50, 0},      {100, 0, 2000000000, 1000000000, 50},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CMacProgressCtrl::FilledLength(c.length, c.lower, c.upper, c.pos), c.filled)
            << c.length << " " << c.lower << ".." << c.upper << " @" << c.pos;
    }
}

TEST(MacProgressCtrl, PositionStaysInRangeAndStepWraps) {
    CMacProgressCtrl bar;
    bar.SetRange(0, 10);
    bar.SetPos(42);
    EXPECT_EQ(bar.Pos(), 10);
    bar.SetPos(-3);
    EXPECT_EQ(bar.Pos(), 0);
    bar.SetStep(4);
    // StepIt returns the position before the step, 0, and moves it to 4. A second step gives 8.
    EXPECT_EQ(bar.StepIt(), 0);
    bar.StepIt();
    EXPECT_EQ(bar.Pos(), 8);
    // 8 + 4 = 12 passes the upper bound of 10 and wraps round to 2.
    bar.StepIt();
    EXPECT_EQ(bar.Pos(), 2) << "past the end starts over";
    // Like StepIt, OffsetPos returns the old position, 2, before moving it to 5.
    EXPECT_EQ(bar.OffsetPos(3), 2);
    EXPECT_EQ(bar.Pos(), 5);
}

TEST(MacProgressCtrl, IndeterminatePhaseRunsModuloTwenty) {
    CMacProgressCtrl bar;
    bar.SetIndeterminate(true);
    for (int i = 0; i < 19; ++i) {
        bar.OnPhaseTick();
    }
    EXPECT_EQ(bar.Phase(), 19);
    bar.OnPhaseTick();
    EXPECT_EQ(bar.Phase(), 0);
    bar.OnPhaseTick();
    // Turning indeterminate mode off resets the phase to 0, even though one tick had moved it to
    // 1.
    bar.SetIndeterminate(false);
    EXPECT_EQ(bar.Phase(), 0);
}

// Accepts the base itself or any of its five shades, since the filled part may be drawn in any of
// them.
bool IsBarColour(const QColor& c, std::uint32_t base) {
    const auto shades = CMacProgressCtrl::Shades(base);
    const std::uint32_t seen = ToColorRef(c);
    if (seen == base) {
        return true;
    }
    for (std::uint32_t s : shades) {
        if (seen == s) {
            return true;
        }
    }
    return false;
}

TEST(MacProgressCtrl, DrawsTheFilledPartInTheBaseShades) {
    const std::uint32_t base = 0xD6A800;  // the main window's RGB(0, 168, 214)
    for (bool vertical : {false, true}) {
        CMacProgressCtrl bar;
        bar.resize(vertical ? 12 : 170, vertical ? 170 : 12);
        bar.SetVertical(vertical);
        bar.SetBarColor(base);
        bar.SetRange(0, 100);
        bar.SetPos(50);
        const QImage image = bar.grab().toImage();
        // Filled: the left half (horizontal) or the lower half (vertical).
        const QPoint filled = vertical ? QPoint(6, 130) : QPoint(40, 6);
        const QPoint empty = vertical ? QPoint(6, 40) : QPoint(130, 6);
        EXPECT_TRUE(IsBarColour(image.pixelColor(filled), base)) << "vertical " << vertical;
        EXPECT_FALSE(IsBarColour(image.pixelColor(empty), base)) << "vertical " << vertical;
    }
}

TEST(MacProgressCtrl, StripesMoveWithThePhase) {
    CMacProgressCtrl bar;
    bar.resize(170, 12);
    bar.SetBarColor(0xD6A800);
    bar.SetIndeterminate(true);
    const QImage before = bar.grab().toImage();
    for (int i = 0; i < 5; ++i) {
        bar.OnPhaseTick();
    }
    // Five ticks move the phase to 5, so a whole-image comparison is enough to show the stripes
    // were redrawn in a new place.
    EXPECT_NE(bar.grab().toImage(), before);
}

}  // namespace
}  // namespace brivex
