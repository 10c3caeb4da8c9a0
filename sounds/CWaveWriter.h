#pragma once

#include <cstdint>
#include <vector>

namespace brivex::sounds {

// Writes 16-bit mono PCM as a RIFF/WAVE file: a 16-byte "fmt " chunk and
// one "data" chunk, every field little-endian.
class CWaveWriter {
public:
    static std::vector<std::uint8_t> Pcm16Mono(const std::vector<std::int16_t>& samples, std::uint32_t sampleRate);
};

}  // namespace brivex::sounds
