/*
 * Tests how typed text becomes stored field values. parseDecimal reads the number with the chosen
 * separator. Each field parser checks its range on that number and encodes it as tenths,
 * hundredths, tenths above 21 dBu, or a plain integer. The encoders hold overflowing values at the
 * field's ends, and formatNumber shows values back through digit patterns.
 */
#include "Entry.h"

#include "NumberText.h"

#include <gtest/gtest.h>
#include <limits>

namespace amp {
namespace {

// One row holds the text, its decimal separator, the field's range, and the stored int16, or
// nullopt when the entry is refused.
struct TenthsCase {
    const char* text;
    char separator;
    EntryRange range;
    std::optional<std::int16_t> stored;
};

TEST(Entry, TenthsFieldsCheckTheRangeOnTheTypedNumberThenTruncate) {
    // The range is checked before truncation toward zero. "12.1" is refused even though its tenths
    // would be 121, "11.97" passes and stores 119, and "-0.05" stores 0. Surrounding spaces, a
    // plus sign, an exponent and a missing leading digit are all accepted.
    const TenthsCase cases[] = {
        {"12", '.', kOutputLevelRange, 120},
        {"11.97", '.', kOutputLevelRange, 119},
        {"12.1", '.', kOutputLevelRange, std::nullopt},
        {"-70", '.', kOutputLevelRange, -700},
        {"-70.01", '.', kOutputLevelRange, std::nullopt},
        {"-0.05", '.', kOutputLevelRange, 0},
        {"-12.34", '.', kOutputLevelRange, -123},
        {"0.1", '.', kInputLevelRange, std::nullopt},
        {"-4,35", ',', kEqGainRange, -43},
        {"15,0", ',', kEqGainRange, 150},
        {"0,1", ',', kAttackRange, 1},
        {"0,09", ',', kAttackRange, std::nullopt},
        {"1000", ',', kReleaseRange, 10000},
        {" 5 ", '.', kOutputLevelRange, 50},
        {"+5", '.', kOutputLevelRange, 50},
        {"1e1", '.', kOutputLevelRange, 100},
        {"-.5", '.', kOutputLevelRange, -5},
    };
    for (const TenthsCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseTenthsEntry(c.text, c.separator, c.range), c.stored);
    }
}

// Refused inputs include empty or blank text, the other separator, two separators, units, doubled
// signs, incomplete exponents, inf, nan, and a number such as 1e999 that overflows a double.
TEST(Entry, TextThatIsNoNumberFails) {
    for (const char* t :
         {"", " ", "abc", "1.5", "1,5,0", "5dB", "--5", "1e", "e5", "inf", "nan", "1e999"}) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(parseDecimal(t, ',')) << t;
    }
    EXPECT_EQ(parseDecimal("1.5", '.'), 1.5);
}

// Stored = (dBu - 21) x 10, so 11.2 gives -98 and -80.0 gives -1010. Entries are accepted from
// -80.0 up to 22.0.
TEST(Entry, ThresholdIsStoredAsTenthsAbove21Dbu) {
    struct Case {
        const char* text;
        std::optional<std::int16_t> stored;
    };
    for (const Case c : {Case{"-80.0", -1010}, Case{"22.0", 10}, Case{"11.2", -98}, Case{"21", 0},
                         Case{"15.3", -57}, Case{"0", -210}, Case{"22.1", std::nullopt},
                         Case{"-80.1", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseThresholdEntry(c.text, '.'), c.stored);
    }
}

TEST(Entry, QIsStoredInHundredths) {
    struct Case {
        const char* text;
        std::optional<std::uint16_t> stored;
    };
    // 0.29 x 100 and 0.57 x 100 fall just short of 29 and 57 in binary; they store what was
    // typed, as does 15.3 dBu above ((15.3 - 21) x 10 is -56.99999999999999).
    for (const Case c :
         {Case{"0,7", 70}, Case{"0,29", 29}, Case{"0,57", 57}, Case{"20", 2000}, Case{"0,01", 1},
          Case{"0,005", std::nullopt}, Case{"20,01", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseQEntry(c.text, ','), c.stored);
    }
}

// The text is read as an integer, not a decimal, so "1000.0" fails. The range 10 to 24000 is
// checked on the full number before it is narrowed to 16 bits.
TEST(Entry, FrequencyIsAPlainIntegerWithinTheRange) {
    struct Case {
        const char* text;
        std::optional<std::uint16_t> stored;
    };
    // 65546 would be 10 in 16 bits; it is refused as the out-of-range number it is.
    for (const Case c :
         {Case{"10", 10}, Case{"24000", 24000}, Case{"+440", 440}, Case{"9", std::nullopt},
          Case{"24001", std::nullopt}, Case{"65546", std::nullopt}, Case{"-65526", std::nullopt},
          Case{"99999999999999999999", std::nullopt}, Case{"1000.0", std::nullopt},
          Case{"", std::nullopt}, Case{"-", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseFrequencyEntry(c.text), c.stored);
    }
}

// The encoders clamp instead of wrapping: far too high tenths become the int16 maximum, far too
// low thresholds the int16 minimum, and a negative Q becomes 0 in its unsigned field.
TEST(Entry, StoredValuesBeyondTheFieldAreHeldAtItsEnds) {
    EXPECT_EQ(encodeTenths(1e9), std::numeric_limits<std::int16_t>::max());
    EXPECT_EQ(encodeThreshold(-1e9), std::numeric_limits<std::int16_t>::min());
    EXPECT_EQ(encodeQ(-3), 0);
}

TEST(NumberText, PatternsRoundToTheirLastPlaceAndDropOptionalZeros) {
    struct Case {
        double value;
        const char* pattern;
        char separator;
        const char* shown;
    };
    // In a pattern, '0' is a required digit and '#' an optional one, so "#0.0#" shows 0.125 as
    // 0.13 and 5.0 as 5,0. Integer digits are never cut (1000.0 under "##0.0"), and a value that
    // rounds to zero loses its minus sign.
    const Case cases[] = {
        {0.7000000000000001, "#0.0#", '.', "0.7"},
        {5.0, "#0.0#", ',', "5,0"},
        {0.125, "#0.0#", '.', "0.13"},
        {11.2, "##0.0", ',', "11,2"},
        {-0.04, "##0.0", '.', "0.0"},
        {-100.0, "###0.0", '.', "-100.0"},
        {1000.0, "##0.0", '.', "1000.0"},
        {7.0, "###00", '.', "07"},
        {24000.0, "###00", '.', "24000"},
        {10.289999998, "##0.0##", '.', "10.29"},
        {0.9932708, "##0.0##", ',', "0,993"},
        {246.99999999, "###0.00", ',', "247,00"},
        {0.0, "#####0", '.', "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(formatNumber(c.value, c.pattern, c.separator), c.shown);
    }
}

} // namespace
} // namespace amp
