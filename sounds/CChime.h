#pragma once

#include <cstdint>
#include <vector>

namespace brivex::sounds {

// The new-message sound: two soft bell-like notes a fifth apart (A5 then
// E6), each a few decaying partials, half a second in all.
class CChime {
public:
    static constexpr std::uint32_t kSampleRate = 22050;
    static constexpr double kSeconds = 0.5;

    static std::vector<std::int16_t> Synthesise();
};

}  // namespace brivex::sounds
