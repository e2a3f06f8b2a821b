/*
 * Turns the graph's handle signals into edits of the selected amplifier's record. Every edit runs
 * begin, then changed, then commit. begin snapshots the slot, changed queues the message with the
 * pacer and sends what is due, and commit records one history step from the snapshot to the slot's
 * present state. A drag spreads these over press, moves and release.
 */
#include "GraphEditing.h"

#include "AmpRegistry.h"
#include "ChannelBlocks.h"
#include "DeviceLink.h"
#include "ResponseGraphView.h"

#include <algorithm>

namespace amp {

GraphEditing::GraphEditing(AmpRegistry& registry, DeviceLink& link, EditHistory& history,
                           ResponseGraphView& view, Hooks hooks, QObject* parent)
    : QObject(parent), registry_(registry), link_(link), history_(history), view_(view),
      hooks_(std::move(hooks)) {
    // The clock gives the pacer its milliseconds; the single-shot timer is re-armed by pump for
    // the next due time.
    clock_.start();
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &GraphEditing::pump);
    connect(&view_, &ResponseGraphView::handlePressed, this, &GraphEditing::pressed);
    connect(&view_, &ResponseGraphView::handleMoved, this, &GraphEditing::moved);
    connect(&view_, &ResponseGraphView::handleReleased, this, &GraphEditing::released);
    connect(&view_, &ResponseGraphView::handleWheel, this, &GraphEditing::wheel);
    connect(&view_, &ResponseGraphView::handleDoubleClicked, this, &GraphEditing::doubleClicked);
    connect(&view_, &ResponseGraphView::handleKey, this, &GraphEditing::key);
}

void GraphEditing::showHandles() {
    view_.setHandles(
        handleSpots(registry_.selectedRecord(), hooks_.target(), hooks_.showCrossover()));
}

void GraphEditing::begin() {
    // Frames still due from an edit of another amplifier go there first.
    if (slot_ != registry_.selected() && !pacer_.idle()) pump();
    slot_ = registry_.selected();
    before_ = slotState(registry_, slot_);
    messages_.clear();
}

void GraphEditing::changed(HandleId id, const std::optional<ChannelMessage>& message) {
    // No message means the handle core changed nothing: nothing is kept, redrawn or sent.
    if (!message) return;
    messages_.push_back(StepMessage::of(*message));
    pacer_.changed(*message, now());
    hooks_.redraw(id);
    showHandles();
    pump();
}

void GraphEditing::commit() {
    // Going by its contract, record keeps no step when neither bytes nor mutes changed.
    history_.record(slot_, before_, slotState(registry_, slot_), messages_);
    messages_.clear();
    hooks_.finished();
}

void GraphEditing::pump() {
    // Sending pauses with events flowing: moves that arrive meanwhile only change the record and
    // mark their message pending, and the timer sends them when their window allows. One round
    // per call, so a long drag never keeps a handler waiting inside its pauses.
    if (sending_) return;
    sending_ = true;
    for (const ChannelMessage& m : pacer_.due(now())) {
        // Each frame is built from the record when it leaves, so a held-back frame carries the
        // latest value.
        buildChannelMessage(link_.frame(), registry_.currentRecord(slot_), m);
        link_.SendCommand(FrameKind::Command, slot_);
    }
    sending_ = false;
    if (const auto next = pacer_.nextDue())
        timer_.start(static_cast<int>(std::max<DragPacer::Millis>(0, *next - now())));
}

void GraphEditing::pressed(HandleId) {
    begin();
    dragging_ = true;
    // With the action open, the history's check does not drop the steps while the record runs
    // ahead of before_.
    history_.setActionOpen(true);
}

void GraphEditing::moved(HandleId id, QPointF to) {
    // Moves after the selection changed mid-drag are ignored, since this step and its frames
    // belong to slot_.
    if (!dragging_ || slot_ != registry_.selected()) return;
    changed(id, dragHandle(registry_.selectedRecord(), hooks_.target(), id, to.x(), to.y()));
}

void GraphEditing::released(HandleId) {
    if (!dragging_) return;
    dragging_ = false;
    history_.setActionOpen(false);
    // The final position leaves when its window allows (pump's timer); the step is whole now.
    commit();
}

void GraphEditing::wheel(HandleId id, int notches, bool fine) {
    // Ignored during a drag, so that begin does not overwrite the drag's before_ snapshot.
    if (dragging_) return;
    begin();
    changed(id, wheelHandle(registry_.selectedRecord(), hooks_.target(), id, notches, fine));
    commit();
}

void GraphEditing::key(HandleId id, HandleStep step, bool fine) {
    if (dragging_) return;
    begin();
    changed(id, stepHandle(registry_.selectedRecord(), hooks_.target(), id, step, fine));
    commit();
}

void GraphEditing::doubleClicked(HandleId id) {
    if (dragging_) return;
    begin();
    const EqTarget t = hooks_.target();
    const auto band = std::make_tuple(slot_, t.side, t.channel, id.band);
    std::uint8_t restore = 0;
    // A non-zero type is remembered for that amplifier, side, channel and band. A zero type gets
    // the last one remembered there, or 0 when none was. Example: a type 3 band stores 3, and a
    // later double-click on it at type 0 passes 3 to toggleHandle.
    if (id.kind == HandleKind::Band && isChannel(t.channel) && id.band >= 0 && id.band < kEqBands) {
        const MemoryImage& record = registry_.selectedRecord();
        const std::uint8_t type = t.side == EqSide::Output
                                      ? outputChannel(record, t.channel).band(id.band).type()
                                      : inputEq(record, t.channel).band(id.band).type();
        if (type != 0) typeBeforeBypass_[band] = type;
        if (const auto it = typeBeforeBypass_.find(band); it != typeBeforeBypass_.end())
            restore = it->second;
    }
    changed(id, toggleHandle(registry_.selectedRecord(), t, id, restore));
    commit();
}

} // namespace amp
