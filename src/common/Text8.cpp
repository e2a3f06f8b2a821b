#include "Text8.h"

#include <array>
#include <cstdint>

namespace amp {
namespace {

// Code points of bytes 0x80..0x9F; the undefined ones map to the C1 control of that number.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98..9F
};

constexpr char kUnmappable = '?';

char encode(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
    return kUnmappable;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A UTF-8 lead byte: the sequence length, the bits it contributes and the smallest code point
// a sequence of that length may carry (anything smaller is an overlong form).
struct Lead {
    std::size_t length;
    char32_t bits;
    char32_t min;
};

constexpr Lead lead(std::uint8_t b) {
    if (b < 0x80) return {1, b, 0};
    if ((b & 0xE0) == 0xC0) return {2, char32_t(b & 0x1F), 0x80};
    if ((b & 0xF0) == 0xE0) return {3, char32_t(b & 0x0F), 0x800};
    if ((b & 0xF8) == 0xF0) return {4, char32_t(b & 0x07), 0x10000};
    return {0, 0, 0};
}

// Decodes one well-formed UTF-8 sequence at the start of `s`; returns its length, or 0 when the
// first byte does not start one.
std::size_t decodeUtf8(std::string_view s, char32_t& cp) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const Lead l = lead(byte(0));
    if (l.length == 0 || s.size() < l.length) return 0;
    cp = l.bits;
    for (std::size_t i = 1; i < l.length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    if (cp < l.min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return l.length;
}

} // namespace

std::string toText8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(utf8, cp);
        out += len ? encode(cp) : kUnmappable;
        utf8.remove_prefix(len ? len : 1);
    }
    return out;
}

std::string fromText8(std::string_view text8) {
    std::string out;
    out.reserve(text8.size());
    for (const char c : text8) {
        const auto b = static_cast<std::uint8_t>(c);
        appendUtf8(out, (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char32_t{b});
    }
    return out;
}

} // namespace amp
