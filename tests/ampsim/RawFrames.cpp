/*
 * Builds the raw byte frames the simulator tests send: 64-byte command frames, frames of other
 * kinds and sizes, zero-filled text fields, and memory records with a CRC-16 appended. Each
 * function returns a fresh vector, and only memoryData calls another of them (crc16).
 */
#include "RawFrames.h"

#include <algorithm>
#include <array>

namespace simtest {

// Byte 1 stays zero; the arguments must fit in bytes 3..63, so at most 61 of them.
Bytes command(std::uint8_t code, const Bytes& args) {
    Bytes f(64);
    f[0] = 4;
    f[2] = code;
    std::copy(args.begin(), args.end(), f.begin() + 3);
    return f;
}

// Byte 1 stays zero and the rest is zero-filled; `from2` must fit in `size - 2` bytes.
Bytes frame(std::uint8_t kind, const Bytes& from2, std::size_t size) {
    Bytes f(size);
    f[0] = kind;
    std::copy(from2.begin(), from2.end(), f.begin() + 2);
    return f;
}

// The string fills the field from byte 0 and the rest stays zero; a string exactly `size` long has
// no terminating zero.
Bytes text(const std::string& s, std::size_t size) {
    Bytes field(size);
    std::copy(s.begin(), s.end(), field.begin());
    return field;
}

std::uint16_t crc16(const std::uint8_t* data, std::size_t size) {
    // The static local builds the 256-entry table once, on the first call, for the MSB-first
    // polynomial 0x1021.
    static const auto table = [] {
        std::array<std::uint16_t, 256> t{};
        for (unsigned i = 0; i < 256; ++i) {
            unsigned v = i << 8;
            for (int b = 0; b < 8; ++b)
                v = (v & 0x8000) ? (v << 1) ^ 0x1021 : v << 1;
            t[i] = static_cast<std::uint16_t>(v);
        }
        return t;
    }();
    // The register starts at 0xFFFF and has no final XOR, so an empty input returns 0xFFFF.
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < size; ++i)
        crc = static_cast<std::uint16_t>(table[((crc >> 8) ^ data[i]) & 0xFF] ^ (crc << 8));
    return crc;
}

Bytes memoryData(const Bytes& record) {
    Bytes d(record);
    const std::uint16_t crc = crc16(record.data(), record.size());
    // Low byte first: a CRC of 0x1234 appends 0x34 and then 0x12.
    d.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    d.push_back(static_cast<std::uint8_t>(crc >> 8));
    return d;
}

} // namespace simtest
