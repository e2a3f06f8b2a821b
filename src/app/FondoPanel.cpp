// The main window's amplifier-wide controls: clone and paste from the model badge's menu, the
// SECURITY button and the factory power limiter panel.
#include "Dialogs.h"
#include "Fondo.h"
#include "Hud.h"
#include "LimiterPanel.h"
#include "Security.h"
#include "TextBridge.h"
#include "Timing.h"

#include <QBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <numeric>
#include <utility>

namespace amp {

namespace {

// The limiter button has no caption; its icon is a limiter's transfer curve (rising, then
// held flat above the threshold).
QIcon limiterIcon() {
    // A 20 by 16 transparent pixmap: a grey two-pixel line climbs from (2,14) to the bend at
    // (10,5), then runs almost level to (18,4), and a dotted yellow line crosses the icon at y=5,
    // the bend's height.
    QPixmap pixmap(20, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 2));
    p.drawPolyline(QPolygon{QPoint(2, 14), QPoint(10, 5), QPoint(18, 4)});
    p.setPen(QPen(QColor(0xFF, 0xD7, 0x00), 1, Qt::DotLine));
    p.drawLine(2, 5, 18, 5);
    return QIcon(pixmap);
}
} // namespace

// Adds the SECURITY and limiter buttons, the limiter panel, the model badge's popup menu and the
// security form. PanelScene's layout must be a box layout that already holds Babout, since row is
// used unchecked.
void TFormFondo::buildPanelControls() {
    // SECURITY stands just before ABOUT, the factory limiter button just after it.
    auto* row = qobject_cast<QBoxLayout*>(PanelScene->layout());
    Bsecurity = new QPushButton(QStringLiteral("SECURITY"), PanelScene);
    Bsecurity->setObjectName(QStringLiteral("Bsecurity"));
    Bsecurity->setMinimumWidth(90);
    row->insertWidget(row->indexOf(Babout), Bsecurity);
    Bplimiter = new QPushButton(PanelScene);
    Bplimiter->setObjectName(QStringLiteral("Bplimiter"));
    Bplimiter->setCheckable(true);
    Bplimiter->setFixedSize(33, 25);
    Bplimiter->setToolTip(QStringLiteral("Power limiters"));
    Bplimiter->setIcon(limiterIcon());
    Bplimiter->hide();
    // Babout's index is read again after SECURITY went in before it, so +1 places the limiter
    // button right after ABOUT.
    row->insertWidget(row->indexOf(Babout) + 1, Bplimiter);
    connect(Bsecurity, &QPushButton::clicked, this, &TFormFondo::BsecurityClick);
    // Connected to toggled, not clicked, so a setChecked made from code also shows or hides the
    // panel.
    connect(Bplimiter, &QPushButton::toggled, this, &TFormFondo::BplimiterClick);

    PanelPLimiter = new PowerLimiterPanel(registry_, link_, this);
    // A child of the window, not of the bar, placed 8 pixels below the bar's current height so it
    // opens under it.
    PanelPLimiter->move(20, PanelScene->height() + 8);
    PanelPLimiter->hide();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MClone = PopupMenu1->addAction(QStringLiteral("Clone Amplifier"));
    MClone->setObjectName(QStringLiteral("MClone"));
    MPaste = PopupMenu1->addAction(QStringLiteral("Paste Amplifier"));
    MPaste->setObjectName(QStringLiteral("MPaste"));
    connect(MClone, &QAction::triggered, this, &TFormFondo::MCloneClick);
    connect(MPaste, &QAction::triggered, this, &TFormFondo::MPasteClick);

    Formsecurity = new TFormsecurity(this);
}

void TFormFondo::cajabaseRectangle2Popup(int slot, QPoint globalPos) {
    // The badge's slot is kept for MCloneClick and MPasteClick, because popup returns at once and
    // the chosen action arrives later.
    popupSlot_ = slot;
    PopupMenu1->popup(globalPos);
}

void TFormFondo::MCloneClick() {
    // The slot is taken and reset to -1, so each popup serves at most one action; -1 or a slot
    // outside the registry does nothing.
    const int slot = std::exchange(popupSlot_, -1);
    if (slot < 0 || slot >= registry_.count()) return;
    cloneAmplifier(clipboard_, registry_, slot);
}

// Hides each visible editor window and returns exactly those, so the caller can show the same ones
// again.
QList<QWidget*> TFormFondo::hideOpenEditorWindows() {
    QList<QWidget*> open;
    for (const EditorWindow& w : editorWindows_) {
        if (w.window && w.window->isVisible()) {
            open.append(w.window);
            w.window->hide();
        }
    }
    return open;
}

void TFormFondo::MPasteClick() {
    const int target = std::exchange(popupSlot_, -1);
    if (target < 0 || target >= registry_.count()) return;
    const AmpSlot& t = registry_.slot(target);
    // The target's model and lock go to pasteRefusal; any refusal becomes an information message,
    // and nothing is hidden or pasted.
    if (const auto refusal = pasteRefusal(clipboard_, target, t.modelIndex, t.locked())) {
        dialogs_.information(QString::fromLatin1(pasteRefusalText(*refusal)));
        return;
    }
    const std::string& sourceName = registry_.slot(clipboard_.sourceIndex).deviceName;
    // The editors stay hidden through the question and the paste, and come back whether or not the
    // user confirms.
    const QList<QWidget*> wereOpen = hideOpenEditorWindows();
    if (dialogs_.confirm(fromRecordText(pasteQuestion(sourceName, t.deviceName)))) {
        const TimerPause metering = pauseMetering();
        // A copy of the target's bank from before the paste, handed to sendMemories along with the
        // record indices.
        const MemoryBank before = registry_.bank(target);
        pasteAmplifier(clipboard_, registry_, target);
        refreshEditors();
        // The box lists the memory names, which the paste has just replaced.
        box(target)->showMemories(registry_.bank(target), t.currentMemory);
        hud_.showText(fromRecordText(pasteProgressText(t.deviceName)), this);
        // In demo mode nothing is sent; only this pause runs, then the final one.
        if (registry_.demo()) {
            Pause(kPasteDemoPauseMs);
        } else {
            Pause(kPasteFirstPauseMs);
            // all holds 0, 1, … kRecords-1, so every memory record of the target is sent.
            std::vector<int> all(MemoryBank::kRecords);
            std::iota(all.begin(), all.end(), 0);
            if (!sendMemories(target, all, before, QStringLiteral("Paste Amplifier"))) {
                // What was read back or put back is what the amplifier holds.
                refreshEditors();
                box(target)->showMemories(registry_.bank(target), t.currentMemory);
            }
        }
        Pause(kPasteLastPauseMs);
        hud_.hide();
    }
    for (QWidget* w : wereOpen)
        w->show();
}

void TFormFondo::BsecurityClick() {
    if (!Formsecurity->run(registry_, link_, dialogs_)) return;
    // box may give no box for the selected slot. The lock shown is taken from the selected slot
    // after the form reported true.
    if (AmpBox* b = box(registry_.selected())) b->showLock(registry_.selectedSlot().locked());
    applyLockEnabling();
}

void TFormFondo::BplimiterClick(bool pressed) {
    // The panel follows the button's checked state. raise keeps it above the window's other
    // children while shown.
    PanelPLimiter->setVisible(pressed);
    if (pressed) PanelPLimiter->raise();
}

} // namespace amp
