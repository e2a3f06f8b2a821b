/*
 * Builds one amplifier's box from child widgets, shows its state on demand and turns their clicks
 * into index-carrying signals. The constructor runs build, which creates and places every child,
 * and then connectSignals, which needs those children to exist. An event filter on the body,
 * selection light and lock image records the modifiers and press position of each click, so the
 * signal handlers can tell a click from a drag and a plain click from a group click. The show
 * methods only change what is drawn and enabled. The window calls them whenever the amplifier's
 * data changes.
 */
#include "AmpBox.h"

#include "AmpModel.h"
#include "AmpSlot.h"
#include "MemoryBank.h"
#include "TextBridge.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace amp {

namespace {

// QColor::name() gives "#rrggbb", so the alpha byte of `argb` is dropped from the style sheet
// colour.
QString colourName(std::uint32_t argb) {
    return QColor::fromRgba(argb).name();
}

} // namespace

// Only imageIndex 1 draws the locked padlock; any other value draws the open one.
QPixmap lockImage(int imageIndex) {
    QPixmap pixmap(26, 26);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const bool locked = imageIndex == 1;
    const QColor body = locked ? QColor(0xE0, 0x40, 0x30) : QColor(0x9A, 0xA4, 0xAE);
    // Shackle: closed over the body when locked, swung open to the right when not.
    QPen shackle(body, 3);
    p.setPen(shackle);
    p.setBrush(Qt::NoBrush);
    QPainterPath arc;
    // Locked, the shackle spans x 7.5 to 18.5, centred on the body at 4 to 22. Open, it is shifted
    // 5 px right and its right leg stops at y 9, above the body's top at 12, so it shows a gap.
    const qreal left = locked ? 7.5 : 12.5;
    arc.moveTo(left, 13);
    arc.lineTo(left, 8);
    arc.arcTo(QRectF(left, 2, 11, 11), 180, -180);
    arc.lineTo(left + 11, locked ? 13 : 9);
    p.drawPath(arc);
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(4, 12, 18, 13), 2, 2);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    p.drawEllipse(QRectF(11, 16, 4, 4));
    return pixmap;
}

// index_ is set before build() because named() stamps it on every child. connectSignals must
// follow build, or its connects would use null widget pointers.
AmpBox::AmpBox(int index, QWidget* parent) : QWidget(parent), index_(index) {
    setObjectName(boxName(index));
    setFixedSize(kBoxWidth, kBoxHeight);
    build();
    connectSignals();
}

// The index is padded to two digits, so index 3 gives "caja03".
QString AmpBox::boxName(int index) {
    return QStringLiteral("caja%1").arg(index, 2, 10, QLatin1Char('0'));
}

// Every child made here carries the slot index in "Tag", so a child can be traced back to its box
// by that property alone.
template <typename W> W* AmpBox::named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setProperty("Tag", index_);
    return widget;
}

QLabel* AmpBox::label(const char* name, const QString& text, QRect geometry, int pointSize,
                      bool bold) {
    auto* l = named(new QLabel(text, this), name);
    l->setGeometry(geometry);
    QFont f = l->font();
    f.setPointSize(pointSize);
    f.setBold(bold);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return l;
}

Shape* AmpBox::light(const char* name, int x, int y, int size) {
    auto* s = named(new Shape(Shape::Form::Circle, this), name);
    s->setGeometry(x, y, size, size);
    s->setColours(colour::Gray, colour::Black);
    return s;
}

Shape* AmpBox::roundButton(const char* name, QRect geometry, std::uint32_t fill) {
    auto* s = named(new Shape(Shape::Form::RoundRect, this), name);
    s->setGeometry(geometry);
    s->setColours(fill, 0xFF3A3A3A);
    s->setRadius(8);
    s->setCursor(Qt::PointingHandCursor);
    return s;
}

