/*
 * Implements the stored encodings. Each entry is scaled, truncated toward zero with a small nudge
 * away from zero, then clamped to the field's integer range.
 */
#include "Encoding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace amp {

namespace {

constexpr double kNudge = 1e-7;

template <typename T> T clampTo(double v) {
    // NaN stores as 0, and results past the type's range are held at its ends, so
    // encodeTenths(4000) gives 32767.
    if (std::isnan(v)) return 0;
    const double lo = static_cast<double>(std::numeric_limits<T>::min());
    const double hi = static_cast<double>(std::numeric_limits<T>::max());
    return static_cast<T>(std::clamp(v, lo, hi));
}

} // namespace

double truncateScaled(double scaled) {
    if (scaled == 0.0) return 0.0;
    return std::trunc(scaled + std::copysign(kNudge, scaled));
}

std::int16_t encodeTenths(double value) {
    return clampTo<std::int16_t>(truncateScaled(value * 10.0));
}

std::int16_t encodeThreshold(double dbu) {
    return clampTo<std::int16_t>(truncateScaled((dbu - kThresholdOffsetDbu) * 10.0));
}

std::uint16_t encodeQ(double q) {
    return clampTo<std::uint16_t>(truncateScaled(q * 100.0));
}

} // namespace amp
