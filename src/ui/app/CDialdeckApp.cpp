#include "ui/app/CDialdeckApp.h"

#include "app/CConfig.h"
#include "app/CDebugViews.h"
#include "app/CPortDiscovery.h"
#include "app/LogLevel.h"
#include "dialup/CDialupEntry.h"
#include "modem/CDmControl.h"
#include "store/CStoreFiles.h"
#include "ui/app/CExitSignals.h"
#include "ui/common/CMessageBoxes.h"

#include <cstdio>
#include <system_error>

namespace brivex {

CDialdeckApp::CDialdeckApp(std::filesystem::path exeDir, WindowFactory makeWindow, ErrorSink showError,
                           QString instanceDir)
    : m_exeDir(std::move(exeDir)),
      m_makeWindow(std::move(makeWindow)),
      m_showError(std::move(showError)),
      m_instance(std::move(instanceDir)),
      m_copyLock(m_exeDir)
{
    if (!m_showError)
        m_showError = [](const std::string& text) { CMessageBoxes::Show(nullptr, text, CMessageBoxes::Icon::Error); };
}

CDialdeckApp::~CDialdeckApp() = default;

std::filesystem::path CDialdeckApp::ExecutableDirectory()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path(ec) : exe.parent_path();
}

int CDialdeckApp::ExitCode() const
{
    return m_outcome == Outcome::Ran || m_outcome == Outcome::SecondStart ? 0 : 1;
}

bool CDialdeckApp::InitInstance()
{
    CreateLogWindow();
    // The widget toolkit and the store engine need no set-up of their own here.
    BX_LOG(LEVEL_ST, "DUN_PHONEBOOK = %s", CDialupEntry::kPhonebook);
    if (!FindModem())
        return false;
    // A second start asks the running instance to the front before any
    // database step, so the running instance's working copy stays untouched.
    if (!OnlyInstance())
        return false;
    // The single instance is per user, the working copy machine-wide.
    if (!GuardWorkingCopy())
        return false;
    if (!OpenStore())
        return false;
    RunWindow();
    ExitInstance();
    return false;
}

void CDialdeckApp::CreateLogWindow()
{
    // The log window exists hidden and records nothing unless it is later
    // enabled (or BRIVEX_LOG switches it on for the run).
    CDebugViews& log = CDebugViews::Instance();
    log.Initialise();
    log.SetVisible(false);
    log.SetMask(0);
    log.SetDisabled(true);
}

bool CDialdeckApp::FindModem()
{
    CPortDiscovery discovery;
    const int port = discovery.FindDiagnosticPort();
    if (port < 1)
        return Stop(Outcome::NoModem, CDmControl::kNotAttached);
    // Written on every start, so the file always names the port found last.
    CConfig::WriteInt(keys::ComPort, port);
    m_modemType = discovery.MatchKind();
    BX_LOG(LEVEL_ST, "Select ComPort=COM%d", port);
    return true;
}

bool CDialdeckApp::OnlyInstance()
{
    if (m_instance.Acquire())
        return true;
    const bool answered = m_instance.SignalRunningInstance();
    BX_LOG(LEVEL_ST, "another instance runs: message %d %s", CSingleInstance::kBringToFront,
           answered ? "handled" : "not answered");
    m_outcome = Outcome::SecondStart;
    return false;
}

bool CDialdeckApp::GuardWorkingCopy()
{
    const CWorkingCopyLock::Result result = m_copyLock.Acquire();
    if (result == CWorkingCopyLock::Result::Held)
        return true;
    m_instance.Release();
    if (result == CWorkingCopyLock::Result::Failed)
        return Stop(Outcome::NoDbFile, CStoreFiles::kNoDbFile);
    const std::string holder = m_copyLock.Holder().empty() ? std::string("?") : m_copyLock.Holder();
    char text[160];
    std::snprintf(text, sizeof text, kInUse, holder.c_str());
    return Stop(Outcome::InUse, text);
}

bool CDialdeckApp::OpenStore()
{
    const auto failure = CStoreFiles::OpenAtStart(m_exeDir, m_sms, m_pbook, m_vcall);
    if (!failure)
        return true;
    const Outcome outcome = *failure == CStoreFiles::kNoDbFile ? Outcome::NoDbFile : Outcome::DbError;
    m_copyLock.Release();
    m_instance.Release();
    return Stop(outcome, *failure);
}

void CDialdeckApp::RunWindow()
{
    std::unique_ptr<IAppWindow> window = m_makeWindow(m_sms, m_pbook, m_vcall);
    m_outcome = Outcome::Ran;
    if (!window)
        return;
    m_instance.SetBringToFront([w = window.get()] { w->BringToFront(); });
    {
        CExitSignals exitSignals([w = window.get()](int) { w->RequestExit(); });
        window->RunModal();
    }
    m_instance.SetBringToFront({});
    // The window's threads are stopped by its exit path; it goes before the
    // recordsets it was given.
    window.reset();
}

void CDialdeckApp::ExitInstance()
{
    if (m_sms.IsOpen())
        m_sms.Close();
    m_copyLock.Release();
    m_instance.Release();
    CDebugViews::Instance().Destroy();
}

bool CDialdeckApp::Stop(Outcome outcome, const std::string& text)
{
    m_outcome = outcome;
    m_showError(text);
    return false;
}

}  // namespace brivex
