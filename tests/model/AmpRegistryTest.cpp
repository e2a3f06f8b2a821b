/*
 * Tests for the amplifier registry: the defaults each slot gets from its number, what
 * resetToDefaults restores, and where records lie in the shared byte bank. Slots and their memory
 * records are reached through views, and each view writes straight into that bank. Memory indexes
 * are kept within the bank, and the slot count is kept within 0 to 32. The model tests map
 * identity codes to model indexes, and the last test takes the serial from a MAC text.
 */
#include "AmpRegistry.h"

#include "AmpModel.h"
#include "DefaultRecord.h"
#include "HexBytes.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace amp {
namespace {

TEST(AmpRegistry, SlotDefaultsFollowTheSlotNumber) {
    struct Case {
        int index;
        const char* name;
        const char* ip;
        const char* mac;
        std::uint8_t model;
    };
    // The MAC ends in the slot number written as decimal digits, so index 9 gives ".10". The model
    // index goes 0, 1, 2 across the groups of four slots tested, then back to 0 from slot 13.
    const Case cases[] = {
        {0, "Amplifier 1", "192.168.0.1", "A0.B2.47.00.F1.01", 0},
        {3, "Amplifier 4", "192.168.0.4", "A0.B2.47.00.F1.04", 0},
        {4, "Amplifier 5", "192.168.0.5", "A0.B2.47.00.F1.05", 1},
        {7, "Amplifier 8", "192.168.0.8", "A0.B2.47.00.F1.08", 1},
        {9, "Amplifier 10", "192.168.0.10", "A0.B2.47.00.F1.10", 2},
        {11, "Amplifier 12", "192.168.0.12", "A0.B2.47.00.F1.12", 2},
        {12, "Amplifier 13", "192.168.0.13", "A0.B2.47.00.F1.13", 0},
        {31, "Amplifier 32", "192.168.0.32", "A0.B2.47.00.F1.32", 0},
    };
    const AmpRegistry registry(',');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const AmpSlot& s = registry.slot(c.index);
        EXPECT_EQ(s.deviceName, c.name);
        EXPECT_EQ(s.ipAddress, c.ip);
        EXPECT_EQ(s.macAddress, c.mac);
        EXPECT_EQ(s.modelIndex, c.model);
    }
}

TEST(AmpRegistry, ResetGivesEverySlotAndTheRegistryTheirDefaults) {
    AmpRegistry registry(',');
    AmpSlot& s = registry.slot(31);
    s.deviceName = "Stage left";
    s.lockState = 64;
    s.status.bytes[49] = 3;
    s.boxX = 120;
    registry.record(31, 63).setName("changed");
    registry.setCount(7);
    registry.setSelected(5);
    registry.setDemo(false);
    registry.setSceneLoaded(true);
    registry.setSceneCount(7);

    // Every value changed above must come back as its default, including the memory record edited
    // through setName.
    registry.resetToDefaults();

    EXPECT_EQ(registry.expectedFirmware(), "2,2");
    EXPECT_EQ(registry.count(), 0);
    EXPECT_EQ(registry.selected(), 0);
    EXPECT_TRUE(registry.demo());
    EXPECT_FALSE(registry.sceneLoaded());
    EXPECT_EQ(registry.sceneCount(), 0);
    EXPECT_EQ(registry.record(31, 63), defaultRecord());

    const AmpSlot& d = registry.slot(31);
    EXPECT_EQ(d.deviceName, "Amplifier 32");
    EXPECT_EQ(d.firmwareText, "2,2");
    EXPECT_EQ(d.manufactureDate, "--/--/----");
    for (const auto* rev :
         {&d.auxPsuRevision, &d.mainPsuRevision, &d.amplifierRevision, &d.dspRevision})
        EXPECT_EQ(*rev, "--");
    EXPECT_EQ(d.currentMemory, 0);
    EXPECT_TRUE(d.present);
    EXPECT_EQ(d.mutes, (std::array<bool, 4>{}));
    EXPECT_EQ(d.lockState, 255);
    // A lock state of 255 does not count as locked.
    EXPECT_FALSE(d.locked());
    EXPECT_EQ(std::string(d.password.begin(), d.password.end()), "90417263");
    EXPECT_EQ(std::string(d.sceneKey.begin(), d.sceneKey.end()), "00.00.00.00.00.00\n");
    EXPECT_EQ(d.boxX, -1);
    EXPECT_EQ(d.boxY, -1);
    // Four levels of -120.0 as little-endian floats, standby, amplifier index 255.
    auto status = test::hex("00 00 F0 C2 00 00 F0 C2 00 00 F0 C2 00 00 F0 C2");
    status.resize(48, 0);
    test::append(status, test::hex("01 FF"));
    EXPECT_TRUE(
        std::equal(d.status.bytes.begin(), d.status.bytes.end(), status.begin(), status.end()));
}

