/*
 * Reads a RIFF/WAVE file of plain PCM into its format fields and sample bytes. Load reads at most
 * one byte past the size bound and hands the bytes to Parse. Parse walks the chunks from offset
 * 12, passes each "fmt " body to ParseFormat, and copies the first "data" chunk that follows a
 * format; reading stops there. Each chunk's declared size is checked against the bytes left inside
 * the RIFF size before its body is read. Duration is derived from the stored fields, so it means
 * something only after Parse has succeeded.
 */
#include "audio/CWaveFile.h"

#include <cstring>
#include <fstream>

namespace brivex {

namespace {

// Builds the value from four bytes, lowest first; the caller must have checked that four bytes are
// there.
std::uint32_t Le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t Le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Compares exactly four bytes, so a tag such as "fmt " needs its trailing blank.
bool TagIs(const std::uint8_t* p, const char* tag)
{
    return std::memcmp(p, tag, 4) == 0;
}

// Each chunk starts with a four-byte tag and a four-byte little-endian body size.
constexpr std::size_t kChunkHeader = 8;
constexpr std::uint16_t kFormatPcm = 1;

}  // namespace

// Fails, with error naming the path, when the file cannot be opened, is over kMaxFileBytes, or
// fails Parse; an empty file reaches Parse and fails there as not RIFF/WAVE.
bool CWaveFile::Load(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    // One byte past the bound tells an oversized file from one that fits.
    std::vector<std::uint8_t> bytes(kMaxFileBytes + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    // A file of exactly kMaxFileBytes gives got == kMaxFileBytes and passes; one byte more fails.
    if (got > kMaxFileBytes) {
        error = path + " is larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return false;
    }
    // Shrinks to what was really read, so Parse never sees the zero-filled tail.
    bytes.resize(got);
    if (!Parse(bytes, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// Needs at least 16 bytes of body: tag at 0, channels at 2, rate at 4, block alignment at 12, bits
// at 14; the four bytes at 8 are not looked at.
bool CWaveFile::ParseFormat(const std::uint8_t* chunk, std::uint32_t size, std::string& error)
{
    if (size < 16) {
        error = "format chunk too short";
        return false;
    }
    const std::uint16_t tag = Le16(chunk);
    const std::uint16_t channels = Le16(chunk + 2);
    const std::uint32_t rate = Le32(chunk + 4);
    const std::uint16_t blockAlign = Le16(chunk + 12);
    const std::uint16_t bits = Le16(chunk + 14);
    if (tag != kFormatPcm) {
        error = "not plain PCM (format tag " + std::to_string(tag) + ")";
        return false;
    }
    if (channels < 1 || channels > 2 || (bits != 8 && bits != 16)) {
        error = "unsupported layout (" + std::to_string(channels) + " channels, " + std::to_string(bits) + " bits)";
        return false;
    }
    if (rate < kMinSampleRate || rate > kMaxSampleRate) {
        error = "sample rate " + std::to_string(rate) + " out of range";
        return false;
    }
    // Stereo 16-bit, for example, must state 2 * 16 / 8 = 4; Parse later derives the same frame
    // size from channels and bits to trim the data.
    if (blockAlign != channels * bits / 8) {
        error = "block alignment " + std::to_string(blockAlign) + " does not match the layout";
        return false;
    }
    m_channels = channels;
    m_sampleRate = rate;
    m_bits = bits;
    return true;
}

// Clears every field first, so no samples from an earlier file survive a failed parse; it returns
// at the first data chunk, so chunks after it are never checked.
bool CWaveFile::Parse(const std::vector<std::uint8_t>& bytes, std::string& error)
{
    m_channels = 0;
    m_sampleRate = 0;
    m_bits = 0;
    m_data.clear();
    if (bytes.size() < 12 || !TagIs(bytes.data(), "RIFF") || !TagIs(bytes.data() + 8, "WAVE")) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    // The RIFF size may claim less than the file holds (trailing bytes are
    // ignored) but never more.
    const std::uint64_t riffEnd = std::uint64_t{Le32(bytes.data() + 4)} + 8;
    // riffEnd is 64 bits wide, so a declared size near 4 GiB plus the 8 header bytes cannot wrap.
    if (riffEnd > bytes.size()) {
        error = "RIFF size runs past the end of the file";
        return false;
    }
    const std::size_t end = static_cast<std::size_t>(riffEnd);
    std::size_t at = 12;
    bool haveFormat = false;
    // The loop condition puts a whole header in bounds, which also keeps end - at - kChunkHeader
    // below from wrapping.
    while (end - at >= kChunkHeader) {
        const std::uint8_t* header = bytes.data() + at;
        const std::uint32_t size = Le32(header + 4);
        if (size > end - at - kChunkHeader) {
            error = "chunk runs past the end of the file";
            return false;
        }
        const std::uint8_t* body = header + kChunkHeader;
        // A second format chunk overwrites the first one's fields.
        if (TagIs(header, "fmt ")) {
            if (!ParseFormat(body, size, error))
                return false;
            haveFormat = true;
        } else if (TagIs(header, "data")) {
            if (!haveFormat) {
                error = "data before the format chunk";
                return false;
            }
            // Never zero, since ParseFormat accepts only 1 or 2 channels of 8 or 16 bits; stereo
            // 16-bit gives 4, so a 10-byte chunk keeps 8 bytes.
            const std::size_t block = std::size_t{m_channels} * m_bits / 8;
            m_data.assign(body, body + size / block * block);
            // A chunk shorter than one frame counts as empty too.
            if (m_data.empty()) {
                error = "no samples";
                return false;
            }
            return true;
        }
        // Chunks are padded to an even size.
        at += kChunkHeader + size + (size & 1U);
        // The padding byte may step past end; then no further chunk can fit.
        if (at > end)
            break;
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return false;
}

std::chrono::milliseconds CWaveFile::Duration() const
{
    // 44100 Hz stereo 16-bit is 176400 bytes a second, so 352800 bytes of samples last 2000 ms;
    // the product is 64-bit and the result truncates to whole milliseconds.
    const std::uint64_t bytesPerSecond = std::uint64_t{m_sampleRate} * m_channels * m_bits / 8;
    // Zero before any successful parse.
    if (bytesPerSecond == 0)
        return std::chrono::milliseconds{0};
    return std::chrono::milliseconds{m_data.size() * 1000 / bytesPerSecond};
}

}  // namespace brivex
