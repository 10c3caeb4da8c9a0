/*
 * Checks the monthly traffic summary. Read sums a record file's bytes for the month that holds now
 * and gives its first and current day. Daily spreads records over that month's days, and
 * DaysInMonth gives the month's length. Every timestamp comes from At, so each record's day and
 * month follow the local calendar.
 */
#include "dialup/CTrafficFiles.h"
#include "support/EnvGuard.h"
#include "support/TempDir.h"
#include "ui/config/CTrafficMonth.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace brivex {
namespace {

using test::EnvGuard;
using test::TempDir;

// Local time, so the month's edges do not depend on the machine's zone.
std::time_t At(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
    // The fields are calendar values, and with tm_isdst -1, mktime decides daylight time itself.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

SessionRecord Record(std::time_t when, std::uint32_t sent, std::uint32_t received) {
    SessionRecord r;
    r.time = when;
    r.bytesSent = sent;
    r.bytesReceived = received;
    return r;
}

TEST(TrafficMonthTest, MonthSumsKeepTheFirstSecondAndDropThePreviousMonth) {
    TempDir dir;
    const std::string file = (dir / "PktFF.dat").string();
    const std::time_t now = At(2026, 3, 20);
    // The last second of the previous month must be left out, and the first second of this month
    // kept.
    ASSERT_TRUE(CTrafficFiles::Append(file, Record(At(2026, 2, 28, 23, 59, 59), 1000, 5000)));
    ASSERT_TRUE(CTrafficFiles::Append(file, Record(At(2026, 3, 1, 0, 0, 0), 10, 200)));
    ASSERT_TRUE(CTrafficFiles::Append(file, Record(At(2026, 3, 19, 8), 4000000000u, 4000000000u)));

    const CTrafficMonth::SSummary s = CTrafficMonth::Read(file, now);
    // start is the month's first day and end is now's day, each written as day, month and year.
    EXPECT_EQ(s.start, "01 03 2026");
    EXPECT_EQ(s.end, "20 03 2026");
    // Download sums received bytes and upload sums sent bytes: 200 + 4000000000 and 10 +
    // 4000000000.
    EXPECT_EQ(s.download, 4000000200u);
    EXPECT_EQ(s.upload, 4000000010u);
    // Past 32 bits: the page's total must not wrap.
    EXPECT_EQ(s.total, 8000000210u);
    EXPECT_EQ(CTrafficMonth::FormatBytes(static_cast<double>(s.total)), "8000000210");
}

TEST(TrafficMonthTest, MissingFileGivesZeroSums) {
    TempDir dir;
    // A file that was never written reads as zero sums rather than failing.
    const CTrafficMonth::SSummary s = CTrafficMonth::Read((dir / "PktFF.dat").string(), At(2026, 3, 20));
    EXPECT_EQ(s.download, 0u);
    EXPECT_EQ(s.upload, 0u);
    EXPECT_EQ(s.total, 0u);
}

TEST(TrafficMonthTest, DailySumsFallOnTheirLocalDay) {
    const std::time_t now = At(2026, 2, 10);
    const std::vector<SessionRecord> records = {
        Record(At(2026, 1, 31, 23, 59, 59), 7, 7),   // last month
        Record(At(2026, 2, 1, 0, 0, 0), 1, 100),
        Record(At(2026, 2, 1, 22), 2, 200),
        Record(At(2026, 2, 28, 23, 59, 59), 3, 300),  // later this month still counts by day
        Record(At(2026, 3, 1, 0, 0, 0), 9, 9),         // next month
        Record(At(2025, 2, 5), 9, 9),                  // same month a year ago
    };
    // One entry per day of now's month, 28 here. Records from last month, next month or the same
    // month a year earlier fall on no day.
    const auto days = CTrafficMonth::Daily(records, now);
    ASSERT_EQ(days.size(), 28u);
    // The two records on the 1st add up to 100 + 200 received and 1 + 2 sent. The 28th holds its
    // single record, and every day in between is zero.
    EXPECT_EQ(days[0].download, 300u);
    EXPECT_EQ(days[0].upload, 3u);
    EXPECT_EQ(days[27].download, 300u);
    EXPECT_EQ(days[27].upload, 3u);
    for (std::size_t i = 1; i < 27; ++i) {
        EXPECT_EQ(days[i].download, 0u) << i;
        EXPECT_EQ(days[i].upload, 0u) << i;
    }
}

TEST(TrafficMonthTest, MonthLengths) {
    struct Case {
        int year, month, days;
    };
    // The year matters only for February, which has 29 days in the leap-year case and 28
    // otherwise.
    const Case cases[] = {{2026, 1, 31}, {2026, 2, 28}, {2024, 2, 29}, {2026, 4, 30}, {2026, 12, 31}};
    for (const Case& c : cases) {
        EXPECT_EQ(CTrafficMonth::DaysInMonth(At(c.year, c.month, 15)), c.days) << c.year << "-" << c.month;
    }
}

}  // namespace
}  // namespace brivex
