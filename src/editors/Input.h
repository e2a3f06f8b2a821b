#pragma once
// The input editor window: each input's eight-band equaliser, delay and level, and the
// amplifier's test generator. It works like the output editor: the input editor core decides
// what an entry or click does and which messages follow; the window carries texts and clicks.
// The selected input is kept by the output editor, whose refresh ends with this window's.

#include "ChannelCodes.h"
#include "Clipboards.h"
#include "Delay.h"
#include "EditorWidgets.h"
#include "InputEditorCore.h"
#include "ResponseGraphView.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <functional>

namespace amp {

class AmpRegistry;
class DeviceLink;
class Dialogs;
class TFormDevice;
class GraphEditing;

class TFormampli : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 878;
    static constexpr int kHeight = 541;

    // `generator` is the main window's test generator settings; the controls show it and set it
    // just before sendGenerator sends it.
    TFormampli(AmpRegistry& registry, DeviceLink& link, TFormDevice& device,
               EditorClipboards& clipboards, TestGeneratorSettings& generator,
               std::function<void()> sendGenerator, Dialogs& dialogs, QWidget* parent = nullptr);

    // The unit the delay is shown and entered in: the window's own state, chosen in
    // Combodelayin.
    DelayUnit delayUnit() const { return delayUnit_; }
    // The input channel the editor shows (from 0); a newly selected amplifier starts at the first.
    int selectedInput() const { return input_; }

    ResponseGraphView* PaintBox1;
    QLabel* LabelscaleX;
    std::array<QLabel*, 8> etiqdb{};
    QCheckBox* SwitchPEQ;
    std::array<ClosingCombo*, 8> eqcombo{};
    std::array<QLineEdit*, 8> eqeditg{};
    std::array<QLineEdit*, 8> eqeditfrec{};
    std::array<QLineEdit*, 8> eqeditq{};
    QPushButton* Bcopyeq;
    QPushButton* Bpasteeq;
    std::array<QLabel*, 8> eqnum{};
    // Undo and redo of the selected amplifier's changes: one history with the output editor.
    QPushButton* Bundo;
    QPushButton* Bredo;
    QLabel* LabHistory;
    QLineEdit* MaskEditlevel;
    QLineEdit* Editdelayin;
    ClosingCombo* Combodelayin;
    QCheckBox* CheckNoise;
    ClosingCombo* ComboNoise;
    QLineEdit* EditSine;
    QLineEdit* EditLevelNoise;
    std::array<QPushButton*, 4> SBChan{};
    std::array<ChannelMarker*, 4> CSBChan{};

signals:
    // The input refresh ran (the mixer follows it).
    void refreshed();

public slots:
    // The input refresh: this window from the selected amplifier's current memory; the graph
    // is drawn at the next paint, after any command the refresh is part of has left.
    void InputRefresh();
    // The history buttons and notice, as the output editor keeps them.
    void showHistory();
    // The generator controls from the settings the main window holds and sends.
    void showGenerator();

    void SBChanClick(int channel);
    void resetChannels() { input_ = 0; }
    void CombodelayinClosePopup();
    void eqcomboClosePopup(int band);
    void SwitchPEQClick();
    void CheckNoiseClick();
    void ComboNoiseClosePopup();
    void EditLevelNoiseKeyDown();
    void EditSineKeyDown();
    void BcopyeqClick();
    void BpasteeqClick();
    void fieldEntered(QLineEdit* edit, InFieldRef field);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    void buildEqualiser();
    QWidget* buildSidePanel();
    QLineEdit* numberField(const QString& name, InFieldRef field, QWidget* parent);
    int input() const { return input_; }
    InContext context();
    // A change through the core, recorded as one step of the history, then carried out.
    void edit(const std::function<InReaction()>& change, QLineEdit* field = nullptr);
    // The fields and the graph from the record (all of them, or while a handle is worked, the
    // band's own fields only).
    void redrawFields();
    void dragRedraw(HandleId id);
    void apply(const InReaction& reaction, QLineEdit* field = nullptr);
    void send(const std::vector<ChannelMessage>& messages);
    // Sends the generator from the controls; a text that is no number is reported.
    void sendGeneratorFromControls();

    AmpRegistry& registry_;
    DeviceLink& link_;
    TFormDevice& device_;
    EditorClipboards& clipboards_;
    TestGeneratorSettings& generator_;
    std::function<void()> sendGenerator_;
    Dialogs& dialogs_;
    DelayUnit delayUnit_ = DelayUnit::Milliseconds;
    int input_ = 0;
    bool placed_ = false;
    GraphEditing* graphEditing_ = nullptr;
};

} // namespace amp
