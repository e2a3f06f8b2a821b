/*
 * Keeps up to 32 AmpBox widgets in a fixed array indexed by slot, builds each one hidden at its
 * place with every signal relayed through the board, and paints or refreshes a box only when it
 * exists. A drag must run through beginDrag, dragTo and endDrag in that order. beginDrag records
 * the grab point and lets only the dragged body take the mouse, dragTo shifts the box by the
 * distance from the grab point, and endDrag gives the mouse back to every body and keeps the box
 * at non-negative coordinates. remove also ends a drag of the box it removes, and fit sizes the
 * board from the boxes' geometry.
 */
#include "BoxBoard.h"

#include "AmpSlot.h"
#include "MemoryBank.h"

#include <QPalette>
#include <algorithm>

namespace amp {

BoxBoard::BoxBoard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Layout1"));
    // Without auto-fill the palette's Window colour would not be painted, and the dark background
    // would not show behind the boxes.
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(0x16, 0x17, 0x1A));
    setPalette(dark);
}

AmpBox* BoxBoard::box(int index) const {
    // Any index outside 0..31 gives nullptr, so every caller needs only one null test for both a
    // bad index and an unbuilt box.
    return index >= 0 && index < kSlots ? boxes_[static_cast<std::size_t>(index)] : nullptr;
}

AmpBox* BoxBoard::add(int index, BoxPoint at) {
    if (index < 0 || index >= kSlots) return nullptr;
    // Removing first hides the earlier box at this index and schedules its deletion, so it is not
    // left on the board once its array entry is overwritten.
    remove(index);
    // The board is the parent, so Qt deletes the box along with the board.
    auto* b = new AmpBox(index, this);
    boxes_[static_cast<std::size_t>(index)] = b;
    b->move(at.x, at.y);
    b->hide();
    forward(b);
    return b;
}

void BoxBoard::remove(int index) {
    AmpBox* b = box(index);
    if (b == nullptr) return;
    // The entry is cleared before the drag is ended, so the loop below does not touch the box
    // being removed.
    boxes_[static_cast<std::size_t>(index)] = nullptr;
    // A box removed while it is dragged ends the drag: the other bodies take the mouse again.
    if (dragging_ && dragged_ == index) {
        for (AmpBox* other : boxes_)
            if (other != nullptr) other->takeBodyMouse(true);
        dragging_ = false;
    }
    b->hide();
    // deleteLater defers the deletion to the event loop, so the box is not destroyed while it may
    // still be inside one of its own calls; hide takes it off the board at once.
    b->deleteLater();
}

// Each connection is signal to signal, so the board re-emits every box signal with the same
// arguments; add calls this once for each new box.
void BoxBoard::forward(AmpBox* b) {
    connect(b, &AmpBox::bodyPressed, this, &BoxBoard::bodyPressed);
    connect(b, &AmpBox::bodyMoved, this, &BoxBoard::bodyMoved);
    connect(b, &AmpBox::bodyReleased, this, &BoxBoard::bodyReleased);
    connect(b, &AmpBox::selectClicked, this, &BoxBoard::selectClicked);
    connect(b, &AmpBox::groupClicked, this, &BoxBoard::groupClicked);
    connect(b, &AmpBox::standbyClicked, this, &BoxBoard::standbyClicked);
    connect(b, &AmpBox::muteClicked, this, &BoxBoard::muteClicked);
    connect(b, &AmpBox::lockClicked, this, &BoxBoard::lockClicked);
    connect(b, &AmpBox::loadClicked, this, &BoxBoard::loadClicked);
    connect(b, &AmpBox::saveClicked, this, &BoxBoard::saveClicked);
    connect(b, &AmpBox::saveChangesClicked, this, &BoxBoard::saveChangesClicked);
    connect(b, &AmpBox::testSignalClicked, this, &BoxBoard::testSignalClicked);
    connect(b, &AmpBox::nameEntered, this, &BoxBoard::nameEntered);
    connect(b, &AmpBox::presetEntered, this, &BoxBoard::presetEntered);
    connect(b, &AmpBox::memoryListClosed, this, &BoxBoard::memoryListClosed);
    connect(b, &AmpBox::findPressed, this, &BoxBoard::findPressed);
    connect(b, &AmpBox::findReleased, this, &BoxBoard::findReleased);
    connect(b, &AmpBox::modelBadgeMenuRequested, this, &BoxBoard::modelBadgeMenuRequested);
    connect(b, &AmpBox::inactiveMenuRequested, this, &BoxBoard::inactiveMenuRequested);
}

