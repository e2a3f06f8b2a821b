// The backup folder's files and verify's comparison, without amplifiers: the registry stands
// for what the reads left.
#include "AmpRegistry.h"
#include "ChannelBlocks.h"
#include "LibraryFile.h"
#include "RigBackup.h"
#include "ScanReport.h"
#include "TempDir.h"
#include "Text8.h"

#include <gtest/gtest.h>

namespace amp::test {
namespace {

using rig::RigAmp;

// Byte i is seed + 13·i modulo 256, so seed 1 starts 1, 14, 27. Different seeds give different
// images.
MemoryImage seeded(int seed) {
    MemoryImage image;
    for (std::size_t i = 0; i < image.bytes.size(); ++i)
        image.bytes[i] = static_cast<std::uint8_t>(seed + i * 13);
    return image;
}

// Each byte of a memory image must be covered by exactly one field of recordFields: none uncovered
// and none counted twice.
TEST(RigCompare, EveryByteBelongsToOneNamedField) {
    std::vector<int> owner(MemoryImage::kSize, 0);
    for (const rig::RecordField& f : rig::recordFields())
        for (std::size_t i = 0; i < f.size; ++i)
            ++owner[f.offset + i];
    for (std::size_t i = 0; i < owner.size(); ++i)
        EXPECT_EQ(owner[i], 1) << "byte " << i;
}

// Fields come in recordFields order, with channel and band numbers counted from 1, so output
// channel 1 band 2 reads "output 2 EQ band 3". Names are shown in quotes with inner quotes left as
// they are. A spare byte is named by its offset: kReserved + 3 is byte 995.
TEST(RigCompare, NamesEachChangedFieldWithBothValues) {
    const MemoryImage file = seeded(1);
    struct Row {
        const char* what;
        std::function<void(MemoryImage&)> change;
        std::vector<rig::FieldDifference> want;
    };
    const std::vector<Row> rows = {
        {"equal", [](MemoryImage&) {}, {}},
        {"an output band's gain",
         [](MemoryImage& m) { outputChannel(m, 1).band(2).setGain(-35); },
         {{"output 2 EQ band 3 gain", std::to_string(outputChannel(file, 1).band(2).gain()),
           "-35"}}},
        {"an input band's frequency and the memory name",
         [](MemoryImage& m) {
             inputEq(m, 3).band(7).setFrequency(1000);
             m.setName("Stage, \"left\"");
         },
         {{"name", "\"" + fromText8(file.name()) + "\"", "\"Stage, \"left\"\""},
          {"input 4 EQ band 8 frequency", std::to_string(inputEq(file, 3).band(7).frequency()),
           "1000"}}},
        {"a spare byte",
         [](MemoryImage& m) { m.bytes[MemoryImage::kReserved + 3] ^= 1; },
         {{"byte 995", std::to_string(file.bytes[995]), std::to_string(file.bytes[995] ^ 1)}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Only the copy is changed, so file stays the reference.
        MemoryImage amp = file;
        row.change(amp);
        EXPECT_EQ(rig::compareRecords(file, amp), row.want);
    }
}

// Three complete amplifiers. Memory m of slot s is seeded with s·64 + m, so all 192 memories
// differ. Slot 1's name has a comma and quotes for CSV quoting, slot 2 is locked, and current
// memories are 0, 5 and 10.
struct Rig {
    AmpRegistry registry{'.'};
    std::vector<int> slots{0, 1, 2};
    std::vector<RigAmp> amps;
    Rig() {
        for (int s = 0; s < 3; ++s) {
            for (int m = 0; m < 64; ++m)
                registry.record(s, m) = seeded(s * 64 + m);
            RigAmp a;
            a.mac = "0A.53.49.4D.00.0" + std::to_string(s + 1);
            a.ip = "127.0.0." + std::to_string(s + 2);
            a.name8 = s == 1 ? "Front, \"fill\"" : "Amp " + std::to_string(s + 1);
            a.firmware = "2.4";
            a.currentMemory = 5 * s;
            a.lockState = s == 2 ? kLockLocked : kLockUnlocked;
            a.statusRead = a.nameRead = true;
            a.memoriesRead = 64;
            amps.push_back(a);
        }
    }
};

TEST(RigBackup, WritesOneLibraryPerCompleteAmplifierTheSceneAndTheIndex) {
    TempDir dir;
    Rig rig;
    // With 40 of 64 memories read, slot 1 gets no library, is listed as unread, and the index row
    // says "memory 41 not read", the first missing memory counted from 1.
    rig.amps[1].memoriesRead = 40; // stopped answering half-way
    const auto outcome = rig::writeBackup(dir.path().string(), rig.registry, rig.slots, rig.amps);
    EXPECT_EQ(outcome.written,
              (std::vector<std::string>{"0A.53.49.4D.00.01.lbr", "0A.53.49.4D.00.03.lbr", "rig.scn",
                                        "index.csv"}));
    EXPECT_EQ(outcome.unread, std::vector<int>{1});
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "0A.53.49.4D.00.02.lbr"));
    const Bytes library = readFile(dir.path() / "0A.53.49.4D.00.03.lbr");
    const auto bank = rig.registry.bank(2).bytes();
    // The library file is exactly the amplifier's bank of 64 records.
    EXPECT_EQ(library, Bytes(bank.begin(), bank.end()));

    Scene scene;
    ASSERT_TRUE(readSceneFile(dir.file("rig.scn"), scene));
    // The scene lists all three amplifiers by MAC, including the one with no library.
    EXPECT_EQ(scene.count, 3);
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(scene.entries[s].key.data())),
                  rig.amps[s].mac);

