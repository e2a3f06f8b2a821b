#include "AmpClipboard.h"

#include <gtest/gtest.h>

namespace amp {
namespace {

// Four amplifiers: 0 and 1 four-channel, 2 two-channel; every memory named after its slot.
struct ClipboardFixture : ::testing::Test {
    AmpRegistry registry;
    AmpClipboard clipboard;

    void SetUp() override {
        registry.setCount(4);
        const std::uint8_t models[] = {0, 0, 1, 0};
        for (int s = 0; s < 4; ++s) {
            registry.slot(s).modelIndex = models[s];
            for (int m = 0; m < MemoryBank::kRecords; ++m)
                registry.record(s, m).setName("slot" + std::to_string(s) + "-" + std::to_string(m));
        }
    }
};

TEST_F(ClipboardFixture, RefusalsInOrderOfTheirChecks) {
    struct Case {
        int cloned; // -1: nothing cloned
        int target;
        std::optional<PasteRefusal> refusal;
        bool locked = false; // the target's lock state
    };
    const Case cases[] = {
        {-1, 0, PasteRefusal::EmptyClipboard}, // index 0 is a real target, not "empty"
        {-1, 3, PasteRefusal::EmptyClipboard},
        {2, 2, PasteRefusal::SameAmplifier}, // same slot wins over any model check
        {0, 2, PasteRefusal::OtherModel},
        {2, 1, PasteRefusal::OtherModel},
        {0, 1, std::nullopt},
        {3, 0, std::nullopt},
        {0, 1, PasteRefusal::LockedTarget, true},  // a paste that would go ahead unlocked
        {-1, 1, PasteRefusal::LockedTarget, true}, // locked wins over every other check
        {1, 1, PasteRefusal::LockedTarget, true},
    };
    for (const Case& c : cases) {
        AmpClipboard board;
        if (c.cloned >= 0) cloneAmplifier(board, registry, c.cloned);
        EXPECT_EQ(pasteRefusal(board, c.target, registry.slot(c.target).modelIndex, c.locked),
                  c.refusal)
            << c.cloned << " -> " << c.target << (c.locked ? " locked" : "");
    }
    EXPECT_STREQ(pasteRefusalText(PasteRefusal::EmptyClipboard),
                 "The Clipboard is empty. Clone an Amplifier first. No Copy allowed.");
    EXPECT_STREQ(pasteRefusalText(PasteRefusal::SameAmplifier),
                 "The source data was cloned from this Amplifier. No Copy needed.");
    EXPECT_STREQ(pasteRefusalText(PasteRefusal::LockedTarget),
                 "This Amplifier is locked. Unlock it first. No Copy allowed.");
    EXPECT_STREQ(pasteRefusalText(PasteRefusal::OtherModel),
                 "The Clipboard data is from a different Amplifier Model. No Copy allowed.");
}

TEST_F(ClipboardFixture, PasteWritesTheMemoriesAsTheyWereAtCloneTime) {
    cloneAmplifier(clipboard, registry, 0);
    const MemoryBank atClone = registry.bank(0);
    registry.record(0, 7).setName("changed after clone");
    registry.slot(1).currentMemory = 5;
    registry.slot(1).lockState = 0;
    registry.slot(1).deviceName = "Target";
    const AmpSlot targetBefore = registry.slot(1);

    pasteAmplifier(clipboard, registry, 1);
    EXPECT_EQ(registry.bank(1), atClone);
    EXPECT_EQ(registry.record(1, 7).name(), "slot0-7");
    EXPECT_EQ(registry.record(0, 7).name(), "changed after clone");
    // Only memories move: name, lock, current memory and the rest of the slot stay.
    EXPECT_EQ(registry.slot(1), targetBefore);

    // The clipboard is not used up: the same snapshot goes onto a second target.
    pasteAmplifier(clipboard, registry, 3);
    EXPECT_EQ(registry.bank(3), atClone);
    EXPECT_EQ(clipboard.sourceIndex, 0);

    // A new clone replaces the snapshot and the source.
    cloneAmplifier(clipboard, registry, 2);
    EXPECT_EQ(clipboard.sourceIndex, 2);
    EXPECT_EQ(clipboard.sourceModel, 1);
    EXPECT_EQ(clipboard.snapshot, registry.bank(2));
}

TEST(ClipboardTexts, QuestionKeepsTheTargetNameAgainstItsColon) {
    EXPECT_EQ(pasteQuestion("Left", "Right"), "Ready to clone Device : Left in Device :Right");
    EXPECT_EQ(pasteProgressText("Right"), "Sending data to Device : Right");
}

} // namespace
} // namespace amp
