// The message sound with no audio device (as on CI): the modem worker's
// blocking call comes back at once with "not played", from a thread of its
// own while the user-interface thread is itself blocked waiting for that
// worker, and unusable files are refused before anything is queued.
#include "CapturedLog.h"
#include "SoundTestApp.h"
#include "audio/CMessageSound.h"
#include "support/EnvGuard.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QMediaDevices>

#include <string>
#include <thread>

namespace brivex::test {
namespace {

const std::string kMessageFile = std::string(BRIVEX_SOUND_DIR) + "/message.wav";

class MessageSoundWithoutDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        SoundTestApp();
        if (!QMediaDevices::defaultAudioOutput().isNull())
            GTEST_SKIP() << "an audio output is present; these cases are about its absence";
    }

    EnvGuard m_pulse{"PULSE_SERVER", "unix:/nonexistent/brivex-no-audio-server"};
    EnvGuard m_runtime{"XDG_RUNTIME_DIR", "/nonexistent/brivex-no-runtime"};
    CapturedLog m_log;
};

TEST_F(MessageSoundWithoutDevice, WorkerReturnsWhileTheUserInterfaceThreadWaitsForIt)
{
    CMessageSound sound;
    bool played = true;
    bool soundThreadRan = false;
    // The user-interface thread handles no events while it joins, as when
    // its exit path waits for the worker: the answer must come from the
    // sound's own thread, before PlayAndWait returns.
    std::thread worker([&] {
        played = sound.PlayAndWait(kMessageFile);
        soundThreadRan = m_log.Contains("Message sound: no audio output device");
    });
    worker.join();
    EXPECT_FALSE(played);
    EXPECT_TRUE(soundThreadRan);

    // Twice in a row, and once more from this thread: the thread is reused.
    CDebugViews::Instance().Clear();
    EXPECT_FALSE(sound.PlayAndWait(kMessageFile));
    EXPECT_TRUE(m_log.Contains("Message sound: no audio output device"));
    EXPECT_FALSE(m_log.Contains("not played to its end within")) << "no device is known at once, not by waiting";
}

TEST_F(MessageSoundWithoutDevice, PlayReturnsAtOnceAndTheObjectCanGoRightAfter)
{
    {
        CMessageSound sound;
        sound.Play(kMessageFile);
        sound.Play(kMessageFile);  // cuts off the first
    }
    SUCCEED();
}

TEST_F(MessageSoundWithoutDevice, UnusableFilesAreRefusedAndLogged)
{
    TempDir dir;
    dir.write("text.wav", "this is not a sound");
    struct Case {
        std::string path;
        std::string logged;
    };
    const Case cases[] = {
        {(dir / "none.wav").string(), "Message sound: cannot open " + (dir / "none.wav").string()},
        {(dir / "text.wav").string(), "Message sound: " + (dir / "text.wav").string() + ": not a RIFF/WAVE file"},
    };
    CMessageSound sound;
    for (const Case& c : cases) {
        EXPECT_FALSE(sound.PlayAndWait(c.path)) << c.path;
        EXPECT_TRUE(m_log.Contains(c.logged)) << c.logged;
    }
}

}  // namespace
}  // namespace brivex::test
