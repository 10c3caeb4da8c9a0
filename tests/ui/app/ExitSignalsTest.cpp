/*
 * Checks that each signal in CExitSignals::kSignals reaches the callback only after its handler
 * has woken the Qt event loop. It also checks that SIGTERM's previous disposition is back once the
 * object is destroyed. While one object holds the signals, a second one reports not installed and
 * receives nothing. Serve pumps the event loop until the expected number of calls has arrived or a
 * time limit runs out.
 */
#include "ui/app/CExitSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace brivex {
namespace {

// Stops after `count` calls or five seconds, so a lost signal fails the next expectation instead
// of hanging the test; each pass waits at most 20 ms in processEvents.
void Serve(const std::vector<int>& seen, std::size_t count)
{
    QElapsedTimer timer;
    timer.start();
    while (seen.size() < count && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(ExitSignals, EachStopSignalReachesTheExitPathOnTheEventLoop)
{
    for (int signal : CExitSignals::kSignals) {
        SCOPED_TRACE(signal);
        std::vector<int> seen;
        // The object is scoped to one iteration, so it is destroyed before the next is built; a
        // second live object would not be installed (see OnlyOneObjectHandlesThem).
        CExitSignals exitSignals([&](int s) { seen.push_back(s); });
        ASSERT_TRUE(exitSignals.Installed());
        ASSERT_EQ(raise(signal), 0);
        // The handler only wakes the loop; the call happens when it runs.
        EXPECT_TRUE(seen.empty());
        Serve(seen, 1);
        EXPECT_EQ(seen, std::vector<int>{signal});
    }
}

TEST(ExitSignals, OldDispositionsComeBack)
{
    struct sigaction before {};
    // A null new action makes sigaction only report the current disposition, so these probes
    // change nothing.
    sigaction(SIGTERM, nullptr, &before);
    {
        CExitSignals exitSignals([](int) {});
        struct sigaction during {};
        sigaction(SIGTERM, nullptr, &during);
        EXPECT_NE(during.sa_handler, before.sa_handler);
    }
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(ExitSignals, OnlyOneObjectHandlesThem)
{
    std::vector<int> first, second;
    CExitSignals one([&](int s) { first.push_back(s); });
    CExitSignals two([&](int s) { second.push_back(s); });
    EXPECT_TRUE(one.Installed());
    // The first object keeps the signals, so raising SIGINT must reach only its callback.
    EXPECT_FALSE(two.Installed());
    raise(SIGINT);
    Serve(first, 1);
    EXPECT_EQ(first, std::vector<int>{SIGINT});
    EXPECT_TRUE(second.empty());
}

}  // namespace
}  // namespace brivex
