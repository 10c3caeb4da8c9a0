#pragma once

#include "support/CEngineHarness.h"
#include "support/EnvGuard.h"
#include "ui/main/CDialdeckDlg.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace brivex::test {

// The main window against the simulated modem: the harness provides the
// simulator, the environment pointing at it and the opened recordsets (its
// own engine is never started); the window makes its own engine. Dialogs
// close themselves quickly, so nothing waits for a user.
//
//   CMainWindowFixture f;
//   f.Run([&](CDialdeckDlg& dlg) { ... checks ... });   // then the exit path
class CMainWindowFixture {
public:
    static constexpr int kDialogTimeoutMs = 250;

    CMainWindowFixture();
    ~CMainWindowFixture();

    CEngineHarness& Harness() { return m_harness; }
    CDialdeckDlg& Dlg() { return *m_dlg; }

    // Runs the window modally; body runs once it is initialised, then the
    // exit path ends it (unless body ended it). Returns RunModal's result.
    int Run(const std::function<void(CDialdeckDlg&)>& body);
    // Waits (handling events) until the worker polls the modem's status.
    bool WaitForWorker(int timeoutMs = 20000);
    // Stops the worker so a test owns the indicators.
    void StopWorker();
    // Stops the worker, leaves the state as a running worker with 1x service
    // would, and opens the voice view; false when the view did not open.
    bool OpenVoiceView(CDialdeckDlg& dlg);
    // Saves a picture of a widget to the screenshot directory, if one is set.
    static void Screenshot(QWidget& widget, const QString& name);
    bool LogContains(const std::string& text) const { return m_harness.LogContains(text); }

private:
    CEngineHarness m_harness;
    EnvGuard m_timeout;
    std::unique_ptr<CDialdeckDlg> m_dlg;
};

}  // namespace brivex::test
