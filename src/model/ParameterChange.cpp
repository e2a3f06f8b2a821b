#include "ParameterChange.h"

#include "Bytes.h"
#include "ChannelBlocks.h"

#include <algorithm>
#include <cassert>

namespace amp {

namespace {

constexpr std::size_t kCode = 3;
constexpr std::size_t kChannel = 4;
constexpr std::size_t kPayload = 5;
constexpr std::uint8_t kOutputLevelTail = 1;

void writeHead(FrameBuffer frame, ParameterCode code, int channel) {
    assert(channel >= 0 && channel < 256);
    frame[0] = kCommandFrameKind;
    frame[1] = 0;
    frame[2] = kParameterChangeCommand;
    frame[kCode] = static_cast<std::uint8_t>(code);
    frame[kChannel] = static_cast<std::uint8_t>(channel);
}

void copyTo(FrameBuffer frame, std::size_t at, std::span<const std::uint8_t> from) {
    std::copy(from.begin(), from.end(), frame.begin() + static_cast<std::ptrdiff_t>(at));
}

// Band fields up to and including the type; the bypass comes from band 0 of the channel.
template <typename Block> void writeBand(FrameBuffer frame, const Block& block, int band) {
    assert(band >= 0 && band < kEqBands);
    frame[kPayload] = static_cast<std::uint8_t>(band);
    copyTo(frame, kPayload + 1, block.band(band).bytes().first(ConstEqBand::kBypass));
    frame[kPayload + 1 + ConstEqBand::kBypass] = block.band(0).bytes()[ConstEqBand::kBypass];
}

void writePowerLimiter(FrameBuffer frame, ParameterCode code, LimiterValue value,
                       std::int16_t stored) {
    writeHead(frame, code, 0);
    frame[kPayload] = static_cast<std::uint8_t>(value);
    putS16(frame, kPayload + 1, stored);
}

std::size_t limiterOffset(LimiterValue value) {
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

void buildSetInputLevels(FrameBuffer frame, const MemoryImage& record) {
    writeHead(frame, ParameterCode::SetInputLevels, 0);
    const std::span<const std::uint8_t> bytes = record.bytes;
    copyTo(frame, kPayload, bytes.subspan(MemoryImage::kRouting, 4));
    copyTo(frame, kPayload + 4, bytes.subspan(MemoryImage::kInputLevels, 2 * kChannels));
}

void buildSetOutputEqBand(FrameBuffer frame, const MemoryImage& record, int output, int band) {
    writeHead(frame, ParameterCode::SetOutputEqBand, output);
    writeBand(frame, outputChannel(record, output), band);
}

void buildSetInputEqBand(FrameBuffer frame, const MemoryImage& record, int input, int band) {
    writeHead(frame, ParameterCode::SetInputEqBand, input);
    writeBand(frame, inputEq(record, input), band);
}

void buildSetOutputDelay(FrameBuffer frame, const MemoryImage& record, int output) {
    writeHead(frame, ParameterCode::SetOutputDelay, output);
    copyTo(frame, kPayload,
           outputChannel(record, output).bytes().first(ConstOutputChannelBlock::kDelayFlag + 1));
}

void buildSetInputDelay(FrameBuffer frame, const MemoryImage& record, int input) {
    writeHead(frame, ParameterCode::SetInputDelay, input);
    copyTo(frame, kPayload,
           inputDelay(record, input).bytes().first(ConstInputDelayEntry::kFlag + 1));
}

void buildSetCrossover(FrameBuffer frame, const MemoryImage& record, int output,
                       CrossoverFilter filter) {
    using Block = ConstOutputChannelBlock;
    writeHead(frame, ParameterCode::SetCrossover, output);
    frame[kPayload] = static_cast<std::uint8_t>(filter);
    const std::size_t base =
        filter == CrossoverFilter::HighPass ? Block::kHighPass : Block::kLowPass;
    copyTo(frame, kPayload + 1,
           outputChannel(record, output).bytes().subspan(base, Block::kFilterEnable + 1));
}

void buildSetLimiter(FrameBuffer frame, const MemoryImage& record, int output, LimiterValue value) {
    const auto block = outputChannel(record, output).bytes();
    writeHead(frame, ParameterCode::SetLimiter, output);
    frame[kPayload] = static_cast<std::uint8_t>(value);
    copyTo(frame, kPayload + 1, block.subspan(limiterOffset(value), 2));
    frame[kPayload + 3] = block[ConstOutputChannelBlock::kLimiterEnable];
}

void buildSetOutputLevel(FrameBuffer frame, const MemoryImage& record, int output) {
    const auto block = outputChannel(record, output).bytes();
    writeHead(frame, ParameterCode::SetOutputLevel, output);
    copyTo(frame, kPayload, block.subspan(ConstOutputChannelBlock::kLevel, 2));
    frame[kPayload + 2] = block[ConstOutputChannelBlock::kPolarity];
    frame[kPayload + 3] = kOutputLevelTail;
}

void buildSetDynEqBypass(FrameBuffer frame, const MemoryImage& record, int output) {
    writeHead(frame, ParameterCode::SetDynEqBypass, output);
    frame[kPayload] = outputChannel(record, output).bytes()[ConstOutputChannelBlock::kDynEqBypass];
}

void buildSetDynEqBand(FrameBuffer frame, const MemoryImage& record, int output, int band) {
    writeHead(frame, ParameterCode::SetDynEqBand, output);
    frame[kPayload] = static_cast<std::uint8_t>(band);
    copyTo(frame, kPayload + 1, outputChannel(record, output).dynEqBand(band).bytes());
}

void buildSetImpedance(FrameBuffer frame, const MemoryImage& record, int output) {
    writeHead(frame, ParameterCode::SetImpedance, output);
    frame[kPayload] = outputChannel(record, output).bytes()[ConstOutputChannelBlock::kImpedance];
}

void buildSetEarth(FrameBuffer frame, const MemoryImage& record) {
    writeHead(frame, ParameterCode::SetEarth, record.bytes[MemoryImage::kEarthLift]);
}

void buildSetPowerPeakLimiter(FrameBuffer frame, LimiterValue value, std::int16_t stored) {
    writePowerLimiter(frame, ParameterCode::SetPowerPeakLimiter, value, stored);
}

void buildSetPowerRmsLimiter(FrameBuffer frame, LimiterValue value, std::int16_t stored) {
    writePowerLimiter(frame, ParameterCode::SetPowerRmsLimiter, value, stored);
}

} // namespace amp
