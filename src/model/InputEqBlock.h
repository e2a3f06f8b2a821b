#pragma once
// The equaliser block of one input channel (64 bytes: eight EqBands), viewed in place.

#include "EqBand.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace amp {

template <typename Byte> class BasicInputEqBlock {
public:
    static constexpr std::size_t kSize = 64;

    explicit BasicInputEqBlock(std::span<Byte, kSize> bytes) : b_(bytes) {}

    BasicEqBand<Byte> band(int i) const {
        assert(i >= 0 && i < kEqBands);
        return BasicEqBand<Byte>(std::span<Byte, 8>(
            b_.data() + BasicEqBand<Byte>::kSize * static_cast<std::size_t>(i), 8));
    }
    // The input's PEQ bypass is byte 7 of band 0, so copying band 0 carries it along.
    bool bypass() const { return band(0).bypass(); }
    void setBypass(bool on) requires(!std::is_const_v<Byte>) { band(0).setBypass(on); }

    std::span<Byte, kSize> bytes() const { return b_; }

private:
    std::span<Byte, kSize> b_;
};

using InputEqBlock = BasicInputEqBlock<std::uint8_t>;
using ConstInputEqBlock = BasicInputEqBlock<const std::uint8_t>;

} // namespace amp
