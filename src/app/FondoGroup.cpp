// The group actions: mute, unmute, standby, on, memory recall, lock and unlock on every
// selected amplifier at once, from the top bar and from the boxes' menu. The operation itself
// is the group core's (GroupRun); the link performs it; the window shows its one message.
#include "Dialogs.h"
#include "Fondo.h"
#include "GroupOps.h"
#include "Hud.h"
#include "TextBridge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <set>

namespace amp {

// The group bar lies over the foot of the box area, across the window's width (less the scroll
// bars); the box area keeps room below the boxes for it.
void TFormFondo::placeGroupBar() {
    if (PanelGroup == nullptr) return;
    const QScrollBar* side = ScrollBox->verticalScrollBar();
    const QScrollBar* foot = ScrollBox->horizontalScrollBar();
    // The bar's foot sits on the horizontal scroll bar only while that bar is visible: in a
    // 600-pixel-high window with a visible 17-pixel bar, bottom is 583 and the group bar's top is
    // 583 minus kGroupBarHeight.
    const int bottom = height() - (foot->isVisible() ? foot->height() : 0);
    PanelGroup->setGeometry(0, bottom - kGroupBarHeight,
                            width() - (side->isVisible() ? side->width() : 0), kGroupBarHeight);
    // raise() puts the bar above its sibling widgets, so boxes scrolled under it do not cover it.
    PanelGroup->raise();
}

void TFormFondo::buildGroupControls() {
    PanelGroup = new QWidget(this);
    PanelGroup->setObjectName(QStringLiteral("PanelGroup"));
    PanelGroup->setAutoFillBackground(true);
    // The bar takes the top bar's palette, and autoFillBackground paints it, so it looks like the
    // top bar.
    PanelGroup->setPalette(PanelScene->palette());
    PanelGroup->hide();
    auto* row = new QHBoxLayout(PanelGroup);
    row->setContentsMargins(20, 4, 20, 4);
    row->setSpacing(8);
    const auto add = [&](QWidget* w) { row->addWidget(w); };
    auto* label = new QLabel(QStringLiteral("Group:"), PanelGroup);
    label->setObjectName(QStringLiteral("LabelGroup"));
    add(label);
    // Creates, names and sizes a button, wires its click to a member handler and returns it so the
    // caller keeps the pointer.
    const auto button = [&](const char* name, const QString& text, const QString& tip,
                            void (TFormFondo::*handler)()) {
        auto* b = new QPushButton(text, PanelGroup);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        // The width is the label's text advance plus 16 pixels of padding, so the label is not
        // clipped.
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(text) + 16);
        connect(b, &QPushButton::clicked, this, handler);
        add(b);
        return b;
    };
    BGroupMute = button("BGroupMute", QStringLiteral("MUTE"),
                        QStringLiteral("Mute every output of the selected amplifiers"),
                        &TFormFondo::BGroupMuteClick);
    BGroupUnmute = button("BGroupUnmute", QStringLiteral("UNMUTE"),
                          QStringLiteral("Unmute every output of the selected amplifiers"),
                          &TFormFondo::BGroupUnmuteClick);
    BGroupStandby = button("BGroupStandby", QStringLiteral("STBY"),
                           QStringLiteral("Put the selected amplifiers in standby"),
                           &TFormFondo::BGroupStandbyClick);
    BGroupOn =
        button("BGroupOn", QStringLiteral("ON"),
               QStringLiteral("Switch the selected amplifiers on"), &TFormFondo::BGroupOnClick);
    EditGroupMemory = new QLineEdit(PanelGroup);
    EditGroupMemory->setObjectName(QStringLiteral("EditGroupMemory"));
    EditGroupMemory->setPlaceholderText(QStringLiteral("Memory"));
    EditGroupMemory->setToolTip(
        QStringLiteral("A memory number (1-64), or a memory name every selected amplifier has"));
    EditGroupMemory->setFixedWidth(80);
    add(EditGroupMemory);
    BGroupRecall = button("BGroupRecall", QStringLiteral("RECALL"),
                          QStringLiteral("Recall that memory in the selected amplifiers"),
                          &TFormFondo::BGroupRecallClick);
    EditGroupPassword = new QLineEdit(PanelGroup);
    EditGroupPassword->setObjectName(QStringLiteral("EditGroupPassword"));
    EditGroupPassword->setPlaceholderText(QStringLiteral("Password"));
    EditGroupPassword->setEchoMode(QLineEdit::Password);
    EditGroupPassword->setMaxLength(8);
    EditGroupPassword->setFixedWidth(80);
    add(EditGroupPassword);
    BGroupLock = button("BGroupLock", QStringLiteral("LOCK"),
                        QStringLiteral("Lock the selected amplifiers with this password"),
                        &TFormFondo::BGroupLockClick);
    BGroupUnlock = button("BGroupUnlock", QStringLiteral("UNLOCK"),
                          QStringLiteral("Unlock the selected amplifiers with this password"),
                          &TFormFondo::BGroupUnlockClick);

