// The output editor's behaviour: its handlers hand each click and entry to the output editor
// core, then redraw and send as the core says. The widgets are built in OutBuild.cpp.
#include "Out.h"

#include "AmpModel.h"
#include "AmpRegistry.h"
#include "ChannelParams.h"
#include "DeviceLink.h"
#include "Dialogs.h"
#include "GraphEditing.h"
#include "Input.h"
#include "Text8.h"
#include "TextConversion.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

namespace amp {

namespace {

// An index the combo does not have clears the selection instead of selecting a missing item.
void setIndex(QComboBox* combo, int index) {
    combo->setCurrentIndex(index < combo->count() ? index : -1);
}

// Shows one crossover filter's view in its switch, its two selectors and its frequency field.
void showFilter(const FilterView& f, QCheckBox* on, QComboBox* type, QComboBox* slope,
                QLineEdit* frequency) {
    on->setChecked(f.on);
    setIndex(type, f.typeIndex);
    setIndex(slope, f.slopeIndex);
    frequency->setText(ui::fromUtf8Text(f.frequency));
}

} // namespace

// The window stays on top and keeps a fixed size. buildWindow creates the widgets every handler
// and refresh uses, so it runs before anything else.
TFormDevice::TFormDevice(AmpRegistry& registry, DeviceLink& link, EditorClipboards& clipboards,
                         Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      registry_(registry), link_(link), clipboards_(clipboards), dialogs_(dialogs) {
    setObjectName(QStringLiteral("TFormDevice"));
    setFixedSize(kWidth, kHeight);
    buildWindow();
}

// The window is placed only on its first show, at the output place editorPlaces gives for the
// screen's free area, this window's size and TFormampli's size. Later shows keep its position, and
// every show redraws.
void TFormDevice::showEvent(QShowEvent* event) {
    if (!placed_) {
        placed_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(editorPlaces(screen->availableGeometry(), size(),
                              QSize(TFormampli::kWidth, TFormampli::kHeight))
                     .output);
    }
    QWidget::showEvent(event);
    FormRefresh();
}

// Built fresh at each call, from the selected record, the shown output, the separator and the unit
// as they are when the handler runs.
OutContext TFormDevice::context() {
    return {registry_.selectedRecord(), output_, registry_.decimalSeparator(), delayUnit()};
}

// The fields come first, then the graph handles and the undo buttons. refreshed is emitted last,
// so listeners see the window already redrawn.
void TFormDevice::FormRefresh() {
    redrawFields();
    graphEditing_->showHandles();
    showHistory();
    emit refreshed();
}

void TFormDevice::redrawFields() {
    const MemoryImage& record = registry_.selectedRecord();
    showView(outputView(record, output_, registry_.selectedSlot(), registry_.decimalSeparator(),
                        delayUnit()));
    PaintBox1->requestOutput(outputChannels(record), output_, SwitchAll->isChecked(),
                             SwitchShowCross->isChecked());
}

// During a drag only the dragged band's or filter's widgets and the graph are redrawn. A band id
// outside 0 ... kEqBands-1 redraws only the graph.
void TFormDevice::dragRedraw(HandleId id) {
    const MemoryImage& record = registry_.selectedRecord();
    const OutputView v = outputView(record, output_, registry_.selectedSlot(),
                                    registry_.decimalSeparator(), delayUnit());
    if (id.kind == HandleKind::Band && id.band >= 0 && id.band < kEqBands)
        showBand(v.bands[std::size_t(id.band)], std::size_t(id.band));
    else if (id.kind == HandleKind::HighPass)
        showFilter(v.highPass, SwitchHP, ComboHPtype, ComboHPslope, EditHPfrec);
    else if (id.kind == HandleKind::LowPass)
        showFilter(v.lowPass, SwitchLP, ComboLPtype, ComboLPslope, EditLPfrec);
    PaintBox1->requestOutput(outputChannels(record), output_, SwitchAll->isChecked(),
                             SwitchShowCross->isChecked());
}

void TFormDevice::showBand(const BandView& b, std::size_t i) {
    setIndex(eqcombo[i], b.typeIndex);
    eqeditg[i]->setText(ui::fromUtf8Text(b.gain));
    eqeditg[i]->setEnabled(b.gainEnabled);
    eqeditq[i]->setText(ui::fromUtf8Text(b.q));
    eqeditq[i]->setEnabled(b.qEnabled);
    eqeditfrec[i]->setText(ui::fromUtf8Text(b.frequency));
}

TFormDevice::HistoryView TFormDevice::historyView() {
    const int slot = registry_.selected();
    // The history is checked against the slot's current state before the counts are read.
    // droppedByChange then decides whether the cleared notice shows.
    history_.check(slot, slotState(registry_, slot));
    HistoryView v;
    v.canUndo = history_.undoCount(slot) > 0;
    v.canRedo = history_.redoCount(slot) > 0;
    if (history_.droppedByChange(slot))
        v.notice = QStringLiteral("History cleared: the memory was changed or loaded");
    return v;
}

void TFormDevice::showHistory() {
    const HistoryView v = historyView();
    Bundo->setEnabled(v.canUndo);
    Bredo->setEnabled(v.canRedo);
    LabHistory->setText(v.notice);
}

void TFormDevice::recordStep(int slot, const SlotState& before,
                             const std::vector<StepMessage>& messages) {
    history_.record(slot, before, slotState(registry_, slot), messages);
}

// Every change passes through here in order: the slot state is taken first, then the core changes
// the record, then one undo step records the reaction's messages, and finally apply redraws and
// sends. A step is recorded even when the reaction has no messages.
void TFormDevice::edit(const std::function<OutReaction()>& change, QLineEdit* field) {
    const int slot = registry_.selected();
    const SlotState before = slotState(registry_, slot);
    const OutReaction r = change();
    std::vector<StepMessage> messages;
    for (const ChannelMessage& m : r.messages)
        messages.push_back(StepMessage::of(m));
    recordStep(slot, before, messages);
    apply(r, field);
    // A change that redraws nothing still changes what undo can do.
    if (r.refresh == OutRefresh::None) showHistory();
}

// Returns false without any change when the amplifier is locked, a drag is open, or there is
// nothing to undo or redo.
bool TFormDevice::undoStep(bool redo) {
    const int slot = registry_.selected();
    // A locked amplifier takes no change; a drag's step is not whole before its release.
    if (registry_.slot(slot).locked() || history_.actionOpen()) return false;
    SlotState state = slotState(registry_, slot);
    const auto messages = redo ? history_.redo(slot, state) : history_.undo(slot, state);
    if (!messages) {
        showHistory();
        return false;
    }
    // The state handed to undo or redo is put back into the registry before the redraw and the
    // sending.
    putSlotState(registry_, slot, state);
    FormRefresh();
    emit historyApplied(slot);
    // Each step message is built from the slot's current record and mutes just before it goes, for
    // the slot that was selected when undo began.
    for (const StepMessage& m : *messages) {
        buildStepMessage(link_.frame(), registry_.currentRecord(slot), registry_.slot(slot).mutes,
                         m);
        link_.SendCommand(FrameKind::Command, slot);
    }
    return true;
}

void TFormDevice::showView(const OutputView& v) {
    Tapa->setVisible(v.coverShown);
    // When the cover shows, it is raised above the edit area.
    if (v.coverShown) Tapa->raise();
    // Under the cover nothing takes the keyboard either.
    editArea_->setEnabled(!v.coverShown);
    setWindowTitle(QString::fromStdString(fromText8(v.caption)));
    setIndex(ComboZ, v.impedanceIndex);
    for (int c = 0; c < kChannels; ++c) {
        const bool selected = c == output_;
        SBChan[std::size_t(c)]->setChecked(selected);
        CSBChan[std::size_t(c)]->setOpaque(selected);
        // Two-channel models hide channels 2 and 3.
        const bool shown = v.fourChannels || c < 2;
        SBChan[std::size_t(c)]->setVisible(shown);
        CSBChan[std::size_t(c)]->setVisible(shown);
    }
    MaskEditdelay->setText(ui::fromUtf8Text(v.delay));
    SwitchFase->setChecked(v.polarity);
    MaskEditlevel->setText(ui::fromUtf8Text(v.level));
    showFilter(v.highPass, SwitchHP, ComboHPtype, ComboHPslope, EditHPfrec);
    showFilter(v.lowPass, SwitchLP, ComboLPtype, ComboLPslope, EditLPfrec);
    SwitchShowCross->setVisible(true);
    SwitchPEQ->setChecked(v.peqBypass);
    for (std::size_t i = 0; i < v.bands.size(); ++i) {
        showBand(v.bands[i], i);
        for (QWidget* w : {static_cast<QWidget*>(eqcombo[i]), static_cast<QWidget*>(eqeditg[i]),
                           static_cast<QWidget*>(eqeditq[i]), static_cast<QWidget*>(eqeditfrec[i])})
            w->setVisible(true);
    }
    for (std::size_t d = 0; d < v.dynBands.size(); ++d) {
        const DynBandView& b = v.dynBands[d];
        const std::array<const std::string*, 6> texts{
            &b.frequency, &b.q, &b.highThreshold, &b.highLevel, &b.lowThreshold, &b.lowLevel};
        for (std::size_t k = 0; k < texts.size(); ++k)
            Editdyn[d][k]->setText(ui::fromUtf8Text(*texts[k]));
    }
    SwitchDynEqByp->setChecked(v.dynEqBypass);
    SwitchLimiter->setChecked(v.limiterOn);
    MaskEdittreshold->setText(ui::fromUtf8Text(v.threshold));
    Editattack->setText(ui::fromUtf8Text(v.attack));
    Editrelease->setText(ui::fromUtf8Text(v.release));
    EditPower->setText(ui::fromUtf8Text(v.power));
    QPalette p = MaskEdittreshold->palette();
    // The threshold text turns red when the view flags it, and is white otherwise.
    p.setColor(QPalette::Text,
               v.thresholdRed ? QColor(0xFF, 0x00, 0x00) : QColor(0xFF, 0xFF, 0xFF));
    MaskEdittreshold->setPalette(p);
}

// Only the shown output is reset. Nothing is redrawn until the next refresh.
void TFormDevice::resetChannels() {
    output_ = 0;
}

// A channel for which isChannel fails is ignored.
void TFormDevice::SBChanClick(int channel) {
    if (!isChannel(channel)) return;
    output_ = channel;
    FormRefresh();
}

void TFormDevice::CombodelayClosePopup() {
    delayUnit_ = delayUnitAt(Combodelay->currentIndex());
    FormRefresh();
}

// A refused entry's text is put back first. The refresh comes before the sending, after it, or not
// at all, as the reaction asks.
void TFormDevice::apply(const OutReaction& reaction, QLineEdit* field) {
    if (field && reaction.restoreText) field->setText(ui::fromUtf8Text(*reaction.restoreText));
    if (reaction.refresh == OutRefresh::BeforeSending) FormRefresh();
    send(reaction.messages);
    if (reaction.refresh == OutRefresh::AfterSending) FormRefresh();
}

// Each message is built from the record just before it goes: SendCommand pauses after every
// frame with events flowing, and a click in that pause may change the record and send a frame
// of its own. The amplifier is the one selected when the change was made.
void TFormDevice::send(const std::vector<ChannelMessage>& messages) {
    const int slot = registry_.selected();
    for (const ChannelMessage& m : messages) {
        buildChannelMessage(link_.frame(), registry_.currentRecord(slot), m);
        link_.SendCommand(FrameKind::Command, slot);
    }
}

void TFormDevice::SwitchFaseClick() {
    edit([&] { return clickPolarity(context(), SwitchFase->isChecked()); });
}

void TFormDevice::SwitchCrossoverClick(CrossoverFilter filter) {
    const QCheckBox* sw = filter == CrossoverFilter::HighPass ? SwitchHP : SwitchLP;
    // The switch state is read inside the change, after edit has taken the before state.
    edit([&] { return clickFilterEnable(context(), filter, sw->isChecked()); });
}

void TFormDevice::ComboCrossoverClosePopup(CrossoverFilter filter, bool slope) {
    const bool hp = filter == CrossoverFilter::HighPass;
    if (slope) {
        edit([&] {
            return chooseFilterSlope(context(), filter,
                                     (hp ? ComboHPslope : ComboLPslope)->currentIndex());
        });
    } else {
        edit([&] {
            return chooseFilterType(context(), filter,
                                    (hp ? ComboHPtype : ComboLPtype)->currentIndex());
        });
    }
}

void TFormDevice::SwitchLimiterClick() {
    edit([&] { return clickLimiter(context(), SwitchLimiter->isChecked()); });
}

void TFormDevice::ComboZClosePopup() {
    edit([&] { return chooseImpedance(context(), ComboZ->currentIndex()); });
}

void TFormDevice::eqcomboClosePopup(int band) {
    if (band < 0 || band >= kEqBands) return;
    edit([&] {
        return chooseBandType(context(), band, eqcombo[std::size_t(band)]->currentIndex());
    });
}

void TFormDevice::SwitchPEQClick() {
    edit([&] { return clickEqBypass(context(), SwitchPEQ->isChecked()); });
}

void TFormDevice::SwitchDynEqBypClick() {
    edit([&] { return clickDynEqBypass(context(), SwitchDynEqByp->isChecked()); });
}

void TFormDevice::fieldEntered(QLineEdit* edit, OutFieldRef field) {
    // this->edit is needed because the parameter named edit hides the member function. The field's
    // text is read inside the change, so after the before state is taken.
    this->edit([&] { return enterField(context(), field, edit->text().toStdString()); }, edit);
}

void TFormDevice::BcopyeqClick() {
    // Copying changes no record, so it makes no undo step and sends nothing.
    copyOutputEq(clipboards_.eq, registry_.selectedRecord(), output_);
}

void TFormDevice::BpasteeqClick() {
    // The paste writes the clipboard EQ into the record inside edit, so the undo step's before
    // state comes ahead of it. The window redraws before the messages go.
    edit([&] {
        OutReaction r;
        r.refresh = OutRefresh::BeforeSending;
        r.messages = pasteOutputEq(clipboards_.eq, registry_.selectedRecord(), output_);
        return r;
    });
}

void TFormDevice::popupChannelMenu(int channel, const QPoint& globalPos) {
    // The channel is kept for the menu's actions, which run later.
    menuChannel_ = channel;
    PopupMenu1->popup(globalPos);
}

void TFormDevice::MCloneClick() {
    if (!isChannel(menuChannel_)) return;
    cloneChannel(clipboards_.channel, registry_.selectedRecord(), menuChannel_);
}

void TFormDevice::MPasteClick() {
    if (!isChannel(menuChannel_)) return;
    if (clipboards_.channel.empty()) {
        dialogs_.information(
            QStringLiteral("The Clipboard is empty. Clone a Channel first. No Copy allowed."));
        return;
    }
    // The paste uses the channel copied before the confirmation dialog, together with the selected
    // slot's model's output count.
    const int target = menuChannel_;
    if (!dialogs_.confirm(QStringLiteral("Ready to copy Channel.Please confirm."))) return;
    const int channels = modelFor(registry_.selectedSlot().modelIndex).outputChannels;
    edit([&] {
        OutReaction r;
        r.refresh = OutRefresh::BeforeSending;
        r.messages =
            pasteChannel(clipboards_.channel, registry_.selectedRecord(), target, channels);
        return r;
    });
}

} // namespace amp
