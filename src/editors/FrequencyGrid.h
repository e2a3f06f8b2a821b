#pragma once
// The fixed logarithmic frequency grid of the response graphs: 678 points from 20 Hz to just
// under 20 kHz, one per pixel column. Everything that does not depend on the filters (the
// frequency, its angle at the sample rate and the term the magnitude formula needs) is worked
// out once, so a redraw only multiplies, adds and takes logarithms.

#include <array>
#include <cstddef>

namespace amp {

inline constexpr double kSampleRate = 48000.0;
inline constexpr double kTwoPi = 6.283185307179586;

struct FrequencyGrid {
    static constexpr std::size_t kPoints = 678;
    static constexpr int kFirstColumn = 22; // pixel column of point 0 (20 Hz)

    std::array<double, kPoints> frequency{}; // Hz
    std::array<double, kPoints> omega{};     // radians per sample at kSampleRate
    std::array<double, kPoints> phi{};       // 4 sin^2(omega / 2)

    FrequencyGrid();
};

// Pixel offsets from kFirstColumn of the 57 vertical grid lines: 20..200 Hz in steps of 10,
// 200..2000 Hz in steps of 100 and 2000..20000 Hz in steps of 1000, one decade per 226 pixels.
// 200 Hz and 2000 Hz appear twice, as each decade draws both of its ends.
inline constexpr std::size_t kGridColumnCount = 57;
using GridColumns = std::array<int, kGridColumnCount>;
GridColumns gridColumns();

} // namespace amp
