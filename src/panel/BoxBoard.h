#pragma once
// BoxBoard, the area the amplifier boxes stand on (object name "Layout1"): it owns up to 32
// boxes, builds and places them, moves the one the user drags, grows to hold every box, paints
// each box from what BoxRules decides for it and forwards the boxes' signals, so the main
// window connects to one object and never reaches into a box's parts.

#include "AmpBox.h"
#include "BoxRules.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <array>
#include <string>

namespace amp {

struct AmpSlot;
struct MemoryBank;

class BoxBoard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlots = 32;
    // The room kept past the right and lower edge of the farthest box.
    static constexpr int kMargin = 21;

    explicit BoxBoard(QWidget* parent = nullptr);

    // Box `index` (0..31), or nothing when it has not been built (or was removed).
    AmpBox* box(int index) const;
    // Builds box `index` at `at`, hidden, with its signals forwarded; a box built there before
    // is removed first.
    AmpBox* add(int index, BoxPoint at);
    // Removes box `index` (nothing when there is none).
    void remove(int index);

    // Everything a box shows of its amplifier: identity, memories, state, network texts, lock
    // and test signal.
    void showAmplifier(int index, const AmpSlot& slot, const MemoryBank& bank, BoxState state,
                       const std::string& expectedFirmware);
    // One status refresh of a box: its lights, temperatures and standby, its state when that
    // changed, and MUTE.
    void showRefresh(int index, const BoxStatusLook& look, BoxState state, bool allMuted);
    // Whether box `index` can be used: it exists, its state lets it be used and the board is
    // enabled (the start-up disables it while its boxes are read).
    bool usable(int index) const;
    // FIND lit while its button is held.
    void showFindHeld(int index, bool held);

    // The rectangle every box lies in, together with `atLeast`.
    QRect boxesExtent(QRect atLeast) const;
    // Sizes the board to hold every box (with kMargin and `footRoom` below the lowest one) and
    // at least to fill `room`, the scroll area's viewport without scroll bars; a scroll bar
    // (`barWidth` wide) needed in one direction takes room from the other.
    void fit(QSize room, int barWidth, int footRoom);

    // Dragging a box by its body. While a box is dragged, the other boxes' bodies let the mouse
    // through, so the dragged one gets every move, even over them. beginDrag: false (nothing
    // changes) while a drag runs. dragTo moves the box by the distance from where it was
    // grabbed; false when no drag runs. endDrag makes every body take the mouse again and puts
    // the box down, never above or left of the board (out of reach of the scroll bars); false
    // when no drag ran.
    bool beginDrag(int index, QPoint grab);
    bool dragTo(int index, QPoint pos);
    bool endDrag(int index, QPoint pos);
    bool dragging() const { return dragging_; }

signals:
    // The boxes' own signals, forwarded as they are (see AmpBox).
    void bodyPressed(int index, Qt::MouseButton button, QPoint pos);
    void bodyMoved(int index, QPoint pos);
    void bodyReleased(int index, QPoint pos);
    void selectClicked(int index);
    void groupClicked(int index, Qt::KeyboardModifiers modifiers);
    void standbyClicked(int index);
    void muteClicked(int index);
    void lockClicked(int index);
    void loadClicked(int index);
    void saveClicked(int index);
    void saveChangesClicked(int index);
    void testSignalClicked(int index);
    void nameEntered(int index, const QString& text);
    void presetEntered(int index, const QString& text);
    void memoryListClosed(int index, int chosen);
    void findPressed(int index, Qt::MouseButton button);
    void findReleased(int index, Qt::MouseButton button);
    void modelBadgeMenuRequested(int index, QPoint globalPos);
    void inactiveMenuRequested(int index, QPoint globalPos);

private:
    void forward(AmpBox* box);

    std::array<AmpBox*, kSlots> boxes_{};
    bool dragging_ = false;
    int dragged_ = -1;
    QPoint grab_;
};

} // namespace amp
