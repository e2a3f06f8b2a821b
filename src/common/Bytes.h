/*
 * Reads and writes 16- and 32-bit little-endian numbers at a byte offset in a span, with the least
 * significant byte at the lowest offset. Nothing here checks the offset, so callers must keep at +
 * 1, or at + 3 for 32-bit values, inside the span.
 */
#pragma once
// Little-endian access to byte buffers. Every multi-byte number in records, frames and files
// is little-endian, whatever the host.

#include <cstddef>
#include <cstdint>
#include <span>

namespace amp {

inline std::uint16_t getU16(std::span<const std::uint8_t> b, std::size_t at) {
    // Both bytes promote to int before the shift, so bytes {0x34, 0x12} give 0x1234.
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
inline std::int16_t getS16(std::span<const std::uint8_t> b, std::size_t at) {
    // The signed read reuses the unsigned one and keeps the bit pattern, so 0xFFFF reads as -1.
    return static_cast<std::int16_t>(getU16(b, at));
}
inline std::uint32_t getU32(std::span<const std::uint8_t> b, std::size_t at) {
    // Each byte is widened to 32 bits first, so the shift by 24 cannot overflow an int.
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline void putU16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void putS16(std::span<std::uint8_t> b, std::size_t at, std::int16_t v) {
    putU16(b, at, static_cast<std::uint16_t>(v));
}
inline void putU32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
    // Byte i takes bits 8i to 8i + 7 of the value.
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace amp
