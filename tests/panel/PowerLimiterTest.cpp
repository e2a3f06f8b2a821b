/*
 * Checks confirmLimiterEntry, which reads a typed limiter value using the given decimal separator
 * and stores it as tenths. It returns either a stored value, with corrected edit text when the
 * entry was replaced, or no stored value plus text that restores the last stored one. Separately
 * it checks that PowerLimiterValues starts from the amplifier defaults and is addressed by column
 * and kind.
 */
#include "PowerLimiter.h"

#include <gtest/gtest.h>

namespace amp {
namespace {

// Short aliases keep each case table row on one line.
constexpr auto P = LimiterColumn::Peak;
constexpr auto R = LimiterColumn::Rms;
constexpr auto T = LimiterValue::Threshold;
constexpr auto A = LimiterValue::Attack;
constexpr auto Rel = LimiterValue::Release;

// A threshold is stored as tenths of its difference from 21, so "9.0" gives -120. An out-of-range
// entry is replaced, stored and echoed back in the typed separator: a threshold of 21.05 becomes
// 10 (-110), and an attack of "0,09" becomes 1 with text "0,1". The release limits differ by
// column: 0.5 becomes 100 for rms but 50 for peak. Accepted text gets no editText.
TEST(PowerLimiter, EntriesAreCheckedReplacedAndStoredInTenths) {
    struct Case {
        LimiterColumn column;
        LimiterValue value;
        const char* text;
        char separator;
        std::int16_t stored;
        std::optional<std::string> editText;
    };
    const Case cases[] = {
        {P, T, "9.0", '.', -120, std::nullopt},
        {P, T, "21", '.', 0, std::nullopt},
        {R, T, "21.05", '.', -110, "10"},
        {R, T, "-80", '.', -1010, std::nullopt},
        {P, T, "-80.01", '.', -110, "10"},
        {P, T, "20.96", '.', 0, std::nullopt}, // -0.4 truncates toward zero
        {P, A, "0.09", '.', 1, "0.1"},
        {R, A, "0,09", ',', 1, "0,1"},
        {P, A, "0,1", ',', 1, std::nullopt},
        {P, A, "100", '.', 1000, std::nullopt},
        {R, A, "100.01", '.', 1, "0.1"},
        {P, Rel, "20", '.', 200, std::nullopt},
        {P, Rel, "2.3", '.', 23, std::nullopt}, // no unit lost to binary fractions
        {R, Rel, "0.5", '.', 1000, "100"},
        {P, Rel, "0.5", '.', 500, "50"},
        {R, Rel, "1000.5", '.', 1000, "100"},
        {P, Rel, "1000", '.', 10000, std::nullopt},
    };
    for (const Case& c : cases) {
        const LimiterEntry e = confirmLimiterEntry(c.column, c.value, c.text, c.separator, 77);
        EXPECT_EQ(e.stored, c.stored) << c.text;
        EXPECT_EQ(e.editText, c.editText) << c.text;
    }
}

// Unreadable text stores nothing and returns the last stored tenths written with the given
// separator. Attack uses two decimals, and threshold and release use one, so threshold -120 under
// ',' restores "9,0". "0,1" typed under a '.' separator is unreadable.
TEST(PowerLimiter, UnreadableTextRestoresTheLastStoredValue) {
    struct Case {
        LimiterColumn column;
        LimiterValue value;
        const char* text;
        char separator;
        std::int16_t lastStored;
        const char* restored;
    };
    const Case cases[] = {
        {R, A, "", '.', 0, "0.00"},         {R, A, "", ',', 0, "0,00"},
        {P, A, "0,1", '.', 10, "1.00"}, // the initial peak attack under a point locale
        {P, T, "abc", '.', 0, "21.0"},      {P, T, "x", ',', -120, "9,0"},
        {R, T, "--3", '.', -1010, "-80.0"}, {P, Rel, "1e", '.', 1000, "100.0"},
        {R, Rel, "", '.', 0, "0.0"},
    };
    for (const Case& c : cases) {
        const LimiterEntry e =
            confirmLimiterEntry(c.column, c.value, c.text, c.separator, c.lastStored);
        EXPECT_FALSE(e.stored) << c.text;
        EXPECT_EQ(e.editText, std::optional<std::string>(c.restored)) << c.text;
    }
}

// The defaults are peak attack 10 and peak release 1000, with every other value 0. at() returns a
// reference into the peak or rms member, so writing through it changes only that column.
TEST(PowerLimiter, ValuesStartAsTheAmplifierDefaultsAndAreAddressedByColumnAndKind) {
    PowerLimiterValues v;
    EXPECT_EQ(v.at(P, T), 0);
    EXPECT_EQ(v.at(P, A), 10);
    EXPECT_EQ(v.at(P, Rel), 1000);
    EXPECT_EQ(v.at(R, T), 0);
    EXPECT_EQ(v.at(R, A), 0);
    EXPECT_EQ(v.at(R, Rel), 0);
    v.at(R, A) = 55;
    EXPECT_EQ(v.rms.attack, 55);
    EXPECT_EQ(v.peak.attack, 10);
}

} // namespace
} // namespace amp
