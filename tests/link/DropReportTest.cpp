// How the input queue's drops reach the log: the first at once, the rest
// counted and reported at most once an interval, none of them lost.

#include "link/CDropReport.h"

#include <gtest/gtest.h>

namespace brivex::test {
namespace {

using namespace std::chrono_literals;
using Clock = CDropReport::Clock;

TEST(DropReport, AStreamOfDropsGivesTheFirstThenACountPerInterval)
{
    CDropReport report;
    const Clock::time_point start{};
    // A voice frame dropped every 20 ms for 12 s, as with no sound device.
    std::size_t lines = 0;
    std::size_t reported = 0;
    std::size_t dropped = 0;
    for (int i = 0; i < 600; ++i) {
        dropped += 320;
        if (auto line = report.Note(320, start + i * 20ms)) {
            EXPECT_EQ(line->first, i == 0);
            ++lines;
            reported += line->bytes;
        }
    }
    EXPECT_EQ(lines, 3u);  // at 0 s, 5 s and 10 s
    if (auto rest = report.Flush())
        reported += rest->bytes;
    EXPECT_EQ(reported, dropped);
}

TEST(DropReport, FlushReportsWhatWasCountedAndStartsAfresh)
{
    CDropReport report;
    const Clock::time_point start{};
    ASSERT_TRUE(report.Note(10, start));
    EXPECT_FALSE(report.Note(20, start + 1s));
    EXPECT_FALSE(report.Note(30, start + 2s));
    const auto rest = report.Flush();
    ASSERT_TRUE(rest);
    EXPECT_FALSE(rest->first);
    EXPECT_EQ(rest->bytes, 50u);
    EXPECT_EQ(rest->drops, 2u);
    EXPECT_FALSE(report.Flush());  // nothing left
    const auto next = report.Note(5, start + 3s);
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->first);
}

TEST(DropReport, DropsAfterAQuietSpellAreReportedWithTheNextDrop)
{
    CDropReport report;
    const Clock::time_point start{};
    ASSERT_TRUE(report.Note(320, start));
    EXPECT_FALSE(report.Note(320, start + 100ms));
    const auto later = report.Note(640, start + 60s);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->bytes, 960u);
    EXPECT_EQ(later->drops, 2u);
}

}  // namespace
}  // namespace brivex::test
