#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brivex::sounds {

// Builds a Standard MIDI File of format 0 (one track). Events are added at
// absolute tick times in any order; Bytes() sorts them (note-offs before
// note-ons at the same tick, so a repeated pitch is released before it
// strikes again) and writes the deltas as variable-length quantities.
class CMidiTrackWriter {
public:
    explicit CMidiTrackWriter(std::uint16_t ticksPerQuarter);

    void TrackName(const std::string& name);
    void Tempo(std::uint32_t microsecondsPerQuarter);
    void TimeSignature(std::uint8_t numerator, std::uint8_t denominatorPower);
    void Program(std::uint8_t channel, std::uint8_t program);
    void Controller(std::uint8_t channel, std::uint8_t controller, std::uint8_t value);
    void Note(std::uint32_t startTick, std::uint32_t lengthTicks, std::uint8_t channel, std::uint8_t key,
              std::uint8_t velocity);
    // The track ends at this tick (or at the last event, when later).
    void EndAt(std::uint32_t tick);

    std::vector<std::uint8_t> Bytes() const;

    static void AppendVarLength(std::vector<std::uint8_t>& out, std::uint32_t value);

private:
    struct Event {
        std::uint32_t tick;
        int order;  // 0 meta and set-up, 1 note-off, 2 note-on
        std::vector<std::uint8_t> data;
    };

    void Add(std::uint32_t tick, int order, std::vector<std::uint8_t> data);

    std::uint16_t m_division;
    std::uint32_t m_endTick = 0;
    std::vector<Event> m_events;
};

}  // namespace brivex::sounds
