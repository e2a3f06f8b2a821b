/*
 * Copies raw byte ranges between the memory record and the two clipboards, and lists the
 * ChannelMessages a paste requires. The ChannelBlocks views locate each channel's output block and
 * input EQ, and copyInto moves exactly the destination's length, taken from the start of the
 * source. Copying produces no messages. Pasting writes the record first and then returns the
 * messages; since they are built when sent, they carry the pasted bytes.
 */
#include "Clipboards.h"

#include "ChannelBlocks.h"

#include <algorithm>
#include <span>

namespace amp {

namespace {

// One default frequency per band, in band order.
constexpr std::array<std::uint16_t, kEqBands> kDefaultFrequencies{50,   100,  250,  500,
                                                                  1000, 2000, 4000, 8000};
constexpr std::uint16_t kDefaultQ = 70;

std::span<std::uint8_t, kEqBytes> outputEqBytes(MemoryImage& record, int output) {
    // The output EQ starts at kEq within the output block and spans 64 bytes. The fixed extent
    // makes a size mismatch a compile error.
    return outputChannel(record, output).bytes().subspan<OutputChannelBlock::kEq, kEqBytes>();
}
std::span<const std::uint8_t, kEqBytes> outputEqBytes(const MemoryImage& record, int output) {
    return outputChannel(record, output).bytes().subspan<ConstOutputChannelBlock::kEq, kEqBytes>();
}
std::span<std::uint8_t> inputEqBytes(MemoryImage& record, int input) {
    // The input EQ is returned as its whole block view. The copies here take the 64-byte clipboard
    // length from it.
    return inputEq(record, input).bytes();
}
std::span<const std::uint8_t> inputEqBytes(const MemoryImage& record, int input) {
    return inputEq(record, input).bytes();
}

template <typename From, typename To> void copyInto(const From& from, To&& to) {
    // The count comes from the destination, so the source must hold at least that many bytes.
    std::copy_n(from.begin(), to.size(), to.begin());
}

std::vector<ChannelMessage> bandMessages(ParameterCode code, int channel) {
    std::vector<ChannelMessage> out;
    // One message per band, bands 0..7 in order.
    for (int band = 0; band < kEqBands; ++band)
        out.push_back({code, channel, band});
    return out;
}

} // namespace

EqClipboard::EqClipboard() {
    for (int b = 0; b < kEqBands; ++b) {
        // Each band is an 8-byte slice of the array. Only frequency and Q are written; the other
        // bytes keep their zero initialisation.
        EqBand band(std::span<std::uint8_t, EqBand::kSize>(bands.data() + EqBand::kSize * b,
                                                           EqBand::kSize));
        band.setFrequency(kDefaultFrequencies[std::size_t(b)]);
        band.setQ(kDefaultQ);
    }
}

void copyOutputEq(EqClipboard& clip, const MemoryImage& record, int output) {
    copyInto(outputEqBytes(record, output), std::span(clip.bands));
}

void copyInputEq(EqClipboard& clip, const MemoryImage& record, int input) {
    copyInto(inputEqBytes(record, input), std::span(clip.bands));
}

std::vector<ChannelMessage> pasteOutputEq(const EqClipboard& clip, MemoryImage& record,
                                          int output) {
    copyInto(clip.bands, outputEqBytes(record, output));
    return bandMessages(ParameterCode::SetOutputEqBand, output);
}

std::vector<ChannelMessage> pasteInputEq(const EqClipboard& clip, MemoryImage& record, int input) {
    copyInto(clip.bands, inputEqBytes(record, input));
    return bandMessages(ParameterCode::SetInputEqBand, input);
}

void cloneChannel(ChannelClipboard& clip, const MemoryImage& record, int channel) {
    // block is a view into the record, so slices of it read the live bytes.
    const auto block = outputChannel(record, channel).bytes();
    copyInto(inputEqBytes(record, channel), std::span(clip.inputBands));
    copyInto(outputEqBytes(record, channel), std::span(clip.outputBands));
    // Offsets 0..21 and 86..93 of the output block. The bytes between them, and those after 93,
    // are not copied.
    copyInto(block.first<ChannelClipboard::kLowSettings>(), std::span(clip.outputSettings));
    copyInto(block.subspan<ChannelClipboard::kLimiterFrom, ChannelClipboard::kLimiterBytes>(),
             std::span(clip.limiter));
    // source is set last and marks the clipboard non-empty.
    clip.source = channel;
}

std::vector<ChannelMessage> pasteChannel(const ChannelClipboard& clip, MemoryImage& record,
                                         int channel, int channels) {
    // The bound is the smaller of channels and kChannels. With channels = 2, only 0 and 1 are
    // accepted.
    if (clip.empty() || channel < 0 || channel >= std::min(channels, kChannels)) return {};
    const auto block = outputChannel(record, channel).bytes();
    copyInto(clip.inputBands, inputEqBytes(record, channel));
    copyInto(clip.outputBands, outputEqBytes(record, channel));
    copyInto(clip.outputSettings, block.first<ChannelClipboard::kLowSettings>());
    copyInto(clip.limiter,
             block.subspan<ChannelClipboard::kLimiterFrom, ChannelClipboard::kLimiterBytes>());

    using P = ParameterCode;
    // Settings go first, then output bands and input bands. The order matches the 23 messages
    // documented in the header.
    std::vector<ChannelMessage> out{
        {P::SetOutputLevel, channel, 0},
        {P::SetOutputDelay, channel, 0},
        {P::SetCrossover, channel, static_cast<int>(CrossoverFilter::LowPass)},
        {P::SetCrossover, channel, static_cast<int>(CrossoverFilter::HighPass)},
        {P::SetLimiter, channel, static_cast<int>(LimiterValue::Threshold)},
        {P::SetLimiter, channel, static_cast<int>(LimiterValue::Attack)},
        {P::SetLimiter, channel, static_cast<int>(LimiterValue::Release)},
    };
    // Sixteen band messages follow the seven settings messages, giving 23.
    for (const auto code : {P::SetOutputEqBand, P::SetInputEqBand})
        for (const ChannelMessage& m : bandMessages(code, channel))
            out.push_back(m);
    return out;
}

} // namespace amp
