#include "CRingMelody.h"

#include "CMidiTrackWriter.h"

namespace brivex::sounds {

namespace {

struct NoteAt {
    std::uint32_t start;   // ticks
    std::uint32_t length;  // ticks
    std::uint8_t key;
    std::uint8_t velocity;
};

constexpr std::uint32_t kEighth = CRingMelody::kTicksPerQuarter / 2;
constexpr std::uint32_t kQuarter = CRingMelody::kTicksPerQuarter;
constexpr std::uint32_t kHalf = 2 * kQuarter;
constexpr std::uint8_t kMarimba = 12;  // General MIDI program 13, counted from 0
constexpr std::uint8_t kLead = 100;
constexpr std::uint8_t kBass = 68;

// Keys: G3 55, C4 60, D4 62, B4 71, G5 79, F#5 78, A5 81, B5 83, C6 84, D6 86, E6 88.
constexpr NoteAt kPhrase[] = {
    // First bar: up the G major chord, then E6 and D6 over a C.
    {0 * kEighth, kEighth, 79, kLead},
    {1 * kEighth, kEighth, 83, kLead - 12},
    {2 * kEighth, kEighth, 86, kLead - 6},
    {3 * kEighth, kEighth, 83, kLead - 14},
    {4 * kEighth, kQuarter, 88, kLead + 8},
    {6 * kEighth, kQuarter, 86, kLead - 4},
    {0, kHalf, 55, kBass},
    {kHalf, kHalf, 60, kBass},
    // Second bar: down through D7 and home to G.
    {8 * kEighth, kEighth, 84, kLead},
    {9 * kEighth, kEighth, 81, kLead - 12},
    {10 * kEighth, kEighth, 78, kLead - 8},
    {11 * kEighth, kEighth, 81, kLead - 14},
    {12 * kEighth, kHalf, 79, kLead + 4},
    {2 * kHalf, kHalf, 62, kBass},
    {3 * kHalf, kHalf, 55, kBass},
    {3 * kHalf, kHalf, 71, kBass - 8},
};

// The last note rings for a quarter past its release before the phrase
// starts again.
constexpr std::uint32_t kEnd = 4 * kHalf + kQuarter;

}  // namespace

std::vector<std::uint8_t> CRingMelody::Compose()
{
    CMidiTrackWriter track(kTicksPerQuarter);
    track.TrackName("Brivex ring");
    track.Tempo(60'000'000 / kBeatsPerMinute);
    track.TimeSignature(4, 2);
    track.Program(0, kMarimba);
    track.Controller(0, 7, 110);  // channel volume
    track.Controller(0, 91, 40);  // a little reverb
    for (const NoteAt& n : kPhrase)
        track.Note(n.start, n.length, 0, n.key, n.velocity);
    track.EndAt(kEnd);
    return track.Bytes();
}

}  // namespace brivex::sounds
