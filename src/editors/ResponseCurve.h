#pragma once
// The magnitude response of a channel on the frequency grid, in dB: the sum of its eight
// equaliser bands and, for outputs when asked, its crossover filters.

#include "BiquadSection.h"
#include "ChannelParams.h"
#include "FrequencyGrid.h"

#include <array>
#include <cstdint>
#include <span>

namespace amp {

using ResponseCurve = std::array<double, FrequencyGrid::kPoints>;

// The sections of one crossover filter: their number follows the slope (6 and 12 dB: one,
// 18 and 24 dB: two, 48 dB: four), every one at the filter's own frequency. An unknown
// family or slope code yields no sections.
struct CrossoverSections {
    std::array<BiquadSection, 4> section{};
    int count = 0;
    friend bool operator==(const CrossoverSections&, const CrossoverSections&) = default;
};
CrossoverSections designCrossover(const CrossoverParams& filter, bool highPass);

// The section of one equaliser band (gain in tenths of dB, Q in hundredths).
BiquadSection designBand(const EqBandParams& band);

// Sums section magnitudes over the grid. Keeps the running products of the squared
// magnitudes' numerators and denominators per point and takes one logarithm per point at the
// end, folding a product into the logarithm early only when it leaves a safe range. No
// allocation: the object lives on the caller's stack or in the editor.
class ResponseSum {
public:
    explicit ResponseSum(const FrequencyGrid& grid) : grid_(grid) { clear(); }
    void clear();
    void add(const BiquadSection& s);
    void add(const CrossoverSections& s);
    void add(const EqBandParams& band);
    // Writes the sum in dB into out.
    void finish(ResponseCurve& out);

private:
    void fold();
    const FrequencyGrid& grid_;
    double scaleDb_ = 0.0; // the sections' coefficient scales, the same at every point
    std::array<double, FrequencyGrid::kPoints> num_{};
    std::array<double, FrequencyGrid::kPoints> den_{};
    std::array<double, FrequencyGrid::kPoints> folded_{};
};

// The output channel's curve. showCrossover is the editor's "Show Crossover" switch; a
// filter is added only when it is also enabled (enable byte exactly 1). The PEQ bypass flag
// does not change the curve, only its colour.
void computeOutputCurve(const FrequencyGrid& grid, const OutputChannelParams& channel,
                        bool showCrossover, ResponseCurve& out);
// The input channel's curve: its eight bands.
void computeInputCurve(const FrequencyGrid& grid, const InputChannelParams& channel,
                       ResponseCurve& out);

// Curve colours (ARGB), the same in both editors.
inline constexpr std::array<std::uint32_t, kChannels> kChannelColours = {0xFF00FF00, 0xFFFF0000,
                                                                         0xFF00FFFF, 0xFFFFFF00};
inline constexpr std::uint32_t kBypassedColour = 0xFFC0C0C0;
std::uint32_t channelColour(int channel, std::uint8_t peqBypass);

} // namespace amp
