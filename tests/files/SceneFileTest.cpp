/*
 * Pins the byte layout of the scene format and checks encode, decode and the file reader. The
 * encoding is 1153 bytes: 32 slots of 28 bytes, then a 256-byte comment at 896 and a count byte at
 * 1152. Each slot is an 18-byte key, then x at offset 20 and y at offset 24, both little-endian
 * int32.
 */
#include "SceneFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace amp {
namespace {

// The key is zero-filled first, so whatever follows the copied text within the 18 bytes reads as
// NUL.
SceneEntry entry(const std::string& mac, std::int32_t x, std::int32_t y) {
    SceneEntry e;
    e.key.fill(0);
    std::copy(mac.begin(), mac.end(), e.key.begin());
    e.x = x;
    e.y = y;
    return e;
}

TEST(SceneFile, LayoutOfThreeSavedSlots) {
    Scene scene;
    scene.entries[0] = entry("0A.53.49.4D.00.01", 20, 80);
    scene.entries[1] = entry("0A.53.49.4D.00.02", 330, -5);
    scene.entries[2] = entry("0A.53.49.4D.00.03", -1000, 750);
    scene.comment = "Hall A";
    scene.count = 3;
    const SceneBytes bytes = encodeScene(scene);
    EXPECT_EQ(bytes.size(), 1153u);
    EXPECT_EQ(std::string(bytes.begin() + 28, bytes.begin() + 45), "0A.53.49.4D.00.02");
    EXPECT_EQ(bytes[28 + 17], 0);
    EXPECT_EQ(bytes[28 + 20], 0x4A); // 330 = 0x014A
    EXPECT_EQ(bytes[28 + 21], 0x01);
    EXPECT_EQ(bytes[28 + 24], 0xFB); // -5
    EXPECT_EQ(bytes[28 + 27], 0xFF);
    // Slot 3, never saved.
    EXPECT_EQ(std::string(bytes.begin() + 84, bytes.begin() + 102), "00.00.00.00.00.00\n");
    // A never-saved slot holds 0xFF in its x field, not zeros.
    EXPECT_EQ(bytes[84 + 20], 0xFF);
    EXPECT_EQ(std::string(bytes.begin() + 896, bytes.begin() + 903), std::string("Hall A\0", 7));
    EXPECT_EQ(bytes[1152], 3);
    EXPECT_EQ(decodeScene(bytes), scene);
}

TEST(SceneFile, CommentFillsItsFieldAndCountIsHeld) {
    Scene scene;
    scene.comment = std::string(300, 'c');
    SceneBytes bytes = encodeScene(scene);
    // The comment is cut to its 256-byte field with no terminator byte, and 200 in the count byte
    // decodes as the slot count 32.
    EXPECT_EQ(bytes[896 + 255], 'c');
    bytes[1152] = 200;
    const Scene back = decodeScene(bytes);
    EXPECT_EQ(back.comment, std::string(256, 'c'));
    EXPECT_EQ(back.count, 32);
}

TEST(SceneFile, FilesShorterThanTheFormatAreRefusedAndChangeNothing) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("scene-" + std::to_string(::getpid()))).string();
    Scene saved;
    saved.entries[0] = entry("AA.BB.CC.DD.EE.01", 1, 2);
    saved.entries[1] = entry("AA.BB.CC.DD.EE.02", 3, 4);
    saved.count = 2;
    Scene before;
    before.entries[1] = entry("11.22.33.44.55.66", 7, 8);
    before.count = 5;
    // The sizes are empty, cut inside slot 1 (28 + 10), and one byte short. Each read fails and
    // leaves the scene as it was, so the reader must not fill it in as it goes.
    for (const std::uintmax_t size :
         {std::uintmax_t{0}, std::uintmax_t{28 + 10}, std::uintmax_t{Scene::kFileSize - 1}}) {
        ASSERT_TRUE(writeSceneFile(path, saved));
        std::filesystem::resize_file(path, size);
        Scene scene = before;
        EXPECT_FALSE(readSceneFile(path, scene)) << size;
        EXPECT_EQ(scene, before) << size;
    }
    // The whole format reads; bytes past it are not looked at.
    ASSERT_TRUE(writeSceneFile(path, saved));
    std::filesystem::resize_file(path, Scene::kFileSize + 100);
    Scene scene = before;
    ASSERT_TRUE(readSceneFile(path, scene));
    EXPECT_EQ(scene, saved);
    std::filesystem::remove(path);
    EXPECT_FALSE(readSceneFile(path, scene));
}

} // namespace
} // namespace amp
