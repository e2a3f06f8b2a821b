// The main window's boxes: building and placing them, the status refresh, the selection blink,
// dragging and the lock-dependent enabling.
#include "Fondo.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <algorithm>

namespace amp {

void TFormFondo::buildBoxes() {
    for (int i = 0; i < registry_.count(); ++i)
        buildBox(i);
    fitLayout();
}

void TFormFondo::connectBoxBoard() {
    BoxBoard* board = Layout1;
    connect(board, &BoxBoard::bodyPressed, this, &TFormFondo::cajabaseRectangle1MouseDown);
    connect(board, &BoxBoard::bodyMoved, this, &TFormFondo::cajabaseRectangle1MouseMove);
    connect(board, &BoxBoard::bodyReleased, this, &TFormFondo::cajabaseRectangle1MouseUp);
    connect(board, &BoxBoard::selectClicked, this, &TFormFondo::cajabaseledSelClick);
    connect(board, &BoxBoard::groupClicked, this, &TFormFondo::cajabaseGroupClick);
    connect(board, &BoxBoard::standbyClicked, this, &TFormFondo::cajabaseSBOnClick);
    connect(board, &BoxBoard::muteClicked, this, &TFormFondo::cajabaseSBmuteClick);
    connect(board, &BoxBoard::lockClicked, this, &TFormFondo::cajabaseImLockClick);
    connect(board, &BoxBoard::loadClicked, this, &TFormFondo::cajabaseBLoadMemoryClick);
    connect(board, &BoxBoard::saveClicked, this, &TFormFondo::cajabaseBSaveMemoryClick);
    connect(board, &BoxBoard::saveChangesClicked, this, &TFormFondo::cajabaseBsavememClick);
    connect(board, &BoxBoard::nameEntered, this, &TFormFondo::cajabaseLabelNombreKeyDown);
    connect(board, &BoxBoard::presetEntered, this, &TFormFondo::cajabaseLabelPresetKeyDown);
    connect(board, &BoxBoard::memoryListClosed, this, &TFormFondo::cajabaseComboMemoryClosePopup);
    connect(board, &BoxBoard::findPressed, this, &TFormFondo::cajabaseSBFindMouseDown);
    connect(board, &BoxBoard::testSignalClicked, this, &TFormFondo::cajabaseBTestSignalClick);
    connect(board, &BoxBoard::findReleased, this, &TFormFondo::cajabaseSBFindMouseUp);
    connect(board, &BoxBoard::modelBadgeMenuRequested, this, &TFormFondo::cajabaseRectangle2Popup);
    connect(board, &BoxBoard::inactiveMenuRequested, this, &TFormFondo::cajabaseInactivePopup);
}

AmpBox* TFormFondo::buildBox(int i) {
    const AmpSlot& s = registry_.slot(i);
    AmpBox* b = Layout1->add(
        i, boxPosition(i, registry_.sceneLoaded(), registry_.sceneCount(), {s.boxX, s.boxY}));
    showBox(i);
    b->show();
    return b;
}

BoxState TFormFondo::boxStateOf(int i) const {
    const AmpSlot& s = registry_.slot(i);
    const bool demo = registry_.demo();
    return boxState(demo, s.present, s.statusRead, reading_.contains(i), !demo && link_.offline(i));
}

void TFormFondo::showBox(int i) {
    // A heard amplifier that never reported its state shows as not read, not as a box
    // with default settings that look real.
    Layout1->showAmplifier(i, registry_.slot(i), registry_.bank(i), boxStateOf(i),
                           registry_.expectedFirmware());
}

// The window opens at the size of its boxes, within the screen.
void TFormFondo::fitLayout() {
    const QRect extent = Layout1->boxesExtent(QRect(0, 0, 1340, 380));
    QSize wanted(extent.right() + BoxBoard::kMargin, extent.bottom() + BoxBoard::kMargin);
    // The group bar stands over the foot of the box area once the start-up has run: the window
    // is that much taller, so the lowest boxes are not hidden under it.
    if (PanelGroup != nullptr) wanted.rheight() += kGroupBarHeight;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableGeometry().size() - QSize(0, 40));
    resize(wanted);
    fitBoxArea();
}

// The box area fills the visible area and grows past it to hold every box, so the scroll bars
// reach any box; called on each resize and while a box is dragged.
void TFormFondo::fitBoxArea() {
    if (ScrollBox == nullptr) return;
    // Room below the lowest box for the group bar over the area's foot.
    // (Shown, not visible: the window itself may not be shown yet.)
    const int foot = PanelGroup != nullptr && !PanelGroup->isHidden() ? kGroupBarHeight : 0;
    Layout1->fit(ScrollBox->maximumViewportSize(), style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                 foot);
}

void TFormFondo::TimerVUTimer() {
    const bool demo = registry_.demo();
    for (int i = 0; i < registry_.count(); ++i) {
        const AmpSlot& s = registry_.slot(i);
        const bool offline = !demo && link_.offline(i);
        Layout1->showRefresh(i, boxStatusLook(s.status, demo, offline), boxStateOf(i),
                             s.allMuted());
    }
    showNetworkStatus();
    emit meteringTick();
}

void TFormFondo::TimerLedTimer() {
    if (AmpBox* b = box(registry_.selected())) b->showSelected(blinkPhase_);
    blinkPhase_ = !blinkPhase_;
}

void TFormFondo::cajabaseRectangle1MouseDown(int slot, Qt::MouseButton, QPoint pos) {
    Layout1->beginDrag(slot, pos);
}

void TFormFondo::cajabaseRectangle1MouseMove(int slot, QPoint pos) {
    if (Layout1->dragTo(slot, pos)) fitBoxArea();
}

void TFormFondo::cajabaseRectangle1MouseUp(int slot, QPoint pos) {
    if (!Layout1->endDrag(slot, pos)) return;
    fitBoxArea();
    if (AmpBox* b = box(slot)) ScrollBox->ensureWidgetVisible(b, 0, 0);
}

void TFormFondo::applyLockEnabling() {
    const bool locked = registry_.selectedSlot().locked();
    if (locked) {
        for (const EditorWindow& w : editorWindows_)
            if (w.window && w.hiddenWhenLocked) w.window->hide();
    }
    // Every box by its own amplifier: a locked one that is not selected is locked too.
    for (int i = 0; i < AmpRegistry::kSlots; ++i)
        if (AmpBox* b = box(i)) b->enableUnlockedControls(!registry_.slot(i).locked());
    emit lockApplied(locked);
}

} // namespace amp
