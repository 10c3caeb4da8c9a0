// The two sounds the build makes beside the program: "RingIn.mid" must be a
// well-formed one-track Standard MIDI File a player reads to its end, and
// "message.wav" a RIFF/WAVE file whose header fields agree with its data.
#include "audio/CWaveFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace brivex::test {
namespace {

// Joins the name to the build's sound directory and reads the file whole. A missing or unreadable
// file gives an empty vector, and the callers' size checks then report it.
std::vector<std::uint8_t> ReadBytes(const std::string& name)
{
    std::ifstream in(std::string(BRIVEX_SOUND_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads the most significant byte first, as MIDI headers store numbers: bytes 00 00 00 06 at
// offset 4 give 6. at() throws instead of reading past the vector.
std::uint32_t Big(const std::vector<std::uint8_t>& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | b.at(at + static_cast<std::size_t>(i));
    return v;
}

// Like Big, but reads the least significant byte first, as RIFF stores numbers: bytes 44 AC 00 00
// give 0x0000AC44 = 44100.
std::uint32_t Little(const std::vector<std::uint8_t>& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | b.at(at + static_cast<std::size_t>(i));
    return v;
}

// What an independent reading of the track finds.
struct TrackReading {
    // True only when the end-of-track meta event has zero length and is the last byte of the
    // track.
    bool endsWithEndOfTrack = false;
    // Set whenever end-of-track is reached, whatever follows it. A fault, or bytes running out
    // first, leaves it false.
    bool readToTheEnd = false;
    // Sum of every delta time read, so it ends as the tick of the last event.
    std::uint32_t endTick = 0;
    // Only the last set-tempo event seen is kept, so the length in seconds assumes one tempo for
    // the whole track.
    std::uint32_t tempo = 500000;  // microseconds a quarter, until a tempo event says otherwise
    // Counts note-ons with a velocity above zero. hangingNotes is filled in only after the loop
    // ends without a fault.
    int notesOn = 0;
    int hangingNotes = 0;
    // Stays empty on success. Otherwise it names the first problem found, and the other fields
    // keep the values they had at that point.
    std::string fault;
};

// Reads one track event by event: delta time as a variable-length quantity
// (four bytes at most), running status, meta and system-exclusive lengths,
// and channel messages with their one or two data bytes.
TrackReading ReadTrack(const std::vector<std::uint8_t>& b, std::size_t at, std::size_t end)
{
    TrackReading r;
    std::uint8_t status = 0;
    std::map<int, int> held;  // channel * 128 + key -> strikes not yet released
    // Each byte adds its low seven bits, and a byte with a clear top bit ends the number: 0x81
    // 0x00 gives 1 << 7 | 0 = 128. Returns false after four continuing bytes or if the bytes run
    // out.
    auto varLength = [&](std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (at >= end)
                return false;
            const std::uint8_t byte = b[at++];
            value = value << 7 | (byte & 0x7F);
            if (!(byte & 0x80))
                return true;
        }
        return false;
    };
    while (at < end) {
        std::uint32_t delta = 0;
        if (!varLength(delta)) {
            r.fault = "bad delta time";
            return r;
        }
        // Delta times are added before the event is checked, so endTick counts the final event's
        // delta as well.
        r.endTick += delta;
        if (at >= end) {
            r.fault = "delta time without an event";
            return r;
        }
        // A byte with its top bit set is a new status. Otherwise the last status is reused, and
        // that byte is already the first data byte.
        if (b[at] & 0x80)
            status = b[at++];
        else if (status == 0) {
            r.fault = "running status with no status";
            return r;
        }
        if (status == 0xFF) {
            const std::uint8_t type = b.at(at++);
            std::uint32_t length = 0;
            // Compares against the bytes left instead of adding the length to at, so a huge length
            // cannot wrap round and pass.
            if (!varLength(length) || length > end - at) {
                r.fault = "bad meta length";
                return r;
            }
            // Set-tempo carries three big-endian bytes of microseconds per quarter note. A tempo
            // event of any other length is skipped without being read.
            if (type == 0x51 && length == 3)
                r.tempo = Big(b, at, 3);
            at += length;
            status = 0;  // meta events cancel running status
            if (type == 0x2F) {
                // Zero length and at == end mean that nothing follows end-of-track inside the
                // declared track.
                r.endsWithEndOfTrack = length == 0 && at == end;
                r.readToTheEnd = true;
                break;
            }
            continue;
        }
        // Both system-exclusive forms carry a length and raw bytes, which are skipped. Like meta
        // events, they clear running status.
        if (status == 0xF0 || status == 0xF7) {
            std::uint32_t length = 0;
            if (!varLength(length) || length > end - at) {
                r.fault = "bad system-exclusive length";
                return r;
            }
            at += length;
            status = 0;
            continue;
        }
        const int kind = status & 0xF0;
        // Program change (0xC0) and channel pressure (0xD0) take one data byte; every other
        // channel message takes two.
        const std::size_t dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        // A data byte of 0x80 or more would be a status byte cutting the message short. Bytes
        // running out before the data ends count as the same fault.
        if (end - at < dataBytes || b[at] > 0x7F || (dataBytes == 2 && b[at + 1] > 0x7F)) {
            r.fault = "bad channel message";
            return r;
        }
        // Channel and note share one map key: note 60 on channel 1 becomes 1 * 128 + 60 = 188.
        const int key = (status & 0x0F) * 128 + b[at];
        // A note-on with velocity zero falls through to the release branch, as MIDI treats it as a
        // note-off.
        if (kind == 0x90 && b[at + 1] > 0) {
            ++held[key];
            ++r.notesOn;
        } else if (kind == 0x80 || kind == 0x90) {
            --held[key];
        }
        at += dataBytes;
    }
    // Takes the absolute value, so releases without a strike count as much as strikes never
    // released.
    for (const auto& [key, count] : held)
        r.hangingNotes += std::abs(count);
    return r;
}

TEST(RingMelodyFile, IsAOneTrackMidiFileThatPlaysAShortPhraseToItsEnd)
{
    const std::vector<std::uint8_t> b = ReadBytes("RingIn.mid");
    // 22 bytes are the 14-byte MThd chunk plus the 8-byte MTrk header that must follow it.
    ASSERT_GE(b.size(), 22U) << "RingIn.mid missing or cut short in " << BRIVEX_SOUND_DIR;

    ASSERT_EQ(std::string(b.begin(), b.begin() + 4), "MThd");
    EXPECT_EQ(Big(b, 4, 4), 6U);
    EXPECT_EQ(Big(b, 8, 2), 0U) << "format";
    EXPECT_EQ(Big(b, 10, 2), 1U) << "tracks";
    const std::uint32_t division = Big(b, 12, 2);
    ASSERT_GT(division, 0U);
    // With the top bit of division set, the value would be SMPTE frames rather than ticks per
    // quarter, and the length in seconds below would be meaningless.
    ASSERT_EQ(division & 0x8000, 0U) << "ticks per quarter, not SMPTE time";

    ASSERT_EQ(std::string(b.begin() + 14, b.begin() + 18), "MTrk");
    const std::uint32_t trackLength = Big(b, 18, 4);
    EXPECT_EQ(trackLength, b.size() - 22) << "the track length must cover exactly the bytes that follow";

    // Capped at the file size, so a track length that claims too much still keeps the reader
    // inside the vector.
    const TrackReading track = ReadTrack(b, 22, std::min<std::size_t>(b.size(), 22 + trackLength));
    EXPECT_EQ(track.fault, "");
    EXPECT_TRUE(track.readToTheEnd);
    EXPECT_TRUE(track.endsWithEndOfTrack) << "end-of-track must be the last event and close the track";
    EXPECT_GT(track.notesOn, 4);
    EXPECT_EQ(track.hangingNotes, 0) << "every note is released";

    // Ticks divided by division give quarter notes, and tempo gives seconds per quarter: 3840
    // ticks at 480 per quarter and 500000 µs is 8 × 0.5 = 4.0 s.
    const double seconds = track.endTick / static_cast<double>(division) * track.tempo / 1e6;
    EXPECT_GE(seconds, 3.0);
    EXPECT_LE(seconds, 4.5);
}

TEST(MessageSoundFile, HeaderFieldsMatchTheSamples)
{
    const std::vector<std::uint8_t> b = ReadBytes("message.wav");
    ASSERT_GE(b.size(), 44U) << "message.wav missing or cut short in " << BRIVEX_SOUND_DIR;

    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    // The RIFF size counts everything after its own eight bytes, that is, the tag and the size
    // field.
    EXPECT_EQ(Little(b, 4, 4), b.size() - 8) << "RIFF size";
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Little(b, 16, 4), 16U) << "format chunk size";
    EXPECT_EQ(Little(b, 20, 2), 1U) << "PCM";
    EXPECT_EQ(Little(b, 22, 2), 1U) << "channels";
    EXPECT_EQ(Little(b, 24, 4), 22050U) << "sample rate";
    // Byte rate must equal rate × block alignment: 22050 × 2 = 44100 for 16-bit mono.
    EXPECT_EQ(Little(b, 28, 4), 44100U) << "bytes a second";
    EXPECT_EQ(Little(b, 32, 2), 2U) << "block alignment";
    EXPECT_EQ(Little(b, 34, 2), 16U) << "bits a sample";
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    // With a plain 44-byte header, the data chunk must run exactly to the end of the file.
    EXPECT_EQ(Little(b, 40, 4), b.size() - 44) << "data size";

    // The program's own reader takes the file as it is.
    CWaveFile wav;
    std::string error;
    ASSERT_TRUE(wav.Parse(b, error)) << error;
    EXPECT_EQ(wav.Data().size(), b.size() - 44);
    // Duration counts milliseconds (WaveFileLoad reads one second as 1000), so about half a second
    // is allowed, give or take 100 ms.
    EXPECT_NEAR(static_cast<double>(wav.Duration().count()), 500.0, 100.0);
}

TEST(MessageSoundFile, IsASoftChimeThatStartsAndEndsInSilence)
{
    CWaveFile wav;
    std::string error;
    ASSERT_TRUE(wav.Parse(ReadBytes("message.wav"), error)) << error;
    // Two bytes per 16-bit sample. An odd last byte is dropped by the integer division.
    std::vector<std::int16_t> s(wav.Data().size() / 2);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(Little(wav.Data(), 2 * i, 2));

    int peak = 0;
    for (std::int16_t v : s)
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    // 32767 / 8 is 4095, so the loudest sample must reach about an eighth of full scale.
    EXPECT_GT(peak, 32767 / 8) << "audible";
    // 32767 * 9 / 10 is 29490, which leaves headroom below full scale.
    EXPECT_LT(peak, 32767 * 9 / 10) << "soft, never clipped";
    // No click at either end: the first and last samples are near zero.
    EXPECT_LT(std::abs(static_cast<int>(s.front())), 32767 / 100);
    // 32767 / 100 is 327. A first or last sample far from zero would make an audible click where
    // playback starts or stops.
    EXPECT_LT(std::abs(static_cast<int>(s.back())), 32767 / 100);
}

}  // namespace
}  // namespace brivex::test
