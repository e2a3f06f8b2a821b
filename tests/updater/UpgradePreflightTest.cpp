// The firmware files before and during WRITE: only regular files within their limit are read
// (a folder, a pipe or a device never is, and never more than limit + 1 bytes), and the check
// before a run names the folder and every selected file that will not do.
#include "UpgradePreflight.h"

#include "FirmwareImages.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace amp {
namespace {

using test::Bytes;
using test::TempDir;

// Every case uses a limit of 100 bytes. Exactly 100 bytes read whole, 101 bytes give TooLarge with
// no bytes kept, and a zero-length file is still Ok here, since emptiness is refused by the
// section checks further down. A path that runs through a regular file as if it were a folder
// reports Missing, not NotRegular.
TEST(FirmwareFiles, OnlyARegularFileWithinItsLimitIsRead) {
    TempDir dir;
    dir.write("at-limit", Bytes(100, 7));
    dir.write("over-limit", Bytes(101, 7));
    dir.write("empty", {});
    std::filesystem::create_directory(dir.path() / "folder");
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0); // nobody writes: a read would hang
    struct Case {
        std::string path;
        FileRead status;
        std::size_t size;
    };
    // /dev/zero never reaches an end, so reading it would not stop; it has to be refused before
    // any read.
    const Case cases[] = {
        {dir.file("at-limit"), FileRead::Ok, 100},
        {dir.file("empty"), FileRead::Ok, 0},
        {dir.file("over-limit"), FileRead::TooLarge, 0},
        {dir.file("folder"), FileRead::NotRegular, 0},
        {dir.file("pipe"), FileRead::NotRegular, 0},
        {"/dev/zero", FileRead::NotRegular, 0},
        {dir.file("none"), FileRead::Missing, 0},
        {dir.file("at-limit/below"), FileRead::Missing, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const FirmwareFile file = readFirmwareFile(c.path, 100);
        EXPECT_EQ(file.status, c.status);
        EXPECT_EQ(file.bytes.size(), c.size);
        // probeFirmwareFile must report the same status as a full read; its size output is set
        // beforehand but not compared.
        std::size_t size = 99;
        EXPECT_EQ(probeFirmwareFile(c.path, 100, size), c.status);
        // readWholeFile ignores the limit: it yields bytes for any regular file, the over-limit
        // one included, and nothing for a folder, pipe, device or missing path.
        EXPECT_EQ(readWholeFile(c.path).has_value(),
                  c.status == FileRead::Ok || c.status == FileRead::TooLarge);
    }
    // Beyond the size, the bytes read must be the file's own, one hundred bytes of 7.
    EXPECT_EQ(readFirmwareFile(dir.file("at-limit"), 100).bytes, Bytes(100, 7));
}

// Writes the three files a full run reads into a fresh temporary folder, at the given sizes, each
// filled with its own byte (1, 2 and 3).
struct Folder {
    TempDir dir;
    Folder(std::size_t library, std::size_t dsp, std::size_t mcu) {
        dir.write("init.lbr", Bytes(library, 1));
        dir.write("dsp240.bin", Bytes(dsp, 2));
        dir.write("mcu240.hex", Bytes(mcu, 3));
    }
};

// The limits are 65536 bytes for init.lbr and 131072 for dsp240.bin; in these cases mcu240.hex is
// refused only when empty. Sections lists memories, factory, DSP and MCU in that order. So {false,
// true, false, true} selects factory and MCU, and the empty library and DSP files are never looked
// at.
TEST(Preflight, EverySelectedFileIsCheckedAndTheFolderNamed) {
    struct Case {
        std::size_t library, dsp, mcu;
        Sections sections;
        std::vector<FileProblem> problems;
    };
    const Sections all;
    const Case cases[] = {
        {65536, 131072, 3000, all, {}},
        {1024, 1, 1, all, {}}, // short files are padded by their sections
        {0, 1000, 3000, all, {{"init.lbr", "is empty"}}},
        {65537, 1000, 3000, all, {{"init.lbr", "is larger than 65536 bytes"}}},
        {65536, 0, 0, all, {{"dsp240.bin", "is empty"}, {"mcu240.hex", "is empty"}}},
        {65536, 131073, 3000, all, {{"dsp240.bin", "is larger than 131072 bytes"}}},
        // Only the selected sections' files count; the factory section reads none.
        {0, 0, 3000, {false, true, false, true}, {}},
        {0, 0, 0, {false, true, false, false}, {}},
        {65536, 0, 0, {false, false, false, true}, {{"mcu240.hex", "is empty"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.library) + "/" + std::to_string(c.dsp) + "/" +
                     std::to_string(c.mcu));
        Folder f(c.library, c.dsp, c.mcu);
        const Preflight check = checkFirmwareFiles(c.sections, f.dir.path());
        EXPECT_EQ(check.problems, c.problems);
        // ok() holds exactly when the problem list is empty.
        EXPECT_EQ(check.ok(), c.problems.empty());
        if (!c.problems.empty()) {
            // A failed check's text must name the folder and the first problem, written as the
            // file name, a space and the problem.
            EXPECT_NE(check.text().find(f.dir.path().string()), std::string::npos);
            EXPECT_NE(check.text().find(c.problems[0].file + " " + c.problems[0].problem),
                      std::string::npos)
                << check.text();
        }
    }

    // Problems come in section order, library, then DSP, then MCU, each worded by what lies at the
    // path. A pipe and a folder are not regular files, and an absent file was not found.
    TempDir odd;
    std::filesystem::create_directory(odd.path() / "dsp240.bin");
    ASSERT_EQ(::mkfifo(odd.file("init.lbr").c_str(), 0600), 0);
    EXPECT_EQ(checkFirmwareFiles(all, odd.path()).problems,
              (std::vector<FileProblem>{{"init.lbr", "is not a regular file"},
                                        {"dsp240.bin", "is not a regular file"},
                                        {"mcu240.hex", "was not found"}}));
}

TEST(Preflight, AFolderThatDoesNotExistIsNamed) {
    // A missing folder is reported alone, with this exact sentence.
    const Preflight check = checkFirmwareFiles(Sections{}, "/does-not-exist");
    EXPECT_FALSE(check.ok());
    EXPECT_EQ(check.text(),
              "Nothing was written: the firmware folder /does-not-exist does not exist.");
    // Even with only the factory section, which reads no file, the folder must be there.
    EXPECT_FALSE(checkFirmwareFiles({false, true, false, false}, "/does-not-exist").ok());
}

// Each section reads only its own file and words refusals its own way. A folder standing in for
// the library gives the load error, while one standing in for the DSP or MCU file gives the
// re-install message. The large folder holds no mcu240.hex, so only the library and DSP are
// checked for size.
TEST(Preflight, EachSectionRefusesWhatItCannotWriteWithItsOwnMessage) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "folder");
    dir.write("folder/init.lbr", {});
    dir.write("folder/dsp240.bin", {});
    dir.write("folder/mcu240.hex", {});
    std::filesystem::create_directory(dir.path() / "large");
    dir.write("large/init.lbr", Bytes(65537, 1));
    dir.write("large/dsp240.bin", Bytes(131073, 1));
    std::filesystem::create_directory(dir.path() / "odd");
    for (const char* name : {"init.lbr", "dsp240.bin", "mcu240.hex"})
        std::filesystem::create_directory(dir.path() / "odd" / name);
    struct Case {
        Section section;
        const char* folder;
        std::string error;
    };
    const Case cases[] = {
        {Section::Memories, "odd", "Error Loading Library File"},
        {Section::Dsp, "odd", "Dsp file not found. Please re-install application."},
        {Section::Mcu, "odd", "MCU file not found. Please re-install application."},
        {Section::Memories, "folder", "Library file is empty. Nothing was written."},
        {Section::Dsp, "folder", "Dsp file is empty. Nothing was written."},
        {Section::Mcu, "folder", "MCU file is empty. Nothing was written."},
        {Section::Memories, "large",
         "Library file is larger than a library (65536 bytes). Nothing was written."},
        {Section::Dsp, "large",
         "Dsp file is larger than the DSP flash (131072 bytes). Nothing was written."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sectionName(c.section) + " in " + c.folder);
        const SectionFile file = readSectionFile(c.section, dir.path() / c.folder);
        EXPECT_EQ(file.error, c.error);
        // On every refusal no bytes are handed back.
        EXPECT_TRUE(file.bytes.empty());
    }
    // Rewriting the empty DSP file with three bytes turns the same folder's refusal into a read of
    // exactly those bytes.
    dir.write("folder/dsp240.bin", {1, 2, 3});
    const SectionFile dsp = readSectionFile(Section::Dsp, dir.path() / "folder");
    EXPECT_TRUE(dsp.ok());
    EXPECT_EQ(dsp.bytes, (Bytes{1, 2, 3}));
}

} // namespace
} // namespace amp
