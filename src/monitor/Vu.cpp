/*
 * Builds the mixer window's widgets once, then repaints them from the host's registry. The host's
 * refresh signal repaints routing, labels, mutes, height and lock; its metering tick repaints the
 * level meters and limiters; its lock signal repaints only the lock display. A click on a
 * crosspoint or a mute circle changes the selected amplifier's record or slot. It then records an
 * undo step with the state taken before the change and sends the matching command frame through
 * the host's link. Undo and redo come back as historyApplied, which repaints from the restored
 * state.
 */
#include "Vu.h"

#include "AmpModel.h"
#include "AmpRegistry.h"
#include "DeviceLink.h"
#include "EditHistory.h"
#include "EditorWidgets.h"
#include "FitText.h"
#include "MixerRules.h"
#include "MonitorHost.h"
#include "ParameterChange.h"
#include "Shapes.h"
#include "StatusRecord.h"
#include "TextBridge.h"

#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <cmath>

namespace amp {

namespace {

constexpr int kClientWidth = 875;
// The window is 75 pixels wider than Panel1, and the MUTE heading and circles live in that strip.
constexpr int kPanelWidth = 800;
constexpr int kRowTop = 38;
constexpr int kRowStep = 30;
constexpr int kLimiterX = 474;
constexpr int kLimiterWidth = 136;
constexpr int kLabelX = 644;

// Top of output row k: row 2 is at 38 + 2 * 30 = 98.
int rowY(int row) {
    return kRowTop + kRowStep * row;
}

// Zero-pads to two digits, so crosspoint 7 gives the object names Shapein07 and labin07.
QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString caption(const QString& name, const QString& ip, const QString& what) {
    return QStringLiteral("Model: ") + name + QStringLiteral("  >  IP: ") + ip +
           QStringLiteral(" > ") + what;
}

// The level bar takes the colour of its text.
QString vuMeterStyle(std::uint32_t colour) {
    return QStringLiteral(
               "QProgressBar { background: #202226; border: 1px solid #505359; border-radius: "
               "3px; } QProgressBar::chunk { background: %1; border-radius: 2px; }")
        .arg(QColor::fromRgba(colour).name());
}

} // namespace

TFormvu::TFormvu(MonitorHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      host_(host) {
    setObjectName(QStringLiteral("TFormvu"));
    setWindowTitle(QStringLiteral("Mixer"));
    // 250 is the 4-channel height; refresh() sets the model's own height each time it runs.
    setFixedSize(kClientWidth, 250);
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(0x16, 0x17, 0x1A));
    setPalette(dark);
    FormCreate();

    connect(&host_, &MonitorHost::refreshRequested, this, &TFormvu::refresh);
    connect(&host_, &MonitorHost::meteringTick, this, &TFormvu::meterRefresh);
    connect(&host_, &MonitorHost::lockApplied, this, &TFormvu::showLock);
    // Routing and mutes are steps of the amplifier's undo history; Ctrl+Z here undoes it too.
    new HistoryKeys(this, [this](bool redo) { host_.undoStep(redo); });
    // After an undo or redo, the host is asked to show the restored slot's mutes, and then this
    // window repaints.
    connect(&host_, &MonitorHost::historyApplied, this, [this](int slot) {
        host_.showMutes(slot);
        refresh();
    });
    hide();
}

// Every label made here is white on a transparent background; pointSize and bold only change its
// font.
QLabel* TFormvu::label(QWidget* parent, const QString& name, const QString& text, QRect geometry,
                       int pointSize, bool bold) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(geometry);
    QFont f = l->font();
    f.setPointSize(pointSize);
    f.setBold(bold);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return l;
}

