#pragma once
// The 64 memories of one amplifier, held one after another (65536 bytes), so that a whole bank
// moves as one byte block (library files, clone and paste).

#include "MemoryImage.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>

namespace amp {

struct MemoryBank {
    static constexpr int kRecords = 64;
    static constexpr std::size_t kSize = MemoryImage::kSize * kRecords;

    std::array<MemoryImage, kRecords> records{};

    friend bool operator==(const MemoryBank&, const MemoryBank&) = default;

    MemoryImage& record(int memory) {
        assert(memory >= 0 && memory < kRecords);
        return records[static_cast<std::size_t>(memory)];
    }
    const MemoryImage& record(int memory) const {
        assert(memory >= 0 && memory < kRecords);
        return records[static_cast<std::size_t>(memory)];
    }

    // The bank as bytes: memory m starts at m x 1024.
    std::span<std::uint8_t, kSize> bytes() {
        return std::span<std::uint8_t, kSize>(reinterpret_cast<std::uint8_t*>(records.data()),
                                              kSize);
    }
    std::span<const std::uint8_t, kSize> bytes() const {
        return std::span<const std::uint8_t, kSize>(
            reinterpret_cast<const std::uint8_t*>(records.data()), kSize);
    }
};

static_assert(sizeof(MemoryImage) == MemoryImage::kSize, "records must lie back to back");
static_assert(sizeof(MemoryBank) == MemoryBank::kSize, "banks must lie back to back");

} // namespace amp
