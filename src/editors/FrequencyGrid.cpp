/*
 * Fills the graph's precomputed frequency table and the pixel columns of its grid lines.
 */
#include "FrequencyGrid.h"

#include <cmath>

namespace amp {

FrequencyGrid::FrequencyGrid() {
    // r = 1000^(1/678): 678 equal steps of ratio cover the three decades from 20 Hz.
    const double r = std::pow(20000.0 / 20.0, 0.0014749262536873156);
    for (std::size_t i = 0; i < kPoints; ++i) {
        frequency[i] = 20.0 * std::pow(r, static_cast<double>(i));
        omega[i] = frequency[i] * kTwoPi / kSampleRate;
        const double s = std::sin(omega[i] * 0.5);
        phi[i] = 4.0 * s * s;
    }
}

// Example: 20 Hz gives log10(1) * 226 = 0; 200 Hz gives 226 in the first loop and again, as
// log10(1) * 226 + 226, in the second.
GridColumns gridColumns() {
    GridColumns columns{};
    std::size_t n = 0;
    for (int f = 20; f <= 200; f += 10)
        columns[n++] = static_cast<int>(std::log10(f * 0.05) * 226.0);
    for (int f = 200; f <= 2000; f += 100)
        columns[n++] = static_cast<int>(std::log10(f * 0.005) * 226.0 + 226.0);
    for (int f = 2000; f <= 20000; f += 1000)
        columns[n++] = static_cast<int>(std::log10(f * 0.0005) * 226.0 + 452.0);
    return columns;
}

} // namespace amp