// Builds the window's widgets; the 16 crosspoints are made from the template circle and its
// label, one column per input, one row per output.
void TFormvu::FormCreate() {
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, kPanelWidth, 250);

    Label1 = label(Panel1, QStringLiteral("Label1"), QStringLiteral("ROUTING"), {10, 10, 100, 20},
                   10, true);
    // The template circle is never shown and takes no mouse events. The crosspoints copy its
    // geometry, shifted by crosspointOffset, and copy its label's geometry and alignment.
    Shapeinbase = new Shape(Shape::Form::Circle, Panel1);
    Shapeinbase->setObjectName(QStringLiteral("Shapeinbase"));
    Shapeinbase->setGeometry(10, kRowTop, 20, 21);
    Shapeinbase->setAttribute(Qt::WA_TransparentForMouseEvents);
    Labinbase = label(Shapeinbase, QStringLiteral("Labinbase"), QString(), {0, 0, 20, 21}, 8, true);
    Labinbase->setAlignment(Qt::AlignCenter);
    Shapeinbase->hide();

    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            // Column c is the input and row r the output: c = 2, r = 1 gives n = 9, offset (50,
            // 30) from the template, labelled "C".
            const int n = 4 * c + r;
            const BoxPoint at = crosspointOffset(n);
            auto* circle = new Shape(Shape::Form::Circle, Panel1);
            circle->setObjectName(QStringLiteral("Shapein") + twoDigits(n));
            circle->setGeometry(Shapeinbase->geometry().translated(at.x, at.y));
            circle->setColours(colour::Gray, colour::Black);
            circle->setProperty("Tag", n);
            circle->setCursor(Qt::PointingHandCursor);
            // The lambda captures n by value, so each circle reports its own crosspoint.
            connect(circle, &Shape::pressed, this, [this, n] { ShapeinbaseMouseDown(n); });
            QLabel* text =
                label(circle, QStringLiteral("labin") + twoDigits(n),
                      QString(QLatin1Char(crosspointInput(n))), Labinbase->geometry(), 8, true);
            text->setAlignment(Labinbase->alignment());
            // Clicks on the letter pass through to the circle underneath, which emits pressed.
            text->setAttribute(Qt::WA_TransparentForMouseEvents);
            text->setProperty("Tag", n);
            Shapein[static_cast<std::size_t>(n)] = circle;
            labin[static_cast<std::size_t>(n)] = text;
        }
    }

    Label9 = label(Panel1, QStringLiteral("Label9"), QStringLiteral("VU METERS"),
                   {170, 10, 120, 20}, 10, true);
    Label2 = label(Panel1, QStringLiteral("Label2"), QStringLiteral("LIMITERS"),
                   {kLimiterX, 10, 120, 20}, 10, true);
    Label10 = label(Panel1, QStringLiteral("Label10"), QStringLiteral("LABELS"),
                    {kLabelX, 10, 120, 20}, 10, true);
    // A locked amplifier's routing and labels cannot be changed here: the panel says so.
    LabLocked = label(this, QStringLiteral("LabLocked"), QStringLiteral("LOCKED"), {84, 10, 80, 20},
                      10, true);
    LabLocked->setStyleSheet(QStringLiteral("color: #ff4040; background: transparent;"));
    LabLocked->setToolTip(
        QStringLiteral("This amplifier is locked: its routing cannot be changed"));
    LabLocked->hide();
    const std::array<const char*, 4> scaleNames{"Label47", "Label3", "Label4", "Label5"};
    for (int k = 0; k < 4; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const int y = rowY(k);
        const QString n = QString::number(k + 1);
        LabV[i] = label(Panel1, QStringLiteral("LabV") + n, QStringLiteral(">OUT") + n,
                        {112, y + 2, 50, 18}, 9, true);

        VUMETER[i] = new QProgressBar(Panel1);
        VUMETER[i]->setObjectName(QStringLiteral("VUMETER") + n);
        VUMETER[i]->setGeometry(170, y - 1, 224, 23);
        // The bar covers -30..20 dBu; meterRefresh clamps values outside that range to its ends.
        VUMETER[i]->setRange(-30, 20);
        VUMETER[i]->setValue(-30);
        VUMETER[i]->setTextVisible(false);
        VUMETER[i]->setStyleSheet(vuMeterStyle(colour::Lime));
        Labvumeter[i] = label(Panel1, QStringLiteral("Labvumeter") + n, QString(),
                              {396, y + 1, 76, 20}, 9, true);
        Labvumeter[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

        ShapeLIMback[i] = new Shape(Shape::Form::Rect, Panel1);
        ShapeLIMback[i]->setObjectName(QStringLiteral("ShapeLIM") + n + QStringLiteral("1"));
        ShapeLIMback[i]->setGeometry(kLimiterX, y, kLimiterWidth, 12);
        ShapeLIMback[i]->setColours(colour::Gray, colour::Black);
        ShapeLIMbar[i] = new Shape(Shape::Form::Rect, Panel1);
        ShapeLIMbar[i]->setObjectName(QStringLiteral("ShapeLIM") + n + QStringLiteral("2"));
        // The bar starts at the right edge of its background with no width; meterRefresh sizes it
        // leftwards.
        ShapeLIMbar[i]->setGeometry(kLimiterX + kLimiterWidth, y, 0, 12);
        ShapeLIMbar[i]->setColours(colour::Red, colour::Red);
        ShapeLIMbar[i]->setStrokeWidth(0);
        LabelScale[i] = label(Panel1, QString::fromLatin1(scaleNames[i]),
                              QStringLiteral("18 |  15 |  12 |  9 |  6 |  3  |"),
                              {kLimiterX, y + 12, kLimiterWidth + 6, 12}, 7);
        LabelScale[i]->setStyleSheet(QStringLiteral("color: #b0b0b0; background: transparent;"));
        LedLim[i] = new Shape(Shape::Form::Circle, Panel1);
        LedLim[i]->setObjectName(QStringLiteral("LedLim") + n);
        LedLim[i]->setGeometry(kLimiterX + kLimiterWidth + 10, y - 1, 16, 16);
        LedLim[i]->setColours(colour::Gray, colour::Black);

        Recta[i] = new Shape(Shape::Form::RoundRect, Panel1);
        Recta[i]->setObjectName(QStringLiteral("Recta") + n);
        Recta[i]->setGeometry(kLabelX, y - 1, 152, 23);
        Recta[i]->setColours(colour::DimGray, colour::DimGray);
        Lab[i] = label(Recta[i], QStringLiteral("Lab") + n, QString(), {5, 0, 142, 23}, 9, true);
    }

    Label11 = label(this, QStringLiteral("Label11"), QStringLiteral("MUTE"),
                    {kPanelWidth + 10, 10, 60, 20}, 10, true);
    // The mute circles are parented to the window, not Panel1, so a locked amplifier's mutes stay
    // enabled and clickable.
    for (int k = 0; k < 4; ++k) {
        auto* circle = new Shape(Shape::Form::Circle, this);
        circle->setObjectName(QStringLiteral("Swmute") + QString::number(k + 1));
        circle->setGeometry(kPanelWidth + 18, rowY(k) - 1, 22, 22);
        circle->setStrokeWidth(2);
        const LightLook look = muteLook(false);
        circle->setColours(look.fill, look.stroke);
        circle->setCursor(Qt::PointingHandCursor);
        connect(circle, &Shape::pressed, this, [this, k] { SwmuteMouseDown(k); });
        Swmute[static_cast<std::size_t>(k)] = circle;
    }
}

