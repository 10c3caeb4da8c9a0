// What a person meets using the main window: an operator request ends
// without a false failure, the keypad's tone mode on a default install, the
// exit (and the connection restart) while a dial-error box is open, typing
// into the keypad after coming back to the window, and F1.

#include "CMainWindowFixture.h"
#include "CUrlCatcher.h"

#include "dialup/CConnectionThread.h"
#include "modem/CEngine.h"
#include "modem/WorkerCommands.h"
#include "ui/controls/CHoverButton.h"
#include "ui/main/CMainButtons.h"
#include "ui/main/CMainControls.h"
#include "ui/main/CTimerTable.h"
#include "ui/vcall/CVcallView.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

namespace brivex::test {
namespace {

using namespace std::chrono_literals;

constexpr int kSmsStepTimer = 106;
constexpr int kConnectionRestartTimer = 114;

// The SMS the modem was asked to send.
std::vector<sim::CSimModemState::SmsMessage> SentSms(CEngineHarness& h)
{
    return h.Sim().WithState([](auto& s) { return s.sms.sent; });
}

TEST(MainWindowUse, BalanceRequestGoesOutOnceAndLeavesNoStepTimer)
{
    CMainWindowFixture f;
    f.Run([&](CDialdeckDlg& dlg) {
        ASSERT_TRUE(f.WaitForWorker());
        dlg.Engine().State().serviceState = 2;
        CHoverButton* balance = dlg.Controls().Button(CMainControls::kBalance);
        balance->setEnabled(true);
        QTest::mouseClick(balance, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !SentSms(f.Harness()).empty(); }, 10000));
        QTest::qWait(500);
        const auto sent = SentSms(f.Harness());
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].address, CMainButtons::kServiceNumber);
        EXPECT_EQ(std::string(sent[0].text.begin(), sent[0].text.end()), "bal");
        // A request from outside awaits no result: timer 106 would end in
        // "Sending messages have 1 failed of 1 total." ten seconds later.
        EXPECT_FALSE(dlg.Timers().Running(kSmsStepTimer));
    });
    EXPECT_FALSE(f.LogContains("failed of"));
}

