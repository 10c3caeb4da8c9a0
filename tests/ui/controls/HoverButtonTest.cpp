/*
 * Tests CHoverButton, a button that draws one frame from a horizontal image strip according to its
 * pressed, enabled, hovered and option state. FrameFor is checked as a pure function over a table
 * of states. The on-screen tests load a synthetic strip in which each frame is a single colour.
 * Grabbing the button and sampling its centre then tells which frame was drawn. The Fixture places
 * the button on a parent of known colour, so the magenta corner of each frame can be seen letting
 * that colour through. Further tests cover option bits, skin bitmap loading and the tooltip text.
 */
#include "ui/controls/CHoverButton.h"
#include "ui/skin/CSkin.h"

#include <QEnterEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace brivex {
namespace {

// Size of one frame of the synthetic strip. A button that loaded the strip should take exactly
// this size.
constexpr int kW = 12;
constexpr int kH = 10;
// One distinct colour per frame, so a grab tells which frame was drawn.
const std::vector<QColor> kFrameColours = {Qt::red, Qt::green, Qt::blue, Qt::yellow};

// Frames are laid side by side, so frame i covers x from i × 12 to i × 12 + 11. Frames beyond
// kFrameColours.size() would throw from at().
QPixmap Strip(int frames) {
    QPixmap strip(kW * frames, kH);
    QPainter painter(&strip);
    for (int i = 0; i < frames; ++i) {
        painter.fillRect(i * kW, 0, kW, kH, kFrameColours.at(static_cast<size_t>(i)));
    }
    // A magenta corner in every frame: it must let the parent show through.
    for (int i = 0; i < frames; ++i) {
        // The 3×3 magenta square sits in the top-left corner of each frame, well away from the
        // centre pixel that DrawnFrame samples.
        painter.fillRect(i * kW, 0, 3, 3, QColor(255, 0, 255));
    }
    return strip;
}

// Which frame's colour is at the button's centre, or -1.
int DrawnFrame(CHoverButton& button) {
    // The sample is at (6, 5), the centre of one frame, clear of the magenta corner.
    const QColor c = button.grab().toImage().pixelColor(kW / 2, kH / 2);
    for (size_t i = 0; i < kFrameColours.size(); ++i) {
        if (c == kFrameColours[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

struct Fixture {
    QWidget parent;
    CHoverButton* button;
    // Three frames are used unless the count is set. The count is set before the strip is loaded,
    // which is the order the four-frame size check below relies on.
    explicit Fixture(int frames = 3) {
        parent.resize(80, 60);
        parent.setAutoFillBackground(true);
        QPalette pal = parent.palette();
        // A dark colour unlike any frame or magenta, so a pixel of it in a grab can only come from
        // the parent.
        pal.setColor(QPalette::Window, QColor(10, 20, 30));
        parent.setPalette(pal);
        button = new CHoverButton(&parent);
        button->move(20, 15);
        if (frames != 3) {
            button->SetFrameCount(frames);
        }
        button->LoadStrip(Strip(frames));
        parent.show();
    }
    void Enter() {
        // The local position (2, 2) plus the button's offset (20, 15) gives the window position
        // (22, 17).
        QEnterEvent enter(QPointF(2, 2), QPointF(22, 17), QPointF(22, 17));
        QCoreApplication::sendEvent(button, &enter);
    }
    void Leave() {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
    }
};

TEST(HoverButton, FrameChoiceFollowsState) {
    struct Case {
        bool pressed, enabled, hovered;
        int options, frames, expected;
    };
    // Reading the rows: hover or a press shows frame 1, and a press without hover shows frame 2 on
    // a four-frame strip. Disabled shows frame 0 unless option 0x01 picks 2 or 0x10 picks 3, and
    // 0x10 wins when both are set. A pressed disabled button with 0x10 shows 2. A frame past the
    // strip's end falls back to the last one.
    const Case cases[] = {
        {false, true, false, 0, 3, 0},     {false, true, true, 0, 3, 1},      {true, true, true, 0, 3, 1},
        {true, true, false, 0, 4, 2},      {false, false, false, 0, 3, 0},    {false, false, true, 0, 3, 0},
        {false, false, false, 0x01, 3, 2}, {false, false, false, 0x10, 4, 3}, {false, false, false, 0x11, 4, 3},
        {true, false, false, 0x10, 4, 2},
        // A strip too short for the state's frame shows its last frame.
        {false, false, false, 0x10, 3, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CHoverButton::FrameFor(c.pressed, c.enabled, c.hovered, c.options, c.frames), c.expected)
            << "pressed " << c.pressed << " enabled " << c.enabled << " hovered " << c.hovered << " options "
            << c.options << " frames " << c.frames;
    }
}

TEST(HoverButton, ThreeFrameButtonDrawsSecondFrameOnHoverAndPress) {
    Fixture f;
    EXPECT_EQ(DrawnFrame(*f.button), 0);
    f.Enter();
    EXPECT_TRUE(f.button->IsHovered());
    EXPECT_EQ(DrawnFrame(*f.button), 1);
    f.Leave();
    EXPECT_FALSE(f.button->IsHovered());
    EXPECT_EQ(DrawnFrame(*f.button), 0);

    QSignalSpy clicked(f.button, &QAbstractButton::clicked);
    // The press gives no Enter event, yet a three-frame button still draws frame 1 while it is
    // held down.
    QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(DrawnFrame(*f.button), 1);
    QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(clicked.count(), 1);
    // After release the pointer is not counted as hovering, so frame 0 is drawn again.
    EXPECT_EQ(DrawnFrame(*f.button), 0);
}

TEST(HoverButton, DisabledButtonDrawsTheFrameItsOptionsName) {
    struct Case {
        int frames, options, expected;
    };
    // Rows are {frames, options, expected}. Option 0x01 on a four-frame strip still picks frame 2,
    // not the last frame.
    const Case cases[] = {{3, 0, 0}, {3, 0x01, 2}, {4, 0x10, 3}, {4, 0x01, 2}};
    for (const auto& c : cases) {
        Fixture f(c.frames);
        f.button->SetOptions(c.options);
        f.button->setEnabled(false);
        f.Enter();  // hovering a disabled button changes nothing
        EXPECT_EQ(DrawnFrame(*f.button), c.expected) << "frames " << c.frames << " options " << c.options;
    }
}

TEST(HoverButton, OptionsAddUpAndMinusOneClearsThem) {
    CHoverButton button;
    button.SetOptions(0x01);
    button.SetOptions(0x10);
    // SetOptions ORs each value in, so 0x01 and 0x10 add up to 0x11. Passing -1 is the only way
    // shown to reset them.
    EXPECT_EQ(button.Options(), 0x11);
    button.SetOptions(-1);
    EXPECT_EQ(button.Options(), 0);
}

TEST(HoverButton, TakesOneFrameSizeWithoutMovingAndMagentaIsTransparent) {
    Fixture f(4);
    // The button shrinks to one frame of the four-frame strip, 12×10, and keeps the position it
    // was moved to.
    EXPECT_EQ(f.button->size(), QSize(kW, kH));
    EXPECT_EQ(f.button->pos(), QPoint(20, 15));
    const QImage seen = f.parent.grab().toImage();
    // Parent pixel (21, 16) is button pixel (1, 1), inside frame 0's magenta corner, so the
    // parent's own colour must show there.
    EXPECT_EQ(seen.pixelColor(21, 16), QColor(10, 20, 30)) << "magenta must show the parent";
    EXPECT_EQ(seen.pixelColor(20 + kW / 2, 15 + kH / 2), QColor(Qt::red));

    // A null strip changes nothing.
    EXPECT_FALSE(f.button->LoadStrip(QPixmap()));
    EXPECT_EQ(f.button->size(), QSize(kW, kH));
}

TEST(HoverButton, LoadsSkinBitmapsAndRefusesUnknownIds) {
    // The strip is fetched directly so the expected button size can be worked out from it: a third
    // of its width and its full height.
    const QPixmap exit = CSkin::Bitmap(145);
    ASSERT_FALSE(exit.isNull()) << "the skin has the Exit button strip";
    CHoverButton button;
    button.move(163, 4);
    EXPECT_TRUE(button.LoadBitmap(145));
    EXPECT_EQ(button.size(), QSize(exit.width() / 3, exit.height()));
    EXPECT_EQ(button.pos(), QPoint(163, 4));
    // An unknown id returns false and leaves the size from the previous load.
    EXPECT_FALSE(button.LoadBitmap(-7));
    EXPECT_EQ(button.size(), QSize(exit.width() / 3, exit.height()));
}

TEST(HoverButton, TooltipTextBecomesTheTooltipAndTheAccessibleName) {
    CHoverButton button;
    button.SetTooltipText("Exit !");
    EXPECT_EQ(button.TooltipText(), "Exit !");
    EXPECT_EQ(button.toolTip(), "Exit !");
    EXPECT_EQ(button.accessibleName(), "Exit !");
}

}  // namespace
}  // namespace brivex
