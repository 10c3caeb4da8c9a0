/*
 * Builds a whole WAVE file in memory: the RIFF header, a 16-byte format chunk, then the samples as
 * one data chunk. Every field goes through the little-endian append helpers.
 */
#include "CWaveWriter.h"

namespace brivex::sounds {

namespace {

void Append32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void Append16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void AppendTag(std::vector<std::uint8_t>& out, const char (&tag)[5])
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

std::vector<std::uint8_t> CWaveWriter::Pcm16Mono(const std::vector<std::int16_t>& samples, std::uint32_t sampleRate)
{
    constexpr std::uint16_t kChannels = 1;
    constexpr std::uint16_t kBits = 16;
    constexpr std::uint16_t kBlockAlign = kChannels * kBits / 8;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * kBlockAlign);

    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    AppendTag(out, "RIFF");
    // The RIFF size counts everything after itself: the WAVE tag, the 24-byte format chunk and the
    // data chunk with its 8-byte header. So 1000 samples give 36 + 2000 = 2036.
    Append32(out, 4 + (8 + 16) + (8 + dataBytes));
    AppendTag(out, "WAVE");
    AppendTag(out, "fmt ");
    Append32(out, 16);
    Append16(out, 1);  // PCM
    Append16(out, kChannels);
    Append32(out, sampleRate);
    Append32(out, sampleRate * kBlockAlign);
    Append16(out, kBlockAlign);
    Append16(out, kBits);
    AppendTag(out, "data");
    Append32(out, dataBytes);
    // The cast keeps the two's complement bits, so -1 is written as FF FF.
    for (std::int16_t s : samples)
        Append16(out, static_cast<std::uint16_t>(s));
    // A data chunk of odd size would need a pad byte; 16-bit samples never
    // leave one.
    return out;
}

}  // namespace brivex::sounds
