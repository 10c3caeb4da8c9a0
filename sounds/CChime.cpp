#include "CChime.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brivex::sounds {

namespace {

struct Partial {
    double ratio;      // of the note's frequency
    double amplitude;  // relative to the note's peak
    double decay;      // seconds for the partial to fall to 1/e
};

// Upper partials die away faster, which is what makes a struck note soft.
constexpr Partial kPartials[] = {
    {1.0, 1.0, 0.16},
    {2.0, 0.28, 0.07},
    {3.01, 0.08, 0.04},
};

struct Strike {
    double start;      // seconds
    double frequency;  // Hz
    double peak;       // of full scale
};

constexpr Strike kStrikes[] = {
    {0.0, 880.0, 0.34},
    {0.14, 1318.51, 0.30},
};

constexpr double kAttack = 0.004;   // a short ramp, so the strike does not click
constexpr double kFadeOut = 0.04;   // the end reaches silence exactly

double StrikeAt(const Strike& s, double t)
{
    const double local = t - s.start;
    if (local < 0)
        return 0;
    const double attack = std::min(1.0, local / kAttack);
    double sum = 0;
    for (const Partial& p : kPartials)
        sum += p.amplitude * std::exp(-local / p.decay) *
               std::sin(2 * std::numbers::pi * s.frequency * p.ratio * local);
    return s.peak * attack * sum;
}

}  // namespace

std::vector<std::int16_t> CChime::Synthesise()
{
    const auto count = static_cast<std::size_t>(kSeconds * kSampleRate);
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double v = 0;
        for (const Strike& s : kStrikes)
            v += StrikeAt(s, t);
        const double remaining = kSeconds - t;
        if (remaining < kFadeOut)
            v *= remaining / kFadeOut;
        v = std::clamp(v, -1.0, 1.0);
        samples[i] = static_cast<std::int16_t>(std::lround(v * 32767.0));
    }
    return samples;
}

}  // namespace brivex::sounds
