#pragma once
// The amplifier's memory record as the device sees it: 1024 bytes at fixed offsets. The
// offsets are written out here again, from the record's description, so that they are checked
// against the programs' own instead of being shared with them.

#include "Wire.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace ampsim {

inline constexpr std::size_t kRecordSize = 1024;
using Record = std::array<std::uint8_t, kRecordSize>;

namespace rec {
inline constexpr std::size_t kRouting = 2;       // u32
inline constexpr std::size_t kEarthLift = 6;     // u8
inline constexpr std::size_t kName = 8;          // 32 bytes
inline constexpr std::size_t kInputEq = 40;      // + 64 * input, 8 bands of 8 bytes
inline constexpr std::size_t kInputDelay = 296;  // + 6 * input
inline constexpr std::size_t kOutput = 320;      // + 150 * output
inline constexpr std::size_t kLabels = 920;      // + 16 * output
inline constexpr std::size_t kInputLevels = 984; // + 2 * input, s16 tenths of dB

inline constexpr std::size_t inputEq(int i) {
    return kInputEq + 64 * static_cast<std::size_t>(i);
}
inline constexpr std::size_t inputDelay(int i) {
    return kInputDelay + 6 * static_cast<std::size_t>(i);
}
inline constexpr std::size_t output(int o) {
    return kOutput + 150 * static_cast<std::size_t>(o);
}

// Offsets inside an output block.
inline constexpr std::size_t kOutDelay = 0;
inline constexpr std::size_t kOutDelayFlag = 4;
inline constexpr std::size_t kOutLevel = 6;
inline constexpr std::size_t kOutPolarity = 8;
inline constexpr std::size_t kOutLowPass = 10;  // freq u16, type, slope, enable
inline constexpr std::size_t kOutHighPass = 16; // freq u16, type, slope, enable
inline constexpr std::size_t kOutEq = 22;       // 8 bands of 8 bytes
inline constexpr std::size_t kOutLimThreshold = 86;
inline constexpr std::size_t kOutLimAttack = 88;
inline constexpr std::size_t kOutLimRelease = 90;
inline constexpr std::size_t kOutLimEnable = 93;
inline constexpr std::size_t kOutDynEq = 94; // 3 bands of 12 bytes
inline constexpr std::size_t kOutPresetName = 130;
inline constexpr std::size_t kOutImpedance = 146;
inline constexpr std::size_t kOutPresetLock = 147;
inline constexpr std::size_t kOutDynEqBypass = 148;
} // namespace rec

// The record every memory of a new amplifier holds.
Record defaultRecord();

// Applies a ParameterChange frame (kind 4, code 7; `frame` is at least 64 bytes) to `record`.
// Returns false, leaving the record alone, for an unknown parameter code or a channel, band or
// selector out of range. The power limiter codes (10 and 18) are not part of the record and
// also return false here.
bool applyParameterChange(Record& record, Bytes frame);

} // namespace ampsim
