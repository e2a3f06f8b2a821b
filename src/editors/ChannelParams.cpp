#include "ChannelParams.h"

#include "Bytes.h"
#include "MemoryImage.h"

#include <cassert>
#include <cstddef>

namespace amp {

namespace {

// Layout of one 8-byte equaliser band; byte 7 of band 0 is the channel's PEQ bypass flag.
constexpr std::size_t kBandSize = 8;
constexpr std::size_t kBandGain = 0, kBandFrequency = 2, kBandQ = 4, kBandType = 6;
constexpr std::size_t kBandBypass = 7;

// Offsets inside an output channel block.
constexpr std::size_t kLowPass = 10, kHighPass = 16, kOutputEq = 22;
// Offsets inside one crossover filter.
constexpr std::size_t kXoFrequency = 0, kXoFamily = 2, kXoSlope = 3, kXoEnable = 4;

EqBandParams band(std::span<const std::uint8_t> eq, int n) {
    const std::size_t at = kBandSize * static_cast<std::size_t>(n);
    return {eq[at + kBandType], getU16(eq, at + kBandFrequency), getS16(eq, at + kBandGain),
            getU16(eq, at + kBandQ)};
}

std::array<EqBandParams, kEqBands> bands(std::span<const std::uint8_t> eq) {
    std::array<EqBandParams, kEqBands> out{};
    for (int n = 0; n < kEqBands; ++n)
        out[static_cast<std::size_t>(n)] = band(eq, n);
    return out;
}

CrossoverParams crossover(std::span<const std::uint8_t> block, std::size_t at) {
    return {block[at + kXoFamily], block[at + kXoSlope], getU16(block, at + kXoFrequency),
            block[at + kXoEnable]};
}

} // namespace

OutputChannelParams outputChannelParams(const MemoryImage& m, int channel) {
    assert(channel >= 0 && channel < kChannels);
    const auto block = m.outputBlock(channel);
    const auto eq = block.subspan(kOutputEq, kBandSize * kEqBands);
    OutputChannelParams p;
    p.bands = bands(eq);
    p.highPass = crossover(block, kHighPass);
    p.lowPass = crossover(block, kLowPass);
    p.peqBypass = eq[kBandBypass];
    return p;
}

InputChannelParams inputChannelParams(const MemoryImage& m, int channel) {
    assert(channel >= 0 && channel < kChannels);
    const auto eq = m.inputEqBlock(channel);
    return {bands(eq), eq[kBandBypass]};
}

std::array<OutputChannelParams, kChannels> outputChannels(const MemoryImage& m) {
    std::array<OutputChannelParams, kChannels> out{};
    for (int o = 0; o < kChannels; ++o)
        out[static_cast<std::size_t>(o)] = outputChannelParams(m, o);
    return out;
}

} // namespace amp
