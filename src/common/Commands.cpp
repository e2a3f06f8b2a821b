/*
 * Fills the one shared CommandFrame for each command: setHeader writes the head, then only the
 * argument bytes that command uses are written. buildCommand goes through buildRequest with kind
 * Command. The other builders either call buildCommand or chain the frame's setters at fixed
 * offsets from byte 3.
 */
#include "Commands.h"

#include <span>

namespace amp {
namespace {

constexpr std::size_t kArg1 = CommandFrame::kArgs;
constexpr std::size_t kArg2 = CommandFrame::kArgs + 1;
constexpr std::size_t kDeviceNameSize = 32;

// Booleans travel as byte 1 or 0.
std::uint8_t flag(bool on) {
    return on ? 1 : 0;
}

} // namespace

void buildCommand(CommandFrame& frame, CommandCode code, std::optional<std::uint8_t> arg3) {
    buildRequest(frame, FrameKind::Command, static_cast<std::uint8_t>(code), arg3);
}

void buildRequest(CommandFrame& frame, FrameKind kind, std::uint8_t codeOrIndex,
                  std::optional<std::uint8_t> arg3) {
    frame.setHeader(kind, codeOrIndex);
    // With no argument, byte 3 keeps whatever the previous command wrote there.
    if (arg3) frame.setByte(kArg1, *arg3);
}

CommandFrame subscriptionFrame() {
    // Returns a new frame with all 64 bytes zero; it does not touch the shared frame.
    return CommandFrame{};
}

void buildSetSelected(CommandFrame& frame, bool selected) {
    buildCommand(frame, CommandCode::SetSelected, flag(selected));
}

void buildSetFind(CommandFrame& frame, bool on) {
    buildCommand(frame, CommandCode::SetFind, flag(on));
}

void buildSetStandby(CommandFrame& frame, std::uint8_t value) {
    buildCommand(frame, CommandCode::SetStandby, value);
}

void buildSetChannelEnable(CommandFrame& frame, int output, bool enabled) {
    buildCommand(frame, CommandCode::SetChannelEnable, flag(enabled));
    // Byte 4 gets the output number cast to a byte.
    frame.setByte(kArg2, static_cast<std::uint8_t>(output));
}

void buildSetDeviceName(CommandFrame& frame, std::string_view name8) {
    frame.setCommand(CommandCode::SetDeviceName).setText(kArg1, kDeviceNameSize, name8);
}

void buildSetMemoryName(CommandFrame& frame, const MemoryImage& record) {
    // The 32 name bytes go to frame bytes 3 to 34 unchanged, including any bytes after the first
    // zero.
    frame.setCommand(CommandCode::SetMemoryName)
        .setBytes(kArg1, std::span<const std::uint8_t>(record.bytes)
                             .subspan(MemoryImage::kName, MemoryImage::kNameSize));
}

void buildSetTestGenerator(CommandFrame& frame, const TestGeneratorSettings& settings) {
    // Frequency and level are little-endian, and the level is sent as its 16-bit pattern: -1200
    // goes out as 0xFB50, that is byte 7 0x50 and byte 8 0xFB.
    frame.setCommand(CommandCode::SetTestGenerator)
        .setByte(kArg1, flag(settings.on))
        .setByte(kArg2, settings.signal)
        .setU16(5, settings.hz)
        .setU16(7, static_cast<std::uint16_t>(settings.levelTenths));
}

void buildSetMetering(CommandFrame& frame, bool on) {
    buildCommand(frame, CommandCode::SetMetering, flag(on));
}

void buildSetMeterIndex(CommandFrame& frame, std::uint8_t index) {
    buildCommand(frame, CommandCode::SetMeterIndex, index);
}

} // namespace amp