    const Bytes csv = readFile(dir.path() / "index.csv");
    // Current memory is written from 1 (0, 5, 10 become 1, 6, 11). The name with comma and quotes
    // is quoted with each inner quote doubled.
    EXPECT_EQ(std::string(csv.begin(), csv.end()),
              "mac,ip,name,model,firmware,current memory,lock,result\n"
              "0A.53.49.4D.00.01,127.0.0.2,Amp 1,Tavik DSP,2.4,1,unlocked,ok\n"
              "0A.53.49.4D.00.02,127.0.0.3,\"Front, \"\"fill\"\"\",Tavik DSP,2.4,6,unlocked,"
              "memory 41 not read\n"
              "0A.53.49.4D.00.03,127.0.0.4,Amp 3,Tavik DSP,2.4,11,locked,ok\n");
    std::string error;
    // Reading the index undoes both: quotes are unescaped and current memory goes back to 0-based,
    // so 6 becomes 5.
    const auto rows = rig::parseIndexCsv(std::string(csv.begin(), csv.end()), error);
    ASSERT_TRUE(rows) << error;
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[1].name, "Front, \"fill\"");
    EXPECT_EQ((*rows)[1].currentMemory, 5);
    EXPECT_EQ((*rows)[2].lock, "locked");
}

// Empty text, a wrong header, a short row, memory 65 and an unclosed quote are all refused, each
// with an error message.
TEST(RigBackup, IndexReadingRefusesWhatIsNotAnIndex) {
    for (const char* text :
         {"", "a,b\n", "mac,ip,name,model,firmware,current memory,lock,result\nx,y\n",
          "mac,ip,name,model,firmware,current memory,lock,result\nm,i,n,o,f,65,l,r\n",
          "mac,ip,name,model,firmware,current memory,lock,result\nm,i,\"n,o,f,1,l,r\n"}) {
        std::string error;
        EXPECT_FALSE(rig::parseIndexCsv(text, error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

// Slashes and NUL become '_', and so does a leading dot, so the name stays a plain file in the
// folder. The folder name zero-pads each part, as backup-YYYYMMDD-HHMMSS.
TEST(RigBackup, LibraryNamesNeverLeaveTheFolder) {
    EXPECT_EQ(rig::libraryFileName("0A.53.49.4D.00.66"), "0A.53.49.4D.00.66.lbr");
    EXPECT_EQ(rig::libraryFileName("../../etc/passwd"), "_._.._etc_passwd.lbr");
    EXPECT_EQ(rig::libraryFileName(std::string("A\0B/C", 5)), "A_B_C.lbr");
    EXPECT_EQ(rig::backupFolderName(2026, 3, 4, 5, 6, 7), "backup-20260304-050607");
}

// Renaming slot 2's library leaves that amplifier with no file and spare.lbr with no amplifier.
// Changing slot 1's memory index 7, output channel 0 band 4, is reported as memory 8, output 1
// band 5.
TEST(RigVerify, NamesTheMemoriesAndFieldsThatDifferAndWhatHasNoCounterpart) {
    TempDir dir;
    Rig rig;
    rig::writeBackup(dir.path().string(), rig.registry, rig.slots, rig.amps);
    std::filesystem::rename(dir.path() / "0A.53.49.4D.00.03.lbr", dir.path() / "spare.lbr");
    // Amplifier 2's memory 8 has one band changed since.
    outputChannel(rig.registry.record(1, 7), 0).band(4).setGain(60);

    const auto report = rig::verifyRig(dir.path().string(), rig.registry, rig.slots, rig.amps);
    EXPECT_FALSE(report.allEqual());
    using Kind = rig::AmpVerdict::Kind;
    ASSERT_EQ(report.verdicts.size(), 3u);
    EXPECT_EQ(report.verdicts[0].kind, Kind::Equal);
    EXPECT_EQ(report.verdicts[1].kind, Kind::Differs);
    EXPECT_EQ(report.verdicts[2].kind, Kind::NoFile);
    ASSERT_EQ(report.verdicts[1].differences.size(), 1u);
    EXPECT_EQ(report.verdicts[1].differences[0].memory, 7);
    ASSERT_EQ(report.verdicts[1].differences[0].fields.size(), 1u);
    EXPECT_EQ(report.verdicts[1].differences[0].fields[0].field, "output 1 EQ band 5 gain");
    EXPECT_EQ(report.filesWithout, std::vector<std::string>{"spare.lbr"});
    const std::string text = rig::verifyText(report);
    EXPECT_NE(text.find("0A.53.49.4D.00.01 at 127.0.0.2 \"Amp 1\": equal\n"), std::string::npos);
    EXPECT_NE(text.find("  memory 8: output 1 EQ band 5 gain: file "), std::string::npos);
    EXPECT_NE(text.find(", amplifier 60\n"), std::string::npos);
    EXPECT_NE(text.find("spare.lbr: no amplifier\n"), std::string::npos);

    // Put back, it is equal again once the stray file is gone.
    std::filesystem::rename(dir.path() / "spare.lbr", dir.path() / "0A.53.49.4D.00.03.lbr");
    // Reloading slot 1's bank from its own file undoes the changed gain, so with the file back
    // every amplifier is equal.
    ASSERT_EQ(readLibraryFile(dir.file("0A.53.49.4D.00.02.lbr"), rig.registry.bank(1)),
              ReadStatus::Ok);
    EXPECT_TRUE(rig::verifyRig(dir.path().string(), rig.registry, rig.slots, rig.amps).allEqual());
}

} // namespace
} // namespace amp::test
