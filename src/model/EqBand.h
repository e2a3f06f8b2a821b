#pragma once
// One parametric equaliser band (8 bytes) inside a channel block, viewed in place.

#include "Bytes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace amp {

template <typename Byte> class BasicEqBand {
public:
    static constexpr std::size_t kSize = 8;
    static constexpr std::size_t kGain = 0;      // s16, tenths of dB
    static constexpr std::size_t kFrequency = 2; // u16, Hz
    static constexpr std::size_t kQ = 4;         // u16, hundredths
    static constexpr std::size_t kType = 6;      // band type code
    // In band 0 the channel's PEQ bypass flag; a spare byte in the other bands.
    static constexpr std::size_t kBypass = 7;

    explicit BasicEqBand(std::span<Byte, kSize> bytes) : b_(bytes) {}

    std::int16_t gain() const { return getS16(b_, kGain); }
    std::uint16_t frequency() const { return getU16(b_, kFrequency); }
    std::uint16_t q() const { return getU16(b_, kQ); }
    std::uint8_t type() const { return b_[kType]; }
    bool bypass() const { return b_[kBypass] == 1; }

    void setGain(std::int16_t tenthsDb) requires(!std::is_const_v<Byte>) {
        putS16(b_, kGain, tenthsDb);
    }
    void setFrequency(std::uint16_t hz) requires(!std::is_const_v<Byte>) {
        putU16(b_, kFrequency, hz);
    }
    void setQ(std::uint16_t hundredths) requires(!std::is_const_v<Byte>) {
        putU16(b_, kQ, hundredths);
    }
    void setType(std::uint8_t code) requires(!std::is_const_v<Byte>) { b_[kType] = code; }
    void setBypass(bool on) requires(!std::is_const_v<Byte>) { b_[kBypass] = on ? 1 : 0; }

    std::span<Byte, kSize> bytes() const { return b_; }

private:
    std::span<Byte, kSize> b_;
};

using EqBand = BasicEqBand<std::uint8_t>;
using ConstEqBand = BasicEqBand<const std::uint8_t>;

// The eight bands of an equaliser lie one after another; band 0 carries the bypass flag.
inline constexpr int kEqBands = 8;

} // namespace amp
