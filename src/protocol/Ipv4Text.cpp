/*
 * Parses dotted IPv4 text into one 32-bit value, first number in the top byte, after trimming
 * spaces, tabs, CR and LF at both ends.
 */
#include "Ipv4Text.h"

namespace amp {

std::optional<std::uint32_t> parseIpv4(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    std::uint32_t value = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (text.empty() || text.front() != '.') return std::nullopt;
            text.remove_prefix(1);
        }
        std::size_t digits = 0;
        unsigned number = 0;
        // A part takes at most three digits: in "1000.0.0.1" the fourth digit stays and fails the
        // dot check, so the text is refused.
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && digits < 3)
            number = number * 10 + static_cast<unsigned>(text[digits++] - '0');
        if (digits == 0 || number > 255) return std::nullopt;
        text.remove_prefix(digits);
        value = value << 8 | number;
    }
    if (!text.empty()) return std::nullopt;
    return value;
}

} // namespace amp
