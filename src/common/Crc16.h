#pragma once
// CRC-16/CCITT-FALSE: polynomial 0x1021, most significant bit first, no reflection, no final
// XOR. Memory transfers carry it after the 1024-byte record, low byte first.

#include <cstdint>
#include <span>

namespace amp {

inline constexpr std::uint16_t kCrcInit = 0xFFFF;

// The CRC of `data`, starting from `crc`. Feeding a buffer in pieces, each starting from the
// previous result, gives the same value as feeding it whole.
std::uint16_t crc16(std::span<const std::uint8_t> data, std::uint16_t crc = kCrcInit);

} // namespace amp
