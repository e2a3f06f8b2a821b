#pragma once
// Reference values for the response tests, worked out the long way: the transfer function
// of each section evaluated on the unit circle with complex numbers.

#include "BiquadSection.h"
#include "ChannelParams.h"

#include <cmath>
#include <complex>

namespace amp::test {

inline double complexDb(const BiquadSection& s, double omega) {
    const std::complex<double> z1 = std::polar(1.0, -omega); // z^-1
    const std::complex<double> h =
        (s.b0 + s.b1 * z1 + s.b2 * z1 * z1) / (s.a0 + s.a1 * z1 + s.a2 * z1 * z1);
    return 20.0 * std::log10(std::abs(h));
}

inline double omegaOf(double hz) {
    return 2.0 * M_PI * hz / 48000.0;
}

inline EqBandParams band(BandType t, double gainDb, double q, std::uint16_t hz) {
    return {static_cast<std::uint8_t>(t), hz, static_cast<std::int16_t>(std::lround(gainDb * 10)),
            static_cast<std::uint16_t>(std::lround(q * 100))};
}

// An output whose bands are all bypassed and whose crossovers are switched on (1) or off (3).
inline OutputChannelParams flatOutput() {
    OutputChannelParams p;
    for (auto& b : p.bands)
        b = band(BandType::Bypass, 0, 0.7, 1000);
    p.highPass = {0, 1, 20, 3};
    p.lowPass = {0, 1, 20000, 3};
    return p;
}

} // namespace amp::test