void AmpBox::build() {
    // The full-size body is created first, so every later sibling is drawn above it and receives
    // the clicks over its area.
    Rectangle1 = named(new Shape(Shape::Form::Rect, this), "Rectangle1");
    Rectangle1->setGeometry(0, 0, kBoxWidth, kBoxHeight);
    Rectangle1->setColours(colour::Black, colour::Gray);
    Rectangle1->setStrokeWidth(3);

    const QString editStyle =
        QStringLiteral("QLineEdit { color: white; background: transparent; border: none; }"
                       "QLineEdit:disabled { color: #a0a0a0; }");
    Rectangle3 = roundButton("Rectangle3", {20, 10, 220, 26}, colour::Blue);
    Rectangle3->setCursor(Qt::IBeamCursor);
    // The field is a child of the blue rounded shape, so its geometry is relative to it: 212 = 220
    // − 2×4 leaves a 4 px margin on each side.
    LabelNombre = named(new NameField(Rectangle3), "LabelNombre");
    LabelNombre->setGeometry(4, 2, 212, 22);
    LabelNombre->setAlignment(Qt::AlignCenter);
    LabelNombre->setStyleSheet(editStyle);
    QFont nameFont = LabelNombre->font();
    nameFont.setBold(true);
    nameFont.setPointSize(10);
    LabelNombre->setFont(nameFont);

    ledSel = light("ledSel", 276, 8, 30);
    ledSel->setCursor(Qt::PointingHandCursor);

    ComboMemory = named(new MemoryCombo(this), "ComboMemory");
    ComboMemory->setGeometry(20, 40, 151, 25);
    ComboMemory->setMaxVisibleItems(25);
    BLoadMemory = named(new QPushButton(QStringLiteral("Load"), this), "BLoadMemory");
    BLoadMemory->setGeometry(176, 40, 62, 25);
    BSaveMemory = named(new QPushButton(QStringLiteral("Save"), this), "BSaveMemory");
    BSaveMemory->setGeometry(242, 40, 62, 25);

    Rectangle4 = roundButton("Rectangle4", {20, 70, 150, 29}, colour::Navy);
    Rectangle4->setCursor(Qt::IBeamCursor);
    LabelPreset = named(new NameField(Rectangle4), "LabelPreset");
    LabelPreset->setGeometry(4, 3, 142, 23);
    LabelPreset->setAlignment(Qt::AlignCenter);
    LabelPreset->setStyleSheet(editStyle);
    Bsavemem = named(new QPushButton(QStringLiteral("Save Changes"), this), "Bsavemem");
    Bsavemem->setGeometry(176, 72, 128, 25);

    // The columns are 32 px apart. Each temperature label is 30 px wide at column − 6, so its
    // centre (x − 6 + 15) matches the 18 px light's centre (x + 9).
    const std::array<int, 4> column{82, 114, 146, 178};
    label("LabelF", QStringLiteral("Prot:"), {20, 108, 60, 20});
    label("LabelL", QStringLiteral("Limit:"), {20, 128, 60, 20});
    label("LabelS", QStringLiteral("Signal:"), {20, 148, 60, 20});
    label("Label1", QStringLiteral("Temp:"), {20, 168, 60, 20});
    static const char* const kLedF[] = {"LedF0", "LedF1", "LedF2", "LedF3"};
    static const char* const kLedL[] = {"LedL0", "LedL1", "LedL2", "LedL3"};
    static const char* const kLedS[] = {"LedS0", "LedS1", "LedS2", "LedS3"};
    static const char* const kTemp[] = {"Labtemp0", "Labtemp1", "Labtemp2", "Labtemp3"};
    for (std::size_t k = 0; k < 4; ++k) {
        LedF[k] = light(kLedF[k], column[k], 108, 18);
        LedL[k] = light(kLedL[k], column[k], 128, 18);
        LedS[k] = light(kLedS[k], column[k], 148, 18);
        Labtemp[k] = label(kTemp[k], QStringLiteral("--"), {column[k] - 6, 168, 30, 20});
        Labtemp[k]->setAlignment(Qt::AlignCenter);
    }
    // Only the starting x. showIdentity moves it sideways per model and keeps its y.
    Label2 = label("Label2", QStringLiteral("\u00baC"), {212, 168, 24, 20});

    SBOn = roundButton("SBOn", {234, 130, 80, 37}, colour::DimGray);
    // This text lies over the button. Because it ignores the mouse, clicks on it reach SBOn, whose
    // clicked signal drives standbyClicked. The same holds for LabelModel, Labmute and Labfind.
    LabON = named(new QLabel(QStringLiteral("OFF"), SBOn), "LabON");
    LabON->setGeometry(0, 0, 80, 37);
    LabON->setAlignment(Qt::AlignCenter);
    LabON->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    QFont big = LabON->font();
    big.setBold(true);
    big.setPointSize(18);
    LabON->setFont(big);
    LabON->setAttribute(Qt::WA_TransparentForMouseEvents);

    Rectangle2 = roundButton("Rectangle2", {233, 172, 81, 29}, colour::Gray);
    LabelModel = named(new QLabel(Rectangle2), "LabelModel");
    LabelModel->setGeometry(0, 0, 81, 29);
    LabelModel->setAlignment(Qt::AlignCenter);
    LabelModel->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    QFont badge = LabelModel->font();
    badge.setBold(true);
    badge.setPointSize(10);
    LabelModel->setFont(badge);
    LabelModel->setAttribute(Qt::WA_TransparentForMouseEvents);

    Labelip = label("Labelip", QString(), {20, 190, 200, 16}, 9, true);
    Labelserial = label("Labelserial", QString(), {20, 206, 128, 16}, 9, true);
    Label3 = label("Label3", QString(), {152, 206, 80, 16});
    Labelip->setStyleSheet(QStringLiteral("color: #808080; background: transparent;"));
    Labelserial->setStyleSheet(QStringLiteral("color: #808080; background: transparent;"));

    SBmute = roundButton("SBmute", {20, 224, 73, 37}, colour::DimGray);
    Labmute = named(new QLabel(QStringLiteral("MUTE"), SBmute), "Labmute");
    SBFind = roundButton("SBFind", {110, 224, 73, 37}, colour::DimGray);
    Labfind = named(new QLabel(QStringLiteral("FIND"), SBFind), "Labfind");
    for (QLabel* l : {Labmute, Labfind}) {
        l->setGeometry(0, 0, 73, 37);
        l->setAlignment(Qt::AlignCenter);
        l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        QFont f = l->font();
        f.setBold(true);
        f.setPointSize(11);
        l->setFont(f);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    ImLock = named(new QLabel(this), "ImLock");
    ImLock->setGeometry(194, 232, 26, 26);
    ImLock->setPixmap(lockImage(0));
    ImLock->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the lock image's click is caught in eventFilter. The
    // light and the body are filtered to capture modifiers and press positions before their own
    // clicked and released signals fire.
    ImLock->installEventFilter(this);
    ledSel->installEventFilter(this);
    Rectangle1->installEventFilter(this);

    BTestSignal = named(new QPushButton(QStringLiteral("TEST SIGNAL"), this), "BTestSignal");
    BTestSignal->setGeometry(226, 228, 88, 30);
    BTestSignal->setToolTip(QStringLiteral("The test generator of this amplifier is on"));
    BTestSignal->setStyleSheet(QStringLiteral(
        "QPushButton { color: #ffd700; background: #a00000; border: 2px solid #ffd700; "
        "border-radius: 4px; font-weight: bold; font-size: 8pt; }"));
    BTestSignal->setCursor(Qt::PointingHandCursor);
    BTestSignal->hide();

    // Labalive and Laboffline share one rectangle across the body. showState shows at most one of
    // them.
    Labalive = label("Labalive", QStringLiteral("Not Found"), {0, 110, kBoxWidth, 50}, 28, true);
    Labalive->setAlignment(Qt::AlignCenter);
    Labalive->setStyleSheet(QStringLiteral("color: #ff4040; background: transparent;"));
    Labalive->hide();
    Laboffline = label("Laboffline", QStringLiteral("OFFLINE"), {0, 110, kBoxWidth, 50}, 28, true);
    Laboffline->setAlignment(Qt::AlignCenter);
    Laboffline->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                  .arg(QColor::fromRgba(colour::Orange).name()));
    // Only the OFFLINE mark lets the mouse through to the body below it.
    Laboffline->setAttribute(Qt::WA_TransparentForMouseEvents);
    Laboffline->hide();
}

