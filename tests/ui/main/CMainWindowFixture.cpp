/*
 * Builds the main window over the harness's simulator and recordsets, and drives it from inside
 * the window's own modal loop. Run queues the test body as the loop's first event and then the
 * exit path. WaitForWorker, StopWorker and OpenVoiceView read and set the shared state of the
 * window's engine. The destructor dumps the debug log for a failed test and then destroys the
 * window.
 */
#include "CMainWindowFixture.h"

#include "app/CDebugViews.h"
#include "modem/CEngine.h"
#include "modem/WorkerCommands.h"

#include <QDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace brivex::test {

CMainWindowFixture::CMainWindowFixture()
    : m_timeout("BRIVEX_DIALOG_TIMEOUT_MS", std::to_string(kDialogTimeoutMs))
{
    m_dlg = std::make_unique<CDialdeckDlg>(m_harness.Sms(), m_harness.Pbook(), m_harness.Vcall());
}

CMainWindowFixture::~CMainWindowFixture()
{
    // The window's own log lines, before its threads are stopped, for a failed test.
    if (::testing::Test::HasFailure()) {
        std::cerr << "---- debug log before the window closed ----\n";
        for (const std::string& line : CDebugViews::Instance().Lines())
            std::cerr << line << "\n";
    }
    // The window is destroyed here, while the harness it was built on still exists.
    m_dlg.reset();
}

int CMainWindowFixture::Run(const std::function<void(CDialdeckDlg&)>& body)
{
    // A zero-delay shot only runs once RunModal's loop is spinning, so body always sees an
    // initialised window.
    QTimer::singleShot(0, m_dlg.get(), [this, body] {
        body(*m_dlg);
        m_dlg->TakeExitPath();
    });
    return m_dlg->RunModal();
}

bool CMainWindowFixture::WaitForWorker(int timeoutMs)
{
    CEngineState& state = m_dlg->Engine().State();
    return QTest::qWaitFor([&] { return state.currentCommand.load() == DM_GET_INFO; }, timeoutMs);
}

void CMainWindowFixture::StopWorker()
{
    m_dlg->Engine().Control().Stop();
    QCoreApplication::processEvents();
}

bool CMainWindowFixture::OpenVoiceView(CDialdeckDlg& dlg)
{
    StopWorker();
    CEngineState& state = dlg.Engine().State();
    state.currentCommand = DM_GET_INFO;
    state.serviceState = 2;
    return dlg.ActivateView(1, 0);
}

void CMainWindowFixture::Screenshot(QWidget& widget, const QString& name)
{
    const char* dir = std::getenv("BRIVEX_SCREENSHOT_DIR");
    if (dir == nullptr || *dir == '\0')
        return;
    QDir().mkpath(dir);
    EXPECT_TRUE(widget.grab().save(QString(dir) + "/" + name + ".png"));
}

}  // namespace brivex::test
