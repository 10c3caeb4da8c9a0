// The reader of "message.wav" against files made to be wrong in one way each.
#include "audio/CWaveFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace brivex::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends four bytes, least significant first, as RIFF stores numbers: 16 becomes 10 00 00 00.
void Put32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Two bytes, low byte first. The casts keep only the low eight bits of each shift.
void Put16(Bytes& b, std::uint16_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutTag(Bytes& b, const std::string& tag)
{
    b.insert(b.end(), tag.begin(), tag.end());
}

// Defaults describe 16-bit mono at 22050 Hz with two-byte blocks, the layout the reader accepts
// and the sound file uses.
struct Layout {
    std::uint16_t tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 22050;
    std::uint16_t bits = 16;
    std::uint16_t blockAlign = 2;
};

// Always declares a 16-byte body. The byte rate is derived from rate × block alignment, so a wrong
// blockAlign also gives a consistent but wrong byte rate.
Bytes FormatChunk(const Layout& l)
{
    Bytes b;
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, l.tag);
    Put16(b, l.channels);
    Put32(b, l.rate);
    Put32(b, l.rate * l.blockAlign);
    Put16(b, l.blockAlign);
    Put16(b, l.bits);
    return b;
}

// An odd body gets one zero pad byte after it, but the size field keeps the body's own length: a
// 3-byte LIST is stored with size 3 and takes 12 bytes in all.
Bytes Chunk(const std::string& tag, const Bytes& body, bool pad = true)
{
    Bytes b;
    PutTag(b, tag);
    Put32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (pad && body.size() % 2)
        b.push_back(0);
    return b;
}

// The RIFF size is the length of everything after it, counting the WAVE tag: for the plain case, 4
// + 24 + 28 = 56.
Bytes Riff(const std::vector<Bytes>& chunks)
{
    Bytes inner;
    PutTag(inner, "WAVE");
    for (const Bytes& c : chunks)
        inner.insert(inner.end(), c.begin(), c.end());
    Bytes b;
    PutTag(b, "RIFF");
    Put32(b, static_cast<std::uint32_t>(inner.size()));
    b.insert(b.end(), inner.begin(), inner.end());
    return b;
}

// 20 bytes are ten 16-bit mono samples. Each byte is 0x11, so none of them is silent.
const Bytes kTenSamples(20, 0x11);

struct Case {
    const char* name;
    std::function<Bytes()> make;
    // dataBytes is checked only when error is empty, and then it is the data length the reader
    // must report.
    std::string error;  // empty: the file is read
    std::size_t dataBytes = 0;
};

// Test names show the case's name, not its bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// Each Case runs once through Parse, and the reader's verdict and data length are compared with
// it.
class WaveFileCases : public ::testing::TestWithParam<Case> {};

TEST_P(WaveFileCases, ReadsOrRefusesWithTheReason)
{
    CWaveFile wav;
    std::string error;
    const bool ok = wav.Parse(GetParam().make(), error);
    if (GetParam().error.empty()) {
        ASSERT_TRUE(ok) << error;
        EXPECT_EQ(wav.Data().size(), GetParam().dataBytes);
    } else {
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, GetParam().error);
        // A refused file must leave no data behind.
        EXPECT_TRUE(wav.Data().empty());
    }
}

