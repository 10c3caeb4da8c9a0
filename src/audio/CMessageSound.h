#pragma once

#include "audio/CAudioThread.h"
#include "audio/CWaveFile.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

class QAudioSink;
class QBuffer;
class QObject;
class QTimer;

namespace brivex {

// The new-message sound. The modem worker calls PlayAndWait from its own
// thread while the user-interface thread may itself be waiting for that
// worker (the exit path, a view's modem operation), so nothing here may
// need the user-interface thread: the sound plays on a thread of its own
// ("message-sound", with its own event loop and its own QAudioSink), the
// caller only hands the decoded file over with a queued call and then waits
// on a condition variable that the sound thread signals when the sink has
// played everything, failed or found no device. The wait is bounded by the
// sound's length plus a margin and never more than kMaxWait, so even a
// stuck audio system costs the worker at most that.
class CMessageSound {
public:
    static constexpr std::chrono::milliseconds kMaxWait{3000};
    static constexpr std::chrono::milliseconds kMargin{500};

    CMessageSound();
    ~CMessageSound();
    CMessageSound(const CMessageSound&) = delete;
    CMessageSound& operator=(const CMessageSound&) = delete;

    // Starts the sound and returns at once. A sound still playing is cut off.
    void Play(const std::string& wavPath);
    // Plays the sound and returns when it has ended; from any thread but the
    // sound thread. True when it played to its end; false at once when the
    // file is unusable or there is no Qt application or audio device, and
    // false when the bound passed first.
    bool PlayAndWait(const std::string& wavPath);

private:
    struct Completion;

    std::shared_ptr<Completion> Submit(const std::string& wavPath, std::chrono::milliseconds& bound);
    // On the sound thread.
    void StartSink(const CWaveFile& wav, const std::shared_ptr<Completion>& done);
    void Finish(bool played);

    CAudioThread m_thread;
    // Owned by the sound thread, touched only there.
    QAudioSink* m_sink = nullptr;
    QBuffer* m_buffer = nullptr;
    QTimer* m_guard = nullptr;
    std::shared_ptr<Completion> m_current;
};

}  // namespace brivex
