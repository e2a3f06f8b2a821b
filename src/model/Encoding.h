#pragma once
// The fixed-point encodings of the channel fields and the ranges the editors accept.
// Every entry is converted by truncation toward zero of the scaled value.

#include <cstdint>

namespace amp {

// A closed range of entries (both ends accepted), compared on the entry as typed.
struct EntryRange {
    double low;
    double high;
    constexpr bool contains(double v) const { return v >= low && v <= high; }
};

inline constexpr EntryRange kEqGainRange{-24.0, 15.0};      // dB
inline constexpr EntryRange kOutputLevelRange{-70.0, 12.0}; // dB, also the dynamic EQ levels
inline constexpr EntryRange kInputLevelRange{-70.0, 0.0};   // dB
inline constexpr EntryRange kThresholdRange{-80.0, 22.0};   // dBu
inline constexpr EntryRange kAttackRange{0.1, 100.0};       // ms
inline constexpr EntryRange kReleaseRange{1.0, 1000.0};     // ms
inline constexpr EntryRange kQRange{0.01, 20.0};
inline constexpr EntryRange kFrequencyRange{10.0, 24000.0}; // Hz

// Threshold fields hold tenths of (dBu - 21).
inline constexpr double kThresholdOffsetDbu = 21.0;

// Truncates a scaled entry toward zero. A decimal entry has no exact binary form, so its
// scaled value can fall a hair short of the whole number typed (0.29 x 100 gives
// 28.999999999999996); a nudge far below one unit keeps such an entry from losing a unit.
double truncateScaled(double scaled);

// Stored values; results beyond the field's width are held at the nearest end.
std::int16_t encodeTenths(double value);  // gains, levels, attack, release
std::int16_t encodeThreshold(double dbu); // (dBu - 21) x 10
std::uint16_t encodeQ(double q);          // q x 100

// Shown values.
constexpr double tenthsValue(std::int16_t stored) {
    return stored * 0.1;
}
constexpr double thresholdDbu(std::int16_t stored) {
    return stored * 0.1 + kThresholdOffsetDbu;
}
constexpr double qValue(std::uint16_t stored) {
    return stored * 0.01;
}

} // namespace amp
