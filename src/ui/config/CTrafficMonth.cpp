/*
 * Builds the traffic page's month figures in local calendar time. Read takes the month start from
 * CTrafficFiles and asks it for the received and sent sums since then. Daily buckets session
 * records into the days of now's month, and the formatters give the page's text.
 */
#include "ui/config/CTrafficMonth.h"

#include "dialup/CTrafficFiles.h"

#include <cstdio>

namespace brivex {

namespace {

std::tm Local(std::time_t t)
{
    std::tm local{};
    // localtime_r fills this caller-owned struct instead of localtime's shared one.
    localtime_r(&t, &local);
    return local;
}

}  // namespace

CTrafficMonth::SSummary CTrafficMonth::Read(const std::string& path, std::time_t now)
{
    SSummary s;
    const std::time_t start = CTrafficFiles::MonthStart(now);
    s.start = FormatDate(start);
    s.end = FormatDate(now);
    s.download = CTrafficFiles::SumSince(path, start, CTrafficFiles::Field::Received);
    s.upload = CTrafficFiles::SumSince(path, start, CTrafficFiles::Field::Sent);
    s.total = s.download + s.upload;
    return s;
}

std::vector<CTrafficMonth::SDay> CTrafficMonth::Daily(const std::vector<SessionRecord>& records, std::time_t now)
{
    std::vector<SDay> days(static_cast<std::size_t>(DaysInMonth(now)));
    const std::tm month = Local(now);
    for (const SessionRecord& r : records) {
        const std::tm when = Local(static_cast<std::time_t>(r.time));
        // Year and month must both match, so the same month of another year is left out.
        if (when.tm_year != month.tm_year || when.tm_mon != month.tm_mon)
            continue;
        // mday is 1..31 and the vector holds the month's days, but a broken
        // time zone table must not index past it.
        const auto index = static_cast<std::size_t>(when.tm_mday - 1);
        if (when.tm_mday < 1 || index >= days.size())
            continue;
        days[index].download += r.bytesReceived;
        days[index].upload += r.bytesSent;
    }
    return days;
}

std::string CTrafficMonth::FormatDate(std::time_t t)
{
    const std::tm local = Local(t);
    char text[32];
    std::strftime(text, sizeof text, "%d %m %Y", &local);
    return text;
}

std::string CTrafficMonth::FormatBytes(double bytes)
{
    char text[64];
    // Rounds to a whole number, with no digit grouping.
    std::snprintf(text, sizeof text, "%.0lf", bytes);
    return text;
}

int CTrafficMonth::DaysInMonth(std::time_t now)
{
    // mktime normalises the out-of-range fields: from February of a leap year, month March day 0
    // becomes 29 February. Noon with tm_isdst -1 keeps a daylight-saving change from moving the
    // date.
    std::tm next = Local(now);
    // Day 0 of the next month is the last day of this one.
    next.tm_mon += 1;
    next.tm_mday = 0;
    next.tm_hour = 12;
    next.tm_min = 0;
    next.tm_sec = 0;
    next.tm_isdst = -1;
    std::mktime(&next);
    return next.tm_mday;
}

}  // namespace brivex
