#include "audio/CMidiRenderer.h"

#include "app/CDebugViews.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

namespace brivex {

namespace {

// The system's default General MIDI font (an alternative any GM font package
// sets), then the fonts the package accepts in its place, in its order.
constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";
constexpr const char* kFallbackSoundFonts[] = {"/usr/share/sounds/sf2/TimGM6mb.sf2",
                                               "/usr/share/sounds/sf3/default-GM.sf3"};
constexpr int kBlockFrames = 1024;
constexpr float kTargetPeak = 0.7F;  // about -3 dBFS
constexpr float kMaxGain = 16.0F;
constexpr float kSilence = 1e-4F;    // a tail block below this has died away

// FluidSynth's own messages go to the debug log, not to stderr.
void LogFromSynth(int level, const char* message, void*)
{
    if (level == FLUID_PANIC || level == FLUID_ERR)
        BX_LOG(LEVEL_ERR, "FluidSynth: %s", message ? message : "");
    else if (level == FLUID_WARN)
        BX_LOG(LEVEL_STU, "FluidSynth: %s", message ? message : "");
}

void RouteSynthLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        fluid_set_log_function(FLUID_PANIC, LogFromSynth, nullptr);
        fluid_set_log_function(FLUID_ERR, LogFromSynth, nullptr);
        fluid_set_log_function(FLUID_WARN, LogFromSynth, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    });
}

struct SettingsDeleter {
    void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};
struct SynthDeleter {
    void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
};
struct PlayerDeleter {
    void operator()(fluid_player_t* p) const { delete_fluid_player(p); }
};

bool ReadMidi(const std::string& path, std::vector<char>& bytes, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    bytes.resize(CMidiRenderer::kMaxMidiBytes + 1);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > CMidiRenderer::kMaxMidiBytes) {
        error = path + " is larger than " + std::to_string(CMidiRenderer::kMaxMidiBytes) + " bytes";
        return false;
    }
    if (bytes.size() < 14 || std::string_view(bytes.data(), 4) != "MThd") {
        error = path + " is not a MIDI file";
        return false;
    }
    return true;
}

// Renders one block into the float buffer; returns the block's peak.
float RenderBlock(fluid_synth_t* synth, std::vector<float>& out)
{
    const std::size_t at = out.size();
    out.resize(at + kBlockFrames * CMidiRenderer::kChannels);
    float* block = out.data() + at;
    fluid_synth_write_float(synth, kBlockFrames, block, 0, 2, block, 1, 2);
    float peak = 0;
    for (int i = 0; i < kBlockFrames * CMidiRenderer::kChannels; ++i)
        peak = std::max(peak, std::fabs(block[i]));
    return peak;
}

bool AtEnd(fluid_player_t* player)
{
    const int total = fluid_player_get_total_ticks(player);
    return total > 0 && fluid_player_get_current_tick(player) >= total;
}

bool Cancelled(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load();
}

}  // namespace

std::string CMidiRenderer::SoundFontPath()
{
    if (const char* env = std::getenv("BRIVEX_SOUNDFONT"); env && *env)
        return env;
    std::error_code ec;
    if (std::filesystem::exists(kDefaultSoundFont, ec))
        return kDefaultSoundFont;
    for (const char* font : kFallbackSoundFonts)
        if (std::filesystem::exists(font, ec))
            return font;
    return kDefaultSoundFont;
}

bool CMidiRenderer::Render(const std::string& midiPath, const std::string& soundFont, std::vector<std::int16_t>& pcm,
                           std::string& error, const std::atomic<bool>* cancel)
{
    pcm.clear();
    std::vector<char> midi;
    if (!ReadMidi(midiPath, midi, error))
        return false;
    std::error_code ec;
    if (soundFont.empty() || !std::filesystem::is_regular_file(soundFont, ec)) {
        error = "no sound font at \"" + soundFont + "\"";
        return false;
    }

    RouteSynthLog();
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(new_fluid_settings());
    if (!settings) {
        error = "the synthesiser's settings could not be made";
        return false;
    }
    fluid_settings_setnum(settings.get(), "synth.sample-rate", kSampleRate);
    // Full gain: the mix is in floats and scaled to its level afterwards.
    fluid_settings_setnum(settings.get(), "synth.gain", 1.0);
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(settings.get()));
    if (!synth) {
        error = "the synthesiser could not be made";
        return false;
    }
    if (fluid_synth_sfload(synth.get(), soundFont.c_str(), 1) == FLUID_FAILED) {
        error = "the sound font \"" + soundFont + "\" could not be loaded";
        return false;
    }
    // The player must go before the synthesiser it drives.
    std::unique_ptr<fluid_player_t, PlayerDeleter> player(new_fluid_player(synth.get()));
    if (!player || fluid_player_add_mem(player.get(), midi.data(), midi.size()) != FLUID_OK ||
        fluid_player_play(player.get()) != FLUID_OK) {
        error = "the MIDI player could not start " + midiPath;
        return false;
    }

    // The player advances with the samples the synthesiser renders, so the
    // file plays as fast as the blocks are made.
    std::vector<float> mix;
    const std::size_t maxFrames = std::size_t{kMaxSeconds} * kSampleRate;
    float peak = 0;
    // The player carries on for a grace period after the last tick; the
    // file's own end is where the loop should turn, so rendering goes only
    // that far and the tail below keeps what still sounds.
    while (fluid_player_get_status(player.get()) == FLUID_PLAYER_PLAYING && !AtEnd(player.get())) {
        if (Cancelled(cancel)) {
            error = "cancelled";
            return false;
        }
        if (mix.size() / kChannels >= maxFrames) {
            error = midiPath + " plays for longer than " + std::to_string(kMaxSeconds) + " s";
            return false;
        }
        peak = std::max(peak, RenderBlock(synth.get(), mix));
    }
    const std::size_t tailFrames = std::size_t{kMaxTailMs} * kSampleRate / 1000;
    for (std::size_t tail = 0; tail < tailFrames; tail += kBlockFrames) {
        const float blockPeak = RenderBlock(synth.get(), mix);
        peak = std::max(peak, blockPeak);
        if (blockPeak < kSilence)
            break;
    }
    if (peak < kSilence) {
        error = midiPath + " made no sound";
        return false;
    }

    const float gain = std::min(kTargetPeak / peak, kMaxGain);
    pcm.resize(mix.size());
    std::transform(mix.begin(), mix.end(), pcm.begin(), [gain](float v) {
        return static_cast<std::int16_t>(std::lround(std::clamp(v * gain, -1.0F, 1.0F) * 32767.0F));
    });
    return true;
}

}  // namespace brivex
