// The input editor's behaviour: handlers hand entries and clicks to the input editor core, then
// redraw and send as it says. The widgets are built in InputBuild.cpp.
#include "Input.h"

#include "AmpRegistry.h"
#include "ChannelParams.h"
#include "DeviceLink.h"
#include "Dialogs.h"
#include "GraphEditing.h"
#include "Out.h"
#include "Text8.h"
#include "TextConversion.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

namespace amp {

namespace {

// An index the combo does not have shows no selection (-1).
void setIndex(QComboBox* combo, int index) {
    combo->setCurrentIndex(index < combo->count() ? index : -1);
}

} // namespace

// Widgets and the graph editing are built before the refresh connection, since InputRefresh uses
// both; the device window's refreshed signal then drives this window's refresh.
TFormampli::TFormampli(AmpRegistry& registry, DeviceLink& link, TFormDevice& device,
                       EditorClipboards& clipboards, TestGeneratorSettings& generator,
                       std::function<void()> sendGenerator, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      registry_(registry), link_(link), device_(device), clipboards_(clipboards),
      generator_(generator), sendGenerator_(std::move(sendGenerator)), dialogs_(dialogs) {
    setObjectName(QStringLiteral("TFormampli"));
    setFixedSize(kWidth, kHeight);
    buildWindow();
    connect(&device_, &TFormDevice::refreshed, this, &TFormampli::InputRefresh);
}

// Built anew for every core call, so it carries the currently selected record, input, separator
// and delay unit.
InContext TFormampli::context() {
    return {registry_.selectedRecord(), input(), registry_.decimalSeparator(), delayUnit()};
}

void TFormampli::showEvent(QShowEvent* event) {
    // The window is placed once, at its first show, beside the device window on the primary
    // screen; later shows keep its position.
    if (!placed_) {
        placed_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(editorPlaces(screen->availableGeometry(), device_.size(), size()).input);
    }
    QWidget::showEvent(event);
    device_.FormRefresh(); // ends with this window's refresh
}

void TFormampli::InputRefresh() {
    // Fields first, then the handles from the same record; the history and the signal come last.
    redrawFields();
    graphEditing_->showHandles();
    showHistory();
    emit refreshed();
}

void TFormampli::redrawFields() {
    const MemoryImage& record = registry_.selectedRecord();
    const int i = input();
    const InputView v =
        inputView(record, i, registry_.selectedSlot(), registry_.decimalSeparator(), delayUnit());
    setWindowTitle(QString::fromStdString(fromText8(v.caption)));
    Editdelayin->setText(ui::fromUtf8Text(v.delay));
    for (int c = 0; c < kChannels; ++c) {
        // Inputs C and D are hidden unless the view has four channels; the selected input's button
        // is checked and its marker made opaque.
        const bool shown = v.fourChannels || c < 2;
        SBChan[std::size_t(c)]->setChecked(c == i);
        CSBChan[std::size_t(c)]->setOpaque(c == i);
        SBChan[std::size_t(c)]->setVisible(shown);
        CSBChan[std::size_t(c)]->setVisible(shown);
    }
    SwitchPEQ->setChecked(v.peqBypass);
    for (std::size_t n = 0; n < v.bands.size(); ++n) {
        const BandView& b = v.bands[n];
        setIndex(eqcombo[n], b.typeIndex);
        eqeditg[n]->setText(ui::fromUtf8Text(b.gain));
        eqeditg[n]->setEnabled(b.gainEnabled);
        eqeditq[n]->setText(ui::fromUtf8Text(b.q));
        eqeditq[n]->setEnabled(b.qEnabled);
        eqeditfrec[n]->setText(ui::fromUtf8Text(b.frequency));
    }
    PaintBox1->requestInput(inputChannelParams(record, i), i);
    MaskEditlevel->setText(ui::fromUtf8Text(v.level));
    showGenerator();
}

void TFormampli::dragRedraw(HandleId id) {
    const MemoryImage& record = registry_.selectedRecord();
    const int i = input();
    // Only the dragged band's column is rewritten, taken from a full view of the record; a filter
    // id updates just the graph. The history waits for the full refresh from the finished hook.
    if (id.kind == HandleKind::Band && id.band >= 0 && id.band < kEqBands) {
        const std::size_t n = std::size_t(id.band);
        const BandView b = inputView(record, i, registry_.selectedSlot(),
                                     registry_.decimalSeparator(), delayUnit())
                               .bands[n];
        setIndex(eqcombo[n], b.typeIndex);
        eqeditg[n]->setText(ui::fromUtf8Text(b.gain));
        eqeditg[n]->setEnabled(b.gainEnabled);
        eqeditq[n]->setText(ui::fromUtf8Text(b.q));
        eqeditq[n]->setEnabled(b.qEnabled);
        eqeditfrec[n]->setText(ui::fromUtf8Text(b.frequency));
    }
    PaintBox1->requestInput(inputChannelParams(record, i), i);
}

void TFormampli::showHistory() {
    const TFormDevice::HistoryView v = device_.historyView();
    Bundo->setEnabled(v.canUndo);
    Bredo->setEnabled(v.canRedo);
    LabHistory->setText(v.notice);
}

void TFormampli::edit(const std::function<InReaction()>& change, QLineEdit* field) {
    const int slot = registry_.selected();
    // The slot's state is taken before the change so the history step can restore it; the step
    // also keeps the messages the change produced.
    const SlotState before = slotState(registry_, slot);
    const InReaction r = change();
    std::vector<StepMessage> messages;
    for (const ChannelMessage& m : r.messages)
        messages.push_back(StepMessage::of(m));
    device_.recordStep(slot, before, messages);
    apply(r, field);
    // Each refresh ends with showHistory, so it is called here only when no refresh ran.
    if (r.refresh == InRefresh::None) showHistory();
}

// Selection and start-up switch the generator off through the main window.
void TFormampli::showGenerator() {
    CheckNoise->setChecked(generator_.on);
    setIndex(ComboNoise, generator_.signal);
    EditSine->setText(ui::fromUtf8Text(generatorSineText(generator_)));
    EditLevelNoise->setText(
        ui::fromUtf8Text(generatorLevelText(generator_, registry_.decimalSeparator())));
}

void TFormampli::apply(const InReaction& reaction, QLineEdit* field) {
    // The field gets its restored text before any refresh, and the messages go last, after the
    // record and the widgets are up to date.
    if (field && reaction.restoreText) field->setText(ui::fromUtf8Text(*reaction.restoreText));
    if (reaction.refresh == InRefresh::Input) InputRefresh();
    if (reaction.refresh == InRefresh::Full) device_.FormRefresh();
    send(reaction.messages);
}

// Each message is built from the record just before it goes (see the output editor).
void TFormampli::send(const std::vector<ChannelMessage>& messages) {
    // All messages go to the slot selected at send time, through the link's one frame, which each
    // message refills before it is sent.
    const int slot = registry_.selected();
    for (const ChannelMessage& m : messages) {
        buildChannelMessage(link_.frame(), registry_.currentRecord(slot), m);
        link_.SendCommand(FrameKind::Command, slot);
    }
}

void TFormampli::SBChanClick(int channel) {
    // An out-of-range channel is ignored; a valid one refreshes every editor through the device
    // window.
    if (!isChannel(channel)) return;
    input_ = channel;
    device_.FormRefresh();
}

void TFormampli::CombodelayinClosePopup() {
    // The unit is only this window's view: no message and no history step, just a redraw of the
    // delay in the new unit.
    delayUnit_ = delayUnitAt(Combodelayin->currentIndex());
    InputRefresh();
}

void TFormampli::eqcomboClosePopup(int band) {
    // The range check guards the eqcombo index.
    if (band < 0 || band >= kEqBands) return;
    edit([&] {
        return chooseInputBandType(context(), band, eqcombo[std::size_t(band)]->currentIndex());
    });
}

void TFormampli::SwitchPEQClick() {
    edit([&] { return clickInputEqBypass(context(), SwitchPEQ->isChecked()); });
}

void TFormampli::fieldEntered(QLineEdit* edit, InFieldRef field) {
    // The parameter named edit hides the member function, hence this->edit; passing the field lets
    // apply put a restored text back into it.
    this->edit([&] { return enterInputField(context(), field, edit->text().toStdString()); }, edit);
}

// The settings change only together with a message the amplifier gets: a text that is no
// number leaves the settings as they were (so the main window can still switch the generator
// off), puts the controls back to them and is reported.
void TFormampli::sendGeneratorFromControls() {
    // A combo with no selection (-1) is read as the first signal.
    const auto settings =
        testGeneratorSettings(CheckNoise->isChecked(), std::max(0, ComboNoise->currentIndex()),
                              EditSine->text().toStdString(), EditLevelNoise->text().toStdString(),
                              registry_.decimalSeparator());
    if (!settings) {
        showGenerator();
        dialogs_.error(QStringLiteral("The test signal was not sent: the sine frequency must be "
                                      "a whole number of Hz and the level a number of dB."));
        return;
    }
    generator_ = *settings;
    sendGenerator_();
}

void TFormampli::CheckNoiseClick() {
    sendGeneratorFromControls();
}

void TFormampli::ComboNoiseClosePopup() {
    sendGeneratorFromControls();
}

void TFormampli::EditLevelNoiseKeyDown() {
    // The entry normalises the text shown, and the generator is sent only when the entry says so;
    // the sine field below works the same way.
    const GeneratorEntry e =
        enterGeneratorLevel(EditLevelNoise->text().toStdString(), registry_.decimalSeparator());
    EditLevelNoise->setText(ui::fromUtf8Text(e.text));
    if (e.send) sendGeneratorFromControls();
}

void TFormampli::EditSineKeyDown() {
    const GeneratorEntry e =
        enterGeneratorSine(EditSine->text().toStdString(), registry_.decimalSeparator());
    EditSine->setText(ui::fromUtf8Text(e.text));
    if (e.send) sendGeneratorFromControls();
}

void TFormampli::BcopyeqClick() {
    // Copying leaves the record unchanged, so it bypasses edit and records no history step.
    copyInputEq(clipboards_.eq, registry_.selectedRecord(), input());
}

void TFormampli::BpasteeqClick() {
    // The paste is one history step; its messages and a full input refresh go through edit like
    // any other change.
    edit([&] {
        InReaction r;
        r.refresh = InRefresh::Input;
        r.messages = pasteInputEq(clipboards_.eq, registry_.selectedRecord(), input());
        return r;
    });
}

} // namespace amp
