/*
 * Plays a WAV file on a dedicated sound thread and lets a caller wait for its end, with a bound on
 * the wait. Submit decodes the file on the caller's thread, posts it to the sound thread and
 * returns a shared Completion. StartSink then builds a buffer, a sink and a guard timer. Finish
 * tears these down and signals the Completion. m_sink, m_buffer, m_guard and m_current are touched
 * only on the sound thread; the Completion is the state both threads share.
 */
#include "audio/CMessageSound.h"

#include "app/CDebugViews.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <condition_variable>

namespace brivex {

// Shared by the waiting caller and the sound thread, so a caller that gave
// up waiting leaves nothing dangling behind.
struct CMessageSound::Completion {
    std::mutex mutex;
    std::condition_variable cv;
    bool finished = false;
    bool played = false;

    // Only the first call counts. A later call, such as a Finish after the sink already went idle,
    // leaves the result unchanged.
    void Set(bool ok)
    {
        {
            std::lock_guard lock(mutex);
            if (finished)
                return;
            finished = true;
            played = ok;
        }
        cv.notify_all();
    }

    // True when the sound thread finished it within the bound.
    bool Wait(std::chrono::milliseconds bound)
    {
        std::unique_lock lock(mutex);
        // The predicate handles spurious wakeups, and it returns at once when Set already ran
        // before the wait began.
        return cv.wait_for(lock, bound, [this] { return finished; });
    }

    bool Played()
    {
        std::lock_guard lock(mutex);
        return played;
    }
};

CMessageSound::CMessageSound() : m_thread("message-sound") {}

CMessageSound::~CMessageSound()
{
    // Finish(false) is passed to the thread's shutdown so that a sound still in progress ends as
    // not played.
    m_thread.Shutdown([this] { Finish(false); });
}

std::shared_ptr<CMessageSound::Completion> CMessageSound::Submit(const std::string& wavPath,
                                                                 std::chrono::milliseconds& bound)
{
    CWaveFile wav;
    std::string error;
    // A file that fails to load, or a thread that fails to start, is logged and yields null, which
    // PlayAndWait turns into false at once.
    if (!wav.Load(wavPath, error) || !m_thread.Ensure(error)) {
        BX_LOG(LEVEL_ERR, "Message sound: %s", error.c_str());
        return nullptr;
    }
    // A 1200 ms sound gets a bound of 1700 ms; a 5000 ms sound is capped at 3000 ms.
    bound = std::min(wav.Duration() + kMargin, kMaxWait);
    auto done = std::make_shared<Completion>();
    // The lambda holds its own reference to done, so the Completion outlives a caller that has
    // stopped waiting.
    m_thread.Post([this, wav = std::move(wav), done] { StartSink(wav, done); });
    return done;
}

void CMessageSound::Play(const std::string& wavPath)
{
    std::chrono::milliseconds bound{0};
    // The returned Completion is dropped here; the sound thread's copy still receives the result.
    Submit(wavPath, bound);
}

bool CMessageSound::PlayAndWait(const std::string& wavPath)
{
    std::chrono::milliseconds bound{0};
    const std::shared_ptr<Completion> done = Submit(wavPath, bound);
    if (!done)
        return false;
    // On a timeout the sound is not stopped here; it plays on until the sink idles or the guard
    // timer ends it.
    if (done->Wait(bound))
        return done->Played();
    BX_LOG(LEVEL_STU, "Message sound: not played to its end within %lld ms", static_cast<long long>(bound.count()));
    return false;
}

void CMessageSound::StartSink(const CWaveFile& wav, const std::shared_ptr<Completion>& done)
{
    Finish(false);  // a sound still playing is cut off
    m_current = done;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        BX_LOG(LEVEL_ERR, "Message sound: no audio output device");
        Finish(false);
        return;
    }
    QAudioFormat format;
    format.setSampleRate(static_cast<int>(wav.SampleRate()));
    format.setChannelCount(wav.Channels());
    // Any sample width other than 8 bits is played as signed 16-bit.
    format.setSampleFormat(wav.BitsPerSample() == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        BX_LOG(LEVEL_ERR, "Message sound: the audio output does not take %u Hz, %u channels, %u bits",
               wav.SampleRate(), wav.Channels(), wav.BitsPerSample());
        Finish(false);
        return;
    }
    // The buffer, sink and timer are parented to the thread's context object, so they live on the
    // sound thread.
    m_buffer = new QBuffer(m_thread.Context());
    m_buffer->setData(reinterpret_cast<const char*>(wav.Data().data()), static_cast<qsizetype>(wav.Data().size()));
    m_buffer->open(QIODevice::ReadOnly);
    m_sink = new QAudioSink(device, format, m_thread.Context());
    // Idle means the sink has taken every byte; a stop with an error means
    // it gave up. Either ends the sound.
    QObject::connect(m_sink, &QAudioSink::stateChanged, m_thread.Context(), [this](QAudio::State state) {
        if (state == QAudio::IdleState)
            Finish(true);
        else if (state == QAudio::StoppedState && m_sink && m_sink->error() != QAudio::NoError)
            Finish(false);
    });
    // A sink that never reports (a stalled server) is still let go.
    m_guard = new QTimer(m_thread.Context());
    m_guard->setSingleShot(true);
    QObject::connect(m_guard, &QTimer::timeout, m_thread.Context(), [this] { Finish(false); });
    // The guard uses the same bound as the caller's wait, so a stalled sink is let go about when
    // the waiter gives up.
    m_guard->start(std::min(wav.Duration() + kMargin, kMaxWait));
    m_sink->start(m_buffer);
    // m_sink is tested again because a state change emitted during start may already have run
    // Finish and cleared it.
    if (m_sink && m_sink->error() != QAudio::NoError) {
        BX_LOG(LEVEL_ERR, "Message sound: the audio output failed to start (error %d)",
               static_cast<int>(m_sink->error()));
        Finish(false);
    }
}

void CMessageSound::Finish(bool played)
{
    if (m_sink) {
        // Disconnecting first keeps the state change caused by stop from re-entering Finish.
        QObject::disconnect(m_sink, nullptr, m_thread.Context(), nullptr);
        m_sink->stop();
        // Deleted later: Finish may run inside the sink's own signal.
        m_sink->deleteLater();
        m_sink = nullptr;
    }
    if (m_buffer) {
        m_buffer->deleteLater();
        m_buffer = nullptr;
    }
    if (m_guard) {
        m_guard->stop();
        m_guard->deleteLater();
        m_guard = nullptr;
    }
    // The Completion is set last, after the sink is stopped, so a woken waiter finds the sound
    // already over.
    if (m_current) {
        m_current->Set(played);
        m_current.reset();
    }
}

}  // namespace brivex
