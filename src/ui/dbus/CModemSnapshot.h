#pragma once

#include <cstdint>
#include <string>

namespace brivex {

class CConnectionQueue;
struct CEngineState;
struct CTrafficCounters;

// The modem's state as the session bus publishes it, taken from what the
// worker and the connection thread already keep (nothing here asks the
// modem). Plain values, so two snapshots compare field by field and the
// rules that turn the engine's codes into names are testable without a bus.
struct CModemSnapshot {
    std::int32_t signal1x = -1;       // 0..31, -1 unknown
    std::int32_t signalEvdo = -1;
    std::string service = "none";     // "1x+EV-DO", "1x", "EV-DO", "none"
    bool roaming = false;
    std::int32_t batteryLevel = -1;   // 0..4, -1 not shown
    bool charging = false;
    std::string connectionState = "disconnected";  // "connecting", "connected", "disconnecting"
    std::uint64_t sessionBytesReceived = 0;
    std::uint64_t sessionBytesSent = 0;
    std::uint32_t sessionSeconds = 0;
    std::uint64_t monthBytesReceived = 0;
    std::uint64_t monthBytesSent = 0;
    std::string ownNumber;
    std::uint32_t unreadMessages = 0;

    // Everything but the month sums, which come from the traffic files.
    // queue and counters may be null (no connection thread runs).
    static CModemSnapshot Read(const CEngineState& state, const CConnectionQueue* queue,
                               const CTrafficCounters* counters);

    // Service state 1..4 as shown by the service indicator.
    static std::string ServiceName(std::uint8_t serviceState);
    // The connection thread's state byte and what its queue holds next.
    static std::string ConnectionStateName(std::uint8_t state, bool connectQueued, bool disconnectQueued,
                                           bool monitorQueued = false);
    // A signal value of the status record on the 0..31 scale, -1 outside it
    // and for the long layout, whose values are dBm.
    static std::int32_t Signal(std::int32_t value, bool longLayout);

    bool operator==(const CModemSnapshot&) const = default;
};

}  // namespace brivex
