/*
 * Builds and runs the system window. build() lays out the fixed-geometry widgets once. refresh()
 * fills them from the selected amplifier's slot and current record when the window is shown, when
 * the host asks for a refresh and when an undo step is applied. The earth, label and preset-name
 * handlers take a slot-state snapshot, change the selected record, put a command into the link's
 * single shared frame, record an undo step and send that frame. The lock handler records a step
 * without sending. The file handlers move a whole memory bank, or one output's channel block,
 * between files and the registry.
 */
#include "Info.h"

#include "AmpBox.h"
#include "AmpModel.h"
#include "AmpRegistry.h"
#include "ChannelBlocks.h"
#include "DeviceLink.h"
#include "Dialogs.h"
#include "EditorBuild.h"
#include "FitText.h"
#include "InfoRules.h"
#include "LibraryFile.h"
#include "MonitorHost.h"
#include "OutputChannelBlock.h"
#include "ParameterChange.h"
#include "PresetFile.h"
#include "TextBridge.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <numeric>

namespace amp {

namespace {

// Both filters list the upper- and lower-case suffix so either spelling shows in the file dialogs.
const QString kPresetFilter = QStringLiteral("Preset Files(*.prs *.PRS)");
const QString kLibraryFilter = QStringLiteral("Library Files(*.lbr *.LBR)");

// The amplifier's front, drawn: the picture beside the library buttons.
QPixmap amplifierPicture(int width, int height) {
    QPixmap pixmap(width, height);
    // The pixmap starts transparent so only the drawn body shows against the window behind it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x60, 0x64, 0x6B), 2));
    p.setBrush(QColor(0x22, 0x24, 0x28));
    // The body is inset by the 2-pixel pen and leaves 8 pixels above and below; for the 200 x 70
    // picture that is the rectangle at (2, 8), 196 wide and 54 high.
    p.drawRoundedRect(QRectF(2, 8, width - 4, height - 16), 6, 6);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        p.setBrush(QColor(0x40, 0x44, 0x4A));
        // Four knobs 36 pixels apart, at x = 20, 56, 92 and 128, each 20 pixels across and centred
        // on the middle line.
        p.drawEllipse(QRectF(20 + 36 * i, height / 2.0 - 10, 20, 20));
    }
    p.setBrush(QColor(0x00, 0xBF, 0xFF));
    // The lit dot sits 30 pixels in from the right edge; at a width of 200 it spans x 170 to 180.
    p.drawEllipse(QRectF(width - 30, height / 2.0 - 5, 10, 10));
    return pixmap;
}

// The width a line edit shows its text in: inside its frame and padding, less the margin it
// keeps either side of the text.
int lineEditRoom(const QLineEdit& edit) {
    // The style is asked for the contents rectangle with the edit's own frame width, so the result
    // follows whatever style the edit is drawn with.
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.rect();
    option.lineWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit);
    const QRect contents =
        edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    const QMargins margins = edit.textMargins();
    constexpr int kSideMargin = 2; // the edit's own, either side of the text
    // For example, a 150-pixel contents rectangle with no text margins leaves 150 - 0 - 0 - 4 =
    // 146 pixels for the text.
    return contents.width() - margins.left() - margins.right() - 2 * kSideMargin;
}

} // namespace

// A fixed-size, always-on-top tool window that only gets title and close buttons; it starts hidden
// and is filled on first show.
TFormInfo::TFormInfo(MonitorHost& host, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      host_(host), dialogs_(dialogs) {
    setObjectName(QStringLiteral("TFormInfo"));
    setWindowTitle(QStringLiteral("System"));
    setFixedSize(610, 510);
    // Widgets must exist before the signal connections below, because refresh() writes into them.
    build();

    // Both the host's refresh and an applied undo or redo step repaint the window from the
    // registry, so it never keeps its own copy of the values.
    connect(&host_, &MonitorHost::refreshRequested, this, &TFormInfo::refresh);
    // Labels, preset names and the earth lift are steps of the amplifier's undo history.
    new HistoryKeys(this, [this](bool redo) { host_.undoStep(redo); });
    connect(&host_, &MonitorHost::historyApplied, this, &TFormInfo::refresh);
    hide();
}

// Creates a child label with its object name and geometry; bold is set on a copy of the label's
// font so only that label changes.
QLabel* TFormInfo::label(QWidget* parent, const QString& name, const QString& text, QRect geometry,
                         bool bold) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(geometry);
    QFont f = l->font();
    f.setBold(bold);
    l->setFont(f);
    return l;
}

