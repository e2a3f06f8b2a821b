#pragma once
// Numbers as the user types and reads them. The decimal separator of the user's locale is
// passed in, so this code never consults a locale itself.

#include <optional>
#include <string>
#include <string_view>

namespace amp {

// A decimal number: optional sign, digits with at most one decimal separator, optional
// exponent ("1,5", "-.5", "2e3"); blanks around it are ignored. Only the given separator is
// taken as the decimal point. Infinities, NaN and numbers beyond double range are refused.
std::optional<double> parseDecimal(std::string_view text, char decimalSeparator);

// A plain integer: optional sign and decimal digits, blanks around it ignored.
std::optional<long long> parseInteger(std::string_view text);

// Formats a value with a digit pattern such as "##0.0" or "#0.0#": before the point, each '0'
// is a digit always shown; after it, each '0' is a decimal always shown and each '#' one shown
// when not a trailing zero. The value is rounded half away from zero to the last decimal place;
// a value that rounds to zero is shown without a minus sign.
std::string formatNumber(double value, std::string_view pattern, char decimalSeparator);

} // namespace amp
