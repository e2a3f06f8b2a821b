#pragma once
// Codes stored in the channel blocks and the item texts of the selectors that edit them. A
// selector's item index is the stored code, so the text tables are indexed by the stored byte.

#include <array>
#include <cstdint>
#include <string_view>

namespace amp {

enum class BandType : std::uint8_t {
    Bypass = 0,
    Peq = 1,
    LowShelf = 2,
    HighShelf = 3,
    LowPass = 4,
    HighPass = 5,
    BandPass = 6,
    Notch = 7,
    AllPass = 8,
};
inline constexpr std::array<std::string_view, 9> kBandTypeTexts{
    "Bypass",    "PEQ",       "Low Shelv", "High Shelv", "Low Pass",
    "High Pass", "Band Pass", "Notch",     "All Pass"};

// Which band types take the gain and the Q into account (shelves have a fixed slope).
constexpr bool bandUsesGain(std::uint8_t type) {
    return type >= 1 && type <= 3;
}
constexpr bool bandUsesQ(std::uint8_t type) {
    return type == 1 || (type >= 4 && type <= 8);
}

inline constexpr std::array<std::string_view, 3> kFilterTypeTexts{"Butterworth", "Linkwitz-Riley",
                                                                  "Bessel"};
inline constexpr std::array<std::string_view, 5> kFilterSlopeTexts{"6dB", "12dB", "18dB", "24dB",
                                                                   "48dB"};
inline constexpr std::array<std::string_view, 5> kImpedanceTexts{"4 Ohm", "6 Ohm", "8 Ohm",
                                                                 "12 Ohm", "16 Ohm"};

// The two crossover filters of an output; the value is what SetCrossover carries.
enum class CrossoverFilter : std::uint8_t { HighPass = 0, LowPass = 1 };

// The limiter value a SetLimiter (or power limiter) message carries.
enum class LimiterValue : std::uint8_t { Threshold = 0, Attack = 5, Release = 6 };

// Enable bytes: 1 is on; 3 is written for off, and anything but 1 reads as off.
inline constexpr std::uint8_t kEnableOn = 1;
inline constexpr std::uint8_t kEnableOff = 3;

// Preset lock marker of an output: this value means unlocked, anything else locked.
inline constexpr std::uint8_t kPresetUnlocked = 64;

} // namespace amp
