/*
 * Builds a CModemSnapshot from the engine's atomics, the connection queue and the traffic
 * counters, turning raw codes into the names and ranges the bus publishes.
 */
#include "ui/dbus/CModemSnapshot.h"

#include "dialup/CConnectionQueue.h"
#include "dialup/CTrafficCounters.h"
#include "modem/CEngineState.h"
#include "modem/WorkerCommands.h"

#include <mutex>

namespace brivex {

namespace {

constexpr std::uint8_t kLongLayout = 0x80;   // service mode bit 7
constexpr std::uint8_t kChargingMark = 1;    // charge indicator value of charge states 1 to 3
constexpr std::int32_t kTopOfScale = 31;

}  // namespace

std::string CModemSnapshot::ServiceName(std::uint8_t serviceState)
{
    switch (serviceState) {
    // Only states 1, 2 and 4 have names; 3 or any other value reads as none.
    case 1: return "1x+EV-DO";
    case 2: return "1x";
    case 4: return "EV-DO";
    default: return "none";
    }
}

std::string CModemSnapshot::ConnectionStateName(std::uint8_t state, bool connectQueued, bool disconnectQueued,
                                                bool monitorQueued)
{
    switch (state) {
    case CConnectionQueue::kConnect:
        // A dial that succeeded queues monitoring; the thread takes it on its next cycle.
        if (disconnectQueued)
            return "disconnecting";
        return monitorQueued ? "connected" : "connecting";
    case CConnectionQueue::kMonitor: return disconnectQueued ? "disconnecting" : "connected";
    case CConnectionQueue::kDisconnect: return "disconnecting";
    case CConnectionQueue::kWatch:
        // The button queues the connect at the head; the thread takes it within a cycle.
        return connectQueued && !disconnectQueued ? "connecting" : "disconnected";
    default: return "disconnected";  // 0 ended, 240 halting
    }
}

std::int32_t CModemSnapshot::Signal(std::int32_t value, bool longLayout)
{
    // With the short layout 17 stays 17, while 40 or -3 gives -1; with the long layout every value
    // gives -1.
    if (longLayout || value < 0 || value > kTopOfScale)
        return -1;
    return value;
}

CModemSnapshot CModemSnapshot::Read(const CEngineState& state, const CConnectionQueue* queue,
                                    const CTrafficCounters* counters)
{
    CModemSnapshot s;
    // With the worker halted (no port, modem gone) the last readings are stale.
    const bool workerRuns = state.currentCommand.load() < DM_HALTED;
    const bool longLayout = (state.serviceMode.load() & kLongLayout) != 0;
    if (workerRuns) {
        s.signal1x = Signal(state.signal1x.load(), longLayout);
        s.signalEvdo = Signal(state.signalEvdo.load(), longLayout);
        s.batteryLevel = state.batteryBars.load();
        // Only the low seven bits are compared.
        s.charging = (state.chargeDisplay.load() & 0x7F) == kChargingMark;
        s.service = ServiceName(state.serviceState.load());
        s.roaming = state.roaming.load() != 0;
    }
    const bool connectQueued = queue != nullptr && queue->Contains(CConnectionQueue::kConnect);
    // A queued halt counts as a disconnect.
    const bool disconnectQueued = queue != nullptr && (queue->Contains(CConnectionQueue::kDisconnect) ||
                                                       queue->Contains(CConnectionQueue::kHalt));
    const bool monitorQueued = queue != nullptr && queue->Contains(CConnectionQueue::kMonitor);
    s.connectionState =
        ConnectionStateName(state.connectionState.load(), connectQueued, disconnectQueued, monitorQueued);
    if (counters != nullptr) {
        s.sessionBytesReceived = counters->bytesReceived.load();
        s.sessionBytesSent = counters->bytesSent.load();
        // Integer division drops the remainder, so 2500 becomes 2.
        s.sessionSeconds = counters->duration.load() / 1000;
    }
    // The unread count is read even while the worker is halted.
    s.unreadMessages = state.newMessageCount.load();
    // Only the own number needs the lock, because the other fields are atomics read one at a time.
    std::lock_guard lock(state.mutex);
    s.ownNumber = state.ownNumber;
    return s;
}

}  // namespace brivex
