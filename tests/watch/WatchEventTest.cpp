#include "watch/CWatchEvent.h"

#include <gtest/gtest.h>

#include <iostream>

namespace brivex::test {
namespace {

using namespace std::chrono_literals;
using Wake = CWatchEvent::Wake;

// The stop request signals the watch event possibly before the watch
// waits: the signal must still end the next wait, once, and a quiet device
// monitor must not wake the watch by itself.
TEST(WatchEvent, SignalIsLatchedUntilTheNextWait)
{
    for (bool useMonitor : {false, true}) {
        SCOPED_TRACE(useMonitor ? "with the device monitor" : "time-outs only");
        CWatchEvent event;
        ASSERT_TRUE(event.Create(useMonitor));
        if (useMonitor && !event.UsesMonitor()) {
            std::cerr << "no device monitor here (no netlink): only the time-out case ran\n";
            continue;
        }
        event.Signal();
        event.Signal();
        EXPECT_EQ(event.Wait(600s), Wake::Signal);
        EXPECT_EQ(event.Wait(10ms), Wake::Timeout);
        event.Close();
        EXPECT_EQ(event.Wait(10ms), Wake::Error);
    }
}

}  // namespace
}  // namespace brivex::test
