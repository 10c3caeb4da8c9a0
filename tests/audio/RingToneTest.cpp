// The ring tone: the looping source a sink pulls from, the MIDI rendering,
// and the ring itself with no audio device (as on CI): it logs, stays
// silent and never blocks the thread that rings.
#include "CapturedLog.h"
#include "SoundTestApp.h"
#include "audio/CLoopingSource.h"
#include "audio/CMidiRenderer.h"
#include "audio/CRingTone.h"
#include "support/EnvGuard.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QAudioDevice>
#include <QMediaDevices>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace brivex::test {
namespace {

const std::string kRingFile = std::string(BRIVEX_SOUND_DIR) + "/RingIn.mid";

QByteArray Ramp(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = static_cast<char>(i);
    return b;
}

struct ReadPlan {
    const char* name;
    int loopBytes;
    std::vector<int> reads;  // sizes asked for, one read each
};

// Test names show the case's name, not its bytes.
void PrintTo(const ReadPlan& c, std::ostream* os)
{
    *os << c.name;
}

class LoopingSourceReads : public ::testing::TestWithParam<ReadPlan> {};

// Whatever the read sizes, the bytes handed out are the buffer repeated
// without a gap or a repeat at the seam.
TEST_P(LoopingSourceReads, HandOutTheBufferOverAndOverWithoutASeam)
{
    const ReadPlan& plan = GetParam();
    CLoopingSource source(Ramp(plan.loopBytes));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    std::int64_t position = 0;
    for (int want : plan.reads) {
        const QByteArray got = source.read(want);
        ASSERT_EQ(got.size(), want);
        for (int i = 0; i < want; ++i)
            ASSERT_EQ(static_cast<std::uint8_t>(got[i]), static_cast<std::uint8_t>((position + i) % plan.loopBytes))
                << "byte " << position + i;
        position += want;
        EXPECT_EQ(source.Offset(), position % plan.loopBytes);
        EXPECT_GE(source.bytesAvailable(), plan.loopBytes) << "a loop never runs dry";
    }
}

INSTANTIATE_TEST_SUITE_P(Plans, LoopingSourceReads,
                         ::testing::Values(ReadPlan{"ExactlyOneLoop", 16, {16, 16}},
                                           ReadPlan{"AcrossTheSeam", 16, {10, 10, 10}},
                                           ReadPlan{"SeveralLoopsInOneRead", 6, {20, 1, 17}},
                                           ReadPlan{"OneByteBuffer", 1, {3, 1}},
                                           ReadPlan{"SinkSizedReads", 4000, {4096, 4096, 4096}}),
                         [](const ::testing::TestParamInfo<ReadPlan>& info) { return std::string(info.param.name); });

TEST(LoopingSource, RewindStartsAgainAndAnEmptyBufferGivesNothing)
{
    CLoopingSource source(Ramp(8));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    source.read(5);
    source.Rewind();
    EXPECT_EQ(source.read(3), Ramp(3));
    EXPECT_EQ(source.write("x", 1), -1);

    CLoopingSource empty{QByteArray()};
    ASSERT_TRUE(empty.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    EXPECT_TRUE(empty.read(10).isEmpty());
}

bool HaveSoundFont()
{
    std::error_code ec;
    return std::filesystem::is_regular_file(CMidiRenderer::SoundFontPath(), ec);
}

TEST(MidiRenderer, RendersTheRingMelodyToAudiblePcm)
{
    if (!HaveSoundFont())
        GTEST_SKIP() << "no sound font at " << CMidiRenderer::SoundFontPath();
    std::vector<std::int16_t> pcm;
    std::string error;
    ASSERT_TRUE(CMidiRenderer::Render(kRingFile, CMidiRenderer::SoundFontPath(), pcm, error)) << error;

    const double seconds = static_cast<double>(pcm.size()) / CMidiRenderer::kChannels / CMidiRenderer::kSampleRate;
    EXPECT_GE(seconds, 3.0);
    EXPECT_LE(seconds, 4.5 + CMidiRenderer::kMaxTailMs / 1000.0);
    ASSERT_EQ(pcm.size() % CMidiRenderer::kChannels, 0U) << "whole frames, so the loop keeps left and right apart";

    int peak = 0;
    std::size_t loud = 0;
    for (std::int16_t v : pcm) {
        peak = std::max(peak, std::abs(static_cast<int>(v)));
        loud += std::abs(static_cast<int>(v)) > 1000;
    }
    EXPECT_GT(peak, 32767 / 2) << "scaled up to a clear level";
    EXPECT_LT(peak, 32767) << "never clipped";
    EXPECT_GT(loud, pcm.size() / 20) << "sound all through the phrase, not one click";
}

struct RenderFault {
    const char* name;
    std::string content;   // written as the MIDI file; empty: no file at all
    bool withSoundFont;    // false: the sound font path names nothing
    std::string errorHas;
};

// Test names show the case's name, not its bytes.
void PrintTo(const RenderFault& c, std::ostream* os)
{
    *os << c.name;
}

class MidiRendererFaults : public ::testing::TestWithParam<RenderFault> {};

TEST_P(MidiRendererFaults, FailWithTheReasonAndNoPcm)
{
    const RenderFault& f = GetParam();
    if (f.withSoundFont && !HaveSoundFont())
        GTEST_SKIP() << "no sound font";
    TempDir dir;
    const std::string midi = (dir / "ring.mid").string();
    if (!f.content.empty())
        dir.write("ring.mid", f.content);
    const std::string font = f.withSoundFont ? CMidiRenderer::SoundFontPath() : (dir / "none.sf2").string();
    std::vector<std::int16_t> pcm{1, 2, 3};
    std::string error;
    EXPECT_FALSE(CMidiRenderer::Render(midi, font, pcm, error));
    EXPECT_NE(error.find(f.errorHas), std::string::npos) << error;
    EXPECT_TRUE(pcm.empty());
}

// A format-0 file whose only event is the end of its track.
const std::string kSilentMidi("MThd\0\0\0\6\0\0\0\1\1\xe0MTrk\0\0\0\4\0\xff\x2f\0", 26);
// The same with an end-of-track an hour away at the default tempo.
const std::string kEndlessMidi("MThd\0\0\0\6\0\0\0\1\0\x01MTrk\0\0\0\7\x83\xe0\xe0\x40\xff\x2f\0", 29);

INSTANTIATE_TEST_SUITE_P(
    Faults, MidiRendererFaults,
    ::testing::Values(RenderFault{"MissingFile", "", true, "cannot open"},
                      RenderFault{"NotMidi", "RIFF....WAVEfmt not a tune", true, "is not a MIDI file"},
                      RenderFault{"MissingSoundFont", kSilentMidi, false, "no sound font"},
                      RenderFault{"NoNotes", kSilentMidi, true, "made no sound"},
                      RenderFault{"TooLong", kEndlessMidi, true, "plays for longer than"},
                      RenderFault{"Oversized", "MThd" + std::string(CMidiRenderer::kMaxMidiBytes, '\0'), true,
                                  "is larger than"}),
    [](const ::testing::TestParamInfo<RenderFault>& info) { return std::string(info.param.name); });

// Handles events on this (the user-interface) thread until the ring tone
// has finished rendering; the bound only keeps a broken build from hanging.
bool WaitForRender(const CRingTone& ring)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ring.Rendering() && std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !ring.Rendering();
}

class RingToneWithoutDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        SoundTestApp();
        if (!QMediaDevices::defaultAudioOutput().isNull())
            GTEST_SKIP() << "an audio output is present; these cases are about its absence";
    }

    // No sound server where the sound system would look for one.
    EnvGuard m_pulse{"PULSE_SERVER", "unix:/nonexistent/brivex-no-audio-server"};
    EnvGuard m_runtime{"XDG_RUNTIME_DIR", "/nonexistent/brivex-no-runtime"};
    CapturedLog m_log;
};

