/*
 * Opens capture and playback devices on one shared audio thread and accepts only the voice format.
 * Each open checks the format and starts the thread on demand. It then builds the device object
 * and runs its Create on the audio thread, waiting for the result before handing the device back.
 */
#include "audio/CQtAudioBackend.h"

#include "audio/CQtCaptureDevice.h"
#include "audio/CQtPlaybackDevice.h"


namespace brivex {

CQtAudioBackend::CQtAudioBackend() : m_thread("pcvoice-audio") {}

CQtAudioBackend::~CQtAudioBackend() = default;

bool CQtAudioBackend::EnsureThread(std::string& error)
{
    return m_thread.Ensure(error);
}

void CQtAudioBackend::Run(const std::function<void()>& fn)
{
    m_thread.Run(fn);
}

std::unique_ptr<IAudioCaptureDevice> CQtAudioBackend::OpenCapture(int device, const CWaveFormat& format,
                                                                  IAudioCaptureDevice::BufferDone done,
                                                                  std::string& error)
{
    if (!(format == CWaveFormat::Voice())) {
        error = "only the voice format is recorded";
        return nullptr;
    }
    if (!EnsureThread(error))
        return nullptr;
    auto capture = std::make_unique<CQtCaptureDevice>(*this, std::move(done));
    bool ok = false;
    // Capturing ok and error by reference works because Run waits until the lambda has run.
    Run([&] { ok = capture->Create(device, error); });
    // On failure the unique_ptr deletes the half-made device, and error holds the reason Create
    // gave.
    if (!ok)
        return nullptr;
    return capture;
}

std::unique_ptr<IAudioPlaybackDevice> CQtAudioBackend::OpenPlayback(const CWaveFormat& format, std::string& error)
{
    if (!(format == CWaveFormat::Voice())) {
        error = "only the voice format is played";
        return nullptr;
    }
    if (!EnsureThread(error))
        return nullptr;
    auto playback = std::make_unique<CQtPlaybackDevice>(*this);
    bool ok = false;
    Run([&] { ok = playback->Create(error); });
    if (!ok)
        return nullptr;
    return playback;
}

}  // namespace brivex
