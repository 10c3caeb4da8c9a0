/*
 * Collects MIDI events as absolute ticks with a sort rank and encodes nothing until Bytes(). Each
 * set-up call queues its event at tick 0 with rank 0, Note queues a note-on and note-off pair, and
 * EndAt only moves the closing tick. Bytes() sorts a copy, so it can be called more than once.
 */
#include "CMidiTrackWriter.h"

#include <algorithm>
#include <stdexcept>

namespace brivex::sounds {

namespace {

void AppendBig32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void AppendBig16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

}  // namespace

CMidiTrackWriter::CMidiTrackWriter(std::uint16_t ticksPerQuarter) : m_division(ticksPerQuarter)
{
    // Bit 15 set would mean SMPTE time, which the writer does not make.
    if (ticksPerQuarter == 0 || ticksPerQuarter > 0x7FFF)
        throw std::invalid_argument("ticks per quarter note out of range");
}

void CMidiTrackWriter::Add(std::uint32_t tick, int order, std::vector<std::uint8_t> data)
{
    m_events.push_back(Event{tick, order, std::move(data)});
}

void CMidiTrackWriter::TrackName(const std::string& name)
{
    std::vector<std::uint8_t> data{0xFF, 0x03};
    AppendVarLength(data, static_cast<std::uint32_t>(name.size()));
    data.insert(data.end(), name.begin(), name.end());
    Add(0, 0, std::move(data));
}

void CMidiTrackWriter::Tempo(std::uint32_t microsecondsPerQuarter)
{
    // Only the low 24 bits of the tempo are written, most significant first: 500000 (120 beats a
    // minute) gives 07 A1 20.
    Add(0, 0,
        {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(microsecondsPerQuarter >> 16),
         static_cast<std::uint8_t>(microsecondsPerQuarter >> 8), static_cast<std::uint8_t>(microsecondsPerQuarter)});
}

void CMidiTrackWriter::TimeSignature(std::uint8_t numerator, std::uint8_t denominatorPower)
{
    // The last two bytes are 24 MIDI clocks per metronome click and eight thirty-second notes per
    // quarter. denominatorPower is a power of two, so (4, 2) means 4/4.
    Add(0, 0, {0xFF, 0x58, 0x04, numerator, denominatorPower, 24, 8});
}

void CMidiTrackWriter::Program(std::uint8_t channel, std::uint8_t program)
{
    // Channel and program are masked to their field widths, so channel 17 becomes 1 rather than
    // spilling into the status byte.
    Add(0, 0, {static_cast<std::uint8_t>(0xC0 | (channel & 0x0F)), static_cast<std::uint8_t>(program & 0x7F)});
}

void CMidiTrackWriter::Controller(std::uint8_t channel, std::uint8_t controller, std::uint8_t value)
{
    Add(0, 0,
        {static_cast<std::uint8_t>(0xB0 | (channel & 0x0F)), static_cast<std::uint8_t>(controller & 0x7F),
         static_cast<std::uint8_t>(value & 0x7F)});
}

void CMidiTrackWriter::Note(std::uint32_t startTick, std::uint32_t lengthTicks, std::uint8_t channel,
                            std::uint8_t key, std::uint8_t velocity)
{
    const auto ch = static_cast<std::uint8_t>(channel & 0x0F);
    // Rank 2 puts this note-on after any rank-1 note-off at the same tick. The velocity is masked
    // and then raised to at least 1, so 0 becomes 1 and 200 becomes 72, and a note-on is never
    // read as a release.
    Add(startTick, 2,
        {static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(key & 0x7F),
         static_cast<std::uint8_t>(std::max<std::uint8_t>(1, velocity & 0x7F))});
    // A note-on of velocity 0 would also release it; an explicit note-off
    // reads more plainly in any dump of the file.
    Add(startTick + lengthTicks, 1, {static_cast<std::uint8_t>(0x80 | ch), static_cast<std::uint8_t>(key & 0x7F), 64});
}

void CMidiTrackWriter::EndAt(std::uint32_t tick)
{
    m_endTick = tick;
}

void CMidiTrackWriter::AppendVarLength(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    // Seven bits a byte, most significant group first, the continuation bit
    // on every byte but the last; the format allows at most four bytes.
    if (value > 0x0FFFFFFF)
        throw std::invalid_argument("variable-length quantity out of range");
    // Groups are gathered least significant first and sent in reverse: 200 gives groups 0x48 and
    // 0x01, written as 81 48.
    std::uint8_t groups[4];
    int count = 0;
    do {
        groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1)
        out.push_back(static_cast<std::uint8_t>(groups[--count] | 0x80));
    out.push_back(groups[0]);
}

std::vector<std::uint8_t> CMidiTrackWriter::Bytes() const
{
    // Sorting a copy leaves m_events as added. The stable sort keeps events of the same tick and
    // rank in call order, so set-up events keep their sequence.
    std::vector<Event> events = m_events;
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });

    std::vector<std::uint8_t> track;
    std::uint32_t now = 0;
    for (const Event& e : events) {
        AppendVarLength(track, e.tick - now);
        now = e.tick;
        track.insert(track.end(), e.data.begin(), e.data.end());
    }
    // The end-of-track event gets the remaining gap: a last event at 960 with EndAt(1440) gives a
    // delta of 480, and an end earlier than the last event gives 0.
    AppendVarLength(track, std::max(m_endTick, now) - now);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});

    std::vector<std::uint8_t> file{'M', 'T', 'h', 'd'};
    AppendBig32(file, 6);
    AppendBig16(file, 0);  // format 0
    AppendBig16(file, 1);  // one track
    AppendBig16(file, m_division);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    AppendBig32(file, static_cast<std::uint32_t>(track.size()));
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

}  // namespace brivex::sounds
