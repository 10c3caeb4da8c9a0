// What the main window does on its own: the view switch and its refusals,
// its timers, the operator-request buttons, messages 1533-1537, the tray and
// the exit path.

#include "CMainWindowFixture.h"

#include "modem/CCardPackets.h"
#include "modem/CEngine.h"
#include "modem/WorkerCommands.h"
#include "ui/config/CConfigView.h"
#include "ui/controls/CHoverButton.h"
#include "ui/controls/CTextStatic.h"
#include "ui/controls/CEditEx.h"
#include "ui/dialogs/CPinDlg.h"
#include "ui/dialogs/CUserMsgDlg.h"
#include "ui/main/CMainControls.h"
#include "ui/main/CTimerTable.h"
#include "ui/phonebook/CPhoneBookView.h"
#include "ui/views/CDebugViewsWnd.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace brivex::test {
namespace {

// Opens the recordset only around this one insertion, passing the entry as a one-element span.
void AddEntry(CDaoPbookDb& pbook, const CDaoPbookDb::Entry& entry)
{
    pbook.Open();
    pbook.AddEntries(std::span(&entry, 1));
    pbook.Close();
}

using Target = CWindowSeam::Target;

// The texts of the notices that open while fn runs (they close themselves).
std::vector<std::string> NoticesDuring(const std::function<void()>& fn)
{
    // Probe runs every 20 ms, but only while fn handles events, as a notice's own modal loop does.
    // When fn returns, probe goes out of scope and stops.
    std::vector<std::string> texts;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* notice = qobject_cast<CUserMsgDlg*>(w); notice != nullptr && notice->isVisible()) {
                const std::string text = notice->MessageText().toStdString();
                // A notice stays up across many ticks, so it is recorded once. Two identical
                // notices in a row are recorded once as well.
                if (texts.empty() || texts.back() != text)
                    texts.push_back(text);
            }
    });
    probe.start(20);
    fn();
    return texts;
}

TEST(MainWindowViews, RefusalsOfTheViewSwitch)
{
    CMainWindowFixture f;
    f.Run([&](CDialdeckDlg& dlg) {
        // With the worker stopped, the values set below stay as the test wrote them.
        f.StopWorker();
        CEngineState& state = dlg.Engine().State();
        // The port is closed: views that need the modem are refused with a message.
        EXPECT_FALSE(dlg.ActivateView(1, 0));
        EXPECT_TRUE(f.LogContains("MessageBox: ComPort is not opened."));
        // An ending worker refuses silently.
        state.currentCommand = DM_END_WORK;
        EXPECT_FALSE(dlg.ActivateView(6, 0));
        // Broadband only: no voice view, and timer 107 takes the window home.
        state.currentCommand = DM_GET_INFO;
        state.serviceState = 4;
        EXPECT_FALSE(dlg.ActivateView(1, 0));
        EXPECT_TRUE(f.LogContains("MessageBox: Cannot call in the EVDO Only mode. Please try different settings !"));
        EXPECT_TRUE(dlg.Timers().Running(107));
        EXPECT_EQ(state.activeView.load(), 0);
        // Service is still broadband-only here, yet view 7 is refused with an error line rather
        // than a message box.
        EXPECT_FALSE(dlg.ActivateView(7, 0));
        EXPECT_TRUE(f.LogContains("UserActiveView error"));
        // Leaves the command halted before the body returns and Run takes the exit path.
        state.currentCommand = DM_HALTED;
    });
}

TEST(MainWindowViews, VoiceViewAndTimer107BackHome)
{
    CMainWindowFixture f;
    f.Run([&](CDialdeckDlg& dlg) {
        ASSERT_TRUE(f.OpenVoiceView(dlg));
        CEngineState& state = dlg.Engine().State();
        EXPECT_EQ(state.activeView.load(), 1);
        EXPECT_TRUE(dlg.Controls().ViewArea()->isVisible());
        EXPECT_TRUE(dlg.Controls().StatusLine(1)->isVisible());
        // Fire runs timer 107's handler at once instead of waiting for the timer to elapse.
        dlg.Timers().Fire(107);
        EXPECT_EQ(state.activeView.load(), 0);
        EXPECT_FALSE(dlg.Controls().ViewArea()->isVisible());
        state.currentCommand = DM_HALTED;
    });
}