void AmpBox::connectSignals() {
    // Each lambda captures the index by value, so every signal tells the window which box sent it.
    const int i = index_;
    connect(Rectangle1, &Shape::pressed, this,
            [this, i](Qt::MouseButton b, QPoint p) { emit bodyPressed(i, b, p); });
    connect(Rectangle1, &Shape::moved, this, [this, i](QPoint p) { emit bodyMoved(i, p); });
    connect(Rectangle1, &Shape::released, this,
            [this, i](Qt::MouseButton, QPoint p) { emit bodyReleased(i, p); });
    // A Ctrl- or Shift-click on the body (not a drag) is one on the selection light, so the
    // whole box is a target for building a group. It is told after the release ended the drag.
    connect(Rectangle1, &Shape::released, this, [this, i](Qt::MouseButton b, QPoint) {
        // Only Ctrl and Shift count, so a click with Alt alone is treated as plain. Ctrl+Shift
        // passes both flags on.
        const Qt::KeyboardModifiers group =
            selectModifiers_ & (Qt::ControlModifier | Qt::ShiftModifier);
        // bodyClicked_ was set by the filter on this same release, so a drag that ends with Ctrl
        // held does not count as a group click.
        if (b == Qt::LeftButton && group != Qt::NoModifier && bodyClicked_)
            emit groupClicked(i, group);
    });
    // A plain click selects the box, and any Ctrl/Shift click goes to the group. For example,
    // Shift emits groupClicked(i, ShiftModifier).
    connect(ledSel, &Shape::clicked, this, [this, i] {
        const Qt::KeyboardModifiers group =
            selectModifiers_ & (Qt::ControlModifier | Qt::ShiftModifier);
        if (group == Qt::NoModifier)
            emit selectClicked(i);
        else
            emit groupClicked(i, group);
    });
    connect(SBOn, &Shape::clicked, this, [this, i] { emit standbyClicked(i); });
    connect(SBmute, &Shape::clicked, this, [this, i] { emit muteClicked(i); });
    connect(BLoadMemory, &QPushButton::clicked, this, [this, i] { emit loadClicked(i); });
    connect(BSaveMemory, &QPushButton::clicked, this, [this, i] { emit saveClicked(i); });
    connect(Bsavemem, &QPushButton::clicked, this, [this, i] { emit saveChangesClicked(i); });
    connect(BTestSignal, &QPushButton::clicked, this, [this, i] { emit testSignalClicked(i); });
    connect(LabelNombre, &QLineEdit::returnPressed, this,
            [this, i] { emit nameEntered(i, LabelNombre->text()); });
    connect(LabelPreset, &QLineEdit::returnPressed, this,
            [this, i] { emit presetEntered(i, LabelPreset->text()); });
    // The choice is read when the list closes, not each time the highlight moves. An empty list
    // gives −1.
    connect(ComboMemory, &MemoryCombo::closed, this,
            [this, i] { emit memoryListClosed(i, ComboMemory->currentIndex()); });
    connect(SBFind, &Shape::pressed, this,
            [this, i](Qt::MouseButton b, QPoint) { emit findPressed(i, b); });
    connect(SBFind, &Shape::released, this,
            [this, i](Qt::MouseButton b, QPoint) { emit findReleased(i, b); });
    // A right release is acted on only inside the badge, so a press dragged off it opens nothing.
    // The point is mapped to the screen for the popup's position.
    connect(Rectangle2, &Shape::released, this, [this, i](Qt::MouseButton b, QPoint p) {
        if (b == Qt::RightButton && Rectangle2->rect().contains(p))
            emit modelBadgeMenuRequested(i, Rectangle2->mapToGlobal(p));
    });
}

