#include "ResponseCurve.h"

#include "PowerRatioDb.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>

namespace amp {

namespace {

// Q of the second-order sections by family (row) and slope (column); 0 marks the
// first-order section. Unused places are never designed.
constexpr int kFamilies = 3, kSlopes = 5;
constexpr std::array<int, kSlopes> kSectionCount = {1, 1, 2, 2, 4};
constexpr double kFirst = 0.0;
constexpr double kQ[kFamilies][kSlopes][4] = {
    // Butterworth
    {{kFirst}, {0.707}, {kFirst, 1.0}, {0.54119, 1.3089}, {0.9, 0.601323, 0.50968, 2.564102}},
    // Linkwitz-Riley
    {{kFirst}, {0.5}, {kFirst, 1.0}, {0.707, 0.707}, {0.54119, 1.3089, 0.54119, 1.3089}},
    // Bessel
    {{kFirst}, {0.578}, {kFirst, 0.69}, {0.52, 0.81}, {0.51, 0.56, 0.71, 1.23}},
};

// The running products are kept between 2^-512 and 2^512: there they are normal numbers,
// as powerRatioDb needs, and the next section's factor (rarely beyond 1e±40) cannot push
// them out of double range. A product that leaves the window (only extreme records do) is
// folded into the logarithmic sum at once. The window is tested on the exponent bits, which
// the compiler can do for many points at a time.
constexpr std::uint64_t kExponentLow = 1023 - 512; // biased exponent of 2^-512
constexpr std::uint64_t kExponentWindow = 1024;    // a power of two: tested with one OR

bool inWindow(const double* __restrict num, const double* __restrict den) {
    std::uint64_t outside = 0;
    for (std::size_t i = 0; i < FrequencyGrid::kPoints; ++i) {
        // The sign bit sits above the exponent, so a negative value (never made here) also
        // fails; zero, subnormals, infinities and NaN fall outside the window.
        outside |= ((std::bit_cast<std::uint64_t>(num[i]) >> 52) - kExponentLow) |
                   ((std::bit_cast<std::uint64_t>(den[i]) >> 52) - kExponentLow);
    }
    return outside < kExponentWindow;
}

// Multiplies one section's squared magnitudes (numerator and denominator) into the products.
void multiply(const double* __restrict phi, double* __restrict num, double* __restrict den,
              const PhiPolynomial pn, const PhiPolynomial pd) {
    for (std::size_t i = 0; i < FrequencyGrid::kPoints; ++i) {
        num[i] *= guardedSquare(pn.at(phi[i]));
        den[i] *= guardedSquare(pd.at(phi[i]));
    }
}

// The largest coefficient of a polynomial, by which it is divided before it is squared: a
// record with an absurd gain (thousands of dB) makes coefficients near 1e160, whose squares
// overflow to infinity. The divisors come back as one constant in dB.
double scaleOf(double x0, double x1, double x2) {
    const double m = std::max({std::fabs(x0), std::fabs(x1), std::fabs(x2)});
    return m > 0.0 && std::isfinite(m) ? m : 1.0;
}

} // namespace

CrossoverSections designCrossover(const CrossoverParams& filter, bool highPass) {
    CrossoverSections out;
    if (filter.family >= kFamilies || filter.slope >= kSlopes) return out;
    const BandType type = highPass ? BandType::HighPass : BandType::LowPass;
    out.count = kSectionCount[filter.slope];
    for (int n = 0; n < out.count; ++n) {
        const double q = kQ[filter.family][filter.slope][n];
        out.section[static_cast<std::size_t>(n)] =
            BiquadSection::design(type, 0.0, q, filter.frequencyHz, q == kFirst);
    }
    return out;
}

BiquadSection designBand(const EqBandParams& band) {
    return BiquadSection::design(bandTypeFromCode(band.type), band.gainTenthsDb * 0.1,
                                 band.qHundredths * 0.01, band.frequencyHz);
}

void ResponseSum::clear() {
    scaleDb_ = 0.0;
    num_.fill(1.0);
    den_.fill(1.0);
    folded_.fill(0.0);
}

void ResponseSum::add(const BiquadSection& s) {
    const double sb = scaleOf(s.b0, s.b1, s.b2), sa = scaleOf(s.a0, s.a1, s.a2);
    scaleDb_ += 20.0 * (std::log10(sb) - std::log10(sa));
    multiply(grid_.phi.data(), num_.data(), den_.data(),
             PhiPolynomial::of(s.b0 / sb, s.b1 / sb, s.b2 / sb),
             PhiPolynomial::of(s.a0 / sa, s.a1 / sa, s.a2 / sa));
    if (!inWindow(num_.data(), den_.data())) fold();
}

void ResponseSum::add(const EqBandParams& band) {
    // A bypassed band multiplies by exactly one; skipping it changes nothing.
    if (bandTypeFromCode(band.type) != BandType::Bypass) add(designBand(band));
}

void ResponseSum::add(const CrossoverSections& s) {
    for (int n = 0; n < s.count; ++n)
        add(s.section[static_cast<std::size_t>(n)]);
}

void ResponseSum::fold() {
    for (std::size_t i = 0; i < FrequencyGrid::kPoints; ++i) {
        folded_[i] += 10.0 * (std::log10(num_[i]) - std::log10(den_[i]));
        num_[i] = den_[i] = 1.0;
    }
}

void ResponseSum::finish(ResponseCurve& out) {
    // Both products are positive normal numbers here (see inWindow).
    for (std::size_t i = 0; i < FrequencyGrid::kPoints; ++i)
        out[i] = scaleDb_ + folded_[i] + (powerRatioDb(num_[i]) - powerRatioDb(den_[i]));
}

void computeOutputCurve(const FrequencyGrid& grid, const OutputChannelParams& channel,
                        bool showCrossover, ResponseCurve& out) {
    ResponseSum sum(grid);
    for (const auto& band : channel.bands)
        sum.add(band);
    if (showCrossover) {
        if (channel.highPass.enabled()) sum.add(designCrossover(channel.highPass, true));
        if (channel.lowPass.enabled()) sum.add(designCrossover(channel.lowPass, false));
    }
    sum.finish(out);
}

void computeInputCurve(const FrequencyGrid& grid, const InputChannelParams& channel,
                       ResponseCurve& out) {
    ResponseSum sum(grid);
    for (const auto& band : channel.bands)
        sum.add(band);
    sum.finish(out);
}

std::uint32_t channelColour(int channel, std::uint8_t peqBypass) {
    assert(channel >= 0 && channel < kChannels);
    return peqBypass != 0 ? kBypassedColour : kChannelColours[static_cast<std::size_t>(channel)];
}

} // namespace amp
