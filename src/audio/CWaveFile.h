#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brivex {

// A RIFF/WAVE file of plain PCM (8 or 16 bits, one or two channels), read
// from an untrusted file: every chunk is checked against the bytes that are
// really there before it is looked at, and the file's size is bounded.
class CWaveFile {
public:
    static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;
    static constexpr std::uint32_t kMinSampleRate = 4000;
    static constexpr std::uint32_t kMaxSampleRate = 192000;

    bool Load(const std::string& path, std::string& error);
    bool Parse(const std::vector<std::uint8_t>& bytes, std::string& error);

    std::uint16_t Channels() const { return m_channels; }
    std::uint32_t SampleRate() const { return m_sampleRate; }
    std::uint16_t BitsPerSample() const { return m_bits; }
    // The samples, whole sample frames only, as stored (little-endian).
    const std::vector<std::uint8_t>& Data() const { return m_data; }
    std::chrono::milliseconds Duration() const;

private:
    bool ParseFormat(const std::uint8_t* chunk, std::uint32_t size, std::string& error);

    std::uint16_t m_channels = 0;
    std::uint32_t m_sampleRate = 0;
    std::uint16_t m_bits = 0;
    std::vector<std::uint8_t> m_data;
};

}  // namespace brivex
