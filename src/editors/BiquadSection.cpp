/*
 * Turns a band type, gain, Q and frequency into filter coefficients and measures the resulting
 * section's magnitude. design() computes the shared trigonometric terms once, then uses either the
 * first-order low- or high-pass formulas or one of the second-order formulas, which write the raw
 * b and a coefficients; the normalised copies are then derived by dividing by a0. magnitudeDb()
 * reads only the raw coefficients, rewriting each polynomial's squared magnitude as a
 * PhiPolynomial so that no complex arithmetic is needed.
 */
#include "BiquadSection.h"

#include "FrequencyGrid.h"

#include <cmath>

namespace amp {

BandType bandTypeFromCode(std::uint8_t code) {
    // Any code from 0 up to the number of band-type texts maps directly onto BandType. A code of
    // 200, for example, comes back as Bypass.
    return code < kBandTypeTexts.size() ? static_cast<BandType>(code) : BandType::Bypass;
}

namespace {

struct Terms {
    double A, sn, cs, alpha, beta, K;
};

Terms terms(double gainDb, double q, double f0) {
    Terms t{};
    // A is 10^(gain/40), the square root of the amplitude gain. For +6 dB, A ≈ 1.413 and A² ≈
    // 1.995.
    t.A = std::pow(10.0, gainDb * 0.025);
    // Angle per sample. With f0 at a quarter of kSampleRate, w0 = pi/2, so sn = 1 and cs = 0.
    const double w0 = kTwoPi * f0 / kSampleRate;
    t.sn = std::sin(w0);
    t.cs = std::cos(w0);
    // A q of zero or less would divide by zero, so it is replaced with 0.01.
    t.alpha = t.sn / (2.0 * (q > 0.0 ? q : 0.01));
    // Shelf slope S = 1: sqrt((A + 1/A)(1/S - 1) + 2) is sqrt(2).
    t.beta = (t.sn * 0.5) * std::sqrt(2.0);
    // Tangent of half the angle. Only the first-order sections use it.
    t.K = std::tan(w0 * 0.5);
    return t;
}

void setFirstOrder(BiquadSection& s, BandType t, double K) {
    s.a0 = 1.0;
    // Both first-order shapes share this pole. The low-pass gives (b0 + b1) / (1 + a1) = 1 at DC,
    // and the high-pass gives 1 at Nyquist.
    s.a1 = -(1.0 - K) / (1.0 + K);
    s.a2 = 0.0;
    s.b2 = 0.0;
    if (t == BandType::LowPass) {
        s.b0 = s.b1 = K / (1.0 + K);
    } else {
        // Any type other than LowPass gets the high-pass numerator. design() only sends LowPass or
        // HighPass here.
        s.b0 = 1.0 / (1.0 + K);
        s.b1 = -s.b0;
    }
}

void setB(BiquadSection& s, double x0, double x1, double x2) {
    s.b0 = x0;
    s.b1 = x1;
    s.b2 = x2;
}
void setA(BiquadSection& s, double x0, double x1, double x2) {
    s.a0 = x0;
    s.a1 = x1;
    s.a2 = x2;
}

void setShelf(BiquadSection& s, BandType type, const Terms& t) {
    // r is the shelf's 2·sqrt(A)·beta term. Each coefficient adds it or subtracts it.
    const double A = t.A, cs = t.cs, r = 2.0 * std::sqrt(A) * t.beta;
    if (type == BandType::LowShelf) {
        setB(s, A * ((A + 1) - (A - 1) * cs + r), 2 * A * ((A - 1) - (A + 1) * cs),
             A * ((A + 1) - (A - 1) * cs - r));
        setA(s, (A + 1) + (A - 1) * cs + r, -2 * ((A - 1) + (A + 1) * cs),
             (A + 1) + (A - 1) * cs - r);
    } else {
        setB(s, A * ((A + 1) + (A - 1) * cs + r), -2 * A * ((A - 1) + (A + 1) * cs),
             A * ((A + 1) + (A - 1) * cs - r));
        setA(s, (A + 1) - (A - 1) * cs + r, 2 * ((A - 1) - (A + 1) * cs),
             (A + 1) - (A - 1) * cs - r);
    }
}

void setSecondOrder(BiquadSection& s, BandType type, const Terms& t) {
    const double cs = t.cs, al = t.alpha, A = t.A;
    // Every type but the peaking band and the shelves shares this denominator.
    setA(s, 1 + al, -2 * cs, 1 - al);
    switch (type) {
    case BandType::Bypass:
        setB(s, 1, 0, 0);
        // The denominator set above is cleared as well, so the bypass response is exactly 1 rather
        // than 1/(denominator).
        setA(s, 1, 0, 0);
        return;
    case BandType::Peq:
        setB(s, 1 + al * A, -2 * cs, 1 - al * A);
        // At w0 numerator and denominator reduce to their alpha terms, so the centre gain is A /
        // (1/A) = A², which is gainDb. At 0 dB, A = 1 and the band is flat.
        setA(s, 1 + al / A, -2 * cs, 1 - al / A);
        return;
    case BandType::LowShelf:
    case BandType::HighShelf:
        setShelf(s, type, t);
        return;
    case BandType::LowPass:
        setB(s, (1 - cs) / 2, 1 - cs, (1 - cs) / 2);
        return;
    case BandType::HighPass:
        setB(s, (1 + cs) / 2, -(1 + cs), (1 + cs) / 2);
        return;
    case BandType::BandPass:
        setB(s, al, 0, -al);
        return;
    case BandType::Notch:
        setB(s, 1, -2 * cs, 1);
        return;
    case BandType::AllPass:
        setB(s, 1 - al, -2 * cs, 1 + al);
        return;
    }
}

} // namespace

BiquadSection BiquadSection::design(BandType t, double gainDb, double q, double f0,
                                    bool firstOrder) {
    const Terms tm = terms(gainDb, q, f0);
    BiquadSection s;
    if (firstOrder && (t == BandType::LowPass || t == BandType::HighPass))
        setFirstOrder(s, t, tm.K);
    else
        setSecondOrder(s, t, tm);
    // For first-order sections a0 is 1, so these divisions leave the values unchanged.
    s.nb0 = s.b0 / s.a0;
    s.nb1 = s.b1 / s.a0;
    s.nb2 = s.b2 / s.a0;
    s.na1 = s.a1 / s.a0;
    s.na2 = s.a2 / s.a0;
    return s;
}

double BiquadSection::magnitudeDb(double phi) const {
    const double n = guardedSquare(PhiPolynomial::of(b0, b1, b2).at(phi));
    const double d = guardedSquare(PhiPolynomial::of(a0, a1, a2).at(phi));
    // Ten times log10 of a squared magnitude equals twenty times log10 of the magnitude. At phi =
    // 0 (DC) a Bypass section gives n = d = 1, so 0 dB.
    return 10.0 * std::log10(n) - 10.0 * std::log10(d);
}

} // namespace amp
