#pragma once
// ParameterChange frames: command frames (kind Command, code ParameterChange) that carry one
// channel setting to the amplifier. Each builder writes the frame head and copies its payload
// from the record as it stands, byte for byte. The application keeps one frame for all its
// commands, and a builder writes only the bytes its message defines: whatever lies beyond them
// is left alone.
//
// Head: byte 0 = 4 (command), byte 1 = 0, byte 2 = 7, byte 3 = parameter code, byte 4 = the
// channel (an input for the input codes, an output for the others, 0 when there is none).

#include "ChannelCodes.h"
#include "CommandFrame.h"
#include "MemoryImage.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace amp {

enum class ParameterCode : std::uint8_t {
    SetInputLevels = 1,
    SetOutputEqBand = 4,
    SetOutputDelay = 5,
    SetCrossover = 6,
    SetLimiter = 7,
    SetOutputLevel = 8,
    SetEarth = 9,
    SetPowerPeakLimiter = 10,
    SetDynEqBypass = 13,
    SetInputEqBand = 14,
    SetDynEqBand = 15,
    SetImpedance = 16,
    SetInputDelay = 17,
    SetPowerRmsLimiter = 18,
};

// 5..8 routing word, 9..16 the four input levels: all of them whichever input changed.
void buildSetInputLevels(CommandFrame& frame, const MemoryImage& record);
// 5 band, 6..12 gain, frequency, Q and type, 13 the channel's PEQ bypass (band 0's byte 7).
void buildSetOutputEqBand(CommandFrame& frame, const MemoryImage& record, int output, int band);
void buildSetInputEqBand(CommandFrame& frame, const MemoryImage& record, int input, int band);
// 5..8 delay in samples, 9 the delay flag byte.
void buildSetOutputDelay(CommandFrame& frame, const MemoryImage& record, int output);
void buildSetInputDelay(CommandFrame& frame, const MemoryImage& record, int input);
// 5 which filter, 6..7 its frequency, 8 type, 9 slope, 10 enable byte.
void buildSetCrossover(CommandFrame& frame, const MemoryImage& record, int output,
                       CrossoverFilter filter);
// 5 which value, 6..7 that value, 8 the limiter enable byte.
void buildSetLimiter(CommandFrame& frame, const MemoryImage& record, int output,
                     LimiterValue value);
// 5..6 level, 7 polarity flag, 8 always 1.
void buildSetOutputLevel(CommandFrame& frame, const MemoryImage& record, int output);
// 5 the dynamic-EQ bypass flag.
void buildSetDynEqBypass(CommandFrame& frame, const MemoryImage& record, int output);
// 5 band, 6..17 the band's 12 bytes in record order.
void buildSetDynEqBand(CommandFrame& frame, const MemoryImage& record, int output, int band);
// 5 impedance code.
void buildSetImpedance(CommandFrame& frame, const MemoryImage& record, int output);
// Byte 4 is the earth lift byte of the record (no channel); nothing follows.
void buildSetEarth(CommandFrame& frame, const MemoryImage& record);
// The power limiters are held outside the record: byte 4 = 0, 5 which value, 6..7 the value.
void buildSetPowerPeakLimiter(CommandFrame& frame, LimiterValue value, std::int16_t stored);
void buildSetPowerRmsLimiter(CommandFrame& frame, LimiterValue value, std::int16_t stored);

} // namespace amp