void TFormInfo::build() {
    // The captions and valueNames arrays are index-aligned: entry i of each makes one row.
    const std::array<const char*, 9> captions{
        "Model:",   "Firmware:", "MAC:",       "Serial:", "Manufactured:",
        "AUX PSU:", "MAIN PSU:", "AMPLIFIER:", "DSP:"};
    const std::array<const char*, 9> valueNames{"Labmodelo", "Labfirmware", "Labmac",
                                                "Labserial", "Labdate",     "Labaux",
                                                "Labmain",   "Labamp",      "Labdsp"};
    std::array<QLabel*, 9> values{};
    for (std::size_t i = 0; i < captions.size(); ++i) {
        // Rows are 24 pixels apart from y = 16, so the ninth row (i = 8) sits at y = 208, above
        // the switch and the group box.
        const int y = 16 + 24 * static_cast<int>(i);
        // Captions are named Label1 to Label9, one more than their index.
        Label[i] = label(this, QStringLiteral("Label") + QString::number(i + 1),
                         QString::fromLatin1(captions[i]), {20, y, 110, 20});
        Label[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Values are bold and selectable by mouse so they can be copied one at a time.
        values[i] =
            label(this, QString::fromLatin1(valueNames[i]), QString(), {140, y, 200, 20}, true);
        values[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    Labmodelo = values[0];
    Labfirmware = values[1];
    Labmac = values[2];
    Labserial = values[3];
    Labdate = values[4];
    Labaux = values[5];
    Labmain = values[6];
    Labamp = values[7];
    Labdsp = values[8];

    Image1 = label(this, QStringLiteral("Image1"), QString(), {380, 16, 200, 70});
    Image1->setPixmap(amplifierPicture(200, 70));
    Bloadlibrary = new QPushButton(QStringLiteral("Load All Memories"), this);
    Bloadlibrary->setObjectName(QStringLiteral("Bloadlibrary"));
    Bloadlibrary->setGeometry(380, 96, 200, 30);
    Bsavelibrary = new QPushButton(QStringLiteral("Save All Memories"), this);
    Bsavelibrary->setObjectName(QStringLiteral("Bsavelibrary"));
    Bsavelibrary->setGeometry(380, 132, 200, 30);
    Bclip = new QPushButton(QStringLiteral("-> ClipBoard"), this);
    Bclip->setObjectName(QStringLiteral("Bclip"));
    Bclip->setGeometry(380, 168, 200, 30);
    SwitchEarth = new QCheckBox(this);
    SwitchEarth->setObjectName(QStringLiteral("SwitchEarth"));
    SwitchEarth->setGeometry(380, 214, 24, 24);
    build::clearSwitchBox(SwitchEarth);
    Label14 = label(this, QStringLiteral("Label14"), QStringLiteral("EARTH LIFT"),
                    {410, 214, 150, 24}, true);
    connect(SwitchEarth, &QCheckBox::toggled, this, &TFormInfo::SwitchEarthSwitch);
    connect(Bclip, &QPushButton::clicked, this, &TFormInfo::BclipClick);
    connect(Bloadlibrary, &QPushButton::clicked, this, &TFormInfo::BloadlibraryClick);
    connect(Bsavelibrary, &QPushButton::clicked, this, &TFormInfo::BsavelibraryClick);

    Grouppresetmanager = new QGroupBox(QStringLiteral("PRESET MANAGER"), this);
    Grouppresetmanager->setObjectName(QStringLiteral("Grouppresetmanager"));
    Grouppresetmanager->setGeometry(16, 262, 578, 230);
    QGroupBox* g = Grouppresetmanager;
    Label15 =
        label(g, QStringLiteral("Label15"), QStringLiteral("LABELS"), {80, 28, 150, 20}, true);
    Label16 =
        label(g, QStringLiteral("Label16"), QStringLiteral("PRESETS"), {250, 28, 150, 20}, true);
    for (int o = 0; o < 4; ++o) {
        const auto i = static_cast<std::size_t>(o);
        // Output rows are 40 pixels apart from y = 56 inside the group; the fourth (o = 3) is at y
        // = 176 and ends at 204, within the group's 230-pixel height.
        const int y = 56 + 40 * o;
        const QString n = QString::number(o + 1);
        // These row captions take the names Label10 to Label13, following the nine captions above.
        LabelOut[i] =
            label(g, QStringLiteral("Label") + QString::number(10 + o),
                  QStringLiteral("OUT") + n + QStringLiteral(" >"), {14, y, 60, 28}, true);
        Lablabel[i] = new QLineEdit(g);
        Lablabel[i]->setObjectName(QStringLiteral("Lablabel") + n);
        Lablabel[i]->setGeometry(80, y, 160, 28);
        Lablabel[i]->setStyleSheet(QStringLiteral("QLineEdit { background: #000080; color: white; "
                                                  "border-radius: 6px; padding: 0 6px; }"));
        Labpreset[i] = new QLineEdit(g);
        Labpreset[i]->setObjectName(QStringLiteral("Labpreset") + n);
        Labpreset[i]->setGeometry(250, y, 160, 28);
        // The lock marker is a plain label; it has no click signal, so its presses come through
        // eventFilter().
        Im[i] = label(g, QStringLiteral("Im") + n, QString(), {418, y + 1, 26, 26});
        Im[i]->installEventFilter(this);
        Bload[i] = new QPushButton(QStringLiteral("Load"), g);
        Bload[i]->setObjectName(QStringLiteral("Bload") + n);
        Bload[i]->setGeometry(452, y, 54, 28);
        Bsave[i] = new QPushButton(QStringLiteral("Save"), g);
        Bsave[i]->setObjectName(QStringLiteral("Bsave") + n);
        Bsave[i]->setGeometry(512, y, 54, 28);
        // Every widget in a row carries its output index in the "Tag" property.
        for (QObject* w :
             std::initializer_list<QObject*>{Lablabel[i], Labpreset[i], Im[i], Bload[i], Bsave[i]})
            w->setProperty("Tag", o);
        // Each lambda captures its output index o, so one handler serves all four rows.
        connect(Lablabel[i], &QLineEdit::returnPressed, this, [this, o] { Lablabel1KeyDown(o); });
        // Any label of 16 characters is shown whole, in a smaller font where it needs one.
        connect(Lablabel[i], &QLineEdit::textChanged, this, [this, o](const QString& text) {
            QLineEdit* edit = Lablabel[static_cast<std::size_t>(o)];
            // The search always starts from the application's font size for the edit, not from the
            // edit's current font, so a shorter text grows back to full size.
            edit->setFont(fittedFont(edit->font(), text, lineEditRoom(*edit),
                                     QApplication::font(edit).pointSize(), 6));
        });
        connect(Labpreset[i], &QLineEdit::returnPressed, this, [this, o] { Labpreset1KeyDown(o); });
        connect(Bload[i], &QPushButton::clicked, this, [this, o] { Bload1Click(o); });
        connect(Bsave[i], &QPushButton::clicked, this, [this, o] { Bsave1Click(o); });
    }
}

void TFormInfo::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Values are read fresh each time the window opens.
    refresh();
}

// Only a mouse press on one of the four lock labels is consumed, and it is handed on as that
// output's click; every other event goes on to QWidget.
bool TFormInfo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        for (int o = 0; o < 4; ++o) {
            if (watched == Im[static_cast<std::size_t>(o)]) {
                ImClick(o);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFormInfo::refresh() {
    const AmpRegistry& registry = host_.registry();
    const AmpSlot& slot = registry.selectedSlot();
    const MemoryImage& record = registry.selectedRecord();
    // Window title and value labels share these texts, so both show the same model name.
    const SystemTexts texts = systemTexts(slot);
    setWindowTitle(QStringLiteral("Model: ") + fromRecordText(texts.model) +
                   QStringLiteral("  >  IP: ") + fromRecordText(slot.ipAddress) +
                   QStringLiteral(" > System"));
    Labmodelo->setText(fromRecordText(texts.model));
    Labfirmware->setText(fromRecordText(texts.firmware));
    Labmac->setText(fromRecordText(texts.mac));
    Labserial->setText(fromRecordText(texts.serial));
    Labdate->setText(fromRecordText(texts.date));
    Labaux->setText(fromRecordText(texts.auxPsu));
    Labmain->setText(fromRecordText(texts.mainPsu));
    Labamp->setText(fromRecordText(texts.amplifier));
    Labdsp->setText(fromRecordText(texts.dsp));
    for (int o = 0; o < 4; ++o) {
        const auto i = static_cast<std::size_t>(o);
        const ConstOutputChannelBlock block = outputChannel(record, o);
        // lockImage gets 1 for a locked preset and 0 otherwise.
        Im[i]->setPixmap(lockImage(block.presetLocked() ? 1 : 0));
        Labpreset[i]->setText(fromRecordText(block.presetName()));
        Lablabel[i]->setText(fromRecordText(record.label(o)));
    }
    // Blocking the switch's signals keeps setChecked from running SwitchEarthSwitch, which would
    // record an undo step and send a command for a value just read from the record.
    const QSignalBlocker quiet(SwitchEarth);
    SwitchEarth->setChecked(record.earthLift());
}

// Each change here is a step of the amplifier's undo history, carried by the message sent.
void TFormInfo::recordStep(const SlotState& before, const StepMessage& message) {
    // The single message is wrapped in the list recordStep takes, for the selected amplifier.
    host_.recordStep(host_.registry().selected(), before, {message});
}

void TFormInfo::SwitchEarthSwitch(bool on) {
    AmpRegistry& registry = host_.registry();
    MemoryImage& record = registry.selectedRecord();
    // The snapshot has to be taken before the record changes, since it is the state an undo
    // returns to.
    const SlotState before = slotState(registry, registry.selected());
    // The record is changed before the frame is built, because buildSetEarth copies the earth byte
    // from the record.
    record.setEarthLift(on);
    recordStep(before, StepMessage::earth());
    buildSetEarth(host_.link().frame(), record);
    host_.link().SendCommand(FrameKind::Command, registry.selected());
}

void TFormInfo::Lablabel1KeyDown(int output) {
    AmpRegistry& registry = host_.registry();
    const QString text = Lablabel[static_cast<std::size_t>(output)]->text();
    const SlotState before = slotState(registry, registry.selected());
    // One call fills both the record's label and the shared frame, before the step is recorded and
    // the frame is sent.
    applyOutputLabel(registry.selectedRecord(), host_.link().frame(), output, text.toStdString());
    recordStep(before, StepMessage::label(output));
    host_.link().SendCommand(FrameKind::Command, registry.selected());
    // Other windows that show the label are refreshed too.
    host_.refreshAll();
}

void TFormInfo::Labpreset1KeyDown(int output) {
    AmpRegistry& registry = host_.registry();
    const QString text = Labpreset[static_cast<std::size_t>(output)]->text();
    const SlotState before = slotState(registry, registry.selected());
    applyPresetName(registry.selectedRecord(), host_.link().frame(), output, text.toStdString());
    recordStep(before, StepMessage::presetName(output));
    host_.link().SendCommand(FrameKind::Command, registry.selected());
    host_.refreshAll();
}

// The marker travels with the record the next time the whole memory is sent.
void TFormInfo::ImClick(int output) {
    // Outside factory mode a click on the lock image does nothing.
    if (!host_.factoryMode()) return;
    AmpRegistry& registry = host_.registry();
    const SlotState before = slotState(registry, registry.selected());
    // The block is a view into the selected record, so setting the marker changes the record
    // itself.
    OutputChannelBlock block = outputChannel(registry.selectedRecord(), output);
    block.setPresetLockMarker(toggledPresetLock(block.presetLockMarker()));
    // An empty message list records the step without sending anything now.
    host_.recordStep(registry.selected(), before, {});
    host_.refreshAll();
}

// The text comes from the selected amplifier's identity as the registry holds it.
void TFormInfo::BclipClick() {
    // The identity comes from the slot alone; the record is not read.
    const AmpSlot& slot = host_.registry().selectedSlot();
    const QString text = fromRecordText(clipboardText(slot.ipAddress, systemTexts(slot)));
    // Built in one piece; the main window's diagnostic list is left alone.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

// Joins the working folder and name and appends a slash, in native separators: for folder W and
// name N, W/N/.
QString TFormInfo::folder(const char* name) const {
    return QDir::toNativeSeparators(
        QDir(host_.workingFolder()).filePath(QString::fromLatin1(name)) + QLatin1Char('/'));
}

void TFormInfo::BloadlibraryClick() {
    AmpRegistry& registry = host_.registry();
    DeviceLink& link = host_.link();
    const int s = registry.selected();
    // The pause object stays in a named local until the method returns.
    const MonitorHost::MeteringPause metering = host_.pauseMetering();
    // The link is paused with 100 before the dialog and with 400 once everything is done,
    // including on cancel.
    link.Pause(100);
    const QString path =
        dialogs_.openFile(QStringLiteral("Load Library File"), folder(kLibraryFolder),
                          QString::fromLatin1(kLibrarySuffix), kLibraryFilter);
    if (!path.isEmpty()) {
        // A copy of the bank before reading, handed to sendMemories for the undo step.
        const MemoryBank before = registry.bank(s);
        // A file that cannot be read changes nothing, so nothing is sent either.
        if (readLibraryFile(path.toStdString(), registry.bank(s)) != ReadStatus::Ok) {
            dialogs_.error(QStringLiteral("Error Loading Library File"));
        } else {
            // Every record index from 0 to MemoryBank::kRecords - 1, so the whole bank is sent.
            std::vector<int> all(MemoryBank::kRecords);
            std::iota(all.begin(), all.end(), 0);
            host_.sendMemories(s, all, before, QStringLiteral("Load All Memories"));
            host_.showMemories(s);
        }
    }
    // Refreshes all windows whether the file was loaded, rejected or the dialog cancelled.
    host_.refreshAll();
    link.Pause(400);
}

void TFormInfo::BsavelibraryClick() {
    const AmpRegistry& registry = host_.registry();
    // Metering stays paused through the dialog and the memory read.
    const MonitorHost::MeteringPause metering = host_.pauseMetering();
    const QString path =
        dialogs_.saveFile(QStringLiteral("Save Library File"), folder(kLibraryFolder),
                          QString::fromLatin1(kLibrarySuffix), kLibraryFilter);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    // The library holds the amplifier's memories, read now, or nothing at all.
    if (!host_.readAllMemories(registry.selected())) return;
    // The bank written is the one just read back from the amplifier.
    if (!writeLibraryFile(path.toStdString(), registry.bank(registry.selected()))) {
        dialogs_.error(QStringLiteral("Error Saving Library File"));
        return;
    }
    // Only a successful write is logged.
    host_.logMemoryEvent(registry.selected(), "Save Library File: " + path.toStdString());
}

void TFormInfo::Bload1Click(int output) {
    AmpRegistry& registry = host_.registry();
    DeviceLink& link = host_.link();
    const int s = registry.selected();
    // The preset lands in the slot's current memory, not in every memory.
    const int c = registry.slot(s).currentMemory;
    link.Pause(200);
    const QString path =
        dialogs_.openFile(QStringLiteral("Load Preset File"), folder(kPresetFolder),
                          QString::fromLatin1(kPresetSuffix), kPresetFilter);
    if (!path.isEmpty()) {
        const MemoryBank before = registry.bank(s);
        // A byte view of that memory's output block; readPresetFile writes straight into the
        // registry through it.
        const auto block = outputChannel(registry.record(s, c), output).bytes();
        if (readPresetFile(path.toStdString(), block) != ReadStatus::Ok) {
            dialogs_.error(QStringLiteral("Error Loading Preset File"));
        } else {
            // Only memory c is sent, with the whole-bank copy taken before reading as the undo
            // state.
            host_.sendMemories(s, {c}, before, QStringLiteral("Load Preset File"));
        }
    }
    // Refreshes all windows after a load, an error or a cancel.
    host_.refreshAll();
}

void TFormInfo::Bsave1Click(int output) {
    const AmpRegistry& registry = host_.registry();
    const QString path =
        dialogs_.saveFile(QStringLiteral("Save Preset File"), folder(kPresetFolder),
                          QString::fromLatin1(kPresetSuffix), kPresetFilter);
    if (path.isEmpty()) return;
    // The saved bytes are the output's block in the selected record as it stands, without reading
    // the amplifier first.
    const auto block = outputChannel(registry.selectedRecord(), output).bytes();
    if (!writePresetFile(path.toStdString(), block)) {
        dialogs_.error(QStringLiteral("Error Saving Preset File"));
        return;
    }
    // Outputs are logged counted from 1, so output 0 shows as "output 1".
    host_.logMemoryEvent(registry.selected(), "Save Preset File: output " +
                                                  std::to_string(output + 1) + ": " +
                                                  path.toStdString());
}

} // namespace amp
