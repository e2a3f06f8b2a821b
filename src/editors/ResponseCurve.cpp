#include "ResponseCurve.h"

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

// Products stay well inside double range between folds: a section's squared magnitude
// rarely exceeds 1e30 either way, and a fold costs a logarithm per point.
constexpr double kFoldLow = 1e-120, kFoldHigh = 1e120;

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
    num_.fill(1.0);
    den_.fill(1.0);
    folded_.fill(0.0);
}

void ResponseSum::add(const BiquadSection& s) {
    const PhiPolynomial pn = PhiPolynomial::of(s.b0, s.b1, s.b2);
    const PhiPolynomial pd = PhiPolynomial::of(s.a0, s.a1, s.a2);
    bool inRange = true;
    for (std::size_t i = 0; i < FrequencyGrid::kPoints; ++i) {
        const double phi = grid_.phi[i];
        num_[i] *= guardedSquare(pn.at(phi));
        den_[i] *= guardedSquare(pd.at(phi));
        inRange &= (num_[i] > kFoldLow) & (num_[i] < kFoldHigh) & (den_[i] > kFoldLow) &
                   (den_[i] < kFoldHigh);
    }
    if (!inRange) fold();
}

void ResponseSum::add(const EqBandParams& band) {
    // A bypassed band multiplies by exactly one; skipping it changes nothing.
    if (bandTypeFromCode(band.type) != BandType::Bypass) add(designBand(band));
}

void ResponseSum::add(const CrossoverSections& s) {
    for (int n = 0; n < s.count; ++n) add(s.section[static_cast<std::size_t>(n)]);
}

void ResponseSum::fold() {
    for (std::size_t i = 0; i < FrequencyGrid::kPoints; ++i) {
        folded_[i] += 10.0 * (std::log10(num_[i]) - std::log10(den_[i]));
        num_[i] = den_[i] = 1.0;
    }
}

void ResponseSum::finish(ResponseCurve& out) {
    for (std::size_t i = 0; i < FrequencyGrid::kPoints; ++i)
        out[i] = folded_[i] + 10.0 * std::log10(num_[i] / den_[i]);
}

void computeOutputCurve(const FrequencyGrid& grid, const OutputChannelParams& channel,
                        bool showCrossover, ResponseCurve& out) {
    ResponseSum sum(grid);
    for (const auto& band : channel.bands) sum.add(band);
    if (showCrossover) {
        if (channel.highPass.enabled()) sum.add(designCrossover(channel.highPass, true));
        if (channel.lowPass.enabled()) sum.add(designCrossover(channel.lowPass, false));
    }
    sum.finish(out);
}

void computeInputCurve(const FrequencyGrid& grid, const InputChannelParams& channel,
                       ResponseCurve& out) {
    ResponseSum sum(grid);
    for (const auto& band : channel.bands) sum.add(band);
    sum.finish(out);
}

std::uint32_t channelColour(int channel, std::uint8_t peqBypass) {
    assert(channel >= 0 && channel < kChannels);
    return peqBypass != 0 ? kBypassedColour : kChannelColours[static_cast<std::size_t>(channel)];
}

} // namespace amp