// The last argument names each test after the case, so a failure reads as, for example,
// Files/WaveFileCases.RateZero.
INSTANTIATE_TEST_SUITE_P(
    Files, WaveFileCases,
    ::testing::Values(
        Case{"Plain16BitMono", [] { return Riff({FormatChunk({}), Chunk("data", kTenSamples)}); }, "", 20},
        Case{"StereoBytesAfterAnOddChunkWithItsPad",
             [] {
                 // Two channels of 8 bits make two-byte blocks. The odd LIST chunk's pad byte has
                 // to be skipped to find the data chunk that follows it.
                 return Riff({FormatChunk({1, 2, 8000, 8, 2}), Chunk("LIST", Bytes(3, 'x')), Chunk("data", kTenSamples)});
             },
             "", 20},
        Case{"TrailingBytesPastTheRiffSizeIgnored",
             [] {
                 Bytes b = Riff({FormatChunk({}), Chunk("data", kTenSamples)});
                 // Seven bytes lie outside what the RIFF size declares. The case expects the
                 // reader to ignore them, not to fail.
                 b.insert(b.end(), 7, 0xEE);
                 return b;
             },
             "", 20},
        Case{"HalfASampleAtTheEndDropped", [] { return Riff({FormatChunk({}), Chunk("data", Bytes(5, 1))}); }, "", 4},
        Case{"Empty", [] { return Bytes{}; }, "not a RIFF/WAVE file"},
        Case{"NotRiff",
             [] {
                 Bytes b = Riff({FormatChunk({}), Chunk("data", kTenSamples)});
                 // Changes the tag to "RIFX", so the file is refused from its first four bytes.
                 b[3] = 'X';
                 return b;
             },
             "not a RIFF/WAVE file"},
        Case{"RiffSizePastTheEnd",
             [] {
                 Bytes b = Riff({FormatChunk({}), Chunk("data", kTenSamples)});
                 // The RIFF size still counts the two removed bytes, so it claims more than the
                 // file holds.
                 b.resize(b.size() - 2);
                 return b;
             },
             "RIFF size runs past the end of the file"},
        Case{"DataSizePastTheEnd",
             [] {
                 Bytes data = Chunk("data", kTenSamples);
                 // Byte 4 of the chunk is the low byte of its size, which was 0x14.
                 data[4] = 0xFF;  // claims 255 bytes
                 return Riff({FormatChunk({}), data});
             },
             "chunk runs past the end of the file"},
        Case{"HugeChunkSizeDoesNotWrap",
             [] {
                 Bytes data = Chunk("data", kTenSamples);
                 // A size of 0xFFFFFFFF added to a 32-bit offset would wrap round to a small
                 // value. The case expects the same error as a modest overshoot.
                 data[4] = data[5] = data[6] = data[7] = 0xFF;
                 return Riff({FormatChunk({}), data});
             },
             "chunk runs past the end of the file"},
        Case{"FloatSamples", [] { return Riff({FormatChunk({3, 1, 22050, 32, 4}), Chunk("data", kTenSamples)}); },
             "not plain PCM (format tag 3)"},
        Case{"TwentyFourBits", [] { return Riff({FormatChunk({1, 1, 22050, 24, 3}), Chunk("data", kTenSamples)}); },
             "unsupported layout (1 channels, 24 bits)"},
        Case{"SixChannels", [] { return Riff({FormatChunk({1, 6, 22050, 16, 12}), Chunk("data", kTenSamples)}); },
             "unsupported layout (6 channels, 16 bits)"},
        Case{"RateZero", [] { return Riff({FormatChunk({1, 1, 0, 16, 2}), Chunk("data", kTenSamples)}); },
             "sample rate 0 out of range"},
        Case{"BlockAlignmentWrong", [] { return Riff({FormatChunk({1, 1, 22050, 16, 4}), Chunk("data", kTenSamples)}); },
             "block alignment 4 does not match the layout"},
        Case{"FormatChunkTooShort", [] { return Riff({Chunk("fmt ", Bytes(14, 1)), Chunk("data", kTenSamples)}); },
             "format chunk too short"},
        Case{"DataBeforeFormat", [] { return Riff({Chunk("data", kTenSamples), FormatChunk({})}); },
             "data before the format chunk"},
        Case{"NoDataChunk", [] { return Riff({FormatChunk({})}); }, "no data chunk"},
        Case{"NoFormatChunk", [] { return Riff({Chunk("LIST", Bytes(4, 0))}); }, "no format chunk"},
        Case{"NoWholeSample", [] { return Riff({FormatChunk({}), Chunk("data", Bytes(1, 1))}); }, "no samples"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(WaveFileLoad, RefusesMissingAndOversizedFilesAndReadsAGoodOne)
{
    TempDir dir;
    CWaveFile wav;
    std::string error;
    EXPECT_FALSE(wav.Load((dir / "none.wav").string(), error));
    EXPECT_EQ(error, "cannot open " + (dir / "none.wav").string());

    // 44100 bytes of 16-bit mono at 22050 Hz are exactly one second, so Duration must read 1000.
    const Bytes good = Riff({FormatChunk({}), Chunk("data", Bytes(22050 * 2, 0))});
    dir.write("good.wav", std::string(good.begin(), good.end()));
    ASSERT_TRUE(wav.Load((dir / "good.wav").string(), error)) << error;
    EXPECT_EQ(wav.SampleRate(), 22050U);
    EXPECT_EQ(wav.Channels(), 1);
    EXPECT_EQ(wav.BitsPerSample(), 16);
    EXPECT_EQ(wav.Duration().count(), 1000);

    // A file past the bound is refused before it is parsed, even when its
    // header would be fine.
    Bytes big = Riff({FormatChunk({}), Chunk("data", Bytes(CWaveFile::kMaxFileBytes, 0))});
    // The data alone is kMaxFileBytes, and the 44 header bytes take the file past the bound.
    dir.write("big.wav", std::string(big.begin(), big.end()));
    EXPECT_FALSE(wav.Load((dir / "big.wav").string(), error));
    // Only part of the message is checked, since the full text also holds the path and the bound.
    EXPECT_NE(error.find("is larger than"), std::string::npos) << error;
}

}  // namespace
}  // namespace brivex::test
