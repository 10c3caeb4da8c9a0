// The debug log's window: the level choice sets the mask, lines recorded on
// other threads reach the list, SAVE writes the file, and hiding the window
// switches the log off again.
#include "app/CDebugViews.h"
#include "support/EnvGuard.h"
#include "support/TempDir.h"
#include "ui/controls/CHListBox.h"
#include "ui/views/CDebugViewsWnd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace brivex::test {
namespace {

// CDebugViews is one process-wide instance. SetUp reloads its environment, destroys it, hides it
// and clears its lines, and TearDown destroys and hides it again, so no test inherits another's
// lines or mask.
class DebugViewsWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDebugViews& log = CDebugViews::Instance();
        log.ReloadEnvironment();
        log.Destroy();
        log.SetVisible(false);
        log.Clear();
    }
    void TearDown() override
    {
        CDebugViews::Instance().Destroy();
        CDebugViews::Instance().SetVisible(false);
    }

    // Lets queued calls reach the window until the condition holds (bounded wait).
    static bool WaitUntil(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Each pass handles events for up to 20 ms so that lines queued from other threads are
        // delivered. The condition is checked once more after the loop, so the result reflects the
        // final state.
        while (!condition() && std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }
    static bool WaitForLines(CDebugViewsWnd& wnd, int n)
    {
        // True once the list holds at least n rows.
        return WaitUntil([&] { return wnd.List()->count() >= n; });
    }

    // setCurrentIndex does not emit activated, so it is emitted by hand as a user's choice would
    // be. That also works when the index does not change.
    static void Choose(CDebugViewsWnd& wnd, int entry)
    {
        wnd.LevelChoice()->setCurrentIndex(entry);
        emit wnd.LevelChoice()->activated(entry);
    }

    // Keeps BRIVEX_LOG unset for each test, since a set value keeps the log on through hiding.
    EnvGuard noForcedLog{"BRIVEX_LOG", std::nullopt};
};

TEST_F(DebugViewsWndTest, LevelChoiceSetsTheMask)
{
    CDebugViewsWnd wnd;
    // The combo has 12 entries.
    ASSERT_EQ(wnd.LevelChoice()->count(), 12);
    EXPECT_EQ(wnd.LevelChoice()->itemText(0), "All View");
    EXPECT_EQ(wnd.LevelChoice()->itemText(9), "Level STATUS");
    wnd.ShowAndEnable();
    struct Case {
        int entry;
        std::uint32_t mask;
    };
    // Entry 0 gives 0xFFFF; in the shown cases entry n gives bit n-1, as 6 gives 32 and 11 gives
    // 1024.
    const Case cases[] = {{1, 1}, {2, 2}, {6, 32}, {9, 256}, {10, 512}, {11, 1024}, {0, 0xFFFF}};
    for (const Case& c : cases) {
        Choose(wnd, c.entry);
        EXPECT_EQ(CDebugViews::Instance().Mask(), c.mask) << "entry " << c.entry;
    }
    // Choosing the entry already shown sets its mask again.
    CDebugViews::Instance().SetMask(4);
    Choose(wnd, 0);
    EXPECT_EQ(CDebugViews::Instance().Mask(), 0xFFFFu);
}

