/*
 * Checks that toText8 and fromText8 convert between UTF-8 and a single-byte code page as exact
 * inverses, using fixed pairs, a round trip of all 256 byte values, and inputs that can only
 * become question marks.
 */
#include "Text8.h"

#include <gtest/gtest.h>
#include <string>

using amp::fromText8;
using amp::toText8;

namespace {

TEST(Text8, RoundTripsThroughTheCodePage) {
    struct Case {
        std::string utf8;
        std::string text8;
    };
    const Case cases[] = {
        {"plain ASCII 0-9", "plain ASCII 0-9"},
        {"caf\u00e9", "caf\xE9"},
        {"\u20ac 5", "\x80 5"},
        {"\u201cquoted\u201d", "\x93quoted\x94"},
        {"\u0178\u017e\u2122", "\x9F\x9E\x99"},
        {"\u00a0\u00ff", "\xA0\xFF"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    // Each pair is checked in both directions. The case with an embedded NUL shows that the length
    // comes from the std::string and not from a terminator.
    for (const auto& c : cases) {
        EXPECT_EQ(toText8(c.utf8), c.text8) << c.utf8;
        EXPECT_EQ(fromText8(c.text8), c.utf8) << c.utf8;
    }
}

TEST(Text8, EveryByteDecodesAndComesBack) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // Decoding all 256 bytes and encoding the result must give the same bytes back, so no byte may
    // decode to a code point that toText8 cannot map.
    const std::string utf8 = fromText8(all);
    EXPECT_EQ(toText8(utf8), all);
    // These five bytes decode to the matching U+0080-range code points and not to a replacement
    // character, which is what lets the full round trip above hold.
    EXPECT_EQ(fromText8("\x81\x8D\x8F\x90\x9D"), "\u0081\u008d\u008f\u0090\u009d");
}

TEST(Text8, UnmappableAndMalformedBecomeQuestionMarks) {
    struct Case {
        const char* what;
        std::string utf8;
        std::string text8;
    };
    const Case cases[] = {
        {"CJK", "a\u4e2db", "a?b"},
        {"outside the BMP", "\U0001F600!", "?!"},
        {"C1 control 1252 assigns elsewhere", "\u0080", "?"},
        {"lone continuation byte", "a\x80z", "a?z"},
        {"truncated sequence", "\xE2\x82", "??"},
        {"truncated before ASCII", "\xC3z", "?z"},
        {"overlong slash", "\xC0\xAF", "??"},
        {"surrogate", "\xED\xA0\x80", "???"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"invalid lead", "\xFF\xFE", "??"},
    };
    // A valid code point that cannot be mapped, such as the CJK character or the emoji, gives one
    // '?'. Each byte of a malformed sequence gives its own '?', so the truncated pair gives two,
    // the surrogate three and the sequence above U+10FFFF four.
    for (const auto& c : cases)
        EXPECT_EQ(toText8(c.utf8), c.text8) << c.what;
}

} // namespace