TEST(MainWindowTimers, Timer101PutsTheCallStatusBackOrLeavesLineOneAlone)
{
    struct Case {
        const char* what;
        bool due;
        std::uint8_t callFlags;
        std::uint8_t lastCallState;
        const char* shown;     // line 1 when the timer fires
        const char* expected;  // line 1 afterwards
    };
    const Case cases[] = {
        {"pending text due", true, 0x00, 0, "Call ended", "Dialing"},
        {"conversation only", false, 0x01, 0, "Call ended", "Dialing"},
        {"a missed call stays", false, 0x00, 140, "Missed call", "Missed call"},
        {"no service after a lost call", false, 0x00, 140, "Call ended", "\nNVO"},
    };
    CMainWindowFixture f;
    f.Run([&](CDialdeckDlg& dlg) {
        f.StopWorker();
        CEngineState& state = dlg.Engine().State();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            {
                // The braces release the mutex before the status text is set and the timer fires,
                // so the handler runs with it free.
                std::lock_guard lock(state.mutex);
                state.pendingStatusText = "Dialing";
                state.pendingStatusDue = c.due;
            }
            state.callFlags = c.callFlags;
            state.lastCallState = c.lastCallState;
            dlg.Seam().SetStatusText(1, c.shown);
            dlg.Timers().Fire(101);
            EXPECT_EQ(dlg.Seam().StatusText(1), c.expected);
            // A second lock, held to the end of the iteration, reads the flag under the same mutex
            // that guards its writes.
            std::lock_guard lock(state.mutex);
            EXPECT_FALSE(state.pendingStatusDue);
        }
        // Clears the conversation bit the second row left set, so it does not outlast the body.
        state.callFlags = 0;
    });
}

TEST(MainWindowButtons, OperatorRequests)
{
    struct Case {
        const char* name;
        int button;
        int timer;
        std::uint8_t service;
        const char* notice;
        bool sent;
    };
    const Case cases[] = {
        {"own number", CMainControls::kOwnNumber, 1001, 2, "Your request is sent.", true},
        {"balance", CMainControls::kBalance, 1002, 2, "Your request is sent.", true},
        {"balance in broadband", CMainControls::kBalance, 1002, 4, "This feature cannot work in 'Broadband' mode.",
         false},
    };
    CMainWindowFixture f;
    f.Run([&](CDialdeckDlg& dlg) {
        f.StopWorker();
        CEngineState& state = dlg.Engine().State();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            CHoverButton* button = dlg.Controls().Button(c.button);
            // Forced on so the click reaches the button, whatever an earlier case or the stopped
            // worker left it as.
            button->setEnabled(true);
            state.serviceState = c.service;
            // The click opens a notice that closes itself; its modal loop is what lets the probe
            // see it before mouseClick returns.
            const auto notices = NoticesDuring([&] { QTest::mouseClick(button, Qt::LeftButton); });
            // ASSERT returns from the body lambda only; Run still takes the exit path afterwards.
            ASSERT_FALSE(notices.empty());
            EXPECT_EQ(notices.front(), c.notice);
            // A sent request disables its button until its timer fires, for example 1001 for the
            // own number. A refused one leaves the button enabled and starts no timer.
            EXPECT_EQ(button->isEnabled(), !c.sent);
            EXPECT_EQ(dlg.Timers().Running(c.timer), c.sent);
            if (c.sent) {
                // Firing the request's timer ends the wait for the reply and gives the button
                // back.
                dlg.Timers().Fire(c.timer);
                EXPECT_TRUE(button->isEnabled());
            }
        }
    });
}

