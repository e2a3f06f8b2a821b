/*
 * Checks MemoryData, which appends a two-byte CRC to a 1024-byte memory image. read gives the
 * image back only when both the length and the CRC match.
 */
#include "MemoryData.h"

#include <gtest/gtest.h>
#include <vector>

using amp::MemoryData;
using amp::MemoryImage;

namespace {

MemoryImage patterned() {
    MemoryImage m;
    // i * 7 + 3 wraps modulo 256, so neighbouring bytes differ and a lost or moved byte changes
    // the data.
    for (std::size_t i = 0; i < m.bytes.size(); ++i)
        m.bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return m;
}

TEST(MemoryData, CrcOfZeroRecordTravelsLowByteFirst) {
    const MemoryData d = MemoryData::fromImage(MemoryImage{});
    ASSERT_EQ(d.bytes.size(), 1026u);
    // An all-zero image has CRC 0xB76F, stored as 0x6F then 0xB7, so swapping the two bytes must
    // fail the check.
    EXPECT_EQ(d.bytes[1024], 0x6F);
    EXPECT_EQ(d.bytes[1025], 0xB7);
    EXPECT_EQ(MemoryData::read(d.bytes), MemoryImage{});

    MemoryData swapped = d;
    std::swap(swapped.bytes[1024], swapped.bytes[1025]);
    EXPECT_FALSE(MemoryData::read(swapped.bytes));
}

TEST(MemoryData, RoundTripKeepsEveryByte) {
    const MemoryImage m = patterned();
    const MemoryData d = MemoryData::fromImage(m);
    EXPECT_TRUE(std::equal(m.bytes.begin(), m.bytes.end(), d.bytes.begin()));
    const auto back = MemoryData::read(d.bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, m);
}

TEST(MemoryData, RejectsWrongLengthsAndDamage) {
    const MemoryData good = MemoryData::fromImage(patterned());
    std::vector<std::uint8_t> bytes(good.bytes.begin(), good.bytes.end());

    // Only exactly 1026 bytes are accepted; 1025 and 1027 are one byte short or one byte long.
    for (const std::size_t length : {0u, 2u, 1024u, 1025u, 1027u, 8192u}) {
        std::vector<std::uint8_t> d = bytes;
        d.resize(length, 0);
        EXPECT_FALSE(MemoryData::read(d)) << "length " << length;
    }
    // The flips cover the first, a middle and the last data byte, plus both CRC bytes.
    for (const std::size_t at : {0u, 511u, 1023u, 1024u, 1025u}) {
        std::vector<std::uint8_t> d = bytes;
        d[at] ^= 0x01;
        EXPECT_FALSE(MemoryData::read(d)) << "bit flipped in byte " << at;
    }
}

} // namespace
