#pragma once
// The output editor window: the crossover, equaliser, limiter, level, polarity, delay and
// dynamic equaliser of the selected amplifier's four outputs, with the response graph. Every
// control is a named widget; what a control does to the record and which messages follow is
// decided by the output editor core, and this window only carries texts and clicks to it and
// sends the messages it names. Created once, hidden when closed.

#include "ChannelCodes.h"
#include "Clipboards.h"
#include "Delay.h"
#include "EditHistory.h"
#include "EditorWidgets.h"
#include "OutputEditorCore.h"
#include "ResponseGraphView.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

namespace amp {

class AmpRegistry;
class DeviceLink;
class Dialogs;
class GraphEditing;

class TFormDevice : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 1335;
    static constexpr int kHeight = 592;
    static constexpr int kColumnStep = 82; // equaliser columns lie this far apart

    // The clipboards are the main window's; dialogs ask and tell on a channel paste.
    TFormDevice(AmpRegistry& registry, DeviceLink& link, EditorClipboards& clipboards,
                Dialogs& dialogs, QWidget* parent = nullptr);

    int selectedOutput() const { return output_; }
    // The unit the delay is shown and entered in: the window's own state, chosen in Combodelay.
    DelayUnit delayUnit() const { return delayUnit_; }
    // The channel buttons' menu ("Clone Channel", "Paste Channel") of both editors, opened on
    // the button of channel n at a screen position.
    void popupChannelMenu(int channel, const QPoint& globalPos);

    // The undo history of every amplifier, kept here beside the command buffer; the input
    // editor and the mixer record their steps in it too.
    EditHistory& history() { return history_; }
    // Records what `slot`'s memory and mutes went through since `before` as one step, carried
    // by `messages`.
    void recordStep(int slot, const SlotState& before, const std::vector<StepMessage>& messages);
    // The history buttons' state and the notice of a dropped history, for the selected amplifier
    // (the history is checked against its memory first).
    struct HistoryView {
        bool canUndo = false;
        bool canRedo = false;
        QString notice;
    };
    HistoryView historyView();

    // Response graph.
    ResponseGraphView* PaintBox1;
    QLabel* LabelscaleX;
    std::array<QLabel*, 8> etiqdb{};
    QCheckBox* SwitchAll;
    QCheckBox* SwitchPEQ;
    QCheckBox* SwitchShowCross;
    // Equaliser columns, made from the hidden templates.
    ClosingCombo* eqcombobase;
    QLineEdit* editgbase;
    QLineEdit* editfrecbase;
    QLineEdit* editqbase;
    std::array<ClosingCombo*, 8> eqcombo{};
    std::array<QLineEdit*, 8> eqeditg{};
    std::array<QLineEdit*, 8> eqeditfrec{};
    std::array<QLineEdit*, 8> eqeditq{};
    QPushButton* Bcopyeq;
    QPushButton* Bpasteeq;
    // The numbers above the columns, in the colours of their handles on the graph.
    std::array<QLabel*, 8> eqnum{};
    // Undo and redo of the selected amplifier's changes (also Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y),
    // and the notice when its history was dropped.
    QPushButton* Bundo;
    QPushButton* Bredo;
    QLabel* LabHistory;
    // Crossover.
    QCheckBox* SwitchHP;
    ClosingCombo* ComboHPtype;
    ClosingCombo* ComboHPslope;
    QLineEdit* EditHPfrec;
    QCheckBox* SwitchLP;
    ClosingCombo* ComboLPtype;
    ClosingCombo* ComboLPslope;
    QLineEdit* EditLPfrec;
    // Output: limiter, level, polarity, time align.
    QCheckBox* SwitchLimiter;
    ClosingCombo* ComboZ;
    QLineEdit* MaskEdittreshold;
    QLineEdit* EditPower;
    QLineEdit* Editattack;
    QLineEdit* Editrelease;
    QLineEdit* MaskEditlevel;
    QCheckBox* SwitchFase;
    QLineEdit* MaskEditdelay;
    ClosingCombo* Combodelay;
    // Dynamic equaliser: Editdyn[d][k], k in the order f, q, ht, hl, lt, ll.
    std::array<std::array<QLineEdit*, 6>, 3> Editdyn{};
    QCheckBox* SwitchDynEqByp;
    // Channel buttons and their markers; the cover over a locked preset.
    std::array<QPushButton*, 4> SBChan{};
    std::array<ChannelMarker*, 4> CSBChan{};
    LockCover* Tapa;
    QMenu* PopupMenu1;
    QAction* MClone;
    QAction* MPaste;

signals:
    // The window has been redrawn from the record; windows that show the same record (the
    // input editor, the information window) follow this.
    void refreshed();
    // An undo or redo changed the slot's memory or mutes (the mixer and the boxes follow).
    void historyApplied(int slot);

public slots:
    // Redraws every control and the graph from the selected amplifier's current memory.
    void FormRefresh();
    // Another amplifier was selected: back to the first output and input.
    void resetChannels();
    // Undo (or redo) the selected amplifier's latest step: the old values back into its memory
    // and mutes, every editor redrawn, then the step's messages sent as its fields send them.
    // False when there was none (or the history was dropped, or the amplifier is locked).
    bool undoStep(bool redo = false);
    void BundoClick() { undoStep(false); }
    void BredoClick() { undoStep(true); }

    void SBChanClick(int channel);
    void CombodelayClosePopup();
    void SwitchFaseClick();
    void SwitchCrossoverClick(CrossoverFilter filter);
    void ComboCrossoverClosePopup(CrossoverFilter filter, bool slope);
    void SwitchLimiterClick();
    void ComboZClosePopup();
    void eqcomboClosePopup(int band);
    void SwitchPEQClick();
    void SwitchDynEqBypClick();
    void BcopyeqClick();
    void BpasteeqClick();
    void MCloneClick();
    void MPasteClick();
    // Enter in a number field.
    void fieldEntered(QLineEdit* edit, OutFieldRef field);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    void buildGraph(QWidget* area);
    void buildEqualiser(QWidget* area);
    QWidget* buildCrossover();
    QWidget* buildOutput();
    QWidget* buildDynamicEq();
    void buildChannelButtons();
    QLineEdit* numberField(const QString& name, OutFieldRef field, QWidget* parent);
    void showView(const OutputView& v);

    OutContext context();
    // A change through the core, recorded as one step of the history, then carried out.
    void edit(const std::function<OutReaction()>& change, QLineEdit* field = nullptr);
    // The fields and the graph from the record (all of them, or while a handle is worked, the
    // handle's own fields only: a drag redraws them on every move).
    void redrawFields();
    void dragRedraw(HandleId id);
    void showBand(const BandView& b, std::size_t i);
    void showHistory();
    // Carries out what the core decided: put a refused entry back, redraw, send.
    void apply(const OutReaction& reaction, QLineEdit* field = nullptr);
    void send(const std::vector<ChannelMessage>& messages);

    AmpRegistry& registry_;
    DeviceLink& link_;
    EditorClipboards& clipboards_;
    Dialogs& dialogs_;
    int menuChannel_ = -1; // the channel whose button opened the menu
    int output_ = 0;
    DelayUnit delayUnit_ = DelayUnit::Milliseconds;
    bool placed_ = false;
    QWidget* editArea_ = nullptr;
    EditHistory history_;
    GraphEditing* graphEditing_ = nullptr;
};

} // namespace amp
