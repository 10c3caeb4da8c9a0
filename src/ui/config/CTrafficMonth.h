#pragma once

#include "dialup/SessionRecord.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace brivex {

// The current calendar month of the traffic records as the traffic page
// shows it: the period's dates, the download and upload sums and, for the
// small chart, the same sums day by day. No Qt, so it is tested on its own.
class CTrafficMonth {
public:
    struct SDay {
        std::uint64_t download = 0;
        std::uint64_t upload = 0;
    };
    struct SSummary {
        std::string start;          // "%d %m %Y" of the month's first day
        std::string end;            // "%d %m %Y" of now
        std::uint64_t download = 0;
        std::uint64_t upload = 0;
        std::uint64_t total = 0;
    };

    // Sums the records of the file from the first of now's month on.
    static SSummary Read(const std::string& path, std::time_t now);
    // One entry per day of now's month (index 0 is the 1st), summing the
    // records whose local date falls on that day; records outside the month
    // are left out.
    static std::vector<SDay> Daily(const std::vector<SessionRecord>& records, std::time_t now);

    // "%d %m %Y" in local time.
    static std::string FormatDate(std::time_t t);
    // "%.0lf": a byte count as the page prints it.
    static std::string FormatBytes(double bytes);
    static int DaysInMonth(std::time_t now);
};

}  // namespace brivex
