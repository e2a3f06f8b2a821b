/*
 * Exercises the preset, library, memory and scene file functions on real files. It covers round
 * trips, short and missing files that leave the caller's data untouched, saves that fail part-way,
 * saves through symbolic links, pipes and devices, and cleanup of temporary files left by
 * interrupted saves. Each test works in its own folder named after the process id, and entries()
 * counts what is in it to prove no extra file was left. A library file is 64 records of 1024 bytes
 * in record order.
 */
#include "LibraryFile.h"
#include "MemoryFile.h"
#include "PresetFile.h"
#include "SceneFile.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace amp {
namespace {

namespace fs = std::filesystem;

class SettingFilesTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("setfiles-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    std::string file(const char* name) const { return (dir / name).string(); }
    // Byte i is i*13 plus seed, wrapping at 256; different seeds give different contents of the
    // same length.
    static std::vector<std::uint8_t> pattern(std::size_t n, int seed) {
        std::vector<std::uint8_t> v(n);
        for (std::size_t i = 0; i < n; ++i)
            v[i] = static_cast<std::uint8_t>(i * 13 + static_cast<std::size_t>(seed));
        return v;
    }
    static void writeRaw(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<std::uint8_t> readRaw(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // Reads the whole file, whatever its length, so a comparison also checks the size.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
    }
};

TEST_F(SettingFilesTest, PresetRoundTripAndLongerFileGivesItsFirstBlock) {
    std::array<std::uint8_t, kPresetSize> block{};
    const auto saved = pattern(kPresetSize, 1);
    std::copy(saved.begin(), saved.end(), block.begin());
    ASSERT_TRUE(writePresetFile(file("a.prs"), block));
    EXPECT_EQ(readRaw(file("a.prs")), saved);

    std::array<std::uint8_t, kPresetSize> read{};
    EXPECT_EQ(readPresetFile(file("a.prs"), read), ReadStatus::Ok);
    EXPECT_EQ(read, block);

    // The longer file yields its first kPresetSize bytes, with the rest left unread.
    auto longer = pattern(400, 9);
    writeRaw(file("long.prs"), longer);
    EXPECT_EQ(readPresetFile(file("long.prs"), read), ReadStatus::Ok);
    EXPECT_TRUE(std::equal(read.begin(), read.end(), longer.begin()));
}

TEST_F(SettingFilesTest, ShortOrMissingFilesChangeNothing) {
    std::array<std::uint8_t, kPresetSize> block{};
    block.fill(0x5A);
    const auto before = block;
    // Sizes from empty to one byte short all give TooShort, and the destination keeps its 0x5A
    // fill.
    for (std::size_t size : {std::size_t{0}, std::size_t{100}, kPresetSize - 1}) {
        writeRaw(file("short.prs"), pattern(size, 3));
        EXPECT_EQ(readPresetFile(file("short.prs"), block), ReadStatus::TooShort) << size;
        EXPECT_EQ(block, before);
    }
    EXPECT_EQ(readPresetFile(file("missing.prs"), block), ReadStatus::CannotOpen);
    EXPECT_EQ(readPresetFile(dir.string(), block), ReadStatus::CannotOpen);

    // The bank is kept on the heap; it holds 64 records of 1024 bytes.
    auto bank = std::make_unique<MemoryBank>();
    bank->record(5).bytes.fill(0x77);
    const MemoryBank kept = *bank;
    // Three records fall short of the 64 a library needs, so no record of the bank may change.
    writeRaw(file("three.lbr"), pattern(3 * 1024, 4));
    EXPECT_EQ(readLibraryFile(file("three.lbr"), *bank), ReadStatus::TooShort);
    EXPECT_EQ(readLibraryFile(file("none.lbr"), *bank), ReadStatus::CannotOpen);
    EXPECT_EQ(*bank, kept);
}

TEST_F(SettingFilesTest, LibraryHoldsTheRecordsInMemoryOrder) {
    auto bank = std::make_unique<MemoryBank>();
    for (int m = 0; m < MemoryBank::kRecords; ++m)
        bank->record(m).bytes.fill(static_cast<std::uint8_t>(m + 1));
    ASSERT_TRUE(writeLibraryFile(file("all.lbr"), *bank));
    const auto raw = readRaw(file("all.lbr"));
    ASSERT_EQ(raw.size(), 65536u);
    EXPECT_EQ(raw[0], 1);
    EXPECT_EQ(raw[1023], 1);
    EXPECT_EQ(raw[1024], 2);
    EXPECT_EQ(raw[63 * 1024 + 1023], 64);

    auto back = std::make_unique<MemoryBank>();
    EXPECT_EQ(readLibraryFile(file("all.lbr"), *back), ReadStatus::Ok);
    EXPECT_EQ(*back, *bank);
}

// A save that fails part-way (here: the file size limit is hit after 100 bytes) reports the
// failure, leaves the old file as it was and leaves no temporary file behind.
TEST_F(SettingFilesTest, FailedSaveKeepsTheOldFile) {
    const auto old = pattern(kPresetSize, 7);
    writeRaw(file("keep.prs"), old);
    ::chmod(file("keep.prs").c_str(), 0640);

    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // SIGXFSZ is ignored so that exceeding the size limit makes the write fail instead of ending
    // the process.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit drops to 100 bytes, so the later setrlimit can restore the saved values.
    small.rlim_cur = 100;
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::array<std::uint8_t, kPresetSize> block{};
    block.fill(0xEE);
    // The result is stored and the limit restored at once, so that nothing after this call runs
    // under the 100-byte limit.
    const bool written = writePresetFile(file("keep.prs"), block);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_EQ(readRaw(file("keep.prs")), old);
    // One entry in the folder means the failed save left no temporary file.
    EXPECT_EQ(entries(), 1u);

    // A save that succeeds keeps the file's permissions.
    ASSERT_TRUE(writePresetFile(file("keep.prs"), block));
    // The save keeps the 0640 set before the first save, not the default mode of a newly created
    // file.
    EXPECT_EQ(fs::status(file("keep.prs")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(entries(), 1u);
}

TEST_F(SettingFilesTest, SavesThroughALinkReplaceTheLinkedFile) {
    writeRaw(file("real.lbr"), pattern(10, 0));
    fs::create_symlink(file("real.lbr"), file("link.lbr"));
    auto bank = std::make_unique<MemoryBank>();
    bank->record(0).bytes.fill(3);
    // Writing through the link updates its target and leaves the link itself a link.
    ASSERT_TRUE(writeLibraryFile(file("link.lbr"), *bank));
    EXPECT_TRUE(fs::is_symlink(file("link.lbr")));
    EXPECT_EQ(fs::file_size(file("real.lbr")), 65536u);
    EXPECT_FALSE(writeLibraryFile(file("no/such/folder.lbr"), *bank));
    // A directory as the target is refused like a path in a folder that does not exist.
    EXPECT_FALSE(writeLibraryFile(dir.string(), *bank));
}

// A name typed into a file dialog can be a pipe or a device. A load refuses it at once (an
// open that waited for a writer would hang the program for good); a save refuses it too.
TEST_F(SettingFilesTest, PipesAndDevicesAreNeitherReadNorWritten) {
    const std::string pipe = file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ::alarm(20); // a read that blocks ends the test program instead of the test run
    // /dev/zero would supply bytes for any length, so its refusal cannot come from a short read.
    for (const std::string& path : {pipe, std::string("/dev/zero")}) {
        std::array<std::uint8_t, kPresetSize> block{};
        EXPECT_EQ(readPresetFile(path, block), ReadStatus::CannotOpen) << path;
        auto bank = std::make_unique<MemoryBank>();
        EXPECT_EQ(readLibraryFile(path, *bank), ReadStatus::CannotOpen) << path;
        EXPECT_EQ(readMemoryFile(path).status, MemoryFileStatus::CannotOpen) << path;
        Scene scene;
        EXPECT_FALSE(readSceneFile(path, scene)) << path;
    }
    // Writes into /dev/null succeed, so its refusal cannot come from a failed write.
    for (const std::string& path : {pipe, std::string("/dev/null")}) {
        EXPECT_FALSE(writePresetFile(path, std::array<std::uint8_t, kPresetSize>{})) << path;
        EXPECT_FALSE(writeMemoryFile(path, MemoryImage{})) << path;
        EXPECT_FALSE(writeSceneFile(path, Scene{})) << path;
    }
    ::alarm(0);
    // The pipe is still a pipe: no save replaced it with a regular file.
    EXPECT_TRUE(fs::is_fifo(pipe));
}

// A save cut off between writing its temporary file and the rename leaves a hidden file; the
// next save into that folder removes such files once no save can still finish them, and only
// those.
TEST_F(SettingFilesTest, NextSaveRemovesLeftoverTemporaryFiles) {
    // A child that exits at once and is reaped gives a process id whose process has ended.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child);
    const std::string live = std::to_string(::getpid());

    // Temporary names are a dot, the file name, .tmp-, the process id, a dash and a number. Only
    // names of that form are removed, and only when their process has ended or the file has gone
    // untouched for an hour.
    const std::vector<std::pair<std::string, bool>> files = {
        {".all.lbr.tmp-" + dead + "-3", false}, // its process has ended
        {".a.prs.tmp-" + live + "-0", true},    // a save in progress
        {".b.prs.tmp-" + live + "-1", false},   // its process runs, untouched for an hour
        {".notes.tmp-x1", true},                // other hidden files stay
        {"c.prs.tmp-" + dead + "-0", true},     // not hidden: not one of ours
        {".d.prs.tmp-" + dead + "-", true},
    };
    for (const auto& [name, kept] : files)
        writeRaw(file(name.c_str()), pattern(10, 1));
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(file(files[2].first.c_str()), hourAgo);
    // The unrelated hidden file is aged too, so its survival shows that age alone does not get a
    // file removed.
    fs::last_write_time(file(files[3].first.c_str()), hourAgo);

    ASSERT_TRUE(writePresetFile(file("new.prs"), std::array<std::uint8_t, kPresetSize>{}));
    for (const auto& [name, kept] : files)
        EXPECT_EQ(fs::exists(file(name.c_str())), kept) << name;
    EXPECT_TRUE(fs::exists(file("new.prs")));
}

TEST(SceneEntry, SavedKeyAndPosition) {
    struct Case {
        std::string mac;
        double x, y;
        std::string key; // 18 bytes
        std::int32_t wantX, wantY;
    };
    // Keys keep at most 17 characters and a NUL, padded with zeros. Positions drop their fraction
    // toward zero and saturate at the int32 limits, as 1e12 gives INT32_MAX.
    const Case cases[] = {
        {"0A.53.49.4D.00.01", 330.7, 80.2, std::string("0A.53.49.4D.00.01\0", 18), 330, 80},
        {"0A.53.49.4D.00.01.99", -12.9, 0.0, std::string("0A.53.49.4D.00.01\0", 18), -12, 0},
        {"AB", 1e12, -1e12, std::string("AB") + std::string(16, '\0'), INT32_MAX, INT32_MIN},
    };
    for (const Case& c : cases) {
        SceneEntry e; // starts as a never-saved slot
        setSceneEntry(e, c.mac, c.x, c.y);
        EXPECT_EQ(std::string(e.key.begin(), e.key.end()), c.key) << c.mac;
        EXPECT_EQ(e.x, c.wantX) << c.mac;
        EXPECT_EQ(e.y, c.wantY) << c.mac;
    }
}

} // namespace
} // namespace amp
