#pragma once

#include "audio/CCallQueue.h"

#include <QByteArray>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

class QAudioSink;
class QObject;

namespace brivex {

class CLoopingSource;

// The ring tone of an incoming call, on the user-interface thread: Start
// plays a MIDI file in a loop until Stop. The file is rendered to PCM once
// (by FluidSynth, on a helper thread so the windows stay alive meanwhile)
// and kept; every ring after that plays the kept PCM through a QAudioSink
// pulling from a looping source. Start while ringing starts the phrase
// again from its beginning. A missing file, sound font or audio device is
// logged and the ring stays silent; nothing here ever waits for the audio
// system or blocks the caller.
class CRingTone {
public:
    CRingTone();
    ~CRingTone();
    CRingTone(const CRingTone&) = delete;
    CRingTone& operator=(const CRingTone&) = delete;

    void Start(const std::string& midiPath);
    void Stop();

    // The ring was asked for and not yet stopped (audible or not).
    bool Ringing() const { return m_ringing; }
    // A sink is playing the loop.
    bool Audible() const;
    // The helper thread is still rendering.
    bool Rendering() const { return m_rendering; }

private:
    struct RenderJob;

    void BeginRender(const std::string& midiPath);
    void Rendered(const std::shared_ptr<RenderJob>& job);
    void Play();
    void ReleaseSink();
    static std::string CacheKey(const std::string& midiPath, const std::string& soundFont);

    std::unique_ptr<CCallQueue> m_context;  // receives the helper thread's result on this thread
    std::thread m_renderThread;
    std::atomic<bool> m_cancel{false};
    bool m_rendering = false;
    bool m_ringing = false;
    std::string m_wantedPath;
    std::string m_cachedKey;  // what m_pcm was rendered from
    QByteArray m_pcm;
    std::unique_ptr<CLoopingSource> m_source;
    std::unique_ptr<QAudioSink> m_sink;
};

}  // namespace brivex
