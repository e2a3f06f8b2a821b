#pragma once
// The amplifier models. The model index is what slots store and every window compares; the
// identity code is what an amplifier reports about itself.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace amp {

struct AmpModel {
    std::uint8_t index;
    std::string_view name;
    std::uint8_t identityCode;
    int outputChannels;
};

inline constexpr std::array<AmpModel, 3> kModels{{
    {0, "Tavik DSP", 7, 4},
    {1, "Quenz DSP", 6, 2},
    {2, "Ulmor DSP", 5, 2},
}};

// The model an identity code names, or nothing for an unknown code.
constexpr std::optional<std::uint8_t> modelIndexForCode(std::uint8_t identityCode) {
    for (const AmpModel& m : kModels)
        if (m.identityCode == identityCode) return m.index;
    return std::nullopt;
}

// The model of a stored index; an index outside the table is taken as the first model, so a
// corrupt index never reads past the table.
constexpr const AmpModel& modelFor(std::uint8_t index) {
    return index < kModels.size() ? kModels[index] : kModels[0];
}

} // namespace amp
