// The updater's own frames against bytes written out by hand.
#include "FlashFrames.h"

#include "Commands.h"
#include "HexBytes.h"

#include <gtest/gtest.h>
#include <numeric>
#include <string>
#include <vector>

namespace amp {
namespace {

using test::hex;

// The first n bytes of the frame, for comparing against a hand-written prefix.
std::vector<std::uint8_t> head(const CommandFrame& f, std::size_t n) {
    return {f.bytes.begin(), f.bytes.begin() + static_cast<std::ptrdiff_t>(n)};
}

// A frame full of 0xAA shows which bytes a builder wrote.
CommandFrame dirty() {
    CommandFrame f;
    f.bytes.fill(0xAA);
    return f;
}

TEST(UpdaterFrames, FactoryRecordLockAndNameOwnTheirBytes) {
    CommandFrame f = dirty();
    buildWriteFactoryRecord(f, FactoryRecord{});
    // A default factory record writes bytes 0 to 10; byte 11 keeps the filler.
    EXPECT_EQ(head(f, 12), hex("04 00 23 | 01 07 10 00 06 06 06 06 | AA"));

    f = dirty();
    buildSetLock(f, true, "abcde");
    // Byte 3 is 0x40 when locking and 0xFF when unlocking. The password field is 8 bytes, so
    // "1234567890" is cut to 8.
    EXPECT_EQ(head(f, 13), hex("04 00 29 40 | 61 62 63 64 65 00 00 00 | AA"))
        << "a 5-character password, then zeros to byte 11";
    f = dirty();
    buildSetLock(f, false, "1234567890");
    EXPECT_EQ(head(f, 13), hex("04 00 29 FF | 31 32 33 34 35 36 37 38 | AA"));

    f = dirty();
    const std::string forty(40, 'N');
    buildSetDeviceName(f, forty);
    // Command 0x1B, then 32 name bytes at offsets 3 to 34.
    EXPECT_EQ(f.bytes[2], 0x1B);
    for (std::size_t i = 3; i < 35; ++i)
        EXPECT_EQ(f.bytes[i], 'N') << i;
    EXPECT_EQ(f.bytes[35], 0xAA) << "the first 32 bytes, no terminating zero";

    f = dirty();
    buildRequestSensors(f);
    EXPECT_EQ(head(f, 4), hex("04 00 2A AA"));
}

TEST(UpdaterFrames, FlashFramesCarryTheAddressLowByteFirst) {
    FlashFrame f;
    f.bytes.fill(0xAA);
    buildSetFlashAccess(f, true);
    EXPECT_EQ(std::vector<std::uint8_t>(f.bytes.begin(), f.bytes.begin() + 7),
              hex("11 00 01 00 00 00 00"));
    buildSetFlashAccess(f, false);
    EXPECT_EQ(f.bytes[2], 0);

    std::array<std::uint8_t, 256> page{};
    std::iota(page.begin(), page.end(), std::uint8_t{0});
    // The address 0x012345 is sent as 45 23 01, then a zero byte. The page starts at offset 6.
    buildWriteFlashPage(f, 0x012345, page);
    EXPECT_EQ(std::vector<std::uint8_t>(f.bytes.begin(), f.bytes.begin() + 9),
              hex("12 00 45 23 01 00 | 00 01 02"));
    // Offset 261 is page byte 255, which holds 0xFF.
    EXPECT_EQ(f.bytes[261], 0xFF);

    buildEraseFlashSector(f, 0xFE0000);
    EXPECT_EQ(std::vector<std::uint8_t>(f.bytes.begin(), f.bytes.begin() + 7),
              hex("13 00 00 00 FE 00 00"));
    // The erase zeroes the page area that the previous page write filled.
    EXPECT_EQ(f.bytes[261], 0) << "an erase carries no stale page";
}

} // namespace
} // namespace amp
