/*
 * Tests two list controls. CHListBox tracks a horizontal extent, which is the width of its widest
 * line plus some margin, and feeds it to the horizontal scroll bar. CColorListBox draws each line
 * in its own 0x00BBGGRR colour through CColorItemDelegate. The extent is compared against a fresh
 * list built from the expected remaining lines, since its exact padding is not fixed here. The
 * colour choice is checked as a pure function, ColoursFor, and then by sampling a grabbed
 * viewport.
 */
#include "ui/controls/CColorItemDelegate.h"
#include "ui/controls/CColorListBox.h"
#include "ui/controls/CHListBox.h"

#include <QImage>
#include <QCoreApplication>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace brivex {
namespace {

const QString kShort = "12:00:01 LEVEL_ST  :    42  short";
const QString kLong = "12:00:02 LEVEL_DM  :  1200  CEngine.cpp           a much longer record line of the worker";

// The extent a fresh list reaches with exactly these lines.
int ExtentOf(const QStringList& lines) {
    CHListBox fresh;
    for (const QString& line : lines) {
        fresh.AddString(line);
    }
    return fresh.HorizontalExtent();
}

TEST(HListBox, ExtentFollowsTheWidestLine) {
    CHListBox list;
    EXPECT_EQ(list.HorizontalExtent(), 0);
    list.AddString(kShort);
    const int shortExtent = list.HorizontalExtent();
    // The extent is strictly wider than the text's advance, which shows a margin is added.
    EXPECT_GT(shortExtent, list.fontMetrics().horizontalAdvance(kShort));
    list.AddString(kLong);
    const int longExtent = list.HorizontalExtent();
    EXPECT_GT(longExtent, shortExtent);
    list.InsertString(0, "x");
    EXPECT_EQ(list.HorizontalExtent(), longExtent) << "a shorter line does not narrow it";

    // Removing the widest line measures the rest again.
    EXPECT_TRUE(list.DeleteString(2));
    EXPECT_EQ(list.HorizontalExtent(), ExtentOf({"x", kShort}));
    EXPECT_FALSE(list.DeleteString(7));
    list.ResetContent();
    EXPECT_EQ(list.HorizontalExtent(), 0);
}

TEST(HListBox, LinesAddedThroughTheListApiCountToo) {
    CHListBox list;
    list.addItem(kLong);
    EXPECT_EQ(list.HorizontalExtent(), ExtentOf({kLong}));
    // takeItem hands ownership of the item to the caller, hence the delete. The extent falls back
    // to 0 with the list empty.
    delete list.takeItem(0);
    EXPECT_EQ(list.HorizontalExtent(), 0);
}

TEST(HListBox, NarrowListScrollsToTheEndOfTheWidestLine) {
    CHListBox list;
    list.resize(120, 80);
    list.show();
    list.AddString(kLong);
    // Processing events lets the scroll bar range update before it is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), list.HorizontalExtent() - list.viewport()->width());
}

TEST(ColorListBox, LineColoursFollowSelectionAndState) {
    const QPalette pal;
    struct Case {
        std::uint32_t colour;
        bool selected, enabled;
        QColor fill, text;
    };
    // A non-zero colour unselected fills black and writes in that colour. Selected, it fills with
    // the colour and writes in its inverse, so red gives cyan text. Disabled, it writes gray.
    // Colour 0 falls back to the palette, with an invalid QColor meaning no fill.
    const Case cases[] = {
        {0x0000FF, false, true, Qt::black, QColor(255, 0, 0)},
        {0x0000FF, true, true, QColor(255, 0, 0), QColor(0, 255, 255)},
        {0x00FF00, false, false, Qt::black, Qt::gray},
        {0, false, true, QColor(), pal.color(QPalette::Text)},
        {0, true, true, pal.color(QPalette::Highlight), pal.color(QPalette::HighlightedText)},
        {0, false, false, QColor(), pal.color(QPalette::Disabled, QPalette::Text)},
    };
    for (const auto& c : cases) {
        const auto got = CColorItemDelegate::ColoursFor(c.colour, c.selected, c.enabled, pal);
        EXPECT_EQ(got.fill, c.fill) << std::hex << c.colour << " selected " << c.selected;
        EXPECT_EQ(got.text, c.text) << std::hex << c.colour << " selected " << c.selected;
    }
}

TEST(ColorListBox, SelectedLineIsFilledWithItsColour) {
    CColorListBox list;
    list.resize(200, 100);
    list.AddColorString("first", 0x00FF00);
    list.AddColorString("second\twith a tab", 0x0000FF);
    list.SetTabStop(40);
    // Out-of-range rows read as colour 0, and setting them returns false.
    EXPECT_EQ(list.ItemColor(1), 0x0000FFu);
    EXPECT_EQ(list.ItemColor(5), 0u);
    EXPECT_FALSE(list.SetItemColor(5, 1));
    list.show();
    list.setCurrentRow(1);
    const QRect row = list.visualItemRect(list.item(1));
    const QImage image = list.viewport()->grab().toImage();
    // Pixels are sampled 3 px from the row's right edge, away from the text, so only the fill is
    // read: red for the selected row and black for the other.
    EXPECT_EQ(image.pixelColor(row.right() - 3, row.center().y()), QColor(255, 0, 0));
    const QRect other = list.visualItemRect(list.item(0));
    EXPECT_EQ(image.pixelColor(other.right() - 3, other.center().y()), QColor(Qt::black));
}

}  // namespace
}  // namespace brivex
