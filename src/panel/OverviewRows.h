#pragma once
// The overview of the rig: one row per amplifier, made from the same slot, status record and box
// state the amplifier's box shows, by the same rules (BoxRules), so the row and the box never
// disagree. This decides every cell's text, lights, colour and sort key without any window.

#include "BoxRules.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace amp {

struct AmpSlot;

enum class OverviewColumn : std::uint8_t {
    Slot,
    Name,
    Address,
    Mac,
    Model,
    Firmware,
    Memory,
    Lock,
    Power,
    Mutes,
    Signal,
    Clip,
    Limiter,
    Protection,
    Temperature,
    State,
    TestSignal,
};
inline constexpr int kOverviewColumns = 17;

// The column's header text.
const char* overviewHeader(OverviewColumn column);

struct OverviewCell {
    std::string text;              // 8-bit text, as the records hold it
    std::vector<LightLook> lights; // one per output the model has: a cell of lights
    std::uint32_t colour = 0;      // the text's colour (ARGB); 0: the view's own
    std::optional<double> sortKey; // numeric columns sort by this, the others by text
    friend bool operator==(const OverviewCell&, const OverviewCell&) = default;
};

using OverviewCells = std::array<OverviewCell, kOverviewColumns>;

// What one row shows. `slot` is the amplifier's index (shown from 1), `memoryName` the name of
// its current memory, `state` the one state its box is in (boxState), `demo` the registry's
// demo flag. An amplifier never read (Reading, NotFound, NotRead) shows no memory, lock, power,
// lights or temperatures: the program does not know them. An offline one shows its last
// memory, lock and power, and its lights off, as its box does.
OverviewCells overviewCells(int slot, const AmpSlot& amp, std::string_view memoryName,
                            BoxState state, bool demo, std::string_view expectedFirmware);

inline const OverviewCell& cellOf(const OverviewCells& cells, OverviewColumn column) {
    return cells[static_cast<std::size_t>(column)];
}

} // namespace amp
