/*
 * Runs a program as a child process for end-to-end tests. Start forks and execs it with a merged
 * environment, a working directory and an output file; Running reaps it without blocking and keeps
 * the wait status, WaitExit polls Running until the exit or the time-out, and Signal acts only
 * while no status has been reaped. The destructor kills a child still running so no test leaves
 * one behind.
 */
#include "CBrivexProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

// The parent's environment, copied into the child's.
extern char** environ;

namespace brivex::test {

CBrivexProcess::~CBrivexProcess()
{
    if (Running()) {
        Signal(SIGKILL);
        WaitExit(10000);
    }
}

bool CBrivexProcess::Start(const std::filesystem::path& exe, const std::filesystem::path& cwd,
                           const std::map<std::string, std::string>& env, const std::filesystem::path& output)
{
    // Everything the child needs is built before the fork: after it only
    // calls that are safe in a copy of a threaded process are made.
    std::vector<std::string> entries;
    // Variables named in env are dropped from the inherited list and appended with their new
    // values, so env overrides; an entry without '=' is compared as a whole.
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (env.find(name) == env.end())
            entries.push_back(entry);
    }
    for (const auto& [name, value] : env)
        entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = exe.string();
    char* argv[] = {program.data(), nullptr};
    const std::string dir = cwd.string();
    const std::string out = output.string();

    // Cleared so a status from an earlier child is not reported for this one.
    m_status.reset();
    m_pid = fork();
    if (m_pid < 0)
        return false;
    if (m_pid == 0) {
        // If the output file cannot be opened, the child keeps the outputs it inherited.
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
        }
        // Exit statuses 126 and 127 tell a failed chdir from a failed exec in the wait status.
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        execve(program.c_str(), argv, envp.data());
        _exit(127);
    }
    return true;
}

bool CBrivexProcess::Running()
{
    // Once reaped the pid is never waited on again, since it may already belong to another
    // process.
    if (m_pid <= 0 || m_status)
        return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_status = status;
        return false;
    }
    return true;
}

std::optional<int> CBrivexProcess::WaitExit(int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Running()) {
        if (std::chrono::steady_clock::now() >= end)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // nullopt also when no child was ever started.
    return m_status;
}

void CBrivexProcess::Signal(int signal) const
{
    if (m_pid > 0 && !m_status)
        kill(m_pid, signal);
}

}  // namespace brivex::test
