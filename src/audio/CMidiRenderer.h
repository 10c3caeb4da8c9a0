#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brivex {

// Renders a MIDI file to PCM with FluidSynth and a General MIDI sound font,
// off line, as fast as the machine allows: 44100 Hz, two channels, 16-bit,
// interleaved. The result is scaled so its peak sits a little below full
// scale, whatever the sound font's own loudness. The file is untrusted: its
// size is bounded and so is the length of audio it may produce.
class CMidiRenderer {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr std::size_t kMaxMidiBytes = 256 * 1024;
    static constexpr int kMaxSeconds = 30;
    static constexpr int kMaxTailMs = 2000;  // the last notes' release and reverb

    // $BRIVEX_SOUNDFONT when set, else the system's default GM sound font.
    static std::string SoundFontPath();

    // Renders the whole file; false with the reason when the file, the
    // sound font or the synthesiser fails, or when the file makes no sound.
    // A set cancel flag ends the rendering early, as a failure.
    static bool Render(const std::string& midiPath, const std::string& soundFont, std::vector<std::int16_t>& pcm,
                       std::string& error, const std::atomic<bool>* cancel = nullptr);
};

}  // namespace brivex
