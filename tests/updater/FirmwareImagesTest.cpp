// Firmware image preparation: scrambling, the prepared file, bit reversal, the DSP area and the
// first library record.
#include "FirmwareImages.h"

#include "ScrambleKey.h"
#include "TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <numeric>

namespace amp {
namespace {

// Index 168 is XORed with key byte 0, so the key repeats every 168 bytes. Scrambling twice
// restores the image, and an empty image stays empty.
TEST(McuImage, ScramblingUsesTheKeyCyclicallyAndIsItsOwnInverse) {
    std::vector<std::uint8_t> image(400);
    std::iota(image.begin(), image.end(), std::uint8_t{0});
    std::vector<std::uint8_t> s = image;
    scrambleMcuImage(s);
    EXPECT_EQ(s[0], image[0] ^ static_cast<std::uint8_t>(kScrambleKey[0]));
    EXPECT_EQ(s[167], image[167] ^ static_cast<std::uint8_t>(kScrambleKey[167]));
    EXPECT_EQ(s[168], image[168] ^ static_cast<std::uint8_t>(kScrambleKey[0]));
    EXPECT_NE(s, image);
    scrambleMcuImage(s);
    EXPECT_EQ(s, image);

    std::vector<std::uint8_t> empty;
    scrambleMcuImage(empty);
    EXPECT_TRUE(empty.empty());
}

// The file on disk holds the scrambled image: scrambling what is read back gives the original. The
// owner deletes the file when it is destroyed.
TEST(McuImage, ThePreparedFileLivesAsLongAsItsOwner) {
    test::TempDir dir;
    const std::filesystem::path path = dir.path() / firmware::kPreparedMcuImage;
    const std::vector<std::uint8_t> image = {1, 2, 3, 4, 5};
    {
        PreparedMcuImage prepared;
        ASSERT_TRUE(prepared.create(path, image));
        auto bytes = readWholeFile(path);
        ASSERT_TRUE(bytes);
        ASSERT_EQ(bytes->size(), image.size());
        scrambleMcuImage(*bytes);
        EXPECT_EQ(*bytes, image);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    {
        PreparedMcuImage prepared;
        ASSERT_TRUE(prepared.create(path, {}));
        EXPECT_EQ(std::filesystem::file_size(path), 0u) << "an empty image, an empty file";
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    PreparedMcuImage unwritable;
    // create fails when the target folder does not exist.
    EXPECT_FALSE(unwritable.create(dir.path() / "no/such/folder/x", image));
}

TEST(DspImage, BitsAreReversed) {
    EXPECT_EQ(reverseBits(0x01), 0x80);
    // 0x12 is 00010010, which reversed is 01001000, or 0x48.
    EXPECT_EQ(reverseBits(0x12), 0x48);
    EXPECT_EQ(reverseBits(0xFF), 0xFF);
    EXPECT_EQ(reverseBits(0x00), 0x00);
    EXPECT_EQ(reverseBits(0xF0), 0x0F);
}

// The area is 131072 bytes in 512 pages of 256. Address 999 is page 3 (768 bytes) plus 231. Bytes
// past the file are 0xFF.
TEST(DspImage, TheAreaHoldsTheFileThenErasedFlash) {
    const std::vector<std::uint8_t> file(1000, 0x12);
    const auto area = prepareDspArea(file);
    ASSERT_TRUE(area);
    ASSERT_EQ(area->bytes.size(), 131072u);
    EXPECT_EQ(area->bytes[0], 0x48);
    EXPECT_EQ(area->bytes[999], 0x48);
    EXPECT_EQ(area->bytes[1000], 0xFF);
    EXPECT_EQ(area->bytes[131071], 0xFF);
    EXPECT_EQ(area->page(3)[231], 0x48); // address 999
    EXPECT_EQ(area->page(3)[232], 0xFF);
    EXPECT_EQ(DspImageArea::kPages, 512u);

    // A file exactly the flash size is accepted; one byte more is refused.
    EXPECT_TRUE(prepareDspArea(std::vector<std::uint8_t>(131072, 0)));
    EXPECT_FALSE(prepareDspArea(std::vector<std::uint8_t>(131073, 0)))
        << "an image longer than the flash is refused";
}

// The record is filled with 0xAA first, so any byte left unchanged by the copy still reads 0xAA.
TEST(Library, TheFirstRecordOverTheOldOne) {
    MemoryImage record;
    record.bytes.fill(0xAA);
    takeFirstLibraryRecord(std::vector<std::uint8_t>(512, 0x01), record);
    EXPECT_EQ(record.bytes[511], 0x01);
    EXPECT_EQ(record.bytes[512], 0xAA) << "a short file leaves the rest";
    std::vector<std::uint8_t> library(64 * 1024, 0x02);
    // The marker at library offset 1024 shows that record byte 1023 comes from library byte 1023,
    // with the offsets unshifted.
    library[1024] = 0x03;
    takeFirstLibraryRecord(library, record);
    EXPECT_EQ(record.bytes[1023], 0x02);
}

// The start folder wins when it holds any of the three firmware names. Otherwise the installed
// folder is used if it holds one; otherwise it is start.
TEST(Files, TheFirmwareFolderIsTheStartFolderWhenItHoldsAnyFileElseTheInstalledOne) {
    struct Case {
        std::vector<std::string> inStart, inInstalled;
        bool installedExists;
        bool expectInstalled;
    };
    const Case cases[] = {
        {{}, {"mcu240.hex", "dsp240.bin", "init.lbr"}, true, true}, // menu start, home folder
        {{"dsp240.bin"}, {"mcu240.hex", "dsp240.bin", "init.lbr"}, true, false},
        {{"init.lbr"}, {"dsp240.bin"}, true, false},
        {{"mcu240.hex"}, {}, true, false},
        {{}, {"init.lbr"}, true, true},
        {{}, {}, true, false},  // nothing anywhere: reported where the program started
        {{}, {}, false, false}, // a build folder: no installed folder at all
        {{"notes.txt"}, {"dsp240.bin"}, true, true},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const auto start = dir.path() / "start";
        const auto installed = dir.path() / "share" / "ampflash" / "firmware";
        std::filesystem::create_directories(start);
        if (c.installedExists) std::filesystem::create_directories(installed);
        // Each file is a single byte, since only presence is tested.
        for (const auto& f : c.inStart)
            dir.write("start/" + f, {1});
        for (const auto& f : c.inInstalled)
            dir.write("share/ampflash/firmware/" + f, {1});
        EXPECT_EQ(chooseFirmwareFolder(start, installed), c.expectInstalled ? installed : start)
            << c.inStart.size() << " in start, " << c.inInstalled.size() << " installed";
    }
    // A folder named like a firmware file does not count.
    test::TempDir dir;
    // A directory named dsp240.bin in start is not a firmware file, so the installed folder is
    // chosen.
    std::filesystem::create_directories(dir.path() / "start" / "dsp240.bin");
    std::filesystem::create_directories(dir.path() / "installed");
    dir.write("installed/dsp240.bin", {1});
    EXPECT_EQ(chooseFirmwareFolder(dir.path() / "start", dir.path() / "installed"),
              dir.path() / "installed");
}

TEST(Files, MissingFileReadsAsNothing) {
    // A path that does not exist gives an empty optional.
    EXPECT_FALSE(readWholeFile("/nonexistent/dsp240.bin"));
}

} // namespace
} // namespace amp