// Before ShowAndEnable nothing is recorded. Showing enables the log with every bit except
// LEVEL_STU and checks Auto Scroll. Closing the window zeroes the mask and disables and hides the
// log, so later lines are dropped.
TEST_F(DebugViewsWndTest, ShowingEnablesAndHidingSwitchesTheLogOff)
{
    CDebugViews& log = CDebugViews::Instance();
    {
        CDebugViewsWnd wnd;
        BX_LOG(LEVEL_ST, "before the window is shown");
        EXPECT_TRUE(log.Lines().empty());

        wnd.ShowAndEnable();
        EXPECT_TRUE(wnd.isVisible());
        EXPECT_FALSE(log.Disabled());
        EXPECT_EQ(log.Mask(), 0xFFFFFFFFu & ~static_cast<std::uint32_t>(LEVEL_STU));
        EXPECT_TRUE(wnd.AutoScroll()->isChecked());

        QTest::mouseClick(wnd.CloseButton(), Qt::LeftButton);
        EXPECT_FALSE(wnd.isVisible());
        EXPECT_EQ(log.Mask(), 0u);
        EXPECT_TRUE(log.Disabled());
        EXPECT_FALSE(log.Visible());
        BX_LOG(LEVEL_ST, "after the window was closed");
        EXPECT_TRUE(log.Lines().empty());
    }
    {
        // BRIVEX_LOG keeps the log on for the whole run.
        TempDir dir;
        EnvGuard forced("BRIVEX_LOG", (dir / "log.txt").string());
        // The log reads BRIVEX_LOG only on reload, so the forced value must be loaded before the
        // window is shown.
        log.ReloadEnvironment();
        CDebugViewsWnd wnd;
        wnd.ShowAndEnable();
        wnd.hide();
        EXPECT_NE(log.Mask(), 0u);
        EXPECT_FALSE(log.Disabled());
    }
    // Reloads once the forced value is gone, so the log no longer keeps itself on.
    log.ReloadEnvironment();
}

// The lines are recorded on another thread and reach the list through queued events, hence the
// wait. The LEVEL_STU line is left out because showing cleared that bit, so exactly three rows
// arrive, each tagged with its level.
TEST_F(DebugViewsWndTest, LinesFromOtherThreadsArrive)
{
    CDebugViewsWnd wnd;
    wnd.ShowAndEnable();
    std::thread worker([] {
        BX_LOG(LEVEL_STU, "a status line, not shown after initialisation");
        for (int i = 0; i < 3; ++i)
            BX_LOG(LEVEL_DM, "from the worker %d", i);
    });
    worker.join();
    ASSERT_TRUE(WaitForLines(wnd, 3));
    // One more event pass lets any stray extra line arrive before the exact count is checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(wnd.List()->count(), 3);
    for (int i = 0; i < 3; ++i) {
        const std::string line = wnd.List()->item(i)->text().toStdString();
        EXPECT_NE(line.find("LEVEL_DM  :"), std::string::npos) << line;
        EXPECT_NE(line.find("from the worker " + std::to_string(i)), std::string::npos) << line;
    }
    // Auto Scroll keeps the newest line current.
    EXPECT_EQ(wnd.List()->currentRow(), 2);

    // A click into the list stops the scrolling.
    QTest::mouseClick(wnd.List()->viewport(), Qt::LeftButton);
    EXPECT_FALSE(wnd.AutoScroll()->isChecked());

    // Clear empties both the list and the recorded lines.
    QTest::mouseClick(wnd.ClearButton(), Qt::LeftButton);
    EXPECT_EQ(wnd.List()->count(), 0);
    EXPECT_TRUE(CDebugViews::Instance().Lines().empty());

    // Saves into /tmp when BRIVEX_SCREENSHOT_DIR is not set.
    const QString dir = QStringLiteral("%1/debug-views").arg(
        std::getenv("BRIVEX_SCREENSHOT_DIR") ? std::getenv("BRIVEX_SCREENSHOT_DIR") : "/tmp");
    QDir().mkpath(dir);
    BX_LOG(LEVEL_ST, "DUN_PHONEBOOK = %s", "VOZUDI");
    BX_LOG(LEVEL_ERR, "send message error(line=%d)", 88);
    ASSERT_TRUE(WaitForLines(wnd, 2));
    wnd.grab().save(dir + "/debug-log-window.png");
}

