/*
 * Checks crc16 against fixed results and checks that it can resume from a previous value.
 */
#include "Crc16.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string_view>
#include <vector>

namespace {

std::vector<std::uint8_t> bytesOf(std::string_view s) {
    return {s.begin(), s.end()};
}

struct CrcCase {
    const char* what;
    std::vector<std::uint8_t> data;
    std::uint16_t crc;
};

TEST(Crc16, PublishedAndKnownValues) {
    std::vector<std::uint8_t> ramp;
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 256; ++i)
            ramp.push_back(static_cast<std::uint8_t>(i));
    // The empty case shows the default starting value is 0xFFFF. The 1024 zero bytes give 0xB76F,
    // the same CRC the memory data test expects for an all-zero image.
    const CrcCase cases[] = {
        {"check string", bytesOf("123456789"), 0x29B1},
        {"empty keeps the initial value", {}, 0xFFFF},
        {"one byte", bytesOf("A"), 0xB915},
        {"1024 zero bytes", std::vector<std::uint8_t>(1024, 0), 0xB76F},
        {"every byte value four times", ramp, 0x758F},
    };
    for (const auto& c : cases)
        EXPECT_EQ(amp::crc16(c.data), c.crc) << c.what;
}

TEST(Crc16, FeedingInPiecesContinuesFromTheGivenValue) {
    const auto data = bytesOf("123456789");
    const auto head = std::span<const std::uint8_t>(data).first(4);
    const auto tail = std::span<const std::uint8_t>(data).subspan(4);
    // The second argument is the running value, so feeding the first 4 bytes and then the other 5
    // matches a single pass. Starting from 0 gives a different result.
    EXPECT_EQ(amp::crc16(tail, amp::crc16(head)), 0x29B1);
    EXPECT_NE(amp::crc16(data, 0x0000), 0x29B1);
}

} // namespace
