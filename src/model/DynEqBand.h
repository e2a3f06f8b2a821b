/*
 * Gives typed access to the six 16-bit fields of one 12-byte dynamic equaliser band, reading and
 * writing them in the caller's bytes through the getS16, getU16, putS16 and putU16 helpers. The
 * Byte parameter picks a writable or a read-only view: with a const byte type, each setter is
 * removed by its requires clause. The fields lie back to back with no spare byte, so copying
 * bytes() moves a whole band.
 */
#pragma once
// One dynamic equaliser band (12 bytes) of an output channel, viewed in place.

#include "Bytes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace amp {

template <typename Byte> class BasicDynEqBand {
public:
    static constexpr std::size_t kSize = 12;
    static constexpr std::size_t kHighLevel = 0;     // s16, tenths of dB
    static constexpr std::size_t kLowLevel = 2;      // s16, tenths of dB
    // Stored 0 means 21 dBu; -80 dBu is stored as (-80 - 21) x 10 = -1010.
    static constexpr std::size_t kHighThreshold = 4; // s16, tenths of (dBu - 21)
    static constexpr std::size_t kLowThreshold = 6;  // s16, tenths of (dBu - 21)
    static constexpr std::size_t kFrequency = 8;     // u16, Hz
    static constexpr std::size_t kQ = 10;            // u16, hundredths

    // The view holds only the span, so the bytes must outlive it, and copies of the view share the
    // same bytes.
    explicit BasicDynEqBand(std::span<Byte, kSize> bytes) : b_(bytes) {}

    std::int16_t highLevel() const { return getS16(b_, kHighLevel); }
    std::int16_t lowLevel() const { return getS16(b_, kLowLevel); }
    std::int16_t highThreshold() const { return getS16(b_, kHighThreshold); }
    std::int16_t lowThreshold() const { return getS16(b_, kLowThreshold); }
    std::uint16_t frequency() const { return getU16(b_, kFrequency); }
    std::uint16_t q() const { return getU16(b_, kQ); }

    void setHighLevel(std::int16_t v) requires(!std::is_const_v<Byte>) {
        putS16(b_, kHighLevel, v);
    }
    void setLowLevel(std::int16_t v) requires(!std::is_const_v<Byte>) { putS16(b_, kLowLevel, v); }
    void setHighThreshold(std::int16_t v) requires(!std::is_const_v<Byte>) {
        putS16(b_, kHighThreshold, v);
    }
    void setLowThreshold(std::int16_t v) requires(!std::is_const_v<Byte>) {
        putS16(b_, kLowThreshold, v);
    }
    void setFrequency(std::uint16_t hz) requires(!std::is_const_v<Byte>) {
        putU16(b_, kFrequency, hz);
    }
    void setQ(std::uint16_t hundredths) requires(!std::is_const_v<Byte>) {
        putU16(b_, kQ, hundredths);
    }

    std::span<Byte, kSize> bytes() const { return b_; }

private:
    std::span<Byte, kSize> b_;
};

using DynEqBand = BasicDynEqBand<std::uint8_t>;
using ConstDynEqBand = BasicDynEqBand<const std::uint8_t>;

inline constexpr int kDynEqBands = 3;

} // namespace amp