TEST(MainWindowButtons, SettingsAndTrafficOpenTheSettingsWindowOnTheirPages)
{
    struct Case {
        int button;
        int page;
    };
    const Case cases[] = {{CMainControls::kSettings, 1}, {CMainControls::kTraffic, 9}};
    CMainWindowFixture f;
    f.Run([&](CDialdeckDlg& dlg) {
        f.StopWorker();
        CEngineState& state = dlg.Engine().State();
        state.currentCommand = DM_GET_INFO;  // the traffic page needs the modem
        dlg.Seam().EnableButtons(CWindowSeam::Buttons::Tabs, true);
        // Lets the enabling take effect on the buttons before the isEnabled checks.
        QCoreApplication::processEvents();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.page);
            CHoverButton* button = dlg.Controls().Button(c.button);
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(button->isEnabled());
            int shownPage = 0;
            bool routed = false;
            std::uint8_t kind = 0;
            // Looks at the window while it runs; the automation time-out closes it.
            QTimer::singleShot(50, [&] {
                if (auto* view = qobject_cast<CConfigView*>(QApplication::activeModalWidget())) {
                    shownPage = view->CurrentPage();
                    kind = state.openDialogKind.load();
                    routed = dlg.Seam().IsOpen(Target::SettingsView);
                }
            });
            // mouseClick returns only when the settings window's modal loop has ended, so the 50
            // ms shot runs inside that loop and its values are ready below.
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(shownPage, c.page);
            // While the settings window is open the dialog kind is 1 and the seam routes to it;
            // after it closes both are cleared.
            EXPECT_EQ(kind, 1);
            EXPECT_TRUE(routed);
            EXPECT_FALSE(dlg.Seam().IsOpen(Target::SettingsView));
            EXPECT_EQ(state.openDialogKind.load(), 0);
        }
        state.currentCommand = DM_HALTED;
    });
}

TEST(MainWindowMessages, CallHistoryRequestOpensThePhonebookWindow)
{
    CMainWindowFixture f;
    f.Run([&](CDialdeckDlg& dlg) {
        f.StopWorker();
        CEngineState& state = dlg.Engine().State();
        bool opened = false;
        std::uint8_t kind = 0;
        const auto look = [&] {
            opened = qobject_cast<CPhoneBookView*>(QApplication::activeModalWidget()) != nullptr;
            kind = state.openDialogKind.load();
        };
        // Before the phonebooks are read the request only goes home.
        state.messageFlags = 0x04;
        QTimer::singleShot(50, look);
        dlg.Seam().Send(Target::MainWindow, WM_OPEN_HISTORY, 0, 0);
        // Waits past the 50 ms shot, so look runs even though no window blocks here.
        QTest::qWait(100);
        EXPECT_FALSE(opened);
        // Adding bit 0x08 to the flags is what lets the same request open the phonebook window.
        state.messageFlags = 0x0C;
        QTimer::singleShot(50, look);
        // Send returns after the phonebook window has closed itself, by which point look has
        // already run inside it.
        dlg.Seam().Send(Target::MainWindow, WM_OPEN_HISTORY, 0, 0);
        EXPECT_TRUE(opened);
        // Kind 5 marks the phonebook window while it is open; the view stays home, and the kind is
        // back to 0 after it closes.
        EXPECT_EQ(kind, 5);
        EXPECT_EQ(state.activeView.load(), 0);
        EXPECT_EQ(state.openDialogKind.load(), 0);
    });
}

TEST(MainWindowMessages, BringToFrontAndViews)
{
    CMainWindowFixture f;
    f.Run([&](CDialdeckDlg& dlg) {
        f.StopWorker();
        CEngineState& state = dlg.Engine().State();
        CWindowSeam& seam = dlg.Seam();
        dlg.showMinimized();
        // Post is queued, so the restore only happens once the loop handles it; the wait handles
        // events until then.
        seam.Post(Target::MainWindow, WM_SECOND_INSTANCE, 0, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.isVisible() && !dlg.isMinimized(); }, 2000));
        // A call comes in: to the front with the voice view.
        state.currentCommand = DM_GET_INFO;
        state.serviceState = 2;
        seam.Post(Target::MainWindow, WM_BRING_FRONT, 1, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return state.activeView.load() == 1; }, 2000));
        // Leaves the command halted, as the other bodies do, before the exit path.
        state.currentCommand = DM_HALTED;
    });
}

