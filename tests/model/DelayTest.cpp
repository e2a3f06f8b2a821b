/*
 * Tests the delay conversions. A typed entry in milliseconds, metres, feet or samples becomes a
 * sample count held between zero and a channel's maximum. Counts are shown back in a unit with its
 * own number pattern. Entry text is parsed with a given decimal separator before the same
 * conversion.
 */
#include "Delay.h"

#include "Entry.h"

#include <gtest/gtest.h>

namespace amp {
namespace {

TEST(Delay, EntriesBecomeSamplesLimitedAsUnsigned) {
    struct Case {
        double entry;
        DelayUnit unit;
        std::uint32_t max;
        std::uint32_t samples;
    };
    // The table fixes the limits: -1 samples gives 1440 under kOutputDelayMax and 11856 under
    // kInputDelayMax. Milliseconds are scaled by 96, truncated and then halved. For example, 10.5
    // ms gives 1008 and then 504, 30 ms gives exactly 1440, and 31 ms is held at 1440.
    const Case cases[] = {
        {31, DelayUnit::Milliseconds, kOutputDelayMax, 1440},
        {30, DelayUnit::Milliseconds, kOutputDelayMax, 1440},
        {10.5, DelayUnit::Milliseconds, kOutputDelayMax, 504},
        {0.03, DelayUnit::Milliseconds, kOutputDelayMax, 1}, // trunc(2.88) = 2, halved
        {300, DelayUnit::Milliseconds, kInputDelayMax, 11856},
        {1, DelayUnit::Meters, kOutputDelayMax, 139},
        {1, DelayUnit::Feet, kOutputDelayMax, 42},
        {500, DelayUnit::Samples, kInputDelayMax, 500},
        {500.9, DelayUnit::Samples, kInputDelayMax, 500},
        {1439.99, DelayUnit::Samples, kOutputDelayMax, 1439},
        // Negative entries read as huge unsigned numbers, hence the maximum.
        {-1, DelayUnit::Samples, kOutputDelayMax, 1440},
        {-0.5, DelayUnit::Milliseconds, kInputDelayMax, 11856},
        {-0.001, DelayUnit::Milliseconds, kOutputDelayMax, 0}, // truncates to zero first
        // Counts beyond 32 bits are held at the maximum, never wrapped to a small count.
        {4294967297.0, DelayUnit::Samples, kOutputDelayMax, 1440},
        {1e300, DelayUnit::Feet, kInputDelayMax, 11856},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entry << " unit " << int(c.unit));
        EXPECT_EQ(delaySamples(c.entry, c.unit, c.max), c.samples);
    }
}

// Each unit keeps its own number of places: 247,00 ms, 0.993 m, 10.29 m with its third zero
// dropped, and a plain 500 samples. The separator argument stands where the point would.
TEST(Delay, ShownInTheChosenUnitWithItsPattern) {
    struct Case {
        std::uint32_t samples;
        DelayUnit unit;
        char separator;
        const char* shown;
    };
    const Case cases[] = {
        {11856, DelayUnit::Milliseconds, ',', "247,00"},
        {1440, DelayUnit::Milliseconds, '.', "30.00"},
        {0, DelayUnit::Milliseconds, '.', "0.00"},
        {139, DelayUnit::Meters, '.', "0.993"},
        {1440, DelayUnit::Meters, '.', "10.29"},
        {42, DelayUnit::Feet, ',', "0,985"},
        {500, DelayUnit::Samples, ',', "500"},
        {0, DelayUnit::Samples, '.', "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(delayText(c.samples, c.unit, c.separator), c.shown);
    }
}

// Only text that is no number fails. "2.5" is refused when ',' is the separator, while "-1" still
// succeeds and is held at the maximum like a typed entry.
TEST(Delay, EntryTextFailsOnlyWhenItIsNoNumber) {
    EXPECT_EQ(parseDelayEntry("300", '.', DelayUnit::Milliseconds, kInputDelayMax), 11856u);
    EXPECT_EQ(parseDelayEntry("-1", '.', DelayUnit::Samples, kOutputDelayMax), 1440u);
    EXPECT_EQ(parseDelayEntry("2,5", ',', DelayUnit::Milliseconds, kOutputDelayMax), 120u);
    EXPECT_FALSE(parseDelayEntry("2.5", ',', DelayUnit::Milliseconds, kOutputDelayMax));
    EXPECT_FALSE(parseDelayEntry("ms", '.', DelayUnit::Milliseconds, kOutputDelayMax));
}

} // namespace
} // namespace amp
