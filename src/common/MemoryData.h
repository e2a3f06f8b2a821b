#pragma once
// The memory transfer datagram: one 1024-byte record followed by its CRC-16, low byte first.
// Sent after a memory write announcement and received as the answer to a memory read.

#include "MemoryImage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace amp {

struct MemoryData {
    static constexpr std::size_t kSize = MemoryImage::kSize + 2;

    std::array<std::uint8_t, kSize> bytes{};

    friend bool operator==(const MemoryData&, const MemoryData&) = default;

    std::span<const std::uint8_t, kSize> span() const { return bytes; }

    static MemoryData fromImage(const MemoryImage& image);

    // The record of a received datagram, or nothing when the datagram is not exactly 1026
    // bytes long or its last two bytes are not the CRC of the rest. A rejected datagram yields
    // no part of its record; the caller asks again.
    static std::optional<MemoryImage> read(std::span<const std::uint8_t> datagram);
};

} // namespace amp