TEST(MainWindowMessages, RingToneFollowsStartAndStop)
{
    CMainWindowFixture f;
    f.Run([&](CDialdeckDlg& dlg) {
        f.StopWorker();
        CEngineState& state = dlg.Engine().State();
        dlg.Seam().Post(Target::MainWindow, WM_RING_START, 0, 0);
        // The ring messages are posted, so each change of the flag is awaited while events are
        // handled.
        EXPECT_TRUE(QTest::qWaitFor([&] { return state.ringing.load(); }, 2000));
        dlg.Seam().Post(Target::MainWindow, WM_RING_STOP, 0, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !state.ringing.load(); }, 2000));
    });
}

TEST(MainWindowMessages, EmptyingThePhonebookMirror)
{
    CMainWindowFixture f;
    // The entry is added before Run, so the mirror already holds the number when event 6 arrives.
    AddEntry(f.Harness().Pbook(), {CDaoPbookDb::kMemory, 1, "Bo", "123"});
    f.Run([&](CDialdeckDlg& dlg) {
        f.StopWorker();
        std::atomic<bool> done{false};
        // The send comes from a second thread; meanwhile the UI thread keeps handling events in
        // qWaitFor until the send has returned.
        std::thread watch([&] {
            dlg.Seam().Send(Target::MainWindow, WM_MODEM_EVENT, 6, 0);
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
        // Joined only after done is seen (or the wait has timed out), so the send has finished
        // before the lookup.
        watch.join();
        EXPECT_FALSE(f.Harness().Pbook().LookUpName("123").has_value());
    });
}

TEST(MainWindowMessages, NewMessagePopUpThenDeleteOnTheWire)
{
    CMainWindowFixture f;
    f.Run([&](CDialdeckDlg&) {
        // Uses the window's own running worker, so the message arrives over the simulated wire.
        ASSERT_TRUE(f.WaitForWorker());
        f.Harness().Control("sms 3 Hello from the network");
        // The pop-up closes itself (automation), then slot 3 is deleted.
        const bool deleted = QTest::qWaitFor([&] {
            // Scans every request the simulator has received for one with these leading bytes and
            // slot 3 in its fourth byte.
            for (const auto& request : f.Harness().WireRequests())
                if (request.size() >= 7 && request[0] == 0xD0 && request[1] == 0x02 && request[3] == 3)
                    return true;
            return false;
        }, 20000);
        EXPECT_TRUE(deleted);
    });
}

TEST(MainWindowDialogs, PinTypedIntoTheDialogIsVerifiedOnTheWire)
{
    CMainWindowFixture f;
    // The simulator is told to ask for a PIN and to accept 4321.
    f.Harness().Control("lock 2");
    f.Harness().Control("pin 4321");
    // The user answers: the PIN into its dialog, OK on what follows.
    EnvGuard noAutoClose("BRIVEX_DIALOG_TIMEOUT_MS", std::nullopt);
    bool pinAsked = false;
    std::vector<std::string> boxes;
    // Plays the user every 50 ms: it types the PIN and presses OK in the PIN dialog, and records
    // and accepts each message box.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* pin = qobject_cast<CPinDlg*>(modal); pin != nullptr && pin->isVisible()) {
            pinAsked = true;
            QTest::keyClicks(pin->PinField(), "4321");
            QTest::mouseClick(pin->OkButton(), Qt::LeftButton);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal); box != nullptr && box->isVisible()) {
            boxes.push_back(box->text().toStdString());
            box->accept();
        }
    });
    user.start(50);
    // The expected request comes from the same packet builder, so the check compares whole
    // requests.
    const auto verify = CCardPackets::BuildVerifyChv("4321").ToVector();
    f.Run([&](CDialdeckDlg&) {
        const bool sent = QTest::qWaitFor([&] {
            const auto requests = f.Harness().WireRequests();
            return std::find(requests.begin(), requests.end(), verify) != requests.end();
        }, 20000);
        EXPECT_TRUE(sent);
        // The result box follows the verify, so it is awaited separately.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, 10000));
    });
    EXPECT_TRUE(pinAsked);
    // Exactly one box was seen, the success notice.
    EXPECT_EQ(boxes, std::vector<std::string>{"Successful Pin Code Verification."});
}

