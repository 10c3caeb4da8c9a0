/*
 * Tests CColorMenu, a menu whose items carry numeric command ids, and CUserHeaderCtrl, a table
 * header drawn in its own colours. For the menu, ItemFor looks up an action by its id. Triggering
 * that action emits CommandChosen with the id, and SetItemText rewrites the item at a position,
 * giving it a new id. Drawing is checked by grabbing the menu or header and sampling pixels at
 * fixed offsets into an item or section.
 */
#include "ui/controls/CColorMenu.h"
#include "ui/controls/CUserHeaderCtrl.h"

#include <QAction>
#include <QImage>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

namespace brivex {
namespace {

TEST(ColorMenu, ChoosingAnItemReportsItsCommand) {
    CColorMenu menu;
    menu.AddItem(32775, "Restore");
    menu.addSeparator();
    menu.AddItem(32776, "Exit !");
    // The spy is attached before any trigger, so chosen.at(n) lines up with the n-th command
    // reported.
    QSignalSpy chosen(&menu, &CColorMenu::CommandChosen);
    ASSERT_NE(menu.ItemFor(32776), nullptr);
    EXPECT_EQ(menu.ItemFor(99), nullptr);
    menu.ItemFor(32776)->trigger();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 32776);

    // A separator triggers nothing; renaming a position gives it a command.
    EXPECT_TRUE(menu.SetItemText(1, "Help", 1019));
    menu.ItemFor(1019)->trigger();
    EXPECT_EQ(chosen.at(1).at(0).toInt(), 1019);
    EXPECT_FALSE(menu.SetItemText(3, "none", 1));
}

TEST(ColorMenu, ItemsAreDrawnOnTheMenuFill) {
    CColorMenu menu;
    menu.AddItem(1, "Restore");
    menu.AddItem(2, "Disabled", false);
    menu.adjustSize();
    const QImage image = menu.grab().toImage();
    const QRect item = menu.actionGeometry(menu.actions().at(0));
    // The pixel is taken 2 px inside the first item's right edge, clear of its text, so it reads
    // the menu fill colour.
    EXPECT_EQ(image.pixelColor(item.right() - 2, item.center().y()), QColor(0xDA, 0xDB, 0xDD));
}

TEST(UserHeaderCtrl, SectionsArePaleYellowButtons) {
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({"Name", "Number"});
    QTableView table;
    auto* header = new CUserHeaderCtrl(Qt::Horizontal, &table);
    table.setHorizontalHeader(header);
    table.setModel(&model);
    table.resize(300, 120);
    table.show();
    const QImage image = header->grab().toImage();
    // The sample is 6 px into the first section, at half the header's height, so it reads the
    // section fill, not a border.
    const int x = header->sectionViewportPosition(0) + 6;
    EXPECT_EQ(image.pixelColor(x, header->height() / 2), QColor(0xFF, 0xFF, 0xB3));
    // The caption is drawn in its dark blue somewhere in the section.
    bool captionInk = false;
    for (int px = 0; px < header->sectionSize(0); ++px) {
        for (int py = 0; py < header->height(); ++py) {
            const QColor c = image.pixelColor(header->sectionViewportPosition(0) + px, py);
            // Ink is any pixel whose blue channel beats both red and green by more than 40, which
            // the pale yellow fill never does.
            captionInk = captionInk || (c.blue() > c.red() + 40 && c.blue() > c.green() + 40);
        }
    }
    EXPECT_TRUE(captionInk);
}

}  // namespace
}  // namespace brivex
