#pragma once
// Builders of the command frames (kind Command) other than the parameter changes. Each fills
// the frame's head and the argument bytes its command defines, and nothing else: the one
// long-lived frame keeps whatever earlier commands left beyond them. Windows and shells pick a
// builder and then send the frame; they never write a frame byte themselves.

#include "CommandFrame.h"
#include "MemoryImage.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace amp {

// A request or simple command: the code, and byte 3 when the command takes one argument.
void buildCommand(CommandFrame& frame, CommandCode code, std::optional<std::uint8_t> arg3 = {});
// An exchange's request of any kind: the kind, the code (kind Command) or memory index, and
// byte 3 when given.
void buildRequest(CommandFrame& frame, FrameKind kind, std::uint8_t codeOrIndex,
                  std::optional<std::uint8_t> arg3 = {});
// The subscription to an amplifier's status stream: a frame of zeros sent to its metering port.
CommandFrame subscriptionFrame();

// Byte 3: 1 selects the amplifier (its selection light), 0 deselects it.
void buildSetSelected(CommandFrame& frame, bool selected);
// Byte 3: 1 starts the amplifier's identification blink, 0 stops it.
void buildSetFind(CommandFrame& frame, bool on);
// Byte 3: the standby byte as the status record holds it (1 on, 0 standby).
void buildSetStandby(CommandFrame& frame, std::uint8_t value);
// Byte 3: 1 enables (unmutes) the output, 0 mutes it; byte 4 the output 0..3.
void buildSetChannelEnable(CommandFrame& frame, int output, bool enabled);
// Bytes 3..34: the 8-bit device name, cut to 32 bytes, zero-filled.
void buildSetDeviceName(CommandFrame& frame, std::string_view name8);
// Bytes 3..: the record's name field, byte for byte.
void buildSetMemoryName(CommandFrame& frame, const MemoryImage& record);
// The amplifier's test generator as the program holds it for the run (it is in no record).
// The defaults are what a run starts with and what every start-up resets the switch and the
// level to: off, pink noise, a 1000 Hz sine, -120.0 dB.
struct TestGeneratorSettings {
    bool on = false;
    std::uint8_t signal = 0; // 0 pink noise, 1 white noise, 2 sine
    std::uint16_t hz = 1000;
    std::int16_t levelTenths = -1200; // tenths of dB
    friend bool operator==(const TestGeneratorSettings&, const TestGeneratorSettings&) = default;
};
// Byte 3 on/off, 4 the signal, 5..6 the sine frequency in Hz, 7..8 the level in tenths of dB.
void buildSetTestGenerator(CommandFrame& frame, const TestGeneratorSettings& settings);
// Byte 3: 1 starts the amplifier's status stream, 0 stops it.
void buildSetMetering(CommandFrame& frame, bool on);
// Byte 3: the index the amplifier writes into byte 49 of its status records.
void buildSetMeterIndex(CommandFrame& frame, std::uint8_t index);

} // namespace amp
