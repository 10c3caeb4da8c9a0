#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>

namespace brivex::test {

// The real Brivex executable as a child process: started in a working
// directory with extra environment variables, its output in a file, waited
// for with a bound and killed if a test leaves it running.
class CBrivexProcess {
public:
    CBrivexProcess() = default;
    ~CBrivexProcess();
    CBrivexProcess(const CBrivexProcess&) = delete;
    CBrivexProcess& operator=(const CBrivexProcess&) = delete;

    bool Start(const std::filesystem::path& exe, const std::filesystem::path& cwd,
               const std::map<std::string, std::string>& env, const std::filesystem::path& output);
    bool Running();
    // The wait status once the process ended within the time-out.
    std::optional<int> WaitExit(int timeoutMs);
    void Signal(int signal) const;
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

}  // namespace brivex::test
