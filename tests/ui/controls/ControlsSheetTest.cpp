/*
 * Builds one window holding every control in the library, styled the way the application uses it,
 * and saves a screenshot for people to look at; it asserts nothing about how the controls look.
 * The test runs only when BRIVEX_SCREENSHOT_DIR names a folder, so normal test runs skip it.
 * Buttons, text statics, edits, progress bars, list boxes and a table with the custom header are
 * placed by absolute geometry on a 420×420 sheet. The sheet is grabbed once it is shown. The menu
 * is then grabbed on its own and painted into that image before it is written to disk.
 */
#include "ui/controls/CColorListBox.h"
#include "ui/controls/CColorMenu.h"
#include "ui/controls/CEditEx.h"
#include "ui/controls/CHListBox.h"
#include "ui/controls/CHoverButton.h"
#include "ui/controls/CMacProgressCtrl.h"
#include "ui/controls/CTextStatic.h"
#include "ui/controls/CUserHeaderCtrl.h"
#include "ui/skin/CSkin.h"

#include <QDir>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>

namespace brivex {
namespace {

// One sheet with every control in its usual dress, for looking at.
TEST(ControlsSheet, SavesAScreenshotOfEveryControl) {
    const char* dir = std::getenv("BRIVEX_SCREENSHOT_DIR");
    // GTEST_SKIP returns from the test body, so nothing below runs and no directory is created
    // when the variable is missing.
    if (dir == nullptr) {
        GTEST_SKIP() << "BRIVEX_SCREENSHOT_DIR is not set";
    }
    QWidget sheet;
    sheet.resize(420, 420);
    sheet.setAutoFillBackground(true);
    // The sheet fills its own background from the Window role, so the pale backdrop shows behind
    // controls that draw transparently.
    QPalette pal = sheet.palette();
    pal.setColor(QPalette::Window, QColor(0xE8, 0xEE, 0xF4));
    sheet.setPalette(pal);

    // These are skin bitmap ids, loaded in order from left to right along the top row.
    const int buttons[] = {145, 146, 339, 147, 148, 151};
    int x = 10;
    for (int id : buttons) {
        auto* button = new CHoverButton(&sheet);
        button->move(x, 10);
        button->LoadBitmap(id);
        // The width is read only after LoadBitmap, because loading is what sizes the button to one
        // frame; this leaves an 8 px gap between buttons.
        x += button->width() + 8;
    }

    auto* status = new CTextStatic(&sheet);
    status->setGeometry(10, 60, 127, 40);
    status->SetText("Connected to the network", true, false);
    auto* notice = new CTextStatic(&sheet);
    notice->setGeometry(150, 60, 127, 17);
    notice->SetText("Your request is sent.", false, true);
    // The tick is called directly because the sheet is grabbed immediately afterwards, with no
    // event loop running to drive one.
    notice->OnMarqueeTick();
    auto* gradient = new CTextStatic(&sheet);
    gradient->setGeometry(290, 60, 120, 40);
    gradient->SetGradient(true);
    gradient->SetGradientColor(0xFFFFFF);
    gradient->SetTextColor(0x787878);
    gradient->SetAlignment(CTextStatic::kAlignLeft);
    gradient->SetText("Left, gradient", true, false);
    auto* glass = new CTextStatic(&sheet);
    glass->setGeometry(150, 80, 127, 17);
    glass->SetTransparent(true);
    glass->SetAlignment(CTextStatic::kAlignRight);
    glass->SetText("Transparent, right", false, false);

    auto* dial = new CEditEx(&sheet);
    dial->setGeometry(10, 110, 130, 24);
    dial->SetInputMode(CEditEx::kModeDial);
    dial->SetTextFont(-13, 600, "Courier");
    dial->SetText("+6281234567");
    auto* popup = new CEditEx(&sheet);
    popup->setGeometry(150, 110, 260, 60);
    popup->SetMultiLine(true);
    popup->SetReadOnly(true);
    // Colours passed to the controls are 0x00BBGGRR, so this value fills the field with RGB(0xDA,
    // 0xFE, 0xEF).
    popup->SetBackgroundColor(0xDAFEEF);
    popup->SetText("Your balance is 12000.\nValid until 31-12.");

    auto* progress = new CMacProgressCtrl(&sheet);
    progress->setGeometry(10, 180, 168, 10);
    progress->SetBarColor(0xD6A800);
    progress->SetPos(60);
    auto* busy = new CMacProgressCtrl(&sheet);
    busy->setGeometry(190, 180, 168, 10);
    busy->SetBarColor(0xD6A800);
    busy->SetIndeterminate(true);
    // One phase step is taken by hand so the indeterminate bar shows a shifted stripe pattern
    // instead of its starting one.
    busy->OnPhaseTick();

    auto* colours = new CColorListBox(&sheet);
    colours->setGeometry(10, 200, 190, 80);
    colours->AddColorString("Level ERR", 0x0000FF);
    colours->AddColorString("Level SMS", 0x00C000);
    colours->AddColorString("Level DM", 0xFF8000);
    colours->setCurrentRow(1);
    auto* log = new CHListBox(&sheet);
    log->setGeometry(210, 200, 200, 80);
    log->AddString("12:00:01 LEVEL_ST  :    42  CEngine.cpp          worker started");
    log->AddString("12:00:02 LEVEL_DM  :   118  CEngine.cpp          DM_GET_INFO");

    QStandardItemModel model(2, 3);
    model.setHorizontalHeaderLabels({"Index", "Name", "Number"});
    model.setItem(0, 1, new QStandardItem("Ann"));
    model.setItem(0, 2, new QStandardItem("0811234567"));
    auto* table = new QTableView(&sheet);
    table->setGeometry(10, 290, 260, 90);
    // The custom header is installed before the model so that the model's column labels are laid
    // out by it.
    table->setHorizontalHeader(new CUserHeaderCtrl(Qt::Horizontal, table));
    table->setModel(&model);

    sheet.show();
    QImage image = sheet.grab().toImage();
    // The menu has no parent, so the sheet's grab cannot contain it. It is laid out with
    // adjustSize and grabbed on its own.
    CColorMenu menu;
    menu.AddItem(32775, "Restore");
    menu.addSeparator();
    menu.AddItem(32776, "Exit !");
    menu.AddItem(1, "Disabled item", false);
    menu.adjustSize();
    {
        QPainter painter(&image);
        painter.drawPixmap(290, 290, menu.grab());
    }
    // mkpath also creates missing parent folders; ASSERT stops the test here, so no save is
    // attempted into a folder that could not be made.
    ASSERT_TRUE(QDir().mkpath(dir));
    EXPECT_TRUE(image.save(QString(dir) + "/controls.png"));
}

}  // namespace
}  // namespace brivex