bool AmpBox::event(QEvent* event) {
    // A disabled widget ignores its clicks, which reach the box from its children; a right
    // click on a box that is not usable still asks for the box's menu.
    if (!isEnabled() && event->type() == QEvent::MouseButtonRelease) {
        // A disabled box disables all its children, since showState calls setEnabled(false). This
        // path gives such a box its menu.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            emit inactiveMenuRequested(index_, mouse->globalPosition().toPoint());
            // Returning true consumes the release. Any other button, and every event of an enabled
            // box, goes to QWidget::event.
            return true;
        }
    }
    return QWidget::event(event);
}

// An event filter runs before the watched widget's own handling, so these fields are current by
// the time the Shape emits clicked or released.
bool AmpBox::eventFilter(QObject* watched, QEvent* event) {
    // Clicks carry no modifiers: they are taken from the release, seen first here.
    if ((watched == ledSel || watched == Rectangle1) && event->type() == QEvent::MouseButtonRelease)
        selectModifiers_ = static_cast<QMouseEvent*>(event)->modifiers();
    // A body press and release close together on the screen are a click; further apart, a drag
    // (the box moves with the cursor, so only the screen position tells them apart).
    if (watched == Rectangle1 && event->type() == QEvent::MouseButtonPress)
        bodyPress_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    // For example, a press and release 2 px apart horizontally and 1 px vertically have a
    // Manhattan length of 3. That is a click whenever the platform's drag distance is larger.
    if (watched == Rectangle1 && event->type() == QEvent::MouseButtonRelease)
        bodyClicked_ = (static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - bodyPress_)
                           .manhattanLength() < QApplication::startDragDistance();
    // Only a left release on the lock is consumed. Every other event passes on, so the light and
    // the body still get their own presses and releases.
    if (watched == ImLock && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        emit lockClicked(index_);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AmpBox::showName(const AmpSlot& slot) {
    LabelNombre->setText(fromRecordText(slot.deviceName));
}

void AmpBox::showIdentity(const AmpSlot& slot) {
    const std::uint32_t model = modelColour(slot.modelIndex);
    // The body fill follows inGroup_, so re-showing the identity keeps the group colour. The model
    // colour goes on the edge.
    Rectangle1->setColours(inGroup_ ? kGroupSelectedFill : colour::Black, model);
    Rectangle1->show();
    Rectangle2->setColours(model, model);
    LabelModel->setText(QString::fromLatin1(modelFor(slot.modelIndex).name));
    showName(slot);
    // "OFF" is shown until a status sets the standby text.
    LabON->setText(QStringLiteral("OFF"));
    for (int k = 0; k < 4; ++k) {
        // Channels the model lacks hide their three lights and their temperature together.
        const bool shown = channelShown(slot.modelIndex, k);
        const auto i = static_cast<std::size_t>(k);
        LedF[i]->setVisible(shown);
        LedL[i]->setVisible(shown);
        LedS[i]->setVisible(shown);
        Labtemp[i]->setVisible(shown);
    }
    Label2->move(celsiusLabelX(slot.modelIndex), Label2->y());
}

void AmpBox::showMemories(const MemoryBank& bank, int currentMemory) {
    // The blocker keeps clear, addItem and setCurrentIndex from emitting the combo's signals while
    // the list is rebuilt.
    const QSignalBlocker block(ComboMemory);
    ComboMemory->clear();
    for (int m = 0; m < MemoryBank::kRecords; ++m) {
        // Memory 0 appears as "01 " followed by its name, counting from 1 as the user sees it.
        ComboMemory->addItem(QStringLiteral("%1 ").arg(m + 1, 2, 10, QLatin1Char('0')) +
                             fromRecordText(bank.record(m).name()));
    }
    // currentMemory must be a valid record index, because bank.record(currentMemory) is read with
    // it.
    ComboMemory->setCurrentIndex(currentMemory);
    LabelPreset->setText(fromRecordText(bank.record(currentMemory).name()));
}

void AmpBox::showNetworkTexts(const AmpSlot& slot, const std::string& expectedFirmware) {
    Label3->setText(QStringLiteral("Firmware ") + fromRecordText(slot.firmwareText));
    // Any byte difference from the expected text turns the firmware line red.
    const std::uint32_t firmware =
        slot.firmwareText == expectedFirmware ? colour::White : colour::Red;
    Label3->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(colourName(firmware)));
    Labelserial->setText(QStringLiteral("Serial: ") + fromRecordText(slot.serialNumber()));
    Labelip->setText(QStringLiteral("IP: ") + fromRecordText(slot.ipAddress));
}

void AmpBox::showLock(bool locked) {
    ImLock->setPixmap(lockImage(locked ? 1 : 0));
    // The property records which image is shown: 1 for locked, 0 for unlocked.
    ImLock->setProperty("imageIndex", locked ? 1 : 0);
}

void AmpBox::showTestSignal(bool on) {
    BTestSignal->setVisible(on);
    if (on) BTestSignal->raise();
}

void AmpBox::showState(BoxState state) {
    state_ = state;
    const BoxStateLook look = boxStateLook(state);
    if (look.opacity < 1.0) {
        // QWidget::setGraphicsEffect deletes any effect already installed, so repeated calls
        // replace the dimming rather than stacking it. Passing nullptr deletes it.
        auto* dim = new QGraphicsOpacityEffect(Rectangle1);
        dim->setOpacity(look.opacity);
        Rectangle1->setGraphicsEffect(dim);
    } else {
        Rectangle1->setGraphicsEffect(nullptr);
    }
    const bool offline = state == BoxState::Offline;
    // The unused mark is hidden first, so at most one mark is ever visible.
    QLabel* mark = offline ? Laboffline : Labalive;
    (offline ? Labalive : Laboffline)->hide();
    mark->setText(QString::fromStdString(look.mark));
    mark->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                            .arg(QColor::fromRgba(look.markColour).name()));
    // An empty mark text hides the label.
    mark->setVisible(!look.mark.empty());
    mark->raise();
    // A disabled box passes its right clicks to event(), which asks for the inactive menu.
    setEnabled(look.enabled);
}

