#include "Delay.h"

#include "NumberText.h"

#include <cmath>

namespace amp {

namespace {

// Entry to samples: the entry times twice the samples per unit, truncated, halved and truncated
// again. Twice 48 samples per ms (nudged up so that whole milliseconds never fall short);
// sound travels 343 m/s, and a foot is 0.3048 m.
constexpr double kTwiceSamplesPerMs = 96.00000000006144;
constexpr double kTwiceSamplesPerMeter = 279.8833819764214;
constexpr double kTwiceSamplesPerFoot = 85.3084611823928;

// Samples to the shown unit: half the unit per sample, doubled.
constexpr double kHalfMsPerSample = 0.01041666666666;
constexpr double kHalfMetersPerSample = 0.003572916666;
constexpr double kHalfFeetPerSample = 0.011722166666;

double twiceSamplesPer(DelayUnit unit) {
    switch (unit) {
    case DelayUnit::Milliseconds:
        return kTwiceSamplesPerMs;
    case DelayUnit::Meters:
        return kTwiceSamplesPerMeter;
    case DelayUnit::Feet:
        return kTwiceSamplesPerFoot;
    case DelayUnit::Samples:
        break;
    }
    return 0.0; // not used: samples are taken as typed
}

} // namespace

std::uint32_t delaySamples(double entry, DelayUnit unit, std::uint32_t maxSamples) {
    const double samples = unit == DelayUnit::Samples
                               ? std::trunc(entry)
                               : std::trunc(std::trunc(entry * twiceSamplesPer(unit)) * 0.5);
    // A negative count read as unsigned is huge, hence the maximum; so is anything too large
    // for 32 bits (it is never wrapped round to a small count).
    if (samples >= 0.0 && samples < static_cast<double>(maxSamples))
        return static_cast<std::uint32_t>(samples);
    return maxSamples;
}

std::string delayText(std::uint32_t samples, DelayUnit unit, char decimalSeparator) {
    const double s = samples;
    switch (unit) {
    case DelayUnit::Milliseconds:
        return formatNumber(s * kHalfMsPerSample * 2, "###0.00", decimalSeparator);
    case DelayUnit::Meters:
        return formatNumber(s * kHalfMetersPerSample * 2, "##0.0##", decimalSeparator);
    case DelayUnit::Feet:
        return formatNumber(s * kHalfFeetPerSample * 2, "##0.0##", decimalSeparator);
    case DelayUnit::Samples:
        break;
    }
    return formatNumber(s, "#####0", decimalSeparator);
}

} // namespace amp
