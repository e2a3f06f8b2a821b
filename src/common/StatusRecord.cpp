/*
 * Implements the status record's accessors over its fixed byte array. Floats are stored as
 * little-endian IEEE-754 words, currents as big-endian 16-bit values, and channel numbers are
 * folded to 0..3.
 */
#include "StatusRecord.h"

#include "Bytes.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <limits>

// The bit_cast between float and a 32-bit word matches the record's layout only when float is
// IEEE-754 single precision.
static_assert(std::numeric_limits<float>::is_iec559, "status records carry IEEE-754 floats");

namespace amp {

std::size_t StatusRecord::index(int i) {
    assert(i >= 0 && i < 4);
    // With asserts off, i & 3 keeps the index within four slots: 5 maps to 1 and -1 to 3.
    return static_cast<std::size_t>(i & 3);
}

float StatusRecord::floatAt(std::size_t at) const {
    return std::bit_cast<float>(getU32(bytes, at));
}

void StatusRecord::setFloatAt(std::size_t at, float value) {
    putU32(bytes, at, std::bit_cast<std::uint32_t>(value));
}

StatusRecord StatusRecord::defaults() {
    StatusRecord r;
    for (int ch = 0; ch < 4; ++ch)
        r.setSignalLevel(ch, kSilentLevel);
    // The defaults are every level silent, the standby byte 1 (on) and the index byte set to the
    // ignored value.
    r.bytes[kStandby] = 1;
    r.bytes[kIndex] = kIgnoredIndex;
    return r;
}

std::optional<StatusRecord> StatusRecord::fromDatagram(std::span<const std::uint8_t> datagram) {
    // Longer datagrams are accepted, and bytes past kSize are dropped.
    if (datagram.size() < kSize) return std::nullopt;
    StatusRecord r;
    std::copy_n(datagram.begin(), kSize, r.bytes.begin());
    return r;
}

std::uint16_t StatusRecord::current(int channel) const {
    const std::size_t at = kCurrents + 2 * index(channel);
    // Unlike the other numbers in the record, the current is big-endian: bytes {0x01, 0x02} give
    // 258.
    return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

void StatusRecord::setSignalLevel(int channel, float db) {
    setFloatAt(kLevels + 4 * index(channel), db);
}

void StatusRecord::setLimiterReduction(int channel, float db) {
    setFloatAt(kLimiters + 4 * index(channel), db);
}

int truncateReading(float value) {
    constexpr float kLimit = 1000.0f;
    // NaN maps to -1000. Other values are clamped to ±1000 and then truncated toward zero, so -3.7
    // gives -3 and 2500 gives 1000.
    if (std::isnan(value)) return -static_cast<int>(kLimit);
    return static_cast<int>(std::trunc(std::clamp(value, -kLimit, kLimit)));
}

} // namespace amp
