/*
 * Builds the call-history record from values already copied out of the engine state, formatting
 * start time and duration into fixed buffers. WeekdayName is the default weekday source, and
 * CutName bounds names to 16 UTF-8 characters.
 */
#include "ui/vcall/CCallHistoryRow.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace brivex {

CDaoVcallDb::Record CCallHistoryRow::Build(const std::string& name, int type, const std::string& number,
                                           const CEngineState::CallStart& start,
                                           const CEngineState::CallTimer& timer, const std::string& weekdayName)
{
    CDaoVcallDb::Record row;
    row.name = name;
    row.storageType = type;
    // An empty number is stored as "Unknown", so no row has a blank number.
    row.phoneNumber = number.empty() ? std::string(kUnknownNumber) : number;
    row.time = TimeText(start, weekdayName);
    row.callTime = DurationText(timer);
    return row;
}

std::string CCallHistoryRow::TimeText(const CEngineState::CallStart& start, const std::string& weekdayName)
{
    // The weekday name is the locale's; it is bounded so the row stays small.
    std::array<char, 160> buffer{};
    // Day 5 and month 3 print as "5/03": only the month, hour and minute are zero-padded.
    std::snprintf(buffer.data(), buffer.size(), "(%d/%02d/%02d/%.64s-%02d:%02d)", start.day, start.month, start.year,
                  weekdayName.c_str(), start.hour, start.minute);
    return buffer.data();
}

std::string CCallHistoryRow::DurationText(const CEngineState::CallTimer& timer)
{
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%02d:%02d:%02d", timer.hours, timer.minutes, timer.seconds);
    return buffer.data();
}

std::string CCallHistoryRow::WeekdayName(int weekday)
{
    std::tm day{};
    // Maps 0 (Monday) to tm_wday 1 and 6 (Sunday) to 0; the extra +7 keeps negative input in
    // range.
    day.tm_wday = ((weekday % 7) + 7 + 1) % 7;  // tm counts from Sunday
    std::array<char, 128> buffer{};
    // strftime returns 0 when the name does not fit, which gives an empty string.
    const std::size_t n = std::strftime(buffer.data(), buffer.size(), "%A", &day);
    return std::string(buffer.data(), n);
}

std::string CCallHistoryRow::CutName(std::string_view name)
{
    std::size_t end = 0;
    std::size_t characters = 0;
    // Only lead bytes are counted, so a two-byte character among the first 16 moves the cut to
    // byte 17 instead of inside it.
    while (end < name.size() && characters < kNameLength) {
        ++end;
        // Continuation bytes belong to the character already counted.
        while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
            ++end;
        ++characters;
    }
    return std::string(name.substr(0, end));
}

}  // namespace brivex