    // The trailing stretch keeps every control packed to the left of the bar.
    row->addStretch(1);

    // The same actions in the boxes' menu; recall and the locks take the top bar's entries.
    QMenu* group = PopupMenu1->addMenu(QStringLiteral("Selected Amplifiers"));
    group->setObjectName(QStringLiteral("PopupGroup"));
    // Each button's tooltip becomes its menu entry's text, and triggering the entry clicks the
    // button, so both paths run the same handler and read the same edit fields.
    for (QPushButton* b : {BGroupMute, BGroupUnmute, BGroupStandby, BGroupOn, BGroupRecall,
                           BGroupLock, BGroupUnlock}) {
        QAction* action = group->addAction(b->toolTip());
        // The leading 'B' is swapped for 'M': "BGroupMute" becomes "MGroupMute".
        action->setObjectName(QLatin1Char('M') + b->objectName().mid(1));
        connect(action, &QAction::triggered, b, &QPushButton::click);
    }
}

std::vector<int> TFormFondo::groupSelection() const {
    std::vector<int> chosen = selectedSlots();
    // With nothing in the group, the single selected amplifier is the target, so the list handed
    // on is never empty.
    if (chosen.empty()) chosen.push_back(registry_.selected());
    return chosen;
}

void TFormFondo::BGroupMuteClick() {
    runGroup(ops::GroupRequest(ops::GroupOp::Mute));
}

void TFormFondo::BGroupUnmuteClick() {
    runGroup(ops::GroupRequest(ops::GroupOp::Unmute));
}

void TFormFondo::BGroupStandbyClick() {
    runGroup(ops::GroupRequest(ops::GroupOp::Standby));
}

void TFormFondo::BGroupOnClick() {
    runGroup(ops::GroupRequest(ops::GroupOp::On));
}

void TFormFondo::BGroupRecallClick() {
    const QString text = EditGroupMemory->text().trimmed();
    ops::GroupRequest request(ops::GroupOp::Recall);
    bool number = false;
    const int n = text.toInt(&number);
    // Numbers count from 1 for the user and from 0 in the request: typing "5" sends memory 4.
    if (number && n >= 1 && n <= MemoryBank::kRecords) {
        request.memory = n - 1;
    } else if (!text.isEmpty() && !number) {
        request.name = toRecordText(text);
    } else {
        dialogs_.information(QStringLiteral(
            "Enter a memory number (1-64) or a memory name every selected amplifier has."));
        return;
    }
    runGroup(request);
}

void TFormFondo::BGroupLockClick() {
    ops::GroupRequest request(ops::GroupOp::Lock);
    request.password = toRecordText(EditGroupPassword->text());
    // Lock requires exactly kPasswordLength characters after conversion; the unlock handler below
    // sends whatever was typed.
    if (request.password.size() != kPasswordLength) {
        dialogs_.information(QStringLiteral("The password has 8 characters."));
        return;
    }
    runGroup(request);
}

void TFormFondo::BGroupUnlockClick() {
    ops::GroupRequest request(ops::GroupOp::Unlock);
    request.password = toRecordText(EditGroupPassword->text());
    runGroup(request);
}

void TFormFondo::runGroup(const ops::GroupRequest& request) {
    // While closing, during start-up or while the link is busy, the request is dropped with no log
    // line and no message.
    if (closing_ || startingUp_ || link_.busy()) return;
    // An empty source gives the overlay no prefix.
    const QString message = runGroupOn(request, groupSelection(), QString());
    log(message);
    dialogs_.information(message);
}

QString TFormFondo::runGroupOn(const ops::GroupRequest& request, const std::vector<int>& amps,
                               const QString& source) {
    // The pause is kept in a local until this method returns, so it covers the link's whole run
    // and the box updates.
    const TimerPause metering = pauseMetering();
    std::set<int> offline;
    for (const int slot : amps)
        if (!registry_.demo() && link_.offline(slot)) offline.insert(slot);
    ops::GroupRun run(registry_, amps, request, offline);
    const QString what = QString::fromStdString(ops::groupOpText(request));
    // The overlay text is the source, then the operation's text, then "...".
    hud_.showText(source + what + QStringLiteral("..."), this);
    // The overlay is hidden only once RunGroup has returned.
    link_.RunGroup(run);
    hud_.hide();
    // The boxes show what each amplifier acknowledged (the registry holds only that).
    for (const int slot : amps) {
        // Slots without a box, or not present, are skipped.
        if (AmpBox* b = box(slot); b != nullptr && present(slot)) {
            const AmpSlot& s = registry_.slot(slot);
            b->showMute(s.allMuted());
            b->showStandby(s.status.standby());
            b->showLock(s.locked());
            b->showMemories(registry_.bank(slot), s.currentMemory);
        }
    }
    // Lock state may have changed, so enabling and the editors are refreshed after every box shows
    // its new state.
    applyLockEnabling();
    refreshEditors();
    // The message comes from the run after the link has finished; runGroup both logs it and shows
    // it.
    return QString::fromStdString(run.message());
}

} // namespace amp