TEST_F(DebugViewsWndTest, TheListKeepsTheNewestLines)
{
    CDebugViewsWnd wnd;
    wnd.ShowAndEnable();
    const int max = CDebugViewsWnd::kMaxListLines;
    const int slack = CDebugViewsWnd::kTrimSlack;
    // A burst larger than the list before the window gets to it; lines that
    // fit the slack; then one line too many, which trims the list to its size.
    struct Round {
        int lines;
        int expectedCount;
    };
    const Round rounds[] = {{max + 5, max}, {slack, max + slack}, {1, max}};
    int recorded = 0;
    for (const Round& r : rounds) {
        for (int i = 0; i < r.lines; ++i, ++recorded)
            BX_LOG(LEVEL_ST, "line %d", recorded);
        const QString newest = QString("line %1").arg(recorded - 1);
        // Waits until the newest line is last, so the count is read only after the whole round has
        // arrived.
        ASSERT_TRUE(WaitUntil([&] {
            const int n = wnd.List()->count();
            return n > 0 && wnd.List()->item(n - 1)->text().endsWith(newest);
        }));
        const int n = wnd.List()->count();
        ASSERT_EQ(n, r.expectedCount);
        // What is left is the newest lines, without a gap.
        EXPECT_TRUE(wnd.List()->item(0)->text().endsWith(QString("line %1").arg(recorded - n)))
            << wnd.List()->item(0)->text().toStdString();
    }
}

TEST_F(DebugViewsWndTest, SaveWritesEveryLineToTheFile)
{
    TempDir dir;
    // Lets the box that the save may show close by itself after 50 ms instead of blocking the
    // click.
    EnvGuard autoClose("BRIVEX_DIALOG_TIMEOUT_MS", "50");
    CDebugViewsWnd wnd;
    wnd.SetSaveDirectory(QString::fromStdString(dir.str()));
    wnd.ShowAndEnable();
    BX_LOG(LEVEL_ST, "first");
    BX_LOG(LEVEL_SMS, "second");
    const auto lines = CDebugViews::Instance().Lines();
    ASSERT_EQ(lines.size(), 2u);

    QTest::mouseClick(wnd.SaveButton(), Qt::LeftButton);

    const std::filesystem::path saved = wnd.LastSaved();
    const std::string name = saved.filename().string();
    EXPECT_EQ(saved.parent_path(), dir.path());
    // The file name starts with "Debug Message ", and the file sits in the chosen directory.
    ASSERT_EQ(name.rfind("Debug Message ", 0), 0u) << name;
    std::ifstream in(saved, std::ios::binary);
    ASSERT_TRUE(in) << name;
    std::ostringstream content;
    content << in.rdbuf();
    // Each recorded line is written in order and followed by CRLF.
    EXPECT_EQ(content.str(), lines[0] + "\r\n" + lines[1] + "\r\n");

}

// If the save directory is missing, the file goes into HOME. If HOME is missing too, nothing is
// written and LastSaved is empty.
TEST_F(DebugViewsWndTest, SaveFallsBackToTheHomeDirectory)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "home");
    EnvGuard autoClose("BRIVEX_DIALOG_TIMEOUT_MS", "50");
    EnvGuard home("HOME", (dir / "home").string());
    CDebugViewsWnd wnd;
    wnd.ShowAndEnable();
    BX_LOG(LEVEL_ST, "kept");

    // A working directory that cannot take the file (an installed program's).
    wnd.SetSaveDirectory(QString::fromStdString((dir / "missing").string()));
    QTest::mouseClick(wnd.SaveButton(), Qt::LeftButton);
    EXPECT_EQ(std::filesystem::path(wnd.LastSaved()).parent_path(), dir / "home");
    EXPECT_TRUE(std::filesystem::exists(wnd.LastSaved()));

    // Neither can: nothing is made, and an error box says so.
    EnvGuard noHome("HOME", (dir / "missing-home").string());
    QTest::mouseClick(wnd.SaveButton(), Qt::LeftButton);
    EXPECT_TRUE(wnd.LastSaved().empty());
}

}  // namespace
}  // namespace brivex::test