TEST(MainWindowTray, MinimiseAndRestore)
{
    CMainWindowFixture f;
    f.Run([&](CDialdeckDlg& dlg) {
        f.StopWorker();
        QTest::mouseClick(dlg.Controls().Button(CMainControls::kMinimise), Qt::LeftButton);
        if (!dlg.MinimisedToTray()) {
            // No notification area on this display: the window stays up.
            EXPECT_TRUE(dlg.isVisible());
            return;
        }
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_TRUE(dlg.Seam().MinimisedToTray());
        // Timer 109 brings the window back from the tray.
        dlg.Timers().Fire(109);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_FALSE(dlg.MinimisedToTray());
    });
}

TEST(MainWindowKeys, EnterAndEscapeStayAndTheLogWindowOpens)
{
    CMainWindowFixture f;
    f.Run([&](CDialdeckDlg& dlg) {
        f.StopWorker();
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QTest::keyClick(&dlg, Qt::Key_Return);
        // Neither key ends the window or hides it.
        EXPECT_FALSE(dlg.Ended());
        EXPECT_TRUE(dlg.isVisible());
        QTest::keyClick(&dlg, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        bool logShown = false;
        // The log window is found among the top-level widgets, since it opens outside the main
        // window.
        for (QWidget* w : QApplication::topLevelWidgets())
            logShown = logShown || (qobject_cast<CDebugViewsWnd*>(w) != nullptr && w->isVisible());
        EXPECT_TRUE(logShown);
    });
}

TEST(MainWindowExit, ExitButtonStopsEveryThreadInOrder)
{
    CMainWindowFixture f;
    int result = 0;
    // Run is not used, so the exit button is the only way the modal loop ends.
    QTimer::singleShot(0, &f.Dlg(), [&] {
        ASSERT_TRUE(f.WaitForWorker());
        QTest::mouseClick(f.Dlg().Controls().Button(CMainControls::kExit), Qt::LeftButton);
    });
    result = f.Dlg().RunModal();
    EXPECT_EQ(result, CDialdeckDlg::kResultExit);
    // After RunModal returns, the command is halted, the worker has ended, the connection state is
    // 0, and the log holds the RegDestroy line.
    EXPECT_EQ(f.Dlg().Engine().State().currentCommand.load(), DM_HALTED);
    EXPECT_FALSE(f.Dlg().Engine().Worker().Running());
    EXPECT_EQ(f.Dlg().Engine().State().connectionState.load(), 0);
    EXPECT_TRUE(f.LogContains("RegDestroy: 01 "));
}

TEST(MainWindowExit, StopWhileADialogRunsClosesItAndEnds)
{
    CMainWindowFixture f;
    // Nobody closes the settings window but the exit path itself.
    EnvGuard noAutoClose("BRIVEX_DIALOG_TIMEOUT_MS", std::nullopt);
    bool settingsOpen = false;
    bool rescued = false;
    // Should the exit path leave it open, the test closes it rather than hang.
    QTimer::singleShot(10000, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            rescued = true;
            dialog->reject();
        }
    });
    QTimer::singleShot(0, &f.Dlg(), [&] {
        f.StopWorker();
        f.Dlg().Engine().State().currentCommand = DM_GET_INFO;
        f.Dlg().Seam().EnableButtons(CWindowSeam::Buttons::Tabs, true);
        QCoreApplication::processEvents();
        // This shot runs inside the settings window's modal loop, 100 ms after the click. It
        // records that the window is open and then starts the exit path from within it.
        QTimer::singleShot(100, [&] {
            settingsOpen = qobject_cast<CConfigView*>(QApplication::activeModalWidget()) != nullptr;
            f.Dlg().TakeExitPath();  // as a stop signal does
        });
        // The click blocks in the settings window's loop until the exit path closes it.
        QTest::mouseClick(f.Dlg().Controls().Button(CMainControls::kSettings), Qt::LeftButton);
    });
    EXPECT_EQ(f.Dlg().RunModal(), CDialdeckDlg::kResultExit);
    EXPECT_TRUE(settingsOpen);
    // Not rescued means the exit path itself closed the settings window.
    EXPECT_FALSE(rescued);
}

