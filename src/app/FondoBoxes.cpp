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

AmpBox* TFormFondo::buildBox(int i) {
    const AmpSlot& s = registry_.slot(i);
    auto* b = new AmpBox(i, Layout1);
    boxes_[static_cast<std::size_t>(i)] = b;
    const BoxPoint p =
        boxPosition(i, registry_.sceneLoaded(), registry_.sceneCount(), {s.boxX, s.boxY});
    b->move(p.x, p.y);
    showBox(i);
    connect(b, &AmpBox::bodyPressed, this, &TFormFondo::cajabaseRectangle1MouseDown);
    connect(b, &AmpBox::bodyMoved, this, &TFormFondo::cajabaseRectangle1MouseMove);
    connect(b, &AmpBox::bodyReleased, this, &TFormFondo::cajabaseRectangle1MouseUp);
    connect(b, &AmpBox::selectClicked, this, &TFormFondo::cajabaseledSelClick);
    connect(b, &AmpBox::groupClicked, this, &TFormFondo::cajabaseGroupClick);
    connect(b, &AmpBox::standbyClicked, this, &TFormFondo::cajabaseSBOnClick);
    connect(b, &AmpBox::muteClicked, this, &TFormFondo::cajabaseSBmuteClick);
    connect(b, &AmpBox::lockClicked, this, &TFormFondo::cajabaseImLockClick);
    connect(b, &AmpBox::loadClicked, this, &TFormFondo::cajabaseBLoadMemoryClick);
    connect(b, &AmpBox::saveClicked, this, &TFormFondo::cajabaseBSaveMemoryClick);
    connect(b, &AmpBox::saveChangesClicked, this, &TFormFondo::cajabaseBsavememClick);
    connect(b, &AmpBox::nameEntered, this, &TFormFondo::cajabaseLabelNombreKeyDown);
    connect(b, &AmpBox::presetEntered, this, &TFormFondo::cajabaseLabelPresetKeyDown);
    connect(b, &AmpBox::memoryListClosed, this, &TFormFondo::cajabaseComboMemoryClosePopup);
    connect(b, &AmpBox::findPressed, this, &TFormFondo::cajabaseSBFindMouseDown);
    connect(b, &AmpBox::testSignalClicked, this, &TFormFondo::cajabaseBTestSignalClick);
    connect(b, &AmpBox::findReleased, this, &TFormFondo::cajabaseSBFindMouseUp);
    connect(b, &AmpBox::modelBadgeMenuRequested, this, &TFormFondo::cajabaseRectangle2Popup);
    connect(b, &AmpBox::inactiveMenuRequested, this, &TFormFondo::cajabaseInactivePopup);
    b->show();
    return b;
}

BoxState TFormFondo::boxStateOf(int i) const {
    const AmpSlot& s = registry_.slot(i);
    const bool demo = registry_.demo();
    return boxState(demo, s.present, s.statusRead, reading_.contains(i), !demo && link_.offline(i));
}

void TFormFondo::showBox(int i) {
    AmpBox* b = box(i);
    const AmpSlot& s = registry_.slot(i);
    b->showIdentity(s);
    b->showMemories(registry_.bank(i), s.currentMemory);
    // A heard amplifier that never reported its state shows as not read, not as a box
    // with default settings that look real.
    b->showState(boxStateOf(i));
    b->showNetworkTexts(s, registry_.expectedFirmware());
    b->showLock(s.locked());
    b->showTestSignal(s.generatorOn);
}

// The window opens at the size of its boxes, within the screen.
void TFormFondo::fitLayout() {
    QRect extent(0, 0, 1340, 380);
    for (int i = 0; i < registry_.count(); ++i)
        extent |= box(i)->geometry();
    QSize wanted(extent.right() + 21, extent.bottom() + 21);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableGeometry().size() - QSize(0, 40));
    resize(wanted);
    fitBoxArea();
}

// The box area fills the visible area and grows past it to hold every box, so the scroll bars
// reach any box; called on each resize and while a box is dragged.
void TFormFondo::fitBoxArea() {
    if (ScrollBox == nullptr) return;
    QSize boxes(0, 0);
    for (int i = 0; i < registry_.count(); ++i)
        if (const AmpBox* b = box(i))
            boxes =
                boxes.expandedTo(QSize(b->geometry().right() + 21, b->geometry().bottom() + 21));
    // Room below the lowest box for the group bar over the area's foot.
    if (PanelGroup != nullptr && PanelGroup->isVisible()) boxes.rheight() += kGroupBarHeight;
    QSize room = ScrollBox->maximumViewportSize();
    // A scroll bar in one direction takes room from the other.
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (boxes.height() > room.height()) room.rwidth() -= barWidth;
    if (boxes.width() > room.width()) room.rheight() -= barWidth;
    Layout1->resize(boxes.expandedTo(room));
}

void TFormFondo::TimerVUTimer() {
    const bool demo = registry_.demo();
    for (int i = 0; i < registry_.count(); ++i) {
        if (AmpBox* b = box(i)) {
            const bool offline = !demo && link_.offline(i);
            b->showStatus(boxStatusLook(registry_.slot(i).status, demo, offline));
            if (const BoxState state = boxStateOf(i); state != b->shownState()) b->showState(state);
            b->showMute(registry_.slot(i).allMuted());
        }
    }
    showNetworkStatus();
    emit meteringTick();
}

void TFormFondo::TimerLedTimer() {
    if (AmpBox* b = box(registry_.selected())) b->showSelected(blinkPhase_);
    blinkPhase_ = !blinkPhase_;
}

void TFormFondo::cajabaseRectangle1MouseDown(int slot, Qt::MouseButton, QPoint pos) {
    if (dragging_) return;
    for (int i = 0; i < registry_.count(); ++i) {
        box(i)->Rectangle1->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        box(i)->Rectangle1->setEnabled(false);
    }
    AmpBox* b = box(slot);
    b->Rectangle1->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    b->Rectangle1->setEnabled(true);
    b->raise();
    dragging_ = true;
    grab_ = pos;
}

void TFormFondo::cajabaseRectangle1MouseMove(int slot, QPoint pos) {
    if (!dragging_) return;
    AmpBox* b = box(slot);
    b->move(b->pos() - (grab_ - pos));
    fitBoxArea();
}

void TFormFondo::cajabaseRectangle1MouseUp(int slot, QPoint pos) {
    for (int i = 0; i < registry_.count(); ++i) {
        box(i)->Rectangle1->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        box(i)->Rectangle1->setEnabled(true);
    }
    if (!dragging_) return;
    dragging_ = false;
    AmpBox* b = box(slot);
    // A box let go above or left of the area would be out of reach of the scroll bars.
    const QPoint to = b->pos() - (grab_ - pos);
    b->move(std::max(to.x(), 0), std::max(to.y(), 0));
    fitBoxArea();
    ScrollBox->ensureWidgetVisible(b, 0, 0);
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
