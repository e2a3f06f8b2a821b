/*
 * Keeps per-slot undo and redo stacks of record edits. Each step stores the changed byte ranges,
 * the output mutes before and after, and the messages that resend what changed. Callers snapshot a
 * SlotState before and after an edit and pass both to record(). undo() and redo() apply a step to
 * a state and return its messages, which buildStepMessage() turns into frames from the restored
 * record. The slot remembers in last the state it last produced. If the record or current memory
 * later differs from it, something outside the history changed them, and check() discards both
 * stacks instead of replaying steps onto different bytes.
 */
#include "EditHistory.h"

#include "AmpRegistry.h"
#include "ChannelBlocks.h"
#include "Commands.h"
#include "InfoCommands.h"

#include <algorithm>

namespace amp {

namespace {

// The stretches of bytes that differ between two records.
std::vector<ByteChange> differences(const MemoryImage& before, const MemoryImage& after) {
    std::vector<ByteChange> out;
    std::size_t i = 0;
    while (i < MemoryImage::kSize) {
        if (before.bytes[i] == after.bytes[i]) {
            ++i;
            continue;
        }
        // Extends the run over consecutive differing bytes. If bytes 10, 11 and 14 differ, the
        // result is a change at offset 10 of length 2 and one at offset 14 of length 1.
        std::size_t end = i;
        while (end < MemoryImage::kSize && before.bytes[end] != after.bytes[end])
            ++end;
        ByteChange c;
        c.offset = i;
        c.before.assign(before.bytes.begin() + std::ptrdiff_t(i),
                        before.bytes.begin() + std::ptrdiff_t(end));
        c.after.assign(after.bytes.begin() + std::ptrdiff_t(i),
                       after.bytes.begin() + std::ptrdiff_t(end));
        out.push_back(std::move(c));
        i = end;
    }
    return out;
}

void put(MemoryImage& record, const ByteChange& c, bool undo) {
    // Undo writes the saved before bytes and redo the after bytes, at the offset that
    // differences() found.
    const std::vector<std::uint8_t>& bytes = undo ? c.before : c.after;
    std::copy(bytes.begin(), bytes.end(), record.bytes.begin() + std::ptrdiff_t(c.offset));
}

} // namespace

SlotState slotState(const AmpRegistry& registry, int slot) {
    SlotState s;
    // The snapshot takes the current memory, the record and the mutes. putSlotState() writes back
    // only the record and mutes.
    s.memory = registry.slot(slot).currentMemory;
    s.record = registry.currentRecord(slot);
    s.mutes = registry.slot(slot).mutes;
    return s;
}

void putSlotState(AmpRegistry& registry, int slot, const SlotState& state) {
    registry.currentRecord(slot) = state.record;
    registry.slot(slot).mutes = state.mutes;
}

void buildStepMessage(CommandFrame& frame, const MemoryImage& record, const OutputMutes& mutes,
                      const StepMessage& m) {
    switch (m.kind) {
    case StepMessage::Kind::Channel:
        buildChannelMessage(frame, record, m.channel);
        return;
    case StepMessage::Kind::ChannelEnable:
        if (m.output >= 0 && m.output < int(mutes.size()))
            buildSetChannelEnable(frame, m.output, !mutes[std::size_t(m.output)]);
        return;
    case StepMessage::Kind::OutputLabel:
        if (isChannel(m.output)) buildSetOutputLabel(frame, m.output, record.label(m.output));
        return;
    case StepMessage::Kind::PresetName:
        if (isChannel(m.output))
            buildSetPresetName(frame, m.output, outputChannel(record, m.output).presetName());
        return;
    case StepMessage::Kind::Earth:
        buildSetEarth(frame, record);
        return;
    }
}

EditHistory::Slot* EditHistory::slotAt(int slot) {
    return slot >= 0 && slot < kSlots ? &slots_[std::size_t(slot)] : nullptr;
}

const EditHistory::Slot* EditHistory::slotAt(int slot) const {
    return slot >= 0 && slot < kSlots ? &slots_[std::size_t(slot)] : nullptr;
}

bool EditHistory::same(const SlotState& a, const SlotState& b) {
    // The mutes are shared with the boxes' MUTE buttons, which keep no history: a mute switched
    // there does not make the record's steps wrong.
    return a.memory == b.memory && a.record == b.record;
}

void EditHistory::record(int slot, const SlotState& before, const SlotState& after,
                         const std::vector<StepMessage>& messages) {
    Slot* s = slotAt(slot);
    if (!s) return;
    HistoryStep step;
    step.bytes = differences(before.record, after.record);
    step.mutesBefore = before.mutes;
    step.mutesAfter = after.mutes;
    // An edit that changed no byte and no mute leaves no step.
    if (step.bytes.empty() && before.mutes == after.mutes) return;
    // Duplicate messages are kept once, in first-seen order.
    for (const StepMessage& m : messages)
        if (std::find(step.messages.begin(), step.messages.end(), m) == step.messages.end())
            step.messages.push_back(m);
    // actionOpen_ is cleared for a moment so check() runs even inside an open action. If the
    // history no longer matches the edit's starting state, both stacks are dropped and this step
    // starts a fresh history.
    const bool open = actionOpen_;
    actionOpen_ = false;
    if (!s->undo.empty() || !s->redo.empty()) check(slot, before);
    actionOpen_ = open;
    s->undo.push_back(std::move(step));
    // At kLimit steps the oldest is discarded.
    if (s->undo.size() > kLimit) s->undo.pop_front();
    // A new edit makes the redone-from branch unreachable.
    s->redo.clear();
    // The next check() compares against the state this edit produced.
    s->last = after;
    s->dropped = false;
}

bool EditHistory::check(int slot, const SlotState& now) {
    Slot* s = slotAt(slot);
    // It returns true only when it actually drops stacks. There is nothing to drop when both are
    // empty or while an action is open.
    if (!s || actionOpen_ || (s->undo.empty() && s->redo.empty()) || same(s->last, now))
        return false;
    s->undo.clear();
    s->redo.clear();
    s->dropped = true;
    return true;
}

std::optional<std::vector<StepMessage>> EditHistory::move(int slot, SlotState& state, bool undo) {
    Slot* s = slotAt(slot);
    // If check() has just dropped the history, nothing is undone or redone.
    if (!s || check(slot, state)) return std::nullopt;
    std::deque<HistoryStep>& from = undo ? s->undo : s->redo;
    std::deque<HistoryStep>& to = undo ? s->redo : s->undo;
    if (from.empty()) return std::nullopt;
    HistoryStep step = std::move(from.back());
    from.pop_back();
    for (const ByteChange& c : step.bytes)
        put(state.record, c, undo);
    // Only the mutes the step switched go back: the others may have been switched on a box.
    for (std::size_t o = 0; o < state.mutes.size(); ++o)
        if (step.mutesBefore[o] != step.mutesAfter[o])
            state.mutes[o] = undo ? step.mutesBefore[o] : step.mutesAfter[o];
    std::vector<StepMessage> messages = step.messages;
    to.push_back(std::move(step));
    // last follows the restored state, so the next check() accepts it.
    s->last = state;
    return messages;
}

std::optional<std::vector<StepMessage>> EditHistory::undo(int slot, SlotState& state) {
    return move(slot, state, true);
}

std::optional<std::vector<StepMessage>> EditHistory::redo(int slot, SlotState& state) {
    return move(slot, state, false);
}

std::size_t EditHistory::undoCount(int slot) const {
    const Slot* s = slotAt(slot);
    return s ? s->undo.size() : 0;
}

std::size_t EditHistory::redoCount(int slot) const {
    const Slot* s = slotAt(slot);
    return s ? s->redo.size() : 0;
}

bool EditHistory::droppedByChange(int slot) const {
    const Slot* s = slotAt(slot);
    return s && s->dropped;
}

void EditHistory::clear(int slot) {
    // Resets both stacks, last and the dropped flag.
    if (Slot* s = slotAt(slot)) *s = Slot{};
}

} // namespace amp
