#pragma once

#include <cstdint>
#include <string>

namespace brivex {

// One received message as the store keeps it, from the pop-up that showed it.
struct KeptMessage {
    std::int64_t id = 0;           // the store's own key; newer messages have larger ids
    std::string number;            // the sender as the modem gave it
    std::uint32_t modemTime = 0;   // the modem's time stamp, seconds since 1980-01-06 00:00:00
    std::string text;              // UTF-8, as decoded for the pop-up
    std::uint16_t storage = 6;     // the modem's SMS storage code (6 memory, 5 card)
    std::uint32_t slot = 0;        // the slot it was read from
    std::int64_t storedAt = 0;     // when it was stored, seconds since 1970-01-01 UTC
};

}  // namespace brivex
