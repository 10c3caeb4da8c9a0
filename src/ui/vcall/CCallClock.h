#pragma once

#include "modem/CEngineState.h"

#include <ctime>
#include <string>

namespace brivex {

// The running call's clock: the one-second step of the call timer, its text
// on status line 3, and the call start taken from the local time.
class CCallClock {
public:
    using Timer = CEngineState::CallTimer;
    using Start = CEngineState::CallStart;

    static constexpr const char* kCallingWord = "Calling";

    // One second more; seconds and minutes wrap at 60, hours at 24 (a day more).
    static void Advance(Timer& timer);
    // "Calling hh:mm:ss", with " (days))" after it once a day has passed.
    static std::string Text(const Timer& timer);
    // The call start of a local calendar time; the week starts on Monday (0).
    static Start StartOf(const std::tm& local);
    static Start StartNow();
};

}  // namespace brivex
