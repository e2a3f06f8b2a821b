#pragma once
// Delays are stored in samples at 48 kHz; the editors take and show them in one of four units
// (a setting of the editor window only, never stored).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace amp {

// In the order of the unit selector's items.
enum class DelayUnit : std::uint8_t { Milliseconds = 0, Meters = 1, Feet = 2, Samples = 3 };
inline constexpr std::array<std::string_view, 4> kDelayUnitTexts{"mSec", "meter", "feet",
                                                                 "Samples"};
// The unit of selector item `index`; milliseconds when the index names no item.
constexpr DelayUnit delayUnitAt(int index) {
    return index >= 0 && index < static_cast<int>(kDelayUnitTexts.size())
               ? static_cast<DelayUnit>(index)
               : DelayUnit::Milliseconds;
}

inline constexpr std::uint32_t kOutputDelayMax = 1440; // 30 ms
inline constexpr std::uint32_t kInputDelayMax = 11856; // 247 ms

// Samples for an entry in the given unit, truncated toward zero and limited to maxSamples.
// The limit is applied as on an unsigned number, so any negative entry becomes maxSamples.
std::uint32_t delaySamples(double entry, DelayUnit unit, std::uint32_t maxSamples);

// The delay as shown in the given unit ("###0.00" ms, "##0.0##" meters and feet, "#####0"
// samples).
std::string delayText(std::uint32_t samples, DelayUnit unit, char decimalSeparator);

} // namespace amp
