#pragma once

#include <cstdint>
#include <vector>

namespace brivex::sounds {

// The ring tone: a two-bar marimba phrase in G major (an arpeggio up to the
// sixth, then a turn down through the dominant back to the tonic), about four
// seconds with the last note's ring, made to be looped while a call rings.
class CRingMelody {
public:
    static constexpr std::uint16_t kTicksPerQuarter = 480;
    static constexpr std::uint32_t kBeatsPerMinute = 138;

    // The phrase as a Standard MIDI File, format 0.
    static std::vector<std::uint8_t> Compose();
};

}  // namespace brivex::sounds
