/*
 * Tests the label control's text handling and painting. SetText takes the text and two flags, wrap
 * and notice. Wrapping splits a text into 16-character lines and turns off notice handling. An
 * unwrapped notice longer than sixteen characters scrolls as a marquee, and unless it is a call
 * text it gets a pending clear that empties the label. Marquee and clear steps are driven by
 * calling the tick handlers directly, and one test lets the real timer move the marquee. The
 * painting tests grab the widget and read pixels to check the background fill, the gradient,
 * transparency and text alignment.
 */
#include "ui/controls/CTextStatic.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace brivex {
namespace {

const QString kLong = "Connecting to the network, please wait..";  // 40 characters

TEST(TextStatic, WrapsIntoSixteenCharacterLinesUnlessTold) {
    struct Case {
        QString text;
        bool wrap;
        QString expected;
    };
    // ABCDEFGHIJKLMNOPQ has 17 characters, so wrapping gives 16 and then Q; 34 characters give two
    // full lines plus XY. The text that already holds a line break comes back unchanged, and the
    // same 17 characters without wrap stay on one line.
    const Case cases[] = {
        {"Initialize", true, "Initialize"},
        {"ABCDEFGHIJKLMNOP", true, "ABCDEFGHIJKLMNOP"},
        {"ABCDEFGHIJKLMNOPQ", true, "ABCDEFGHIJKLMNOP\nQ"},
        {"0123456789abcdef0123456789abcdefXY", true, "0123456789abcdef\n0123456789abcdef\nXY"},
        {"Modem \nReset and a long second line", true, "Modem \nReset and a long second line"},
        {"ABCDEFGHIJKLMNOPQ", false, "ABCDEFGHIJKLMNOPQ"},
        {"", true, ""},
    };
    for (const auto& c : cases) {
        CTextStatic label;
        // Flags are wrap, then notice; with notice off neither a marquee nor a clear is set up.
        label.SetText(c.text, c.wrap, false);
        EXPECT_EQ(label.Text(), c.expected) << c.text.toStdString();
        // Screen readers get the text as given, not its wrapped lines.
        EXPECT_EQ(label.accessibleName(), c.text) << c.text.toStdString();
        EXPECT_FALSE(label.IsMarqueeRunning());
        EXPECT_FALSE(label.IsClearPending());
    }
}

TEST(TextStatic, LongNoticeScrollsAndClearsAfterItsTimeOut) {
    CTextStatic label;
    label.SetText(kLong, false, true);
    EXPECT_TRUE(label.IsMarqueeRunning());
    EXPECT_TRUE(label.IsClearPending());
    // The marquee loops the text followed by four spaces, 44 characters in all.
    const QString loop = kLong + "    ";
    EXPECT_EQ(label.ShownText(), loop);
    label.OnMarqueeTick();
    // Each tick moves the first character to the end.
    EXPECT_EQ(label.ShownText(), loop.mid(1) + loop.left(1));
    // Together with the tick above this makes 44 ticks, one whole turn of the loop.
    for (int i = 1; i < loop.size(); ++i) {
        label.OnMarqueeTick();
    }
    EXPECT_EQ(label.ShownText(), loop) << "a full turn comes back to the start";

    // Firing the clear ends the notice: the text is emptied and the marquee stops.
    label.OnClearTick();
    EXPECT_EQ(label.Text(), "");
    EXPECT_EQ(label.ShownText(), "");
    EXPECT_FALSE(label.IsMarqueeRunning());
    EXPECT_FALSE(label.IsClearPending());
}

TEST(TextStatic, CallTextsAndEmptyTextsStay) {
    struct Case {
        QString text;
        bool clears;
    };
    // Texts that begin with Incoming call, Outgoing call, Redirected call or Call Waiting, and the
    // empty text, get no clear; Missed call and Connected do, and a leading space defeats the
    // prefix match.
    const Case cases[] = {
        {"Incoming call\n0123456789", false},
        {"Outgoing call\n5551234 dialling the number", false},
        {"Redirected call", false},
        {"Call Waiting\n0101", false},
        {"", false},
        {"Missed call\n0123456", true},
        {"Connected", true},
        {" Incoming call", true},  // only a text that begins with it
    };
    for (const auto& c : cases) {
        CTextStatic label;
        label.SetText(c.text, false, true);
        EXPECT_EQ(label.IsClearPending(), c.clears) << c.text.toStdString();
        // IsCallText is true exactly for the non-empty texts that stay.
        EXPECT_EQ(CTextStatic::IsCallText(c.text), !c.clears && !c.text.isEmpty()) << c.text.toStdString();
    }
}

TEST(TextStatic, MarqueeOnlyAboveSixteenCharacters) {
    struct Case {
        QString text;
        bool scrolls;
    };
    // 16 characters do not scroll and 17 do; a call text over 16 scrolls even though it is never
    // cleared.
    const Case cases[] = {{"0123456789abcdef", false}, {"0123456789abcdefg", true}, {"Incoming call\n0123", true}};
    for (const auto& c : cases) {
        CTextStatic label;
        label.SetText(c.text, false, true);
        EXPECT_EQ(label.IsMarqueeRunning(), c.scrolls) << c.text.toStdString();
    }
}

TEST(TextStatic, RepeatedNoticeKeepsScrollingAndRestartsItsTimeOut) {
    CTextStatic label;
    label.SetText(kLong, false, true);
    label.OnMarqueeTick();
    label.OnMarqueeTick();
    const QString moved = label.ShownText();
    // The same notice again leaves the marquee where it was, and the clear is still pending.
    label.SetText(kLong, false, true);
    EXPECT_EQ(label.ShownText(), moved) << "the same notice does not restart the marquee";
    EXPECT_TRUE(label.IsClearPending());

    // Disconnected has 12 characters, no more than 16, so the marquee stops and the plain text
    // shows.
    label.SetText("Disconnected", false, true);
    EXPECT_FALSE(label.IsMarqueeRunning()) << "a short notice stops the marquee";
    EXPECT_EQ(label.ShownText(), "Disconnected");
}

TEST(TextStatic, PlainTextEndsANoticeAndIsNeverCleared) {
    CTextStatic label;
    label.SetText(kLong, false, true);
    // A text that is not a notice cancels both the marquee and the pending clear, so the clear
    // tick after it changes nothing.
    label.SetText("Initialize", true, false);
    EXPECT_FALSE(label.IsMarqueeRunning());
    EXPECT_FALSE(label.IsClearPending());
    label.OnClearTick();
    EXPECT_EQ(label.Text(), "Initialize");

    // A notice that gets wrapped follows no notice rules either.
    label.SetText(kLong, true, true);
    EXPECT_FALSE(label.IsMarqueeRunning());
    EXPECT_FALSE(label.IsClearPending());
    EXPECT_EQ(label.Text(), CTextStatic::Wrap(kLong));

    // After a clear the same notice counts as new again.
    label.SetText(kLong, false, true);
    // The clear forgets the last notice, so the same text afterwards counts as new and starts the
    // marquee again.
    label.OnClearTick();
    label.SetText(kLong, false, true);
    EXPECT_TRUE(label.IsMarqueeRunning());
}

TEST(TextStatic, RunningMarqueeMovesByItself) {
    CTextStatic label;
    label.SetText(kLong, false, true);
    const QString start = label.ShownText();
    // Waits up to 5000 ms for the control's own timer to shift the shown text.
    EXPECT_TRUE(QTest::qWaitFor([&] { return label.ShownText() != start; }, 5000));
}

TEST(TextStatic, OverlongTextIsCut) {
    CTextStatic label;
    label.SetText(QString(3000, 'x'), false, false);
    // The 3000 characters are cut to kMaxTextLength.
    EXPECT_EQ(label.Text().size(), CTextStatic::kMaxTextLength);
}

// Leftmost and rightmost columns holding a text pixel (dark on white).
std::pair<int, int> InkColumns(const QImage& image) {
    // Starts as an empty range, left past the right edge and right at -1, so right < left means no
    // ink was found.
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A gray value below 128 counts as ink against the white background.
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

TEST(TextStatic, PaintsBackgroundAndAlignsText) {
    struct Case {
        int alignment;
        int format;
        bool nearLeft, nearRight;
    };
    // The label is 200 wide, and ink within 20 of an edge counts as near it; centred text is near
    // neither. Custom alignment takes its placement from the custom format, and a format of 0
    // lands at the left.
    const Case cases[] = {
        {CTextStatic::kAlignLeft, 0, true, false},
        {CTextStatic::kAlignRight, 0, false, true},
        {CTextStatic::kAlignCentre, 0, false, false},
        {CTextStatic::kAlignCustom, CTextStatic::kFormatRight | CTextStatic::kFormatVCentre, false, true},
        {CTextStatic::kAlignCustom, 0, true, false},
    };
    for (const auto& c : cases) {
        CTextStatic label;
        label.resize(200, 20);
        // 0xFFFFFF is white in either byte order, so dark ink stands out.
        label.SetBackgroundColor(0xFFFFFF);
        label.SetAlignment(c.alignment);
        label.SetCustomFormat(c.format);
        label.SetText("WWW", true, false);
        const auto [left, right] = InkColumns(label.grab().toImage());
        ASSERT_GE(right, left) << "text drawn, alignment " << c.alignment;
        EXPECT_EQ(left < 20, c.nearLeft) << "alignment " << c.alignment << " left " << left;
        EXPECT_EQ(right > 180, c.nearRight) << "alignment " << c.alignment << " right " << right;
    }
}

TEST(TextStatic, FillsWithColourGradientOrNothing) {
    CTextStatic label;
    label.resize(40, 30);
    label.SetBackgroundColor(0x0000FF);  // red as 0x00BBGGRR
    // Pixel (1, 1) keeps off the edges.
    EXPECT_EQ(label.grab().toImage().pixelColor(1, 1), QColor(255, 0, 0));

    label.SetGradientColor(0xFF0000);  // blue
    label.SetGradient(true);
    const QImage gradient = label.grab().toImage();
    // The gradient runs from the background colour at the top row to the gradient colour at the
    // bottom row 29: red above, blue below.
    EXPECT_GT(gradient.pixelColor(1, 0).red(), 200);
    EXPECT_GT(gradient.pixelColor(1, 29).blue(), 200);

    QWidget parent;
    parent.resize(60, 40);
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 0));
    parent.setPalette(pal);
    auto* glass = new CTextStatic(&parent);
    glass->resize(40, 30);
    // A transparent label paints no background, so the parent's green shows through at (1, 1).
    glass->SetTransparent(true);
    parent.show();
    EXPECT_EQ(parent.grab().toImage().pixelColor(1, 1), QColor(0, 128, 0));
}

}  // namespace
}  // namespace brivex
