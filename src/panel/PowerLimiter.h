#pragma once
// The amplifier's two power limiters (peak and RMS: threshold, attack, release), as the factory
// panel edits them. The main window alone holds the six values, in tenths; they belong to no
// memory and no file. An entry is read with the locale's decimal separator, an out-of-range
// number is replaced by the field's fallback (shown in the edit), and a text that is no number
// puts the last stored value back into the edit.

#include "ChannelCodes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace amp {

enum class LimiterColumn : std::uint8_t { Peak = 0, Rms = 1 };

// The six stored values: threshold in tenths of (dBu - 21), attack and release in tenths of ms.
struct PowerLimiterValues {
    struct Column {
        std::int16_t threshold = 0;
        std::int16_t attack = 0;
        std::int16_t release = 0;
        friend bool operator==(const Column&, const Column&) = default;
    };
    Column peak{0, 10, 1000};
    Column rms{0, 0, 0};

    std::int16_t& at(LimiterColumn column, LimiterValue value);
    std::int16_t at(LimiterColumn column, LimiterValue value) const;
    friend bool operator==(const PowerLimiterValues&, const PowerLimiterValues&) = default;
};

// The outcome of Enter in one of the six edits.
struct LimiterEntry {
    // The value to store and send, or nothing when the text could not be read.
    std::optional<std::int16_t> stored;
    // A text for the edit: the fallback of an out-of-range number, or the last stored value
    // when the text could not be read. Nothing leaves the edit as typed.
    std::optional<std::string> editText;
    friend bool operator==(const LimiterEntry&, const LimiterEntry&) = default;
};

LimiterEntry confirmLimiterEntry(LimiterColumn column, LimiterValue value, std::string_view text,
                                 char decimalSeparator, std::int16_t lastStored);

// The edit text of a stored value: threshold "##0.0" dBu, attack "##0.00" ms, release "###0.0"
// ms.
std::string limiterValueText(LimiterValue value, std::int16_t stored, char decimalSeparator);

} // namespace amp