TEST(AmpRegistry, RecordsLieInOneBankAtSlotAndMemoryOffsets) {
    AmpRegistry registry;
    const auto bank = registry.bankBytes();
    // Each slot has a 65536-byte bank of 1024-byte records, so 2 * 65536 + 5 * 1024 = 136192.
    EXPECT_EQ(AmpRegistry::recordOffset(2, 5), 136192u);
    EXPECT_EQ(registry.record(2, 5).bytes.data(), bank.data() + 136192);
    EXPECT_EQ(registry.bank(2).bytes().data(), bank.data() + 2 * 65536);
    // The record's name starts at byte 8, and a write into the bank shows through the record view.
    bank[136192 + 8] = 'X';
    EXPECT_EQ(registry.record(2, 5).name().front(), 'X');

    // After the fill the last record of the whole bank is the default record.
    const MemoryImage expected = defaultRecord();
    // A default-built registry fills each record with the default record; the check looks at the
    // last 1024 bytes.
    EXPECT_TRUE(std::equal(bank.end() - 1024, bank.end(), expected.bytes.begin()));
}

TEST(AmpRegistry, SelectedRecordIsTheCurrentMemoryOfTheSelectedSlot) {
    AmpRegistry registry;
    registry.slot(6).currentMemory = 17;
    registry.setSelected(6);
    EXPECT_EQ(&registry.selectedRecord(), &registry.record(6, 17));
    // A bank holds 65536 / 1024 = 64 memories, so 200 is past the end and the selected record
    // falls back to memory 0.
    registry.slot(6).currentMemory = 200; // never past the bank
    EXPECT_EQ(&registry.selectedRecord(), &registry.record(6, 0));
}

TEST(AmpRegistry, CountStaysWithinTheSlots) {
    AmpRegistry registry;
    // 40 is clamped to the 32 slots, and -1 is clamped to 0.
    registry.setCount(40);
    EXPECT_EQ(registry.count(), 32);
    registry.setCount(-1);
    EXPECT_EQ(registry.count(), 0);
}

TEST(AmpModel, IdentityCodeSetsTheModelAndAnUnknownCodeKeepsIt) {
    struct Case {
        std::uint8_t before;
        std::uint8_t code;
        std::uint8_t after;
    };
    for (const Case c :
         {Case{1, 7, 0}, Case{0, 6, 1}, Case{0, 5, 2}, Case{1, 9, 1}, Case{2, 0, 2}}) {
        SCOPED_TRACE(int(c.code));
        AmpSlot s;
        s.modelIndex = c.before;
        s.setModelFromIdentityCode(c.code);
        EXPECT_EQ(s.modelIndex, c.after);
    }
    EXPECT_EQ(modelFor(2).name, "Ulmor DSP");
    EXPECT_EQ(modelFor(1).outputChannels, 2);
    EXPECT_EQ(modelFor(0).outputChannels, 4);
}

TEST(AmpSlot, SerialIsTheLastThreeOctetsOfTheMac) {
    // The serial is the text after the third dot, and it is empty when the MAC has fewer than
    // three dots.
    EXPECT_EQ(serialFromMac("A0.B2.47.00.F1.05"), "00.F1.05");
    EXPECT_EQ(serialFromMac("A0.B2.47.00.F"), "00.F");
    EXPECT_EQ(serialFromMac("A0.B2"), "");
}

} // namespace
} // namespace amp
