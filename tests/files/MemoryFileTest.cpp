/*
 * Runs the memory file reader and writer against real files in a per-test temporary folder. A
 * written image is exactly 1024 bytes and reads back equal, every other length is refused as
 * WrongSize, and paths that cannot be opened or written give CannotOpen or false.
 */
#include "MemoryFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace amp {
namespace {

class MemoryFileTest : public ::testing::Test {
protected:
    // The process id in the folder name keeps test programs running at the same time out of each
    // other's files.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("memfile-" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string file(const char* name) const { return (dir / name).string(); }
    void writeBytes(const std::string& path, std::size_t n) const {
        std::ofstream out(path, std::ios::binary);
        for (std::size_t i = 0; i < n; ++i)
            out.put(static_cast<char>(i * 7));
    }
};

TEST_F(MemoryFileTest, SavedRecordReadsBackByteForByte) {
    MemoryImage image;
    // Each byte differs from its neighbours (i*31+5, wrapping at 256), so a shifted or reordered
    // byte breaks the comparison.
    for (std::size_t i = 0; i < image.bytes.size(); ++i)
        image.bytes[i] = static_cast<std::uint8_t>(i * 31 + 5);
    ASSERT_TRUE(writeMemoryFile(file("a.mem"), image));
    EXPECT_EQ(std::filesystem::file_size(file("a.mem")), 1024u);
    MemoryFileRead read = readMemoryFile(file("a.mem"));
    EXPECT_EQ(read.status, MemoryFileStatus::Ok);
    EXPECT_EQ(read.image, image);
}

TEST_F(MemoryFileTest, FilesOfAnotherLengthAreRefusedWhole) {
    for (std::size_t size : {std::size_t{0}, std::size_t{100}, std::size_t{1023}, std::size_t{1025},
                             std::size_t{65536}}) {
        writeBytes(file("x.mem"), size);
        EXPECT_EQ(readMemoryFile(file("x.mem")).status, MemoryFileStatus::WrongSize) << size;
    }
}

TEST_F(MemoryFileTest, OpenFailuresAreReported) {
    EXPECT_EQ(readMemoryFile(file("missing.mem")).status, MemoryFileStatus::CannotOpen);
    EXPECT_EQ(readMemoryFile(dir.string()).status, MemoryFileStatus::CannotOpen);
    EXPECT_FALSE(writeMemoryFile(file("no/such/folder.mem"), MemoryImage{}));
    // /dev/full opens but fails every write, so this case needs the writer to check its writes and
    // not just the open.
    EXPECT_FALSE(writeMemoryFile("/dev/full", MemoryImage{}));
}

} // namespace
} // namespace amp
