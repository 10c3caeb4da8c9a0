#include "ui/vcall/CCallClock.h"

#include <array>
#include <cstdio>

namespace brivex {

void CCallClock::Advance(Timer& timer)
{
    // Carries ripple upward: 23:59:59 on day 0 becomes 00:00:00 with days 1, and days itself never
    // wraps.
    if (++timer.seconds < 60)
        return;
    timer.seconds = 0;
    if (++timer.minutes < 60)
        return;
    timer.minutes = 0;
    if (++timer.hours < 24)
        return;
    timer.hours = 0;
    ++timer.days;
}

std::string CCallClock::Text(const Timer& timer)
{
    std::array<char, 64> buffer{};
    // The day count is appended only once a full day has passed, so a short call reads "Calling
    // 00:05:12".
    if (timer.days != 0)
        std::snprintf(buffer.data(), buffer.size(), "%s %02d:%02d:%02d (%d))", kCallingWord, timer.hours, timer.minutes,
                      timer.seconds, timer.days);
    else
        std::snprintf(buffer.data(), buffer.size(), "%s %02d:%02d:%02d", kCallingWord, timer.hours, timer.minutes,
                      timer.seconds);
    return buffer.data();
}

CCallClock::Start CCallClock::StartOf(const std::tm& local)
{
    Start start;
    start.year = static_cast<std::uint16_t>(local.tm_year + 1900);
    start.month = static_cast<std::uint8_t>(local.tm_mon + 1);
    start.day = static_cast<std::uint8_t>(local.tm_mday);
    start.hour = static_cast<std::uint8_t>(local.tm_hour);
    start.minute = static_cast<std::uint8_t>(local.tm_min);
    // tm counts from Sunday; the call start counts from Monday, Sunday last.
    start.weekday = static_cast<std::uint8_t>((local.tm_wday + 6) % 7);
    return start;
}

CCallClock::Start CCallClock::StartNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills this local tm instead of a shared static buffer, so the conversion is
    // reentrant.
    localtime_r(&now, &local);
    return StartOf(local);
}

}  // namespace brivex
