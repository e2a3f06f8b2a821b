#pragma once
// One filter section of the response graphs: a digital biquad (or first-order section) at the
// amplifier's sample rate, designed from an equaliser band or one stage of a crossover.

#include "ChannelCodes.h"

#include <cstdint>

namespace amp {

// A stored type byte outside 0..8 (a damaged or foreign record) is drawn as "Bypass", so it
// neither invents a shape nor reuses the previous band's.
BandType bandTypeFromCode(std::uint8_t code);

struct BiquadSection {
    // Raw coefficients, which the magnitude formula uses.
    double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    // The same divided by a0 (the form a filter would run with).
    double nb0 = 1, nb1 = 0, nb2 = 0, na1 = 0, na2 = 0;

    friend bool operator==(const BiquadSection&, const BiquadSection&) = default;

    // Designs a section of type t with gain gainDb (dB), quality q and corner or centre
    // frequency f0 (Hz) at kSampleRate. firstOrder asks for a first-order section and applies
    // to LowPass and HighPass only. Shelves have a fixed slope and ignore q; a q of zero or
    // less (never accepted by the editors) is taken as the smallest entry, 0.01.
    static BiquadSection design(BandType t, double gainDb, double q, double f0,
                                bool firstOrder = false);

    // Magnitude in dB at a point with phi = 4 sin^2(omega / 2), evaluated from the raw
    // coefficients without complex arithmetic; a numerator or denominator that comes out as
    // zero (or, by rounding, below zero) counts as 1e-12.
    double magnitudeDb(double phi) const;
};

// The squared magnitude of b0 + b1 z^-1 + b2 z^-2 on the unit circle, written in phi:
// (b0 + b1 + b2)^2 + phi (b0 b2 phi - (b1 (b0 + b2) + 4 b0 b2)), as c0 + phi (c1 + c2 phi).
struct PhiPolynomial {
    double c0 = 0, c1 = 0, c2 = 0;
    static PhiPolynomial of(double x0, double x1, double x2) {
        return {(x0 + x1 + x2) * (x0 + x1 + x2), -(x1 * (x0 + x2) + 4.0 * x0 * x2), x0 * x2};
    }
    double at(double phi) const { return c0 + phi * (c1 + c2 * phi); }
};

// Stands in for a squared magnitude that is zero, so its logarithm stays finite.
inline constexpr double kMagnitudeFloor = 1e-12;
inline double guardedSquare(double v) {
    return v > 0.0 ? v : kMagnitudeFloor;
}

} // namespace amp