// Each time the window appears, the host is asked to refresh all its views.
void TFormvu::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    host_.refreshAll();
}

// Reads the selected slot and its current record. The paintRouting call below still sees the
// previous lock state, and showLock at the end repaints with the new one.
void TFormvu::refresh() {
    const AmpRegistry& registry = host_.registry();
    const AmpSlot& slot = registry.selectedSlot();
    const MemoryImage& record = registry.selectedRecord();
    setWindowTitle(caption(QString::fromLatin1(modelFor(slot.modelIndex).name),
                           fromRecordText(slot.ipAddress), QStringLiteral("Mixer")));
    paintRouting();

    // Rows and input columns of channels the model lacks are hidden, the window shortened.
    for (int k = 0; k < 4; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const bool shown = mixerChannelShown(slot.modelIndex, k);
        for (int other = 0; other < 4; ++other) {
            // Crosspoint 4 * k + other is input k to output other, shown only when both channels
            // exist. A 2-channel model keeps crosspoints 0, 1, 4 and 5.
            const bool crosspointShown =
                shown && mixerChannelShown(slot.modelIndex, other); // input k, output other
            Shapein[static_cast<std::size_t>(4 * k + other)]->setVisible(crosspointShown);
        }
        for (QWidget* w : std::initializer_list<QWidget*>{
                 LabV[i], VUMETER[i], Labvumeter[i], ShapeLIMback[i], ShapeLIMbar[i], LabelScale[i],
                 LedLim[i], Recta[i], Swmute[i]})
            w->setVisible(shown);
        const QString text = fromRecordText(record.label(k));
        Lab[i]->setText(text);
        // Any label of 16 characters is shown whole, in a smaller font where it needs one.
        Lab[i]->setFont(fittedFont(Lab[i]->font(), text, Lab[i]->contentsRect().width(), 9, 6));
        const LightLook look = muteLook(slot.mutes[i]);
        Swmute[i]->setColours(look.fill, look.stroke);
    }
    // Panel1 follows the window's new height, 190 or 250.
    setFixedHeight(mixerHeight(slot.modelIndex));
    Panel1->setFixedHeight(height());
    showLock(slot.locked());
}

