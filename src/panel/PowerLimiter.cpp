/*
 * Maps the six limiter values to their fields, ranges, fallbacks and text formats.
 * confirmLimiterEntry parses an edit's text and stores it encoded when it is in range. An
 * out-of-range number is replaced by the field's fallback, and a text that is no number returns
 * the last stored value's text. limiterValueText formats stored values back for the edits.
 */
#include "PowerLimiter.h"

#include "Encoding.h"
#include "NumberText.h"

namespace amp {

namespace {

struct Rule {
    EntryRange range;
    double fallback;
};

constexpr EntryRange kLimiterThresholdRange{-80.0, 21.0};

Rule ruleFor(LimiterColumn column, LimiterValue value) {
    switch (value) {
    case LimiterValue::Threshold:
        return {kLimiterThresholdRange, 10.0};
    case LimiterValue::Attack:
        return {kAttackRange, 0.1};
    case LimiterValue::Release:
        break;
    }
    // Release falls through to here: peak release falls back to 50 and RMS release to 100.
    return {kReleaseRange, column == LimiterColumn::Peak ? 50.0 : 100.0};
}

std::int16_t encode(LimiterValue value, double number) {
    return value == LimiterValue::Threshold ? encodeThreshold(number) : encodeTenths(number);
}

} // namespace

std::int16_t& PowerLimiterValues::at(LimiterColumn column, LimiterValue value) {
    Column& c = column == LimiterColumn::Peak ? peak : rms;
    switch (value) {
    case LimiterValue::Threshold:
        return c.threshold;
    case LimiterValue::Attack:
        return c.attack;
    case LimiterValue::Release:
        break;
    }
    return c.release;
}

std::int16_t PowerLimiterValues::at(LimiterColumn column, LimiterValue value) const {
    // The const overload reuses the reference version and writes nothing through it.
    return const_cast<PowerLimiterValues&>(*this).at(column, value);
}

LimiterEntry confirmLimiterEntry(LimiterColumn column, LimiterValue value, std::string_view text,
                                 char decimalSeparator, std::int16_t lastStored) {
    const std::optional<double> number = parseDecimal(text, decimalSeparator);
    // Unreadable text stores nothing and restores the edit from lastStored, so "abc" in a
    // threshold edit shows the last stored threshold again.
    if (!number) return {std::nullopt, limiterValueText(value, lastStored, decimalSeparator)};
    const Rule rule = ruleFor(column, value);
    if (rule.range.contains(*number)) return {encode(value, *number), std::nullopt};
    // The fallback is shown as a plain number: "10", "50", "100", or "0.1" with the locale's
    // separator.
    const char* pattern = value == LimiterValue::Attack ? "0.0" : "0";
    return {encode(value, rule.fallback), formatNumber(rule.fallback, pattern, decimalSeparator)};
}

std::string limiterValueText(LimiterValue value, std::int16_t stored, char decimalSeparator) {
    switch (value) {
    case LimiterValue::Threshold:
        return formatNumber(thresholdDbu(stored), "##0.0", decimalSeparator);
    case LimiterValue::Attack:
        return formatNumber(tenthsValue(stored), "##0.00", decimalSeparator);
    case LimiterValue::Release:
        break;
    }
    return formatNumber(tenthsValue(stored), "###0.0", decimalSeparator);
}

} // namespace amp