void AmpBox::showStatus(const BoxStatusLook& look) {
    for (std::size_t k = 0; k < 4; ++k) {
        LedS[k]->setColours(look.signal[k].fill, look.signal[k].stroke);
        LedL[k]->setColours(look.limiter[k].fill, look.limiter[k].stroke);
        LedF[k]->setColours(look.protection[k].fill, look.protection[k].stroke);
        // A missing temperature keeps the last text shown; it is not reset to "--".
        if (look.temperature[k]) Labtemp[k]->setText(QString::fromStdString(*look.temperature[k]));
    }
    showStandby(look.standby);
}

void AmpBox::showStandby(bool standby) {
    const StandbyLook look = standbyLook(standby);
    SBOn->setFill(look.fill);
    LabON->setText(QString::fromLatin1(look.text));
}

void AmpBox::showMute(bool allMuted) {
    SBmute->setFill(allMuted ? colour::Red : colour::DimGray);
}

void AmpBox::showSelected(bool lit) {
    const LightLook look = lit ? kSelectedOn : kLightOff;
    ledSel->setColours(look.fill, look.stroke);
}

void AmpBox::showFindHeld(bool held) {
    SBFind->setFill(held ? colour::Green : colour::DimGray);
}

void AmpBox::takeBodyMouse(bool takes) {
    // Both settings are toggled together, so a call with true restores the body's mouse handling
    // fully.
    Rectangle1->setAttribute(Qt::WA_TransparentForMouseEvents, !takes);
    Rectangle1->setEnabled(takes);
}

void AmpBox::showInGroup(bool inGroup) {
    inGroup_ = inGroup;
    Rectangle1->setFill(inGroup ? kGroupSelectedFill : colour::Black);
}

void AmpBox::enableUnlockedControls(bool enabled) {
    // The two name fields are children of Rectangle3 and Rectangle4, so disabling those also
    // disables and fades the fields with them.
    for (QWidget* w : std::initializer_list<QWidget*>{
             Rectangle3, Rectangle4, ComboMemory, BLoadMemory, BSaveMemory, Bsavemem, Rectangle2}) {
        w->setEnabled(enabled);
        // A disabled edit's grey text on the blue fields reads almost like an enabled one: the
        // whole control fades, so a locked amplifier's box shows it at a glance.
        if (enabled) {
            w->setGraphicsEffect(nullptr);
        } else if (w->graphicsEffect() == nullptr) {
            auto* fade = new QGraphicsOpacityEffect(w);
            fade->setOpacity(kLockedOpacity);
            w->setGraphicsEffect(fade);
        }
    }
}

} // namespace amp