TEST(MainWindowExit, NewMessageDuringTheExitPathWaitsForTheNextRun)
{
    CMainWindowFixture f;
    // Nobody closes a pop-up but the user: one opened during the exit path
    // would hold it. Should it open, the test closes it rather than hang.
    EnvGuard noAutoClose("BRIVEX_DIALOG_TIMEOUT_MS", std::nullopt);
    bool rescued = false;
    QTimer::singleShot(10000, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            rescued = true;
            dialog->reject();
        }
    });
    QTimer::singleShot(0, &f.Dlg(), [&] {
        ASSERT_TRUE(f.WaitForWorker());
        // The worker announced a message just before the stop signal: the
        // exit path's wait for the threads handles the announcement.
        f.Dlg().Seam().Post(CWindowSeam::Target::MainWindow, WM_SMS_POPUP, 3, 0);
        f.Dlg().TakeExitPath();
    });
    EXPECT_EQ(f.Dlg().RunModal(), CDialdeckDlg::kResultExit);
    EXPECT_FALSE(rescued);
    // The log line shows the announcement was handled without opening the pop-up.
    EXPECT_TRUE(f.LogContains("exit: a new message's pop-up is not opened"));
}

// A stop signal that arrives while the UI thread waits for the worker to
// park (Get Balance's send, a phonebook change) is handled inside that wait:
// the exit path must not wait there for a worker the loan keeps parked.
TEST(MainWindowExit, StopWhileAHandOverWaitsForTheParkEndsAtOnce)
{
    CMainWindowFixture f;
    QTimer::singleShot(0, &f.Dlg(), [&] {
        ASSERT_TRUE(f.WaitForWorker());
        // The stop signal is handled in the hand-over's wait; while the exit
        // path stops the other threads, the worker parks.
        QTimer::singleShot(0, &f.Dlg(), [&] {
            // It sleeps on the UI thread without handling events until the worker reports parked,
            // giving up after 10 s.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (f.Dlg().Engine().State().currentCommand.load() != DM_PARKED &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            f.Dlg().TakeExitPath();
        });
        // DmSub starts the hand-over whose wait for the park handles events, so the shot queued
        // above runs within it.
        f.Dlg().Engine().Ops().DmSub(DM_GET_SERVICE, 0, false);
    });
    EXPECT_EQ(f.Dlg().RunModal(), CDialdeckDlg::kResultExit);
    // No time-out line for the worker shows the exit path did not wait on a worker that stays
    // parked.
    EXPECT_FALSE(f.LogContains("stop: the worker did not end within"));
    EXPECT_FALSE(f.Dlg().Engine().Worker().Running());
}

TEST(MainWindowExit, RemovalTimerEndsWithTheHaltResult)
{
    CMainWindowFixture f;
    // Starting timer 112 is all the body does: RunModal ends with the halt result without any exit
    // path being taken.
    QTimer::singleShot(0, &f.Dlg(), [&] { f.Dlg().Timers().Start(112, 10); });
    EXPECT_EQ(f.Dlg().RunModal(), CDialdeckDlg::kResultHalted);
}

}  // namespace
}  // namespace brivex::test
