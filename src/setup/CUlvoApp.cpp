/*
 * Turns the command line into one action. No option runs the launch watcher until SIGTERM, -R and
 * -T set the driver choice, -D schedules a later -T run, -K asks the process killer to act on the
 * own name, and -E followed by a label ejects by that label. The executable's path, folder and
 * upper-cased name come from /proc/self/exe and feed the scheduler, the killer, and the watcher's
 * lock and launch folder. Unknown options do nothing.
 */
#include "setup/CUlvoApp.h"

#include "platform/CKeyStore.h"
#include "platform/CSystemPaths.h"
#include "setup/CCdEject.h"
#include "setup/CDriverChoice.h"
#include "setup/CLaunchWatcher.h"
#include "setup/CProcessKiller.h"
#include "setup/CScheduler.h"

#include <cctype>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <unistd.h>

namespace brivex {

CUlvoApp::CUlvoApp(SSelf self) : CUlvoApp(std::move(self), SHooks()) {}

CUlvoApp::CUlvoApp(SSelf self, SHooks hooks) : m_self(std::move(self)), m_hooks(std::move(hooks)) {}

std::string CUlvoApp::UpperCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

CUlvoApp::SSelf CUlvoApp::FromExecutable(const std::string& path)
{
    SSelf self;
    self.path = path;
    const auto slash = path.rfind('/');
    // A bare name has no folder part, so '.' stands for the current directory.
    self.directory = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    self.ownName = UpperCase(slash == std::string::npos ? path : path.substr(slash + 1));
    return self;
}

CUlvoApp::SSelf CUlvoApp::FromProcSelf()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the name falls back to veku, giving directory '.' and own name
    // VEKU.
    return FromExecutable(ec ? std::string("veku") : exe.string());
}

std::string CUlvoApp::OptionFromArguments(int argc, const char* const* argv)
{
    std::string option;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            option += ' ';
        option += argv[i];
    }
    // Upper-casing makes -r equal -R; '-e label' becomes '-E LABEL', so the label reaches
    // EjectByLabel upper-cased.
    return UpperCase(option);
}

int CUlvoApp::Run(const std::string& option, std::time_t now) const
{
    if (option.empty())
        return RunWatcher();
    if (option == "-R" || option == "-T") {
        const CDriverChoice choice(CKeyStore::FromEnvironment(), CSysfs::FromEnvironment(), m_hooks.asRoot,
                                   m_hooks.writeSysfs);
        choice.Set(option == "-R" ? CDriverChoice::Composite : CDriverChoice::MassStorage);
    } else if (option == "-D") {
        CScheduler::Schedule(now, m_self.path);
    } else if (option == "-K") {
        CProcessKiller(m_hooks.procRoot, m_hooks.terminate).TerminateFirst(m_self.ownName);
    } else if (option.compare(0, 3, "-E ") == 0) {
        CCdEject(CSystemPaths::DevDir(), m_hooks.openDoor).EjectByLabel(option.substr(3));
    }
    return 0;
}

int CUlvoApp::RunWatcher() const
{
    CLaunchWatcher::SConfig config;
    config.ownName = m_self.ownName;
    config.ownDirectory = m_self.directory;
    config.sysfsRoot = CSystemPaths::SysfsRoot();
    config.lockDirectory = CLaunchWatcher::DefaultLockDirectory();
    CLaunchWatcher watcher(config);
    // When another watcher holds the lock, or there is no lock directory, this run ends quietly
    // with 0.
    if (!watcher.AcquireLock())
        return 0;

    // The main thread only keeps the process alive; a termination request
    // (from "-K" or anyone else) ends the watcher with status 0.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    // SIGTERM is blocked before Start, so the watcher thread inherits the mask and the signal
    // stays pending for sigtimedwait instead of ending the process.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    watcher.Start();
    const timespec step{1, 0};
    // Timeouts and interruptions just loop again; only SIGTERM leaves.
    while (sigtimedwait(&stop, nullptr, &step) != SIGTERM) {
    }
    // Stop joins the thread before the watcher's destructor closes the lock.
    watcher.Stop();
    return 0;
}

}  // namespace brivex
