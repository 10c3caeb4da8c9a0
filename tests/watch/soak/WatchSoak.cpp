// Fifty removals and returns of the simulated modem in one process, with the
// real worker and connection thread. After each return the open descriptors
// (/proc/self/fd) and threads (/proc/self/task) are counted; the run fails
// when they keep growing. Prints one line per cycle and a summary.
#include "CWatchWorld.h"

#include "modem/WorkerCommands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

using namespace brivex;
using namespace brivex::test;

// Stops at the first error, whether opening or stepping, and returns the count so far, so an
// unreadable directory counts as 0.
int Entries(const char* directory)
{
    int n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(directory, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        ++n;
    return n;
}

// One removal and return. It fails if the disable-all event never arrives or the link restart
// fails. Otherwise it succeeds only once the watch is back to watching, the worker's current
// command is DM_GET_INFO, the connection state reads 4 and the link thread runs.
bool OneCycle(CWatchWorld& world, CDeviceWatch& watch)
{
    CFakeWindow& fake = world.Fake();
    // Cleared first so the wait below sees only this cycle's events, not earlier ones.
    fake.ClearEvents();
    world.H().Control("unplug");
    if (!world.H().WaitForEvent("disable-all", 0))
        return false;
    world.H().Control("replug");
    if (!world.FireLinkRestart())
        return false;
    return world.H().WaitUntil([&] {
        return watch.State() == CDeviceWatch::kWatching && world.State().currentCommand.load() == DM_GET_INFO
               && world.State().connectionState.load() == 4 && world.Link().ThreadRunning();
    });
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    constexpr int kCycles = 50;
    CWatchWorld world;
    world.StartModem();
    CDeviceWatch watch(world.H().Engine(), &world.Link(), CWatchWorld::Fast());
    if (!watch.Start())
        return 1;

    // A firstFds of -1 marks that no cycle has been measured yet.
    int firstFds = -1, firstThreads = -1, lastFds = 0, lastThreads = 0, maxFds = 0, maxThreads = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        if (!OneCycle(world, watch)) {
            std::printf("cycle %d: the modem was not back in time\n", cycle);
            return 1;
        }
        lastFds = Entries("/proc/self/fd");
        lastThreads = Entries("/proc/self/task");
        // The baseline is taken after cycle 1, so descriptors and threads that exist from the
        // first return on are not counted as growth.
        if (firstFds < 0) {
            firstFds = lastFds;
            firstThreads = lastThreads;
        }
        maxFds = std::max(maxFds, lastFds);
        maxThreads = std::max(maxThreads, lastThreads);
        std::printf("cycle %2d: fds %d threads %d\n", cycle, lastFds, lastThreads);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("after cycle 1: fds %d threads %d; after cycle %d: fds %d threads %d; highest fds %d threads %d; "
                "%.1f s\n",
                firstFds, firstThreads, kCycles, lastFds, lastThreads, maxFds, maxThreads, seconds);
    watch.Stop();
    // Only the last counts are compared with the first. A rise that falls back by the end passes,
    // while firstFds 14 and lastFds 15 fails.
    const bool steady = lastFds <= firstFds && lastThreads <= firstThreads;
    std::printf("%s\n", steady ? "steady" : "GROWING");
    return steady ? 0 : 1;
}
