/*
 * Builds parameter-change command frames from the bytes of a memory record. Every builder first
 * writes the head through writeHead, which sets the command code, puts the parameter code at byte
 * 3 and a channel at byte 4. It then copies the needed field bytes from the record into the
 * payload from byte 5 on, as stored, with no re-encoding. The two power limiter builders take
 * their value from the caller instead of from a record, and they always address channel 0.
 */
#include "ParameterChange.h"

#include "Bytes.h"
#include "ChannelBlocks.h"

#include <algorithm>
#include <cassert>

namespace amp {

namespace {

// Frame byte offsets of the parameter code, the channel and the first payload byte.
constexpr std::size_t kCode = 3;
constexpr std::size_t kChannel = 4;
constexpr std::size_t kPayload = 5;
// A fixed byte sent after the polarity in an output level change.
constexpr std::uint8_t kOutputLevelTail = 1;

void writeHead(CommandFrame& frame, ParameterCode code, int channel) {
    // The channel goes out as one byte, so it must lie in 0 to 255.
    assert(channel >= 0 && channel < 256);
    frame.setCommand(CommandCode::ParameterChange)
        .setByte(kCode, static_cast<std::uint8_t>(code))
        .setByte(kChannel, static_cast<std::uint8_t>(channel));
}

void copyTo(CommandFrame& frame, std::size_t at, std::span<const std::uint8_t> from) {
    frame.setBytes(at, from);
}

// Band fields up to and including the type; the bypass comes from band 0 of the channel.
template <typename Block> void writeBand(CommandFrame& frame, const Block& block, int band) {
    assert(band >= 0 && band < kEqBands);
    frame.setByte(kPayload, static_cast<std::uint8_t>(band));
    // Copies the band's first seven bytes (gain, frequency, Q, type) to frame bytes 6 to 12, then
    // puts band 0's bypass byte at 13. For example, band 3 sends band 3's fields together with the
    // channel-wide bypass.
    copyTo(frame, kPayload + 1, block.band(band).bytes().first(ConstEqBand::kBypass));
    frame.setByte(kPayload + 1 + ConstEqBand::kBypass, block.band(0).bytes()[ConstEqBand::kBypass]);
}

void writePowerLimiter(CommandFrame& frame, ParameterCode code, LimiterValue value,
                       std::int16_t stored) {
    writeHead(frame, code, 0);
    // The value code goes at byte 5 and the stored value, as a u16, at bytes 6 and 7.
    frame.setByte(kPayload, static_cast<std::uint8_t>(value));
    frame.setU16(kPayload + 1, static_cast<std::uint16_t>(stored));
}

std::size_t limiterOffset(LimiterValue value) {
    // Threshold, and any value not listed, use the threshold offset 86.
    switch (value) {
    case LimiterValue::Threshold:
        break;
    case LimiterValue::Attack:
        return ConstOutputChannelBlock::kLimiterAttack;
    case LimiterValue::Release:
        return ConstOutputChannelBlock::kLimiterRelease;
    }
    return ConstOutputChannelBlock::kLimiterThreshold;
}

} // namespace

void buildSetInputLevels(CommandFrame& frame, const MemoryImage& record) {
    writeHead(frame, ParameterCode::SetInputLevels, 0);
    const std::span<const std::uint8_t> bytes = record.bytes;
    // Four routing bytes go at 5 to 8, then two bytes per input level from byte 9.
    copyTo(frame, kPayload, bytes.subspan(MemoryImage::kRouting, 4));
    copyTo(frame, kPayload + 4, bytes.subspan(MemoryImage::kInputLevels, 2 * kChannels));
}

void buildSetOutputEqBand(CommandFrame& frame, const MemoryImage& record, int output, int band) {
    writeHead(frame, ParameterCode::SetOutputEqBand, output);
    writeBand(frame, outputChannel(record, output), band);
}

void buildSetInputEqBand(CommandFrame& frame, const MemoryImage& record, int input, int band) {
    writeHead(frame, ParameterCode::SetInputEqBand, input);
    writeBand(frame, inputEq(record, input), band);
}

void buildSetOutputDelay(CommandFrame& frame, const MemoryImage& record, int output) {
    writeHead(frame, ParameterCode::SetOutputDelay, output);
    // Sends bytes 0 to 4 of the block, the delay and its flag, as frame bytes 5 to 9.
    copyTo(frame, kPayload,
           outputChannel(record, output).bytes().first(ConstOutputChannelBlock::kDelayFlag + 1));
}

void buildSetInputDelay(CommandFrame& frame, const MemoryImage& record, int input) {
    writeHead(frame, ParameterCode::SetInputDelay, input);
    // Sends the same five bytes from the six-byte input entry; its spare byte is not sent.
    copyTo(frame, kPayload,
           inputDelay(record, input).bytes().first(ConstInputDelayEntry::kFlag + 1));
}

void buildSetCrossover(CommandFrame& frame, const MemoryImage& record, int output,
                       CrossoverFilter filter) {
    using Block = ConstOutputChannelBlock;
    writeHead(frame, ParameterCode::SetCrossover, output);
    frame.setByte(kPayload, static_cast<std::uint8_t>(filter));
    const std::size_t base =
        filter == CrossoverFilter::HighPass ? Block::kHighPass : Block::kLowPass;
    // The filter code goes at byte 5, then the filter's five bytes (frequency, type, slope,
    // enable) at 6 to 10.
    copyTo(frame, kPayload + 1,
           outputChannel(record, output).bytes().subspan(base, Block::kFilterEnable + 1));
}

void buildSetLimiter(CommandFrame& frame, const MemoryImage& record, int output,
                     LimiterValue value) {
    const auto block = outputChannel(record, output).bytes();
    writeHead(frame, ParameterCode::SetLimiter, output);
    frame.setByte(kPayload, static_cast<std::uint8_t>(value));
    // Only the chosen limiter value is copied, to bytes 6 and 7, but the enable byte always
    // follows at 8.
    copyTo(frame, kPayload + 1, block.subspan(limiterOffset(value), 2));
    frame.setByte(kPayload + 3, block[ConstOutputChannelBlock::kLimiterEnable]);
}

void buildSetOutputLevel(CommandFrame& frame, const MemoryImage& record, int output) {
    const auto block = outputChannel(record, output).bytes();
    writeHead(frame, ParameterCode::SetOutputLevel, output);
    // The level goes at bytes 5 and 6, the polarity at 7 and the fixed tail at 8.
    copyTo(frame, kPayload, block.subspan(ConstOutputChannelBlock::kLevel, 2));
    frame.setByte(kPayload + 2, block[ConstOutputChannelBlock::kPolarity]);
    frame.setByte(kPayload + 3, kOutputLevelTail);
}

void buildSetDynEqBypass(CommandFrame& frame, const MemoryImage& record, int output) {
    writeHead(frame, ParameterCode::SetDynEqBypass, output);
    frame.setByte(kPayload,
                  outputChannel(record, output).bytes()[ConstOutputChannelBlock::kDynEqBypass]);
}

void buildSetDynEqBand(CommandFrame& frame, const MemoryImage& record, int output, int band) {
    writeHead(frame, ParameterCode::SetDynEqBand, output);
    frame.setByte(kPayload, static_cast<std::uint8_t>(band));
    // The band index goes at 5, then all twelve band bytes at 6 to 17.
    copyTo(frame, kPayload + 1, outputChannel(record, output).dynEqBand(band).bytes());
}

void buildSetImpedance(CommandFrame& frame, const MemoryImage& record, int output) {
    writeHead(frame, ParameterCode::SetImpedance, output);
    frame.setByte(kPayload,
                  outputChannel(record, output).bytes()[ConstOutputChannelBlock::kImpedance]);
}

void buildSetEarth(CommandFrame& frame, const MemoryImage& record) {
    // The earth-lift byte takes the channel slot, and no payload is written.
    writeHead(frame, ParameterCode::SetEarth, record.bytes[MemoryImage::kEarthLift]);
}

void buildSetPowerPeakLimiter(CommandFrame& frame, LimiterValue value, std::int16_t stored) {
    writePowerLimiter(frame, ParameterCode::SetPowerPeakLimiter, value, stored);
}

void buildSetPowerRmsLimiter(CommandFrame& frame, LimiterValue value, std::int16_t stored) {
    writePowerLimiter(frame, ParameterCode::SetPowerRmsLimiter, value, stored);
}

} // namespace amp
