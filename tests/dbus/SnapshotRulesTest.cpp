// How the engine's codes become the bus properties' values.
#include "dialup/CConnectionQueue.h"
#include "dialup/CTrafficCounters.h"
#include "modem/CBatteryRules.h"
#include "modem/CEngineState.h"
#include "modem/WorkerCommands.h"
#include "ui/dbus/CModemSnapshot.h"

#include <gtest/gtest.h>

namespace brivex {
namespace {

TEST(SnapshotRules, ConnectionStateNames)
{
    using Q = CConnectionQueue;
    struct Case {
        std::uint8_t state;
        bool connectQueued, disconnectQueued;
        const char* name;
        bool monitorQueued = false;
    };
    const Case cases[] = {
        {Q::kWatch, false, false, "disconnected"},
        {Q::kWatch, true, false, "connecting"},     // the button queued it, the thread has not taken it yet
        {Q::kWatch, true, true, "disconnected"},
        {Q::kConnect, false, false, "connecting"},
        {Q::kConnect, false, true, "disconnecting"},  // a disconnect while dialling
        {Q::kConnect, false, false, "connected", true},  // dialled; monitoring starts on the next cycle
        {Q::kConnect, false, true, "disconnecting", true},
        {Q::kMonitor, false, false, "connected"},
        {Q::kMonitor, false, true, "disconnecting"},
        {Q::kDisconnect, false, false, "disconnecting"},
        {Q::kHalt, false, false, "disconnected"},
        {0, false, false, "disconnected"},
        {77, false, false, "disconnected"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CModemSnapshot::ConnectionStateName(c.state, c.connectQueued, c.disconnectQueued, c.monitorQueued), c.name)
            << int(c.state) << " " << c.connectQueued << c.disconnectQueued;
    }
}

TEST(SnapshotRules, ServiceSignalAndBattery)
{
    EXPECT_EQ(CModemSnapshot::ServiceName(1), "1x+EV-DO");
    EXPECT_EQ(CModemSnapshot::ServiceName(2), "1x");
    EXPECT_EQ(CModemSnapshot::ServiceName(3), "none");
    EXPECT_EQ(CModemSnapshot::ServiceName(4), "EV-DO");
    EXPECT_EQ(CModemSnapshot::ServiceName(0), "none");

    EXPECT_EQ(CModemSnapshot::Signal(0, false), 0);
    EXPECT_EQ(CModemSnapshot::Signal(31, false), 31);
    EXPECT_EQ(CModemSnapshot::Signal(32, false), -1);
    EXPECT_EQ(CModemSnapshot::Signal(99, false), -1);   // a report without value
    EXPECT_EQ(CModemSnapshot::Signal(-96, false), -1);
    EXPECT_EQ(CModemSnapshot::Signal(20, true), -1);    // the long layout speaks dBm

    // Level 0..5 of indicator 1040 against the pictures 0/4 .. 4/4; 6 and 7
    // and a shown charge mark leave no bars on the window.
    struct Case {
        std::uint8_t level, charge;
        int bars;
    };
    const Case cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {3, 0, 2}, {4, 0, 3}, {5, 0, 4}, {6, 0, -1},
                          {7, 0, -1}, {8, 0, -1}, {5, 1, -1}, {5, 4, -1}, {5, 0x80, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(CBatteryRules::Bars(c.level, c.charge), c.bars) << int(c.level) << " " << int(c.charge);
}

TEST(SnapshotRules, ReadsTheSharedStateAndForgetsStaleReadingsOfAHaltedWorker)
{
    CEngineState state;
    CConnectionQueue queue;
    CTrafficCounters counters;
    // A fresh state knows nothing yet.
    CModemSnapshot fresh = CModemSnapshot::Read(state, &queue, &counters);
    EXPECT_EQ(fresh, CModemSnapshot{});

    state.currentCommand = DM_GET_INFO;
    state.signal1x = 25;
    state.signalEvdo = 99;
    state.serviceState = 4;
    state.roaming = 2;
    state.batteryBars = 3;
    state.chargeDisplay = 0x81;  // charging mark, weak-signal bit
    state.connectionState = CConnectionQueue::kMonitor;
    state.newMessageCount = 2;
    {
        std::lock_guard lock(state.mutex);
        state.ownNumber = "5551234567";
    }
    counters.bytesReceived = 4000000000u;
    counters.bytesSent = 12;
    counters.duration = 61999;
    CModemSnapshot s = CModemSnapshot::Read(state, &queue, &counters);
    EXPECT_EQ(s.signal1x, 25);
    EXPECT_EQ(s.signalEvdo, -1);
    EXPECT_EQ(s.service, "EV-DO");
    EXPECT_TRUE(s.roaming);
    EXPECT_EQ(s.batteryLevel, 3);
    EXPECT_TRUE(s.charging);
    EXPECT_EQ(s.connectionState, "connected");
    EXPECT_EQ(s.sessionBytesReceived, 4000000000u);
    EXPECT_EQ(s.sessionBytesSent, 12u);
    EXPECT_EQ(s.sessionSeconds, 61u);
    EXPECT_EQ(s.unreadMessages, 2u);
    EXPECT_EQ(s.ownNumber, "5551234567");

    // The modem went away: what it last said no longer holds.
    state.currentCommand = DM_HALTED;
    s = CModemSnapshot::Read(state, nullptr, nullptr);
    EXPECT_EQ(s.signal1x, -1);
    EXPECT_EQ(s.batteryLevel, -1);
    EXPECT_FALSE(s.charging);
    EXPECT_EQ(s.service, "none");
    EXPECT_FALSE(s.roaming);
    EXPECT_EQ(s.sessionBytesReceived, 0u);
}

}  // namespace
}  // namespace brivex