TEST_F(RingToneWithoutDevice, StartStopStartStaysSilentAndRendersOnce)
{
    if (!HaveSoundFont())
        GTEST_SKIP() << "no sound font";
    CRingTone ring;
    ring.Start(kRingFile);
    EXPECT_TRUE(ring.Ringing());
    ASSERT_TRUE(WaitForRender(ring));
    EXPECT_TRUE(m_log.Contains("Ring tone: " + kRingFile + " rendered"));
    EXPECT_TRUE(m_log.Contains("Ring tone: no audio output device, the ring stays silent"));
    EXPECT_FALSE(ring.Audible());

    ring.Stop();
    EXPECT_FALSE(ring.Ringing());

    // The second ring plays the kept PCM: nothing is rendered again.
    CDebugViews::Instance().Clear();
    ring.Start(kRingFile);
    EXPECT_FALSE(ring.Rendering());
    EXPECT_TRUE(ring.Ringing());
    EXPECT_TRUE(m_log.Contains("Ring tone: no audio output device, the ring stays silent"));
    EXPECT_FALSE(m_log.Contains("rendered"));
    ring.Start(kRingFile);  // a restart while ringing
    EXPECT_TRUE(ring.Ringing());
    ring.Stop();
    EXPECT_FALSE(ring.Ringing());
}

TEST_F(RingToneWithoutDevice, StopDuringTheRenderLeavesItSilentAndKeepsThePcm)
{
    if (!HaveSoundFont())
        GTEST_SKIP() << "no sound font";
    CRingTone ring;
    ring.Start(kRingFile);
    ring.Start(kRingFile);  // the second ring waits for the same rendering
    ring.Stop();
    ASSERT_TRUE(WaitForRender(ring));
    EXPECT_TRUE(m_log.Contains("rendered"));
    EXPECT_FALSE(m_log.Contains("no audio output device")) << "a stopped ring does not try to play";
    EXPECT_FALSE(ring.Ringing());
}

TEST_F(RingToneWithoutDevice, MissingFileOrSoundFontIsLoggedAndSilent)
{
    TempDir dir;
    {
        CRingTone ring;
        ring.Start((dir / "RingIn.mid").string());
        ASSERT_TRUE(WaitForRender(ring));
        EXPECT_TRUE(m_log.Contains("Ring tone: cannot open " + (dir / "RingIn.mid").string() + ", the ring stays silent"));
        EXPECT_FALSE(ring.Audible());
        ring.Stop();
    }
    {
        EnvGuard font("BRIVEX_SOUNDFONT", (dir / "none.sf2").string());
        CRingTone ring;
        ring.Start(kRingFile);
        ASSERT_TRUE(WaitForRender(ring));
        EXPECT_TRUE(m_log.Contains("no sound font at \"" + (dir / "none.sf2").string() + "\""));
        EXPECT_FALSE(ring.Audible());
    }
}

TEST_F(RingToneWithoutDevice, DestroyedWhileRenderingEndsCleanly)
{
    CRingTone ring;
    ring.Start(kRingFile);
    // Leaving the scope joins the helper; a result it posted is dropped.
}

}  // namespace
}  // namespace brivex::test
