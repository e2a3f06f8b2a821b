#pragma once
// The undo history of every amplifier, without any window. A step holds what one user action
// changed in the amplifier's current memory (the old and new bytes of each changed stretch of
// the record) and in its output mutes, and the messages that carry those fields; undo puts the
// old bytes back and names the same messages again, so they are rebuilt from the record by the
// builders the fields use. A whole drag, a paste or an eight-band bypass is one step.
//
// A history belongs to one amplifier and one memory as the steps left it. When that memory is
// no longer what the last step left (another memory chosen, a file or library loaded, a paste
// of a whole amplifier, a memory read back, an edit that keeps no history), undoing would write
// old values over changes the history never saw: the history is dropped instead, and that is
// remembered so the editors can say so.

#include "ChannelMessage.h"
#include "CommandFrame.h"
#include "MemoryImage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace amp {

using OutputMutes = std::array<bool, 4>;

// One message of a step: a channel editor's ParameterChange, an output's mute switch (the
// mixer), an output's label or preset name or the earth lift (the system window).
struct StepMessage {
    enum class Kind : std::uint8_t { Channel, ChannelEnable, OutputLabel, PresetName, Earth };
    Kind kind = Kind::Channel;
    ChannelMessage channel{};
    int output = 0; // ChannelEnable, OutputLabel, PresetName
    friend bool operator==(const StepMessage&, const StepMessage&) = default;

    static StepMessage of(const ChannelMessage& m) { return {Kind::Channel, m, 0}; }
    static StepMessage mute(int output) { return {Kind::ChannelEnable, {}, output}; }
    static StepMessage label(int output) { return {Kind::OutputLabel, {}, output}; }
    static StepMessage presetName(int output) { return {Kind::PresetName, {}, output}; }
    static StepMessage earth() { return {Kind::Earth, {}, 0}; }
};

// Builds a step message from the record and mutes as they stand.
void buildStepMessage(CommandFrame& frame, const MemoryImage& record, const OutputMutes& mutes,
                      const StepMessage& m);

struct ByteChange {
    std::size_t offset = 0;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
    friend bool operator==(const ByteChange&, const ByteChange&) = default;
};

struct HistoryStep {
    std::vector<ByteChange> bytes;
    OutputMutes mutesBefore{};
    OutputMutes mutesAfter{};
    std::vector<StepMessage> messages; // in the order they first went, each once
    friend bool operator==(const HistoryStep&, const HistoryStep&) = default;
};

// What a slot's record and mutes are at a moment.
struct SlotState {
    int memory = 0;
    MemoryImage record;
    OutputMutes mutes{};
};

class AmpRegistry;
// The slot's current memory number, its current record and its output mutes.
SlotState slotState(const AmpRegistry& registry, int slot);
// Puts a state's record and mutes back into the slot's current memory and mutes.
void putSlotState(AmpRegistry& registry, int slot, const SlotState& state);

class EditHistory {
public:
    static constexpr int kSlots = 32;
    static constexpr std::size_t kLimit = 200; // steps kept per amplifier; the oldest go first

    // Records one step of slot from `before` to `after` (the same memory) with the messages that
    // carried it. Nothing is recorded when no byte and no mute changed. When `before` is not what
    // the last step left, the older steps are dropped first. A new step empties the redo list.
    void record(int slot, const SlotState& before, const SlotState& after,
                const std::vector<StepMessage>& messages);

    // Drops the slot's history when `now` is not what its last step left; true when it did.
    // While an action is open (a drag between press and release) the record runs ahead of the
    // last step, and nothing is dropped.
    bool check(int slot, const SlotState& now);
    void setActionOpen(bool open) { actionOpen_ = open; }
    bool actionOpen() const { return actionOpen_; }

    // Undo or redo the slot's latest step on `state` (its record and mutes): the messages to
    // send, in their order, or nothing when there is no step or the history was dropped (check).
    std::optional<std::vector<StepMessage>> undo(int slot, SlotState& state);
    std::optional<std::vector<StepMessage>> redo(int slot, SlotState& state);

    std::size_t undoCount(int slot) const;
    std::size_t redoCount(int slot) const;
    // The slot's history was last emptied because its memory changed elsewhere (until a new
    // step is recorded).
    bool droppedByChange(int slot) const;
    void clear(int slot);

private:
    struct Slot {
        std::deque<HistoryStep> undo;
        std::deque<HistoryStep> redo;
        SlotState last; // what the latest step (or undo, redo) left
        bool dropped = false;
    };
    Slot* slotAt(int slot);
    const Slot* slotAt(int slot) const;
    static bool same(const SlotState& a, const SlotState& b);
    std::optional<std::vector<StepMessage>> move(int slot, SlotState& state, bool undo);

    std::array<Slot, kSlots> slots_{};
    bool actionOpen_ = false;
};

} // namespace amp