void TFormvu::showLock(bool locked) {
    // The enabled state is set before paintRouting, which reads it to pick the dimmed colours.
    Panel1->setEnabled(!locked);
    LabLocked->setVisible(locked);
    for (Shape* s : Shapein)
        s->setCursor(locked ? Qt::ForbiddenCursor : Qt::PointingHandCursor);
    paintRouting();
}

// Crosspoints of a locked amplifier are dimmed: they take no click.
void TFormvu::paintRouting() {
    // Set crosspoints are Blue, or Navy when locked; clear ones are Gray, or DimGray when locked.
    // The stroke is Black, or DimGray when locked.
    const std::uint32_t routing = host_.registry().selectedRecord().routing();
    const bool locked = !Panel1->isEnabled();
    for (int n = 0; n < kCrosspoints; ++n) {
        const bool set = crosspointSet(routing, n);
        Shapein[static_cast<std::size_t>(n)]->setColours(
            set ? (locked ? colour::Navy : colour::Blue)
                : (locked ? colour::DimGray : colour::Gray),
            locked ? colour::DimGray : colour::Black);
    }
}

void TFormvu::ShapeinbaseMouseDown(int n) {
    AmpRegistry& registry = host_.registry();
    MemoryImage& record = registry.selectedRecord();
    // The slot's state is taken before the routing changes, so the undo step can restore it.
    const SlotState before = slotState(registry, registry.selected());
    // The new routing goes into the selected record first, because the frame built below is filled
    // from that record.
    record.setRouting(toggledRouting(record.routing(), n));
    host_.recordStep(registry.selected(), before,
                     {StepMessage::of({ParameterCode::SetInputLevels, 0, 0})});
    paintRouting();
    // The frame is built into the link's shared frame and then sent to the selected slot.
    buildSetInputLevels(host_.link().frame(), record);
    host_.link().SendCommand(FrameKind::Command, registry.selected());
}

// The mute flags are the slot's, shared with the box's MUTE button, which paints from them: an
// unmute here always shows it as not muted.
void TFormvu::SwmuteMouseDown(int output) {
    AmpRegistry& registry = host_.registry();
    const int selected = registry.selected();
    AmpSlot& slot = registry.slot(selected);
    const SlotState before = slotState(registry, selected);
    // A reference, so the flip below changes the slot's own flag; the frame then carries enable as
    // the opposite of the new muted value.
    bool& muted = slot.mutes[static_cast<std::size_t>(output)];
    muted = !muted;
    host_.recordStep(selected, before, {StepMessage::mute(output)});
    host_.showMutes(selected);
    buildSetChannelEnable(host_.link().frame(), output, !muted);
    host_.link().SendCommand(FrameKind::Command, selected);
    host_.refreshAll();
}

void TFormvu::meterRefresh() {
    const AmpRegistry& registry = host_.registry();
    const StatusRecord& status = registry.selectedSlot().status;
    // The decimal separator comes from the registry, so with a comma the text reads "-8,0dBu".
    const char sep = registry.decimalSeparator();
    for (int k = 0; k < 4; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const MeterLook meter = meterLook(status.signalLevel(k), sep);
        Labvumeter[i]->setText(QString::fromStdString(meter.text));
        // Label and bar share one colour, so this one cached value decides both style sheets.
        if (meterColours_[i] != meter.colour) {
            meterColours_[i] = meter.colour;
            Labvumeter[i]->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                             .arg(QColor::fromRgba(meter.colour).name()));
            VUMETER[i]->setStyleSheet(vuMeterStyle(meter.colour));
        }
        // A value of -40 dBu shows as an empty bar at -30, and 25 fills it at 20.
        VUMETER[i]->setValue(std::clamp(meter.value, VUMETER[i]->minimum(), VUMETER[i]->maximum()));

        const float reduction = status.limiterReduction(k);
        const LimiterBar bar = limiterBar(reduction);
        // Limiter geometry is rounded to whole pixels: 5 dB gives x 576 and width 34 on the
        // background's own row and height.
        const int width = static_cast<int>(std::lround(bar.width));
        ShapeLIMbar[i]->setGeometry(static_cast<int>(std::lround(bar.x)), ShapeLIMback[i]->y(),
                                    width, ShapeLIMback[i]->height());
        // Visibility is decided again on each tick, together with the model's channels, so a tick
        // never reveals a row that refresh hid.
        ShapeLIMbar[i]->setVisible(width > 0 &&
                                   mixerChannelShown(registry.selectedSlot().modelIndex, k));
        const LightLook light = limiterLight(reduction);
        LedLim[i]->setColours(light.fill, light.stroke);
    }
}

} // namespace amp
