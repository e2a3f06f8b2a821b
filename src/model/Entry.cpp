/*
 * Each accept function checks the range on the unconverted number before encoding it. Each parse
 * function chains a NumberText parse to its accept function and passes an empty result straight
 * through.
 */
#include "Entry.h"

#include "NumberText.h"

namespace amp {

std::optional<std::int16_t> acceptTenths(double entry, EntryRange range) {
    // The check sees the entry as typed: with the EQ gain range, 15.04 is refused even though it
    // would truncate to the in-range 150 tenths.
    if (!range.contains(entry)) return std::nullopt;
    return encodeTenths(entry);
}

std::optional<std::int16_t> acceptThreshold(double dbu) {
    // Both ends of the range fit the 16-bit field: -80 dBu stores as -1010 and 22 dBu as 10.
    if (!kThresholdRange.contains(dbu)) return std::nullopt;
    return encodeThreshold(dbu);
}

std::optional<std::uint16_t> acceptQ(double q) {
    if (!kQRange.contains(q)) return std::nullopt;
    return encodeQ(q);
}

std::optional<std::uint16_t> acceptFrequency(long long hz) {
    if (!kFrequencyRange.contains(static_cast<double>(hz))) return std::nullopt;
    // The range check keeps hz between 10 and 24000, so the cast to 16 bits cannot wrap.
    return static_cast<std::uint16_t>(hz);
}

std::optional<std::int16_t> parseTenthsEntry(std::string_view text, char decimalSeparator,
                                             EntryRange range) {
    const auto v = parseDecimal(text, decimalSeparator);
    return v ? acceptTenths(*v, range) : std::nullopt;
}

std::optional<std::int16_t> parseThresholdEntry(std::string_view text, char decimalSeparator) {
    const auto v = parseDecimal(text, decimalSeparator);
    return v ? acceptThreshold(*v) : std::nullopt;
}

std::optional<std::uint16_t> parseQEntry(std::string_view text, char decimalSeparator) {
    const auto v = parseDecimal(text, decimalSeparator);
    return v ? acceptQ(*v) : std::nullopt;
}

std::optional<std::uint16_t> parseFrequencyEntry(std::string_view text) {
    const auto v = parseInteger(text);
    return v ? acceptFrequency(*v) : std::nullopt;
}

std::optional<std::uint32_t> parseDelayEntry(std::string_view text, char decimalSeparator,
                                             DelayUnit unit, std::uint32_t maxSamples) {
    const auto v = parseDecimal(text, decimalSeparator);
    if (!v) return std::nullopt;
    return delaySamples(*v, unit, maxSamples);
}

} // namespace amp
