/*
 * Checks the fixed fields of the memory image. A 32-byte name and 16-byte labels carry no
 * terminator when full. Shorter text gets a terminator without clearing later bytes, and header
 * values are little-endian.
 */
#include "MemoryImage.h"

#include <gtest/gtest.h>

using amp::MemoryImage;

TEST(MemoryImage, NameOf40CharactersKeepsFirst32WithoutTerminator) {
    MemoryImage m;
    m.bytes[MemoryImage::kInputEq] = 0x7F; // first byte after the name field
    m.setName("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd");
    EXPECT_EQ(m.name(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    EXPECT_EQ(m.bytes[MemoryImage::kInputEq], 0x7F);
}

TEST(MemoryImage, ShortNameIsTerminatedAndLaterBytesKept) {
    MemoryImage m;
    m.setName("0123456789");
    m.setName("ab");
    EXPECT_EQ(m.name(), "ab");
    EXPECT_EQ(m.bytes[MemoryImage::kName + 2], 0);
    // '3' is left over from the earlier ten-character name, because only the terminator after ab
    // is written.
    EXPECT_EQ(m.bytes[MemoryImage::kName + 3], '3');
}

TEST(MemoryImage, LabelOf16BytesNeverReadsIntoTheNext) {
    MemoryImage m;
    m.setLabel(0, "0123456789ABCDEF");
    m.setLabel(1, "next");
    EXPECT_EQ(m.label(0), "0123456789ABCDEF");
    EXPECT_EQ(m.label(1), "next");
}

TEST(MemoryImage, HeaderFieldsAreLittleEndian) {
    MemoryImage m;
    m.setRouting(0x00008421);
    // -120 is 0xFF88 as 16 bits, so input level 3 is stored as 0x88 at byte 990 and 0xFF at byte
    // 991. Routing 0x8421 sits in bytes 2 and 3.
    m.setInputLevel(3, -120);
    EXPECT_EQ(m.bytes[2], 0x21);
    EXPECT_EQ(m.bytes[3], 0x84);
    EXPECT_EQ(m.bytes[990], 0x88);
    EXPECT_EQ(m.bytes[991], 0xFF);
    EXPECT_EQ(m.routing(), 0x00008421u);
    EXPECT_EQ(m.inputLevel(3), -120);
}
