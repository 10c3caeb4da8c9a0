// Pictures of the main window in its typical states, for looking at the skin,
// the indicators and the dialogs it opens (saved to $BRIVEX_SCREENSHOT_DIR).

#include "CMainWindowFixture.h"

#include "modem/CEngine.h"
#include "modem/WorkerCommands.h"
#include "ui/dialogs/CPinDlg.h"
#include "ui/dialogs/SmsPopDlg.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace brivex::test {
namespace {

// The program's pictures ("brivex.bmp", "logo.bmp") live in the build's working directory.
class ScreenshotDir {
public:
    // Remembers the working directory the test started in so the destructor can restore it. When
    // BRIVEX_BUILD_DIR is unset, the directory is left as it is and pictures load relative to it.
    ScreenshotDir() : m_old(QDir::currentPath())
    {
        const char* build = std::getenv("BRIVEX_BUILD_DIR");
        if (build != nullptr)
            QDir::setCurrent(QString(build) + "/bin/OVL");
    }
    // Restoring here keeps later tests in the same process from resolving relative paths against
    // the build tree.
    ~ScreenshotDir() { QDir::setCurrent(m_old); }

private:
    QString m_old;
};

// Grabs the first visible top-level widget of type T that opens after fn ran.
template <typename T>
bool GrabDialogAfter(const QString& name, const std::function<void()>& fn, int timeoutMs)
{
    bool grabbed = false;
    // The probe lives on this stack frame, so it stops on return and its lambda never outlives the
    // grabbed flag it captures by reference.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (grabbed)
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<T*>(w); dialog != nullptr && dialog->isVisible()) {
                CMainWindowFixture::Screenshot(*dialog, name);
                grabbed = true;
            }
    });
    // The probe starts before fn runs. If fn blocks in a modal dialog's own event loop, the 10 ms
    // timer still fires inside that loop and can capture the dialog.
    probe.start(10);
    fn();
    // Returns true once a visible T was captured, or false after timeoutMs. The dialog is left
    // open.
    return QTest::qWaitFor([&] { return grabbed; }, timeoutMs);
}

// Values are applied in list order. ForgetIndicator comes first so a value equal to the last one
// set is still applied, since the seam skips unchanged values. The 50 ms wait lets the queued
// update reach the controls before a screenshot.
void Set(CWindowSeam& seam, std::initializer_list<std::pair<int, std::uint8_t>> values)
{
    for (const auto& [id, value] : values) {
        seam.ForgetIndicator(id);
        seam.SetIndicator(id, value);
    }
    QTest::qWait(50);
}

TEST(MainWindowScreenshots, NoServiceAndBroadbandConnected)
{
    ScreenshotDir dir;
    CMainWindowFixture f;
    f.Run([&](CDialdeckDlg& dlg) {
        // Stopping the worker keeps the simulated modem from overwriting the indicators set by
        // hand.
        f.StopWorker();
        CWindowSeam& seam = dlg.Seam();
        Set(seam, {{1040, 5}, {1041, 99}, {1042, 3}, {1045, 1}, {1046, 1}, {5, 128}});
        seam.SetStatusText(1, "\nNo Service");
        QTest::qWait(50);
        CMainWindowFixture::Screenshot(dlg, "main-no-service");

        // Ids not listed keep the values set for the first picture.
        Set(seam, {{1042, 4}, {3, 27}, {1121, 130}, {1045, 1}, {1046, 1}, {5, 8}, {1040, 4}});
        seam.SetStatusText(1, "\nConnected");
        seam.SetStatusText(2, "EVDO 2.4 Mbps");
        seam.ShowControl(1000, false);
        seam.ShowControl(1001, true);
        seam.EnableControl(1001, true);
        seam.SetControlText(1059, "00:12:34");
        QTest::qWait(50);
        CMainWindowFixture::Screenshot(dlg, "main-evdo-connected");
    });
}

TEST(MainWindowScreenshots, CdmaOneXWithSignalAndIncomingCall)
{
    ScreenshotDir dir;
    CMainWindowFixture f;
    f.Run([&](CDialdeckDlg& dlg) {
        // Here the worker keeps running, and the 1.5 s wait gives it time to push its updates into
        // the window before the picture.
        ASSERT_TRUE(f.WaitForWorker());
        QTest::qWait(1500);
        CMainWindowFixture::Screenshot(dlg, "main-1x-signal");
        f.Harness().Control("call incoming 5551234");
        EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.Seam().StatusText(2) == "Incoming call"; }, 15000));
        QTest::qWait(300);
        CMainWindowFixture::Screenshot(dlg, "main-incoming-call");
        f.Harness().Control("call giveup");
        // Lets the window handle whatever the giveup command causes before Run returns.
        QTest::qWait(500);
    });
}

TEST(MainWindowScreenshots, NewMessagePopUp)
{
    ScreenshotDir dir;
    CMainWindowFixture f;
    f.Run([&](CDialdeckDlg&) {
        ASSERT_TRUE(f.WaitForWorker());
        const bool grabbed = GrabDialogAfter<SmsPopDlg>("main-sms-popup", [&] {
            f.Harness().Control("sms 3 Your balance is 12.50. Thank you for using the network.");
        }, 15000);
        EXPECT_TRUE(grabbed);
    });
}

TEST(MainWindowScreenshots, PinDialog)
{
    ScreenshotDir dir;
    CMainWindowFixture f;
    // Sent before Run, so the PIN dialog appears during start-up. The fn passed below is empty
    // because nothing needs to trigger it.
    f.Harness().Control("lock 2");
    f.Harness().Control("pin 4321");
    f.Run([&](CDialdeckDlg&) {
        const bool grabbed = GrabDialogAfter<CPinDlg>("main-pin", [] {}, 15000);
        EXPECT_TRUE(grabbed);
    });
}

}  // namespace
}  // namespace brivex::test
