#pragma once

#include "modem/CEngineState.h"
#include "store/CDaoVcallDb.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace brivex {

// The call-history row written when a call ends, and the texts in it.
class CCallHistoryRow {
public:
    static constexpr std::size_t kNameLength = 16;
    static constexpr const char* kUnknownNumber = "Unknown";

    // The row without its index (the store hands that out as it adds it).
    static CDaoVcallDb::Record Build(const std::string& name, int type, const std::string& number,
                                     const CEngineState::CallStart& start, const CEngineState::CallTimer& timer,
                                     const std::string& weekdayName);
    // "(day/month/year/weekday-hour:minute)".
    static std::string TimeText(const CEngineState::CallStart& start, const std::string& weekdayName);
    // "hh:mm:ss" of the call timer (the days are not kept).
    static std::string DurationText(const CEngineState::CallTimer& timer);
    // The user's full weekday name in the current locale; 0 = Monday.
    static std::string WeekdayName(int weekday);
    // At most 16 characters of a UTF-8 name, never splitting a character.
    static std::string CutName(std::string_view name);
};

}  // namespace brivex
