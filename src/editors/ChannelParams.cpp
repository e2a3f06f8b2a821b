/*
 * Decodes a channel's EQ bands, crossover filters and PEQ bypass byte from the memory record into
 * the plain structs the response graphs draw from. The ChannelBlocks views locate each channel's
 * bytes, and small helpers read one band or one filter. outputChannels() repeats the per-output
 * read for every channel of the record.
 */
#include "ChannelParams.h"

#include "ChannelBlocks.h"

namespace amp {

namespace {

EqBandParams band(const ConstEqBand& b) {
    // Type code, frequency, gain and Q are copied in their stored units: Hz, tenths of a dB,
    // hundredths.
    return {b.type(), b.frequency(), b.gain(), b.q()};
}

// The colour follows the bypass byte as stored (any value but 0 greys the curve), so the
// raw byte is taken rather than the view's on/off reading.
std::uint8_t bypassByte(const ConstEqBand& band0) {
    return band0.bytes()[ConstEqBand::kBypass];
}

CrossoverParams crossover(const ConstOutputChannelBlock& block, CrossoverFilter f) {
    // The enable byte lies at the filter's base offset plus kFilterEnable. It is read raw, so any
    // value other than 1 later reads as off through CrossoverParams::enabled().
    const std::size_t at = f == CrossoverFilter::HighPass ? ConstOutputChannelBlock::kHighPass
                                                          : ConstOutputChannelBlock::kLowPass;
    return {block.filterType(f), block.filterSlope(f), block.filterFrequency(f),
            block.bytes()[at + ConstOutputChannelBlock::kFilterEnable]};
}

} // namespace

OutputChannelParams outputChannelParams(const MemoryImage& m, int channel) {
    const ConstOutputChannelBlock block = outputChannel(m, channel);
    OutputChannelParams p;
    for (int n = 0; n < kEqBands; ++n)
        p.bands[static_cast<std::size_t>(n)] = band(block.band(n));
    p.highPass = crossover(block, CrossoverFilter::HighPass);
    p.lowPass = crossover(block, CrossoverFilter::LowPass);
    // The bypass flag is read from band 0 only, the byte position the EQ clipboard also carries.
    p.peqBypass = bypassByte(block.band(0));
    return p;
}

InputChannelParams inputChannelParams(const MemoryImage& m, int channel) {
    const ConstInputEqBlock block = inputEq(m, channel);
    InputChannelParams p;
    for (int n = 0; n < kEqBands; ++n)
        p.bands[static_cast<std::size_t>(n)] = band(block.band(n));
    p.peqBypass = bypassByte(block.band(0));
    return p;
}

std::array<OutputChannelParams, kChannels> outputChannels(const MemoryImage& m) {
    std::array<OutputChannelParams, kChannels> out{};
    // Reads all kChannels outputs whatever the model's channel count.
    for (int o = 0; o < kChannels; ++o)
        out[static_cast<std::size_t>(o)] = outputChannelParams(m, o);
    return out;
}

} // namespace amp
