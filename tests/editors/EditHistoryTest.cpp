// The undo history: steps recorded from before and after states, undo and redo in sequence,
// the limit, and the dropping of a history whose memory changed elsewhere.

#include "EditHistory.h"

#include "ChannelBlocks.h"
#include "Commands.h"
#include "DefaultRecord.h"
#include "InfoRules.h"

#include <gtest/gtest.h>

using namespace amp;

namespace {

SlotState fresh(int memory = 0) {
    SlotState s;
    s.memory = memory;
    buildDefaultRecord(s.record);
    return s;
}

StepMessage bandMessage(int b) {
    return StepMessage::of({ParameterCode::SetOutputEqBand, 0, b});
}

// One edit of output 0's band b gain, recorded as the editors do.
void editGain(EditHistory& h, SlotState& state, int b, std::int16_t gain, int slot = 0) {
    const SlotState before = state;
    outputChannel(state.record, 0).band(b).setGain(gain);
    h.record(slot, before, state, {bandMessage(b)});
}

std::int16_t gain(const SlotState& s, int b) {
    return outputChannel(s.record, 0).band(b).gain();
}

TEST(EditHistory, UndoAndRedoWalkTheStepsAndNameTheirMessages) {
    EditHistory h;
    SlotState state = fresh();
    const SlotState start = state;
    editGain(h, state, 1, 30);
    editGain(h, state, 2, -60);
    editGain(h, state, 1, 45);
    EXPECT_EQ(h.undoCount(0), 3u);

    auto sent = h.undo(0, state);
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, std::vector<StepMessage>{bandMessage(1)});
    EXPECT_EQ(gain(state, 1), 30);
    sent = h.undo(0, state);
    EXPECT_EQ(*sent, std::vector<StepMessage>{bandMessage(2)});
    EXPECT_EQ(gain(state, 2), 0);
    h.undo(0, state);
    EXPECT_EQ(state.record, start.record); // every byte back
    EXPECT_FALSE(h.undo(0, state));

    EXPECT_EQ(h.redoCount(0), 3u);
    h.redo(0, state);
    h.redo(0, state);
    EXPECT_EQ(gain(state, 1), 30);
    EXPECT_EQ(gain(state, 2), -60);
    // A new step ends the redo list.
    editGain(h, state, 5, 10);
    EXPECT_EQ(h.redoCount(0), 0u);
    EXPECT_FALSE(h.redo(0, state));
    EXPECT_EQ(h.undoCount(0), 3u);
}

TEST(EditHistory, OneStepHoldsAWholeActionAndEachMessageOnce) {
    // A drag: many changes of one band between press and release, and a paste of eight bands.
    EditHistory h;
    SlotState state = fresh();
    const SlotState before = state;
    for (int b = 0; b < 8; ++b)
        outputChannel(state.record, 0).band(b).setFrequency(std::uint16_t(100 + b));
    std::vector<StepMessage> messages;
    for (int b = 0; b < 8; ++b)
        messages.push_back(bandMessage(b));
    messages.push_back(bandMessage(3)); // sent twice during the action
    h.record(0, before, state, messages);
    EXPECT_EQ(h.undoCount(0), 1u);
    const auto sent = h.undo(0, state);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->size(), 8u);
    EXPECT_EQ(state.record, before.record);
}

TEST(EditHistory, NothingChangedRecordsNoStep) {
    EditHistory h;
    SlotState state = fresh();
    h.record(0, state, state, {bandMessage(0)}); // an entry of the value already stored
    EXPECT_EQ(h.undoCount(0), 0u);
}

TEST(EditHistory, KeepsTheLatestTwoHundredSteps) {
    EditHistory h;
    SlotState state = fresh();
    for (int i = 1; i <= 250; ++i)
        editGain(h, state, 0, std::int16_t(i));
    EXPECT_EQ(h.undoCount(0), EditHistory::kLimit);
    int undone = 0;
    while (h.undo(0, state))
        ++undone;
    EXPECT_EQ(undone, 200);
    // Back to what step 50 left.
    EXPECT_EQ(gain(state, 0), 50);
}

TEST(EditHistory, AMemoryChangedElsewhereDropsTheHistoryAndSaysSo) {
    struct Case {
        const char* what;
        void (*change)(SlotState&);
    };
    const Case cases[] = {
        {"another memory chosen", [](SlotState& s) { s.memory = 5; }},
        {"a file loaded into it", [](SlotState& s) { s.record.bytes[500] ^= 0xFF; }},
        {"the routing changed without a step", [](SlotState& s) { s.record.setRouting(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditHistory h;
        SlotState state = fresh();
        editGain(h, state, 1, 30);
        c.change(state);
        EXPECT_FALSE(h.undo(0, state)); // nothing written over the change
        EXPECT_EQ(h.undoCount(0), 0u);
        EXPECT_TRUE(h.droppedByChange(0));
        // A new step starts a new history.
        editGain(h, state, 2, 10);
        EXPECT_EQ(h.undoCount(0), 1u);
        EXPECT_FALSE(h.droppedByChange(0));
    }
}

TEST(EditHistory, MutesOnABoxDoNotDropTheHistoryAndOnlyTheStepsMuteGoesBack) {
    EditHistory h;
    SlotState state = fresh();
    SlotState before = state;
    state.mutes[2] = true;
    h.record(0, before, state, {StepMessage::mute(2)});
    state.mutes[0] = true; // the box's MUTE, no step
    EXPECT_FALSE(h.check(0, state));
    const auto sent = h.undo(0, state);
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, std::vector<StepMessage>{StepMessage::mute(2)});
    EXPECT_EQ(state.mutes, (OutputMutes{true, false, false, false}));
}

TEST(EditHistory, EachAmplifierHasItsOwnHistory) {
    EditHistory h;
    SlotState first = fresh();
    SlotState second = fresh(3);
    editGain(h, first, 1, 30, 0);
    editGain(h, second, 1, 60, 7);
    // Selecting the other amplifier and back changes neither.
    EXPECT_FALSE(h.check(0, first));
    EXPECT_FALSE(h.check(7, second));
    h.undo(7, second);
    EXPECT_EQ(gain(second, 1), 0);
    EXPECT_EQ(h.undoCount(0), 1u);
    EXPECT_EQ(gain(first, 1), 30);
    EXPECT_FALSE(h.undo(32, first));
}

TEST(EditHistory, StepMessagesAreBuiltByTheFieldsBuilders) {
    SlotState state = fresh();
    outputChannel(state.record, 1).band(4).setGain(-30);
    CommandFrame viaStep;
    CommandFrame direct;
    buildStepMessage(viaStep, state.record, state.mutes,
                     StepMessage::of({ParameterCode::SetOutputEqBand, 1, 4}));
    buildSetOutputEqBand(direct, state.record, 1, 4);
    EXPECT_EQ(viaStep, direct);
    state.mutes[3] = true;
    buildStepMessage(viaStep, state.record, state.mutes, StepMessage::mute(3));
    buildSetChannelEnable(direct, 3, false);
    EXPECT_EQ(viaStep, direct);
    // The system window's texts: what its entries send for the texts the record now holds.
    CommandFrame entered;
    applyOutputLabel(state.record, entered, 2, "Sub left");
    buildStepMessage(viaStep, state.record, state.mutes, StepMessage::label(2));
    EXPECT_EQ(viaStep, entered);
    applyPresetName(state.record, entered, 1, "A preset name longer than sixteen");
    buildStepMessage(viaStep, state.record, state.mutes, StepMessage::presetName(1));
    EXPECT_EQ(viaStep, entered);
}

} // namespace
