#pragma once
// The delay entry of one input channel (6 bytes), viewed in place.

#include "Bytes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace amp {

template <typename Byte> class BasicInputDelayEntry {
public:
    static constexpr std::size_t kSize = 6;
    static constexpr std::size_t kDelay = 0; // u32, samples at 48 kHz
    static constexpr std::size_t kFlag = 4;  // never edited; sent with the delay
    static constexpr std::size_t kSpare = 5;

    explicit BasicInputDelayEntry(std::span<Byte, kSize> bytes) : b_(bytes) {}

    std::uint32_t delay() const { return getU32(b_, kDelay); }
    std::uint8_t flag() const { return b_[kFlag]; }

    void setDelay(std::uint32_t samples) requires(!std::is_const_v<Byte>) {
        putU32(b_, kDelay, samples);
    }
    void setFlag(std::uint8_t v) requires(!std::is_const_v<Byte>) { b_[kFlag] = v; }

    std::span<Byte, kSize> bytes() const { return b_; }

private:
    std::span<Byte, kSize> b_;
};

using InputDelayEntry = BasicInputDelayEntry<std::uint8_t>;
using ConstInputDelayEntry = BasicInputDelayEntry<const std::uint8_t>;

} // namespace amp
