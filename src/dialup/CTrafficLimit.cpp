#include "dialup/CTrafficLimit.h"

#include "app/CConfig.h"
#include "platform/CProfileFile.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

namespace brivex {

namespace {

// "%.1lf" with a point whatever the user's locale says (to_chars is the
// C locale's printf).
std::string OneDecimal(double v)
{
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 1);
    return ec == std::errc() ? std::string(text, end) : std::string();
}

}  // namespace

CTrafficLimit::SDisplay CTrafficLimit::Apply(double limit, std::uint64_t sumBytes)
{
    SDisplay d;
    // The comparison is written so that a NaN also falls back to the default.
    d.limit = (limit >= kMin && limit <= kMax) ? limit : kDefault;
    d.stored = static_cast<long long>(d.limit);
    d.top = OneDecimal(d.limit);
    d.middle = OneDecimal(d.limit / 2);
    const double sum = static_cast<double>(sumBytes);
    if (d.limit <= 1024) {
        const double range = d.limit * 1048576.0;
        d.rangeMax = static_cast<std::int32_t>(range);
        d.position = static_cast<std::int32_t>(std::min(sum, range));
    } else {
        d.megabyteBar = true;
        d.rangeMax = static_cast<std::int32_t>(d.limit);
        // A sum far beyond any limit is held at the largest position.
        d.position = static_cast<std::int32_t>(std::clamp(sum / 1048576.0, 1.0, 2147483647.0));
    }
    return d;
}

CTrafficLimit::SDisplay CTrafficLimit::ApplyAndStore(const ProfileKey& key, double limit, std::uint64_t sumBytes)
{
    const SDisplay d = Apply(limit, sumBytes);
    // Page 9 applies both limits every time it shows: a value the file
    // already holds is not written again (each write syncs the whole file).
    static constexpr std::string_view kMissing = "\x01";
    const std::string held = CProfileFile(CConfig::FilePath(key.file)).ReadString(key.section, key.key, kMissing, 64);
    if (held != std::to_string(d.stored))
        CConfig::WriteInt(key, d.stored);
    return d;
}

}  // namespace brivex
