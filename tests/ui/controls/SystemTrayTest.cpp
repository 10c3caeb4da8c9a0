/*
 * Checks the tray wrapper against a fake clock. The fixture builds the tray under a hidden owner
 * widget and sends its time queries to a plain counter, so an animation is driven by setting that
 * counter and calling the tick handler directly. The tests cover the tooltip and icon when there
 * is no notification area, the four-entry context menu and the command ids its actions emit,
 * double-click sending the chosen default item, and timed and endless icon animations that give
 * the original icon back when they end.
 */
#include "ui/controls/CColorMenu.h"
#include "ui/controls/CSystemTray.h"

#include <QAction>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

namespace brivex {
namespace {

// Each call builds a new QIcon, so its cacheKey identifies that one icon and lets the tests tell
// frames and the own icon apart.
QIcon Solid(const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

struct Fixture {
    QWidget owner;
    CSystemTray tray{&owner};
    // Fake time that the tray reads through SetClock; tests move it by hand instead of waiting,
    // and the animation test measures its end from this start of 1000.
    qint64 now = 1000;
    QIcon own = Solid(Qt::white);
    Fixture() {
        // Installed before Create, so every time the tray takes comes from now.
        tray.SetClock([this] { return now; });
        tray.Create(own, "Brivex USB Modem");
    }
};

TEST(SystemTray, WorksWithoutANotificationArea) {
    Fixture f;  // the offscreen desktop has none
    EXPECT_EQ(f.tray.TooltipText(), "Brivex USB Modem");
    // A matching cacheKey shows the tray still holds the icon passed to Create.
    EXPECT_EQ(f.tray.Icon().cacheKey(), f.own.cacheKey());
    f.tray.Remove();
    EXPECT_FALSE(f.tray.IsShown());
}

TEST(SystemTray, MenuRestoresOpensThePhonebookAndExits) {
    Fixture f;
    const QList<QAction*> items = f.tray.Menu()->actions();
    // Two commands, a separator and Exit; each command action carries its command id in data().
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items.at(0)->text(), "Restore");
    EXPECT_EQ(items.at(0)->data().toInt(), CSystemTray::kRestoreCommand);
    EXPECT_EQ(items.at(1)->text(), "Phonebook");
    EXPECT_EQ(items.at(1)->data().toInt(), CSystemTray::kPhonebookCommand);
    EXPECT_TRUE(items.at(2)->isSeparator());
    EXPECT_EQ(items.at(3)->text(), "Exit !");
    EXPECT_EQ(items.at(3)->data().toInt(), CSystemTray::kExitCommand);
    // Restore is the menu's default action.
    EXPECT_EQ(f.tray.Menu()->defaultAction(), items.at(0));

    // Each triggered action emits Command with its own id, in trigger order.
    QSignalSpy commands(&f.tray, &CSystemTray::Command);
    items.at(3)->trigger();
    items.at(1)->trigger();
    ASSERT_EQ(commands.count(), 2);
    EXPECT_EQ(commands.at(0).at(0).toInt(), CSystemTray::kExitCommand);
    EXPECT_EQ(commands.at(1).at(0).toInt(), CSystemTray::kPhonebookCommand);

    // A Context activation pops the menu up; it is hidden again so no popup stays open after the
    // test.
    f.tray.OnActivated(QSystemTrayIcon::Context);
    EXPECT_TRUE(f.tray.Menu()->isVisible());
    f.tray.Menu()->hide();
}

TEST(SystemTray, DoubleClickSendsTheDefaultItem) {
    // item is a menu position when byPosition is true, otherwise a command id.
    struct Case {
        int item;
        bool byPosition;
        int command;  // 0: nothing is sent
    };
    // Position 2 is the separator and 9 is past the end, so neither sends anything; the fourth
    // case picks Exit by its command id instead of its position.
    const Case cases[] = {
        {0, true, CSystemTray::kRestoreCommand}, {3, true, CSystemTray::kExitCommand},
        {1, true, CSystemTray::kPhonebookCommand},
        {CSystemTray::kExitCommand, false, CSystemTray::kExitCommand}, {2, true, 0}, {9, true, 0},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.tray.SetMenuDefaultItem(c.item, c.byPosition);
        QSignalSpy commands(&f.tray, &CSystemTray::Command);
        f.tray.OnActivated(QSystemTrayIcon::DoubleClick);
        if (c.command == 0) {
            EXPECT_EQ(commands.count(), 0) << "item " << c.item;
        } else {
            ASSERT_EQ(commands.count(), 1) << "item " << c.item;
            EXPECT_EQ(commands.at(0).at(0).toInt(), c.command);
        }
    }
}

TEST(SystemTray, AnimationCyclesAndGivesTheIconBackWhenItsTimeIsUp) {
    Fixture f;
    const QList<QIcon> frames = {Solid(Qt::red), Solid(Qt::green), Solid(Qt::blue)};
    // Three frames, 500 between frames, duration 2; the check below ends it 2000 after the start.
    f.tray.StartAnimation(frames, 500, 2);
    EXPECT_TRUE(f.tray.IsAnimating());
    // At 400, 800, 1200 and 1600 after the start, elapsed / 500 gives 0, 1, 2 and 3, and 3 modulo
    // three frames wraps back to frame 0.
    const int expected[] = {0, 1, 2, 0};
    for (int frame : expected) {
        f.now += 400;
        f.tray.OnAnimationTick();
        EXPECT_EQ(f.tray.Icon().cacheKey(), frames.at(frame).cacheKey()) << "frame " << frame;
    }
    // 2000 after the start the duration is used up, so this tick stops the animation and restores
    // the own icon.
    f.now = 1000 + 2000;
    f.tray.OnAnimationTick();
    EXPECT_FALSE(f.tray.IsAnimating());
    EXPECT_EQ(f.tray.Icon().cacheKey(), f.own.cacheKey());
}

TEST(SystemTray, EndlessAnimationStopsOnRequestAndRestartKeepsTheOwnIcon) {
    Fixture f;
    const QList<QIcon> frames = {Solid(Qt::red), Solid(Qt::green)};
    // Duration 0 sets no end time, so even a million later the animation still runs.
    f.tray.StartAnimation(frames, 500, 0);
    f.now += 1000000;
    f.tray.OnAnimationTick();
    EXPECT_TRUE(f.tray.IsAnimating()) << "no duration: runs until stopped";
    // A second start first stops the running one, so the own icon is kept.
    f.tray.StartAnimation({Solid(Qt::blue)}, 500, 0);
    f.tray.OnAnimationTick();
    f.tray.StopAnimation();
    EXPECT_FALSE(f.tray.IsAnimating());
    // Because the second start stopped the first, the remembered icon is still the own one, not a
    // frame.
    EXPECT_EQ(f.tray.Icon().cacheKey(), f.own.cacheKey());
}

}  // namespace
}  // namespace brivex
