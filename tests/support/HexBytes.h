/*
 * Turns hand-written byte listings and plain text into byte vectors for tests to send or compare,
 * and joins such vectors.
 */
#pragma once
// Test helper: bytes written out by hand as hexadecimal pairs ("BA AB 21 84"), and texts.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace amp::test {

inline std::vector<std::uint8_t> hex(std::string_view text) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < text.size();) {
        // Spaces, newlines and '|' only separate pairs, so "BA AB|21" and "BAAB21" both give the
        // three bytes 0xBA 0xAB 0x21.
        if (text[i] == ' ' || text[i] == '\n' || text[i] == '|') {
            ++i;
            continue;
        }
        out.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
        i += 2;
    }
    return out;
}

inline std::vector<std::uint8_t> text(std::string_view s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

inline void append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

} // namespace amp::test
