#pragma once
// Accepting a typed entry for a channel field: parse, check the closed range on the number as
// typed, convert by the field's encoding. Each step returns nothing on failure, so the window
// can put the stored value back. The accept* functions start from a parsed number, for windows
// that treat a text that is no number differently from a number out of range; the parse*Entry
// functions do all three steps.

#include "Delay.h"
#include "Encoding.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace amp {

std::optional<std::int16_t> acceptTenths(double entry, EntryRange range);
std::optional<std::int16_t> acceptThreshold(double dbu);
std::optional<std::uint16_t> acceptQ(double q);
std::optional<std::uint16_t> acceptFrequency(long long hz);

// Gains, levels, attack and release, in tenths.
std::optional<std::int16_t> parseTenthsEntry(std::string_view text, char decimalSeparator,
                                             EntryRange range);
std::optional<std::int16_t> parseThresholdEntry(std::string_view text, char decimalSeparator);
std::optional<std::uint16_t> parseQEntry(std::string_view text, char decimalSeparator);
// Frequencies are typed as plain integers.
std::optional<std::uint16_t> parseFrequencyEntry(std::string_view text);
// Any number is accepted and limited to maxSamples; only a text that is no number fails.
std::optional<std::uint32_t> parseDelayEntry(std::string_view text, char decimalSeparator,
                                             DelayUnit unit, std::uint32_t maxSamples);

} // namespace amp
