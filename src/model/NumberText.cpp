/*
 * Turns typed text into numbers and numbers into shown text. parseDecimal trims blanks, rewrites
 * the text with normalizeDecimal into the plain form std::from_chars reads, then converts it.
 * parseInteger trims the text and hands the digits to std::from_chars directly. formatNumber reads
 * a digit pattern into Pattern, rounds the value once to whole units of the last decimal, and lays
 * out the integer and decimal digits from that one digit string.
 */
#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace amp {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trimBlanks(std::string_view s) {
    // Only spaces and tabs count as blanks.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Rewrites a decimal entry in the form std::from_chars reads ('.' as the point, no '+'), or
// returns nothing when the text is not a decimal number.
std::optional<std::string> normalizeDecimal(std::string_view s, char sep) {
    std::string out;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') out += '-';
        ++i;
    }
    // A text with a sign or separator but no digit, such as "-" or ",", has no mantissa digits and
    // is refused.
    int mantissaDigits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (isDigit(s[i])) {
            out += s[i];
            ++mantissaDigits;
        } else if (s[i] == sep && !point) {
            out += '.';
            point = true;
        } else {
            break;
        }
    }
    if (mantissaDigits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        out += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) out += s[i++];
        const std::size_t firstExpDigit = i;
        while (i < s.size() && isDigit(s[i]))
            out += s[i++];
        // An exponent needs at least one digit, so "2e" and "2e+" are refused.
        if (i == firstExpDigit) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    return out;
}

struct Pattern {
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
};

Pattern readPattern(std::string_view pattern) {
    // For "#0.0#": the one '0' before the point gives minIntegerDigits 1, and "0#" after it gives
    // maxDecimals 2 and, since its last '0' is at index 0, minDecimals 1.
    Pattern p;
    const std::size_t point = pattern.find('.');
    const std::string_view whole = pattern.substr(0, point);
    p.minIntegerDigits = static_cast<int>(std::count(whole.begin(), whole.end(), '0'));
    if (point != std::string_view::npos) {
        const std::string_view frac = pattern.substr(point + 1);
        p.maxDecimals = static_cast<int>(frac.size());
        const auto lastZero = frac.find_last_of('0');
        p.minDecimals = lastZero == std::string_view::npos ? 0 : static_cast<int>(lastZero) + 1;
    }
    return p;
}

} // namespace

std::optional<double> parseDecimal(std::string_view text, char decimalSeparator) {
    const auto normal = normalizeDecimal(trimBlanks(text), decimalSeparator);
    if (!normal) return std::nullopt;
    double value = 0;
    const char* end = normal->data() + normal->size();
    const auto [ptr, ec] = std::from_chars(normal->data(), end, value);
    // Text beyond double range, such as "1e400", is refused here.
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<long long> parseInteger(std::string_view text) {
    std::string_view s = trimBlanks(text);
    // std::from_chars takes no '+', so it is removed first; a lone "-" is refused, and a value
    // beyond long long range fails the error check.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || (s.front() == '-' && (s.size() == 1 || !isDigit(s[1])))) return std::nullopt;
    long long value = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return value;
}

std::string formatNumber(double value, std::string_view pattern, char decimalSeparator) {
    const Pattern p = readPattern(pattern);
    // Round once, in units of the last decimal place, then lay the digits out.
    const double units = std::round(value * std::pow(10.0, p.maxDecimals));
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", std::fabs(units));
    std::string digits = buf;
    // 0.05 with "#0.0#" gives units 5 and digits "5", padded to "005" so that at least one integer
    // digit is left: whole "0", frac "05", shown as "0.05".
    if (static_cast<int>(digits.size()) <= p.maxDecimals)
        digits.insert(0, static_cast<std::size_t>(p.maxDecimals) + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(p.maxDecimals));
    std::string frac = digits.substr(whole.size());
    while (static_cast<int>(frac.size()) > p.minDecimals && frac.back() == '0')
        frac.pop_back();
    // Leading zeros are significant only as far as the pattern asks for them.
    const std::size_t firstSignificant = std::min(whole.find_first_not_of('0'), whole.size());
    const std::size_t keep =
        std::max(whole.size() - firstSignificant, static_cast<std::size_t>(p.minIntegerDigits));
    whole = whole.size() >= keep ? whole.substr(whole.size() - keep)
                                 : std::string(keep - whole.size(), '0') + whole;
    // -0.004 with "##0.0" rounds to -0.0, which is not below zero, so no minus sign is shown.
    std::string out = (units < 0 ? "-" : "") + whole;
    if (!frac.empty()) out += decimalSeparator + frac;
    return out;
}

} // namespace amp
