/*
 * Checks StatusRecord, a 50-byte status layout read from a datagram. The layout holds four
 * little-endian float signal levels, four float limiter values, four 16-bit currents, four
 * protection bytes, four temperatures, a standby byte and an amplifier index. fromDatagram needs
 * at least 50 bytes and keeps the first 50. Further tests cover the valid temperature range and
 * truncateReading, which turns a float into a bounded integer.
 */
#include "StatusRecord.h"

#include <array>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using amp::StatusRecord;

namespace {

TEST(StatusRecord, DefaultBytes) {
    // In the defaults, each level is -120.0f, limiters and currents are zero, standby is 1, and
    // the index is 255, which equals kIgnoredIndex.
    std::array<std::uint8_t, 50> expected{};
    for (std::size_t ch = 0; ch < 4; ++ch) {
        expected[4 * ch + 2] = 0xF0; // -120.0f is 0xC2F00000
        expected[4 * ch + 3] = 0xC2;
    }
    expected[48] = 1;
    expected[49] = 255;
    const StatusRecord r = StatusRecord::defaults();
    EXPECT_EQ(r.bytes, expected);
    EXPECT_FLOAT_EQ(r.signalLevel(3), -120.0f);
    EXPECT_TRUE(r.standby());
    EXPECT_EQ(r.ampIndex(), StatusRecord::kIgnoredIndex);
}

TEST(StatusRecord, DecodesHandWrittenRecord) {
    // clang-format off
    const std::vector<std::uint8_t> d = {
        0x9A, 0x99, 0x33, 0xC2,  0x00, 0x00, 0x48, 0x41,  0, 0, 0, 0,  0x00, 0x00, 0xF0, 0xC2, // levels
        0x00, 0x00, 0x20, 0x40,  0, 0, 0, 0,  0, 0, 0, 0,  0x00, 0x00, 0xC8, 0x41,             // limiters
        0x12, 0x34,  0x00, 0xFF,  0xFF, 0x00,  0, 0,                                           // currents
        0, 1, 0, 200,                                                                          // protection
        5, 6, 149, 150,                                                                        // temperatures
        0,                                                                                     // standby
        3,                                                                                     // index
        0xAB, 0xCD,                                                                            // extra bytes
    };
    // clang-format on
    const auto r = StatusRecord::fromDatagram(d);
    ASSERT_TRUE(r);
    // The level floats are -44.9, 12.5, 0 and -120, and the limiter floats are 2.5, 0, 0 and 25,
    // all stored low byte first.
    EXPECT_FLOAT_EQ(r->signalLevel(0), -44.9f);
    EXPECT_FLOAT_EQ(r->signalLevel(1), 12.5f);
    EXPECT_FLOAT_EQ(r->signalLevel(3), -120.0f);
    EXPECT_FLOAT_EQ(r->limiterReduction(0), 2.5f);
    EXPECT_FLOAT_EQ(r->limiterReduction(3), 25.0f);
    // Currents are read high byte first, so 0x12, 0x34 gives 0x1234, unlike the little-endian
    // floats.
    EXPECT_EQ(r->current(0), 0x1234);
    EXPECT_EQ(r->current(1), 0x00FF);
    EXPECT_EQ(r->current(2), 0xFF00);
    // A protection byte of 200 counts as set, just like 1. The two extra bytes past 50 are
    // accepted but not kept in bytes.
    EXPECT_EQ((std::array{r->protection(0), r->protection(1), r->protection(2), r->protection(3)}),
              (std::array{false, true, false, true}));
    EXPECT_EQ(r->temperature(0), 5);
    EXPECT_EQ(r->temperature(3), 150);
    EXPECT_FALSE(r->standby());
    EXPECT_EQ(r->ampIndex(), 3);
    EXPECT_TRUE(std::equal(r->bytes.begin(), r->bytes.end(), d.begin()));
}

TEST(StatusRecord, DatagramShorterThanFiftyBytesIsNotARecord) {
    EXPECT_FALSE(StatusRecord::fromDatagram(std::vector<std::uint8_t>(49, 1)));
    EXPECT_TRUE(StatusRecord::fromDatagram(std::vector<std::uint8_t>(50, 1)));
}

TEST(StatusRecord, TemperatureReadingRange) {
    // Only values from 6 to 149 inclusive count as a reading; 5 and 150 lie just outside that
    // range.
    for (const auto& [value, reading] :
         {std::pair{0, false}, {5, false}, {6, true}, {149, true}, {150, false}, {255, false}})
        EXPECT_EQ(StatusRecord::isTemperatureReading(static_cast<std::uint8_t>(value)), reading)
            << value;
}

TEST(StatusRecord, TruncateReadingIsTowardZeroAndDefinedForAnyFloat) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Values truncate toward zero and clamp to ±1000, and NaN gives -1000.
    const std::pair<float, int> cases[] = {
        {-44.9f, -44}, {-45.0f, -45}, {-78.9f, -78},
        {2.99f, 2},    {0.0f, 0},     {inf, 1000},
        {-inf, -1000}, {1e30f, 1000}, {std::numeric_limits<float>::quiet_NaN(), -1000},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(amp::truncateReading(value), expected) << value;
}

} // namespace
