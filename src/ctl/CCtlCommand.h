#pragma once

#include <string>
#include <vector>

namespace brivex::ctl {

// brivexctl's command line: one command, and --json where the command prints.
struct CCtlCommand {
    enum class Kind { Status, Connect, Disconnect, Messages, Help, Version };
    // Exit statuses the manual page lists.
    static constexpr int kOk = 0;
    static constexpr int kFailed = 1;       // the program refused or the method failed
    static constexpr int kUsage = 2;
    static constexpr int kNotRunning = 3;

    Kind kind = Kind::Status;
    bool json = false;
    std::string error;  // not empty: the command line is wrong and says why

    // args without the program name.
    static CCtlCommand Parse(const std::vector<std::string>& args);
    static std::string Usage();
};

}  // namespace brivex::ctl
