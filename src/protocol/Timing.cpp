/*
 * Reads the pause scale from AMP_TIME_SCALE once and multiplies millisecond pauses by it.
 */
#include "Timing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace amp {

namespace {

double readScale() {
    const char* text = std::getenv("AMP_TIME_SCALE");
    if (text == nullptr || *text == '\0') return 1.0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value <= 0.0) return 1.0;
    return value;
}

} // namespace

double timeScale() {
    static const double scale = readScale();
    return scale;
}

int scaledMs(int ms) {
    if (ms <= 0) return 0;
    const double scaled = std::round(static_cast<double>(ms) * timeScale());
    // A tiny scale cannot erase a pause: 50 ms at scale 0.001 rounds to 0 and is clamped to 1.
    return static_cast<int>(std::clamp(scaled, 1.0, 2147483647.0));
}

} // namespace amp
