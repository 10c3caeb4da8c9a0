/*
 * Schedules one later run of the executable with -T through the at command, one or two minutes
 * from now in local time.
 */
#include "setup/CScheduler.h"

#include "platform/CChildProcess.h"

#include <chrono>
#include <cstdio>

namespace brivex {

CScheduler::STime CScheduler::ScheduledTime(std::time_t now)
{
    std::tm local{};
    localtime_r(&now, &local);
    // at takes whole minutes, so 10:04:30 gives 10:05. From second 50 on it goes two minutes ahead
    // (10:04:55 gives 10:06), leaving at least ten seconds.
    const std::time_t when = now + (local.tm_sec < 50 ? 60 : 120);
    localtime_r(&when, &local);
    return STime{local.tm_hour, local.tm_min};
}

std::string CScheduler::AtTimeArgument(const STime& time)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", time.hour % 24, time.minute % 60);
    return text;
}

std::string CScheduler::JobText(const std::string& executablePath)
{
    // The path is single-quoted for the shell; each quote inside closes the quoting, adds an
    // escaped quote and reopens it.
    std::string quoted = "'";
    for (char c : executablePath) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "' -T\n";
}

bool CScheduler::Schedule(std::time_t now, const std::string& executablePath)
{
    CChildProcess::SOptions options;
    options.searchPath = true;
    options.input = JobText(executablePath);
    // "at" reports the job it made on its standard error; veku prints nothing.
    options.outputFile = "/dev/null";
    const auto status = CChildProcess::Run({"at", AtTimeArgument(ScheduledTime(now))}, options, std::chrono::seconds(10));
    // Success means at ran and exited 0 within ten seconds.
    return status && *status == 0;
}

}  // namespace brivex