void BoxBoard::showAmplifier(int index, const AmpSlot& slot, const MemoryBank& bank, BoxState state,
                             const std::string& expectedFirmware) {
    AmpBox* b = box(index);
    if (b == nullptr) return;
    b->showIdentity(slot);
    b->showMemories(bank, slot.currentMemory);
    b->showState(state);
    b->showNetworkTexts(slot, expectedFirmware);
    b->showLock(slot.locked());
    b->showTestSignal(slot.generatorOn);
}

void BoxBoard::showRefresh(int index, const BoxStatusLook& look, BoxState state, bool allMuted) {
    AmpBox* b = box(index);
    if (b == nullptr) return;
    b->showStatus(look);
    // The state is repainted only when it differs from the one the box already shows, so the
    // lights refresh without resetting the state mark each time.
    if (state != b->shownState()) b->showState(state);
    b->showMute(allMuted);
}

bool BoxBoard::usable(int index) const {
    const AmpBox* b = box(index);
    return b != nullptr && isEnabled() && boxStateLook(b->shownState()).enabled;
}

void BoxBoard::showFindHeld(int index, bool held) {
    if (AmpBox* b = box(index)) b->showFindHeld(held);
}

QRect BoxBoard::boxesExtent(QRect atLeast) const {
    // When there are no boxes, atLeast comes back unchanged.
    for (const AmpBox* b : boxes_)
        if (b != nullptr) atLeast |= b->geometry();
    return atLeast;
}

void BoxBoard::fit(QSize room, int barWidth, int footRoom) {
    QSize boxes(0, 0);
    for (const AmpBox* b : boxes_)
        if (b != nullptr)
            boxes = boxes.expandedTo(
                QSize(b->geometry().right() + kMargin, b->geometry().bottom() + kMargin));
    boxes.rheight() += footRoom;
    // The second test uses the width already reduced by a vertical bar, so a vertical bar can in
    // turn make the horizontal bar needed.
    if (boxes.height() > room.height()) room.rwidth() -= barWidth;
    if (boxes.width() > room.width()) room.rheight() -= barWidth;
    resize(boxes.expandedTo(room));
}

bool BoxBoard::beginDrag(int index, QPoint grab) {
    AmpBox* dragged = box(index);
    // A second beginDrag, or one for a missing box, returns false before any body or field
    // changes.
    if (dragging_ || dragged == nullptr) return false;
    for (AmpBox* b : boxes_)
        if (b != nullptr) b->takeBodyMouse(b == dragged);
    // Raising keeps the dragged box painted above the others while it moves.
    dragged->raise();
    dragging_ = true;
    dragged_ = index;
    grab_ = grab;
    return true;
}

bool BoxBoard::dragTo(int index, QPoint pos) {
    AmpBox* b = box(index);
    if (!dragging_ || b == nullptr) return false;
    // grab_ is not updated, so each move is the offset pos − grab_. For example, grab (10, 10) and
    // pos (15, 12) move the box by (5, 2).
    b->move(b->pos() - (grab_ - pos));
    return true;
}

bool BoxBoard::endDrag(int index, QPoint pos) {
    // Every body takes the mouse again before the dragging_ test, so the bodies are restored even
    // when no drag was running.
    for (AmpBox* b : boxes_)
        if (b != nullptr) b->takeBodyMouse(true);
    if (!dragging_) return false;
    dragging_ = false;
    AmpBox* b = box(index);
    // If the box is gone, the drag still counts as ended and the call returns true.
    if (b == nullptr) return true;
    const QPoint to = b->pos() - (grab_ - pos);
    b->move(std::max(to.x(), 0), std::max(to.y(), 0));
    return true;
}

} // namespace amp