TEST(MainWindowUse, KeypadToneModeFollowsTheStoredChoice)
{
    const struct {
        const char* name;
        const char* profile;  // appended to fer_dialer.ini
        int mode;
    } cases[] = {{"default install", "", 0}, {"continuous", "[dtmf_len]\nnum=0\n", 1}, {"burst", "[dtmf_len]\nnum=-1\n", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMainWindowFixture f;
        std::ofstream(f.Harness().Sim().Tree().SysDir() / "fer_dialer.ini", std::ios::app) << c.profile;
        f.Run([&](CDialdeckDlg& dlg) {
            f.StopWorker();
            EXPECT_EQ(dlg.Engine().State().dtmfMode.load(), c.mode);
        });
    }
}

// The main window with a dialler that fails: Connect ends in the dial-error
// box, opened for the connection thread, which waits until it is closed.
class DialErrorWindow {
public:
    DialErrorWindow()
        : m_pppd("BRIVEX_PPPD", std::string(BRIVEX_FAKE_PPPD)),
          m_options("BRIVEX_FAKE_PPPD_OPTIONS", (f.Harness().Dir() / "fake-pppd.options").string()),
          m_noAutoClose("BRIVEX_DIALOG_TIMEOUT_MS", std::nullopt)
    {
        std::ofstream(f.Harness().Dir() / "fake-pppd.options") << "fake-delay 20\nfake-fail chat 8\n";
        std::filesystem::create_directories(f.Harness().Dir() / "traffic");
        std::filesystem::create_directories(f.Harness().Sim().Tree().RunDir());
        std::ofstream(f.Harness().Sim().Tree().SysDir() / "fer_dialer.ini", std::ios::app)
            << "[Curdir]\ndir=" << (f.Harness().Dir() / "traffic").string() << "/\n";
    }

    // The open dial-error box, or null.
    static QMessageBox* Box() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

    // Clicks Connect, then runs whileOpen once inside the box's own loop (as a
    // signal or a timer would run there).
    void ConnectThenWhileTheBoxIsOpen(CDialdeckDlg& dlg, const std::function<void()>& whileOpen)
    {
        f.StopWorker();
        auto* probe = new QTimer(&dlg);
        QObject::connect(probe, &QTimer::timeout, [probe, whileOpen] {
            if (Box() == nullptr)
                return;
            probe->stop();
            whileOpen();
        });
        probe->start(50);
        CHoverButton* connect = dlg.Controls().Button(CMainControls::kConnect);
        connect->setEnabled(true);
        QTest::mouseClick(connect, Qt::LeftButton);
    }

    CMainWindowFixture f;

private:
    EnvGuard m_pppd;
    EnvGuard m_options;
    EnvGuard m_noAutoClose;
};

TEST(MainWindowUse, StopSignalWhileADialErrorBoxIsOpenEndsTheProgram)
{
    DialErrorWindow w;
    bool boxSeen = false;
    QTimer::singleShot(0, &w.f.Dlg(), [&] {
        w.ConnectThenWhileTheBoxIsOpen(w.f.Dlg(), [&] {
            boxSeen = true;
            w.f.Dlg().RequestExit();  // what SIGTERM does
        });
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(w.f.Dlg().RunModal(), CDialdeckDlg::kResultExit);
    EXPECT_TRUE(boxSeen);
    // Well inside the exit path's own 10 s bound for the connection thread.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    EXPECT_EQ(w.f.Dlg().Engine().State().connectionState.load(), 0);
    EXPECT_FALSE(w.f.LogContains("exit: the connection thread did not end within 10 s"));
}

TEST(MainWindowUse, ConnectionRestartWhileADialErrorBoxIsOpenWaitsForTheBox)
{
    DialErrorWindow w;
    bool returned = false;
    w.f.Run([&](CDialdeckDlg& dlg) {
        w.ConnectThenWhileTheBoxIsOpen(dlg, [&] {
            dlg.Timers().Fire(kConnectionRestartTimer);  // the modem came back
            returned = true;
            EXPECT_TRUE(dlg.Timers().Running(kConnectionRestartTimer)) << "it asks again later";
            DialErrorWindow::Box()->accept();
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return returned; }, 20000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.f.LogContains("ras thread restarted"); }, 10000));
        EXPECT_TRUE(dlg.Connection()->ThreadRunning());
        // The old thread finished its queue first: Connect is offered again.
        EXPECT_TRUE(dlg.Controls().Button(CMainControls::kConnect)->isVisible());
    });
}

TEST(MainWindowUse, TypedDigitsReachTheKeypadAfterTheWindowIsActivated)
{
    CMainWindowFixture f;
    f.Run([&](CDialdeckDlg& dlg) {
        ASSERT_TRUE(f.OpenVoiceView(dlg));
        CEngineState& state = dlg.Engine().State();
        dlg.Controls().ViewArea()->setFocus();  // where the focus was before activation
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&dlg, &activate);
        QWidget* focus = dlg.focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClicks(focus, "5+p");
        EXPECT_TRUE(dlg.VoiceViewHoldsNumber());
        state.currentCommand = DM_HALTED;
    });
}

TEST(MainWindowUse, F1OpensTheUserManual)
{
    CMainWindowFixture f;
    QUrl opened;
    CUrlCatcher catcher([&](const QUrl& url) { opened = url; });
    QDesktopServices::setUrlHandler("file", &catcher, "Open");
    f.Run([&](CDialdeckDlg& dlg) {
        f.StopWorker();
        QTest::keyClick(&dlg, Qt::Key_F1);
    });
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_TRUE(opened.toLocalFile().endsWith(CMainButtons::kManual)) << opened.toString().toStdString();
}

}  // namespace
}  // namespace brivex::test
