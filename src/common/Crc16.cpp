/*
 * Computes the CRC one byte at a time from a 256-entry table that is built at compile time.
 */
#include "Crc16.h"

#include <array>

namespace amp {
namespace {

constexpr std::array<std::uint16_t, 256> makeTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        // Entry i is the register after byte i, placed in the top byte, has been shifted through
        // eight polynomial steps.
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        table[i] = static_cast<std::uint16_t>(crc);
    }
    return table;
}

constexpr auto kTable = makeTable();

} // namespace

std::uint16_t crc16(std::span<const std::uint8_t> data, std::uint16_t crc) {
    for (const std::uint8_t b : data)
        crc = static_cast<std::uint16_t>(kTable[((crc >> 8) ^ b) & 0xFF] ^ (crc << 8));
    return crc;
}

} // namespace amp
