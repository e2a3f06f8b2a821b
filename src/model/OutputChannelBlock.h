/*
 * Gives typed access to every named field of a 150-byte output channel block, reading and writing
 * in the caller's bytes; only the preset name is copied out, as text. Equaliser bands and dynamic
 * equaliser bands are handed out as BasicEqBand and BasicDynEqBand views over subspans of the same
 * bytes, so a write through a band view changes this block. The two crossover filters share one
 * field layout, and the private filter() gives the start offset that the field offsets are added
 * to. With a const Byte, each setter is removed by its requires clause, leaving a read-only view.
 */
#pragma once
// The block of one output channel (150 bytes), viewed in place: delay, level and polarity,
// crossover, equaliser, limiter, dynamic equaliser, preset name, impedance and lock marker.
// Spare bytes are never touched, so they travel with the record unchanged.

#include "Bytes.h"
#include "ChannelCodes.h"
#include "DynEqBand.h"
#include "EqBand.h"
#include "MemoryImage.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace amp {

template <typename Byte> class BasicOutputChannelBlock {
public:
    static constexpr std::size_t kSize = 150;
    // Bytes 0 to 4 (the delay and its flag) are the five bytes a delay change sends; byte 5 has no
    // name.
    static constexpr std::size_t kDelay = 0;     // u32, samples at 48 kHz
    static constexpr std::size_t kDelayFlag = 4; // never edited; sent with the delay
    static constexpr std::size_t kLevel = 6;     // s16, tenths of dB
    static constexpr std::size_t kPolarity = 8;  // flag byte, 1 = inverted
    static constexpr std::size_t kSpareAfterPolarity = 9;
    // Each filter is six bytes, low pass at 10 to 15 and high pass at 16 to 21. Its fields sit at
    // 0, 2, 3 and 4 within it, so the high-pass enable byte is 16 + 4 = 20.
    static constexpr std::size_t kLowPass = 10; // crossover filter fields, see below
    static constexpr std::size_t kHighPass = 16;
    static constexpr std::size_t kFilterFrequency = 0; // within a filter: u16 Hz
    static constexpr std::size_t kFilterType = 2;
    static constexpr std::size_t kFilterSlope = 3;
    static constexpr std::size_t kFilterEnable = 4;
    // 22 + 8 x 8 = 86, so the bands end exactly where the limiter starts.
    static constexpr std::size_t kEq = 22; // eight EqBands
    static constexpr std::size_t kLimiterThreshold = 86;
    static constexpr std::size_t kLimiterAttack = 88;
    static constexpr std::size_t kLimiterRelease = 90;
    static constexpr std::size_t kSpareBeforeLimiterEnable = 92;
    static constexpr std::size_t kLimiterEnable = 93;
    // 94 + 3 x 12 = 130, where the preset name begins; the name ends at 146.
    static constexpr std::size_t kDynEq = 94;       // three DynEqBands
    static constexpr std::size_t kPresetName = 130; // 16 bytes of 8-bit text
    static constexpr std::size_t kPresetNameSize = 16;
    static constexpr std::size_t kImpedance = 146;
    static constexpr std::size_t kPresetLock = 147;
    // Byte 149, after this one, has no name.
    static constexpr std::size_t kDynEqBypass = 148;

    // The view holds only the span, so the bytes must outlive it.
    explicit BasicOutputChannelBlock(std::span<Byte, kSize> bytes) : b_(bytes) {}

    std::uint32_t delay() const { return getU32(b_, kDelay); }
    std::uint8_t delayFlag() const { return b_[kDelayFlag]; }
    std::int16_t level() const { return getS16(b_, kLevel); }
    // Only the value 1 reads as inverted; the setter writes 1 or 0.
    bool polarityInverted() const { return b_[kPolarity] == 1; }

    std::uint16_t filterFrequency(CrossoverFilter f) const {
        return getU16(b_, filter(f) + kFilterFrequency);
    }
    std::uint8_t filterType(CrossoverFilter f) const { return b_[filter(f) + kFilterType]; }
    std::uint8_t filterSlope(CrossoverFilter f) const { return b_[filter(f) + kFilterSlope]; }
    bool filterEnabled(CrossoverFilter f) const {
        // Any byte other than kEnableOn reads as disabled.
        return b_[filter(f) + kFilterEnable] == kEnableOn;
    }

    BasicEqBand<Byte> band(int i) const {
        assert(i >= 0 && i < kEqBands);
        // Band i starts at 22 + 8i, so band 7 covers bytes 78 to 85.
        return BasicEqBand<Byte>(std::span<Byte, BasicEqBand<Byte>::kSize>(
            b_.data() + kEq + BasicEqBand<Byte>::kSize * static_cast<std::size_t>(i),
            BasicEqBand<Byte>::kSize));
    }
    // The output's PEQ bypass is byte 7 of band 0.
    bool eqBypass() const { return band(0).bypass(); }

    std::int16_t limiterThreshold() const { return getS16(b_, kLimiterThreshold); }
    std::int16_t limiterAttack() const { return getS16(b_, kLimiterAttack); }
    std::int16_t limiterRelease() const { return getS16(b_, kLimiterRelease); }
    bool limiterEnabled() const { return b_[kLimiterEnable] == kEnableOn; }

    BasicDynEqBand<Byte> dynEqBand(int d) const {
        assert(d >= 0 && d < kDynEqBands);
        // Band d starts at 94 + 12d, so band 2 covers bytes 118 to 129.
        return BasicDynEqBand<Byte>(std::span<Byte, BasicDynEqBand<Byte>::kSize>(
            b_.data() + kDynEq + BasicDynEqBand<Byte>::kSize * static_cast<std::size_t>(d),
            BasicDynEqBand<Byte>::kSize));
    }
    // Only the value 1 at byte 148 reads as bypassed.
    bool dynEqBypass() const { return b_[kDynEqBypass] == 1; }

    // Bytes up to the first zero or the end of the 16-byte field.
    std::string presetName() const { return readField(b_.subspan(kPresetName, kPresetNameSize)); }
    std::uint8_t impedance() const { return b_[kImpedance]; }
    std::uint8_t presetLockMarker() const { return b_[kPresetLock]; }
    // Any marker other than kPresetUnlocked counts as locked.
    bool presetLocked() const { return b_[kPresetLock] != kPresetUnlocked; }

    void setDelay(std::uint32_t samples) requires(!std::is_const_v<Byte>) {
        putU32(b_, kDelay, samples);
    }
    void setDelayFlag(std::uint8_t v) requires(!std::is_const_v<Byte>) { b_[kDelayFlag] = v; }
    void setLevel(std::int16_t tenthsDb) requires(!std::is_const_v<Byte>) {
        putS16(b_, kLevel, tenthsDb);
    }
    void setPolarityInverted(bool on) requires(!std::is_const_v<Byte>) {
        b_[kPolarity] = on ? 1 : 0;
    }
    void setFilterFrequency(CrossoverFilter f, std::uint16_t hz) requires(!std::is_const_v<Byte>) {
        putU16(b_, filter(f) + kFilterFrequency, hz);
    }
    void setFilterType(CrossoverFilter f, std::uint8_t code) requires(!std::is_const_v<Byte>) {
        b_[filter(f) + kFilterType] = code;
    }
    void setFilterSlope(CrossoverFilter f, std::uint8_t code) requires(!std::is_const_v<Byte>) {
        b_[filter(f) + kFilterSlope] = code;
    }
    void setFilterEnabled(CrossoverFilter f, bool on) requires(!std::is_const_v<Byte>) {
        b_[filter(f) + kFilterEnable] = on ? kEnableOn : kEnableOff;
    }
    // Writes byte 22 + 7 = 29, the bypass byte of band 0.
    void setEqBypass(bool on) requires(!std::is_const_v<Byte>) { band(0).setBypass(on); }
    void setLimiterThreshold(std::int16_t v) requires(!std::is_const_v<Byte>) {
        putS16(b_, kLimiterThreshold, v);
    }
    void setLimiterAttack(std::int16_t tenthsMs) requires(!std::is_const_v<Byte>) {
        putS16(b_, kLimiterAttack, tenthsMs);
    }
    void setLimiterRelease(std::int16_t tenthsMs) requires(!std::is_const_v<Byte>) {
        putS16(b_, kLimiterRelease, tenthsMs);
    }
    void setLimiterEnabled(bool on) requires(!std::is_const_v<Byte>) {
        b_[kLimiterEnable] = on ? kEnableOn : kEnableOff;
    }
    void setDynEqBypass(bool on) requires(!std::is_const_v<Byte>) { b_[kDynEqBypass] = on ? 1 : 0; }
    // At most 16 bytes; a shorter name is followed by a zero byte.
    void setPresetName(std::string_view text8) requires(!std::is_const_v<Byte>) {
        writeField(b_.subspan(kPresetName, kPresetNameSize), text8);
    }
    void setImpedance(std::uint8_t code) requires(!std::is_const_v<Byte>) { b_[kImpedance] = code; }
    void setPresetLockMarker(std::uint8_t v) requires(!std::is_const_v<Byte>) {
        b_[kPresetLock] = v;
    }

    // Returns the span the view was built on, so a caller can copy the whole block.
    std::span<Byte, kSize> bytes() const { return b_; }

private:
    // Any filter value other than HighPass selects the low-pass fields.
    static constexpr std::size_t filter(CrossoverFilter f) {
        return f == CrossoverFilter::HighPass ? kHighPass : kLowPass;
    }

    std::span<Byte, kSize> b_;
};

using OutputChannelBlock = BasicOutputChannelBlock<std::uint8_t>;
using ConstOutputChannelBlock = BasicOutputChannelBlock<const std::uint8_t>;

} // namespace amp
