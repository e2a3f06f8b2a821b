#pragma once
// AmpBox, one amplifier box on the main window (the box template of the original design, its
// "Frame" with the "cajabase" prototype; boxes keep its "caja" object names): the amplifier's
// identity, live status, current memory and the controls that act on it. A box is named "caja" +
// its slot index in two digits, and each of its components is a child widget named after the
// component (LabelNombre, ComboMemory, LedS2, ...), carrying the slot index in its "Tag" property.
// The box only shows; the main window's handlers act on the registry and the amplifier.

#include "BoxRules.h"
#include "ClosingCombo.h"
#include "NameField.h"
#include "Shapes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <string>

namespace amp {

struct AmpSlot;
struct MemoryBank;

// The memory list: it acts when its list closes.
using MemoryCombo = ClosingCombo;

// Lock images of the main window's image list: 0 "ul1" (unlocked), 1 "l" (locked).
QPixmap lockImage(int imageIndex);

class AmpBox : public QWidget {
    Q_OBJECT
public:
    AmpBox(int index, QWidget* parent = nullptr);

    int index() const { return index_; }
    static QString boxName(int index);

    // Model colour, model name, device name, "OFF" and the channels the model hides.
    void showIdentity(const AmpSlot& slot);
    // The device name alone (a name the amplifier did not take goes back to its own).
    void showName(const AmpSlot& slot);
    // The 64 memory names ("NN name"), the current one selected and shown in LabelPreset.
    void showMemories(const MemoryBank& bank, int currentMemory);
    // Firmware (red when not the expected text), serial and IP texts.
    void showNetworkTexts(const AmpSlot& slot, const std::string& expectedFirmware);
    void showLock(bool locked);
    // The box's one state (see boxState): the mark over the body, the dimming and whether the
    // box can be used. "OFFLINE" shows in Laboffline, every other mark in Labalive.
    void showState(BoxState state);
    BoxState shownState() const { return state_; }
    bool shownOffline() const { return state_ == BoxState::Offline; }
    void showStatus(const BoxStatusLook& look);
    void showStandby(bool standby);
    // MUTE lit (red) when every output of the amplifier is muted.
    void showMute(bool allMuted);
    void showSelected(bool lit);
    // FIND lit (green) while its button is held.
    void showFindHeld(bool held);
    // Whether the body takes the mouse: while another box is dragged, it lets the mouse through
    // (and is disabled), so the dragged box keeps every move even over this one.
    void takeBodyMouse(bool takes);
    // In the group the group actions work on: the body takes kGroupSelectedFill instead of
    // black (the model colour stays on its edge).
    void showInGroup(bool inGroup);
    bool shownInGroup() const { return inGroup_; }
    // "TEST SIGNAL": the amplifier's test generator is on; clicking it asks to switch it off.
    void showTestSignal(bool on);
    // Lock-dependent enabling. The name and memory-name fields, memory list, Load, Save, Save
    // Changes and the model badge: enabled, or disabled and faded to kLockedOpacity (a locked
    // amplifier).
    void enableUnlockedControls(bool enabled);
    static constexpr double kLockedOpacity = 0.35;

    Shape* Rectangle1;
    Shape* Rectangle3;
    NameField* LabelNombre;
    MemoryCombo* ComboMemory;
    QPushButton* BLoadMemory;
    QPushButton* BSaveMemory;
    QPushButton* BTestSignal;
    Shape* Rectangle4;
    NameField* LabelPreset;
    QPushButton* Bsavemem;
    Shape* ledSel;
    std::array<Shape*, 4> LedF{};
    std::array<Shape*, 4> LedL{};
    std::array<Shape*, 4> LedS{};
    std::array<QLabel*, 4> Labtemp{};
    QLabel* Label2; // "ºC"
    Shape* Rectangle2;
    QLabel* LabelModel;
    Shape* SBOn;
    QLabel* LabON;
    QLabel* Labelip;
    QLabel* Labelserial;
    QLabel* Label3;
    Shape* SBmute;
    QLabel* Labmute;
    Shape* SBFind;
    QLabel* Labfind;
    QLabel* ImLock;
    QLabel* Labalive;
    QLabel* Laboffline;

signals:
    void bodyPressed(int index, Qt::MouseButton button, QPoint pos);
    void bodyMoved(int index, QPoint pos);
    void bodyReleased(int index, QPoint pos);
    // A plain click on the selection light; with Ctrl or Shift held it is a groupClicked, as is
    // such a click on the box's body.
    void selectClicked(int index);
    void groupClicked(int index, Qt::KeyboardModifiers modifiers);
    void standbyClicked(int index);
    void muteClicked(int index);
    void lockClicked(int index);
    void loadClicked(int index);
    void saveClicked(int index);
    void saveChangesClicked(int index);
    void testSignalClicked(int index);
    // Return in the name or memory-name field: the text as it was entered.
    void nameEntered(int index, const QString& text);
    void presetEntered(int index, const QString& text);
    // The memory list closed with `chosen` (from 0; -1 for none) as its choice.
    void memoryListClosed(int index, int chosen);
    void findPressed(int index, Qt::MouseButton button);
    void findReleased(int index, Qt::MouseButton button);
    // A right click on the model badge: its popup menu (clone and paste) opens at globalPos.
    void modelBadgeMenuRequested(int index, QPoint globalPos);
    // A right click on a box that is not usable (disabled: not found, not read): its menu
    // opens at globalPos.
    void inactiveMenuRequested(int index, QPoint globalPos);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <typename W> W* named(W* widget, const char* name);
    QLabel* label(const char* name, const QString& text, QRect geometry, int pointSize = 9,
                  bool bold = false);
    Shape* light(const char* name, int x, int y, int size);
    Shape* roundButton(const char* name, QRect geometry, std::uint32_t fill);
    void build();
    void connectSignals();

    int index_;
    BoxState state_ = BoxState::Live;
    bool inGroup_ = false;
    Qt::KeyboardModifiers selectModifiers_; // of the last release on the light or the body
    QPoint bodyPress_;                      // where on the screen the body was last pressed
    bool bodyClicked_ = false;              // its last release was a click, not a drag
};

} // namespace amp
