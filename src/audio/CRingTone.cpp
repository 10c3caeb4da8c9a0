#include "audio/CRingTone.h"

#include "app/CDebugViews.h"
#include "audio/CLoopingSource.h"
#include "audio/CMidiRenderer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QObject>

#include <filesystem>
#include <vector>

namespace brivex {

namespace {

// About a tenth of a second, so a stopped ring falls silent at once.
constexpr qsizetype kSinkBufferBytes = CMidiRenderer::kSampleRate / 10 * CMidiRenderer::kChannels * 2;

}  // namespace

struct CRingTone::RenderJob {
    std::string path;
    std::string key;
    std::vector<std::int16_t> pcm;
    std::string error;
    bool ok = false;
};

CRingTone::CRingTone() : m_context(std::make_unique<CCallQueue>()) {}

CRingTone::~CRingTone()
{
    ReleaseSink();
    m_cancel = true;
    if (m_renderThread.joinable())
        m_renderThread.join();
    // Deleting the context drops a result the helper posted but that was
    // never delivered.
    m_context.reset();
}

std::string CRingTone::CacheKey(const std::string& midiPath, const std::string& soundFont)
{
    // A file that was replaced is rendered again.
    std::error_code ec;
    const auto stamp = std::filesystem::last_write_time(midiPath, ec);
    const auto ticks = ec ? 0 : stamp.time_since_epoch().count();
    return midiPath + '\n' + soundFont + '\n' + std::to_string(ticks);
}

void CRingTone::Start(const std::string& midiPath)
{
    Stop();
    m_ringing = true;
    m_wantedPath = midiPath;
    if (!QCoreApplication::instance()) {
        BX_LOG(LEVEL_ERR, "Ring tone: no Qt application object, the ring stays silent");
        return;
    }
    if (m_rendering)
        return;  // Rendered() picks up the wanted path
    if (!m_pcm.isEmpty() && m_cachedKey == CacheKey(midiPath, CMidiRenderer::SoundFontPath()))
        Play();
    else
        BeginRender(midiPath);
}

void CRingTone::Stop()
{
    m_ringing = false;
    ReleaseSink();
}

bool CRingTone::Audible() const
{
    return m_sink && m_sink->state() == QAudio::ActiveState;
}

void CRingTone::BeginRender(const std::string& midiPath)
{
    if (m_renderThread.joinable())
        m_renderThread.join();  // a finished helper whose result was already taken
    auto job = std::make_shared<RenderJob>();
    job->path = midiPath;
    const std::string soundFont = CMidiRenderer::SoundFontPath();
    job->key = CacheKey(midiPath, soundFont);
    m_rendering = true;
    CCallQueue* context = m_context.get();
    m_renderThread = std::thread([this, job, soundFont, context] {
        job->ok = CMidiRenderer::Render(job->path, soundFont, job->pcm, job->error, &m_cancel);
        // The destructor joins this thread before deleting the context, so
        // the context is alive here.
        context->Post([this, job] { Rendered(job); });
    });
}

void CRingTone::Rendered(const std::shared_ptr<RenderJob>& job)
{
    m_renderThread.join();
    m_rendering = false;
    if (job->ok) {
        m_pcm = QByteArray(reinterpret_cast<const char*>(job->pcm.data()),
                           static_cast<qsizetype>(job->pcm.size() * sizeof(std::int16_t)));
        m_cachedKey = job->key;
        BX_LOG(LEVEL_STU, "Ring tone: %s rendered, %lld bytes", job->path.c_str(), static_cast<long long>(m_pcm.size()));
    } else {
        BX_LOG(LEVEL_ERR, "Ring tone: %s, the ring stays silent", job->error.c_str());
    }
    if (!m_ringing)
        return;
    if (m_wantedPath != job->path)
        BeginRender(m_wantedPath);  // a different file was asked for meanwhile
    else if (job->ok)
        Play();
}

void CRingTone::Play()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        BX_LOG(LEVEL_ERR, "Ring tone: no audio output device, the ring stays silent");
        return;
    }
    QAudioFormat format;
    format.setSampleRate(CMidiRenderer::kSampleRate);
    format.setChannelCount(CMidiRenderer::kChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        BX_LOG(LEVEL_ERR, "Ring tone: the audio output does not take 44100 Hz stereo 16-bit, the ring stays silent");
        return;
    }
    m_source = std::make_unique<CLoopingSource>(m_pcm);
    m_source->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_sink = std::make_unique<QAudioSink>(device, format);
    m_sink->setBufferSize(kSinkBufferBytes);
    QObject::connect(m_sink.get(), &QAudioSink::stateChanged, m_context.get(), [this](QAudio::State state) {
        if (state == QAudio::StoppedState && m_sink && m_sink->error() != QAudio::NoError)
            BX_LOG(LEVEL_ERR, "Ring tone: the audio output stopped (error %d)", static_cast<int>(m_sink->error()));
    });
    m_sink->start(m_source.get());
    if (m_sink->error() != QAudio::NoError) {
        BX_LOG(LEVEL_ERR, "Ring tone: the audio output failed to start (error %d), the ring stays silent",
               static_cast<int>(m_sink->error()));
        ReleaseSink();
    }
}

void CRingTone::ReleaseSink()
{
    if (m_sink) {
        // No state report from a sink that is going away.
        QObject::disconnect(m_sink.get(), nullptr, m_context.get(), nullptr);
        // Reset drops what the sink still holds, so the ring ends now
        // instead of playing out its buffer.
        m_sink->reset();
        m_sink->stop();
        m_sink.reset();
    }
    m_source.reset();
}

}  // namespace brivex
