#pragma once
// The main window: owns the registry and the device link, shows one box per amplifier and runs
// start-up, the box controls, the status refresh and shutdown. Later windows (editors, mixer,
// system, security) hook in through registerEditorWindow(), editorsRefreshRequested() and
// lockApplied().

#include "AmpBox.h"
#include "AmpClipboard.h"
#include "AmpRegistry.h"
#include "BoxBoard.h"
#include "Clipboards.h"
#include "Commands.h"
#include "DeviceLink.h"
#include "GroupSelection.h"
#include "LateAmplifiers.h"
#include "SceneFile.h"
#include "Session.h"
#include "TimerPause.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSettings;
class QTimer;

namespace amp {

class Dialogs;
class OverviewModel;
class OverviewTable;
class PowerLimiterPanel;
class TFormHUD;
class TFormDevice;
class TFormampli;
class TFormsecurity;
class TFormabout;
class TFormAddress;
class TFormNewAmplifiers;
class TFormdialog;
namespace eventlog {
class EventRecorder;
class TFormEvents;
} // namespace eventlog
class RemoteServer;

// Where and how the tablet remote is served (ampdesk --web-remote).
struct RemoteSettings {
    QString address; // empty: the host address
    int port = 0;    // 0: off until switched on in the window (then kDefaultRemotePort)
    QString pin;     // empty: a random one
    bool readOnly = false;
};
inline constexpr int kDefaultRemotePort = 8080;

class TFormFondo : public QWidget {
    Q_OBJECT
public:
    // The window's creation: registry reset, host address chosen (or the one given).
    TFormFondo(Dialogs& dialogs, TFormHUD& hud, TFormdialog& question, TFormabout& about,
               const QString& hostAddress = QString(), QWidget* parent = nullptr);
    ~TFormFondo() override;

    void setFactoryMode(bool on) { factoryMode_ = on; }
    bool factoryMode() const { return factoryMode_; }
    // The start-up reads every amplifier at once (--fast-scan) instead of one after the other.
    void setFastScan(bool on) { fastScan_ = on; }
    // The start-up sequence: start question, scan or demo, boxes, metering, show.
    void StartUp();

    AmpRegistry& registry() { return registry_; }
    DeviceLink& link() { return link_; }
    AmpBox* box(int index) const;
    TFormHUD& hud() { return hud_; }
    // The output editor, created with this window.
    TFormDevice* device() const { return device_; }
    // The input editor, created with this window.
    TFormampli* ampli() const { return ampli_; }
    // The EQ and channel clipboards of both editors.
    EditorClipboards& clipboards() { return clipboards_; }

    // A window that the close request hides and, when the close is cancelled, shows again;
    // hiddenWhenLocked: also hidden when the selected amplifier is locked (editors, system).
    void registerEditorWindow(QWidget* window, bool hiddenWhenLocked);
    // Asks every editor window to redraw from the selected record.
    void refreshEditors();
    TestGeneratorSettings& testGenerator() { return testGenerator_; }
    // Sends SetTestGenerator with the generator settings to the selected amplifier.
    void sendTestGenerator();
    // The same settings with the switch `on`, to `slot`; marks the slot's box.
    void sendTestGeneratorTo(int slot, bool on);

    // Sends `memories` of slot (the program's copy) to its amplifier and then activates the
    // current memory; what the amplifier refuses or leaves unanswered is read back, and what
    // cannot be read back gets its copy from `before` again (MemoryOps). An incomplete send is
    // reported in one message naming `what` and the memories. Nothing is sent in demo mode.
    // True when every memory was acknowledged (always in demo mode).
    bool sendMemories(int slot, const std::vector<int>& memories, const MemoryBank& before,
                      const QString& what);
    // Reads all 64 memories of slot from its amplifier into the program's copy, the overlay
    // counting them ("Reading Memory: 05 of 64"). False, with a message naming the memory, when
    // one could not be read. Demo mode reads nothing and returns true.
    bool readAllMemories(int slot);
    // The memory file of a box's slot.
    void LoadMemoryFile(int slot);
    void SaveMemoryFile(int slot);
    // Reads a scene file (start-up's "Load a Scene"): keys, box positions, comment, count.
    void LoadSceneFile();
    // Writes the scene file ("Save Scene"): keys and box places of the slots in use, comment,
    // count.
    void SaveSceneFile();
    // The slots' scene keys and box places as scene entries.
    Scene slotsAsScene() const;
    const QString& workingFolder() const { return workingFolder_; }
    Dialogs& dialogs() { return dialogs_; }
    // TimerVU stopped for a handler's length (see TimerPause); the other windows' handlers use
    // it too.
    TimerPause pauseMetering() { return TimerPause(*TimerVU, closing_, meteringPauses_); }
    // The scene file that "Load a Scene" takes without showing the open dialog (--start).
    void setSceneFileInAdvance(const QString& path) { sceneFileInAdvance_ = path; }

    QWidget* PanelScene;
    QLineEdit* EditScene;
    Shape* LedAlive;
    QPushButton* Babout;
    QPushButton* Boutputview;
    QPushButton* Binputview;
    QPushButton* Bvumeters; // "MIXER": shows the mixer (DeskWindows wires it)
    QPushButton* BInfo;     // "SYS": shows the system window (DeskWindows wires it)
    QPushButton* BSave;     // "Save Scene"
    QScrollArea* ScrollBox = nullptr;
    BoxBoard* Layout1 = nullptr; // the boxes
    QPlainTextEdit* Memo1;
    QTimer* TimerVU;
    QTimer* TimerLed;
    // Clone and paste, security and the factory power limiters.
    QMenu* PopupMenu1;
    QAction* MClone;
    QAction* MPaste;
    QPushButton* Bsecurity;
    // OVERVIEW: the rows of PanelOverview (GridOverview) instead of the boxes (FondoOverview.cpp).
    QPushButton* BOverview = nullptr;
    QWidget* PanelOverview = nullptr;
    OverviewTable* GridOverview = nullptr;
    // The OVERVIEW choice is read from `settings` now and written there on every change
    // (main() passes the program's settings; without it the choice is not remembered).
    void rememberViewIn(QSettings* settings);
    // The amplifiers in the group (Ctrl-, Shift-click, Ctrl+A, Esc), in slot order; the
    // selected amplifier the editors follow is registry().selected().
    std::vector<int> selectedSlots() const;
    QPushButton* Bplimiter;
    PowerLimiterPanel* PanelPLimiter;
    TFormsecurity* Formsecurity;
    // Amplifiers that join after start-up: "ADD" asks for an address (FormAddress).
    QPushButton* BAdd;
    TFormAddress* FormAddress;
    // Amplifiers heard after start-up and read: one question lists them all.
    TFormNewAmplifiers* FormNewAmplifiers;
    // The menu of a box whose amplifier was heard but not read: "Read again".
    QMenu* PopupNotRead;
    QAction* MReadAgain;
    // The event log: the top bar's EVENTS button (it counts unacknowledged alarms) and window.
    QPushButton* BEvents = nullptr;
    eventlog::TFormEvents* FormEvents = nullptr;
    eventlog::EventRecorder& events() { return *events_; }
    // The group actions on the selected amplifiers (FondoGroup.cpp), in the bar at the
    // window's foot and in PopupMenu1.
    static constexpr int kGroupBarHeight = 40;
    QWidget* PanelGroup = nullptr;
    QPushButton* BGroupMute;
    QPushButton* BGroupUnmute;
    QPushButton* BGroupStandby;
    QPushButton* BGroupOn;
    QLineEdit* EditGroupMemory; // a memory number 1..64 or a name
    QPushButton* BGroupRecall;
    QLineEdit* EditGroupPassword;
    QPushButton* BGroupLock;
    QPushButton* BGroupUnlock;
    // The slots the group actions take: the group (selectedSlots()) or, when it is empty,
    // the selected amplifier.
    std::vector<int> groupSelection() const;
    // The tablet remote (FondoRemote.cpp): a toggle and the address and PIN it serves at.
    void setupRemote(const RemoteSettings& settings);
    QPushButton* BRemote = nullptr;
    QLabel* LabelRemote = nullptr;
    RemoteServer* remoteServer() const { return remote_; }

signals:
    void editorsRefreshRequested();
    // The selected amplifier changed: editors go back to their first channel.
    void amplifierSelected(int slot);
    // Lock-dependent enabling ran: INPUT, OUTPUT, SYS and the mixer panel follow !locked.
    void lockApplied(bool locked);
    // The test generator settings were sent (the input editor shows them).
    void testGeneratorSent();
    // One status refresh tick (the mixer meters follow it).
    void meteringTick();
    // The main window closed: the program ends.
    void applicationEnding();

public slots:
    void TimerVUTimer();
    void TimerLedTimer();
    void BaboutClick();
    void BoutputviewClick();
    void BinputviewClick();
    void BSaveClick();
    void cajabaseRectangle1MouseDown(int slot, Qt::MouseButton button, QPoint pos);
    void cajabaseRectangle1MouseMove(int slot, QPoint pos);
    void cajabaseRectangle1MouseUp(int slot, QPoint pos);
    void cajabaseledSelClick(int slot);
    void cajabaseLabelNombreKeyDown(int slot, const QString& name);
    void cajabaseComboMemoryClosePopup(int slot, int chosen);
    void cajabaseLabelPresetKeyDown(int slot, const QString& name);
    void cajabaseBLoadMemoryClick(int slot);
    void cajabaseBSaveMemoryClick(int slot);
    void cajabaseBsavememClick(int slot);
    void cajabaseSBFindMouseDown(int slot, Qt::MouseButton button);
    void cajabaseBTestSignalClick(int slot); // asks to switch the slot's test signal off
    void cajabaseSBFindMouseUp(int slot, Qt::MouseButton button);
    void cajabaseSBmuteClick(int slot);
    void cajabaseSBOnClick(int slot);
    void cajabaseImLockClick(int slot);
    void cajabaseRectangle2Popup(int slot, QPoint globalPos);
    // A Ctrl- or Shift-click on a box (its selection light or its body): the group changes.
    void cajabaseGroupClick(int slot, Qt::KeyboardModifiers modifiers);
    void BOverviewClick(bool on);
    // A plain click on a row is a click on its box's selection light; with Ctrl or Shift the
    // group changes (a range along the rows as sorted).
    void GridOverviewClick(int slot, Qt::KeyboardModifiers modifiers);
    // The output editor for the row's amplifier, once it is selected.
    void GridOverviewDoubleClick(int slot);
    void SelectAllKey();  // Ctrl+A: every amplifier into the group
    void ClearGroupKey(); // Esc: an empty group
    void MCloneClick();
    void MPasteClick();
    void BsecurityClick();
    void BplimiterClick(bool pressed);
    void BAddClick();
    void FormAddressEntered(const QString& text);
    // An announcement heard after start-up: a moved amplifier's address is taken, a new one
    // is read in the background and offered once.
    void UDP1LateAnnouncement(const Announcement& announcement);
    // The user's answer to the new amplifiers' question: the rows to add.
    void FormNewAmplifiersAnswered(const QList<int>& rows);
    // A right click on a box that is not usable: a "Not Read" one offers "Read again".
    void cajabaseInactivePopup(int slot, QPoint globalPos);
    void MReadAgainClick();
    void BGroupMuteClick();
    void BGroupUnmuteClick();
    void BGroupStandbyClick();
    void BGroupOnClick();
    void BGroupRecallClick();
    void BGroupLockClick();
    void BGroupUnlockClick();
    void BRemoteClick(bool on);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // "Network Status": red in demo mode, amber while any amplifier is offline, green otherwise.
    void showNetworkStatus();
    void buildWindow();
    void createEditorWindows();
    void placePanelScene();
    // The window is never narrower than the top bar's controls at their minimum sizes.
    void fitMinimumWidth();
    void log(const QString& line);
    void Pause(int ms) { link_.Pause(ms); }
    // Builds one command in the shared frame and sends it to slot.
    void send(int slot, const std::function<void(CommandFrame&)>& build);
    bool present(int slot) const;
    void setCaption();
    // Runs the start-up procedure up to the end of the reads (or to demo mode), showing its
    // overlay texts and, at once, the boxes waiting for their reads.
    StartUpResult scan(bool demo);
    void showStartUp(const StartUpAction& action);
    BoxState boxStateOf(int slot) const; // the one state box `slot` shows
    void buildBoxes();
    // The board's signals to the box handlers.
    void connectBoxBoard();
    // One box for slot i, placed, connected, shown and filled from its slot (showBox).
    AmpBox* buildBox(int i);
    // Identity, memories, presence, network texts and lock of slot i's box, from the registry.
    void showBox(int i);
    void fillBoxTexts();
    void fitLayout();
    void fitBoxArea();
    // Each box's controls follow its own amplifier's lock; the editor windows and INPUT,
    // OUTPUT, SYS follow the selected one.
    void applyLockEnabling();
    // "amplifier 2 \"Back\" at 127.0.0.3", for the messages of operations.
    QString amplifierName(int slot) const;
    // Carries out one step of a session procedure and shows what it did.
    void performStep(const SessionStep& step);
    bool FormCloseQuery();
    // The overview and the group (FondoOverview.cpp).
    void buildOverview();
    void overviewStarted();
    void fitOverviewWidth();
    void showGroup();
    bool clickable(int slot) const;
    void groupClick(int slot, Qt::KeyboardModifiers modifiers, const std::vector<int>& order);
    void FormClose();
    void buildPanelControls();
    void buildGroupControls();
    void placeGroupBar();
    // Runs the operation on groupSelection() and shows its one message.
    void runGroup(const ops::GroupRequest& request);
    // The operation on `amps` (the boxes then show what each acknowledged); its one message.
    // `source` leads the overlay's text ("Remote: ").
    QString runGroupOn(const ops::GroupRequest& request, const std::vector<int>& amps,
                       const QString& source);
    // A box's own operation (MUTE, ON, memory choice): the same operation on its amplifier
    // alone; the box then shows what the amplifier acknowledged or reported. False when it did
    // not succeed: its one message has been shown.
    bool runOnBox(int slot, const ops::GroupRequest& request);
    // Late amplifiers (FondoLate.cpp).
    void buildLateControls();
    void startLateListening();
    // Nothing else is going on: no exchange, no handler with its overlay or paused metering,
    // no modal window, no add running, not closing.
    bool idleForLateAmplifier() const;
    // On every metering tick: when idle, the next queued read of a late amplifier runs, or the
    // question about those read is asked.
    void pumpLateAmplifiers();
    void lateAmplifierStep();
    void readLateAmplifier(const LateRead& read);
    void askAboutLateAmplifiers();
    // The identity, memory names and current memory of a slot whose amplifier was heard but
    // never read; its box becomes a normal one when it answers.
    void readAgain(int slot);
    // Places an amplifier in `slot` (the next free one, or a scene slot waiting for it) and
    // reads its identity, status and name. False (the slot given back as it was) when it did
    // not report its status.
    bool placeAndIdentify(int slot, const std::string& mac, const std::string& ip);
    // Gives a slot placed by placeAndIdentify back.
    void unplace(int slot);
    // Reads the rest as start-up does (memory names, current memory), subscribes the status
    // stream and shows the box; `what` ends the log line ("added", "read again").
    void completeAdd(int slot, const QString& what = QStringLiteral("added"));
    // Hides the registered windows that are open and returns them, to show them again.
    QList<QWidget*> hideOpenEditorWindows();

    AmpRegistry registry_;
    Dialogs& dialogs_;
    DeviceLink link_;
    TFormHUD& hud_;
    TFormdialog& question_;
    TFormabout& about_;
    QString workingFolder_;
    QString sceneName_ = QStringLiteral("Default");
    QString sceneFileInAdvance_;
    bool factoryMode_ = false;
    bool fastScan_ = false;
    bool startingUp_ = false; // StartUp runs: the window (shown early by --fast-scan) stays
    QSet<int> reading_;       // slots whose boxes wait for the reads at once
    std::vector<ScanOutcome> scanOutcomes_; // the start-up reads, told once they have all ended
    bool blinkPhase_ = false;
    bool closeAllowed_ = false;
    bool closing_ = false;      // the close was confirmed: metering stays off
    int meteringPauses_ = 0;    // the TimerPauses alive: some handler holds metering paused
    bool overlayShown_ = false; // the progress overlay stands (a handler is at work)
    std::optional<TimerPause> findPause_;
    struct EditorWindow {
        QPointer<QWidget> window;
        bool hiddenWhenLocked;
    };
    QList<EditorWindow> editorWindows_;
    TestGeneratorSettings testGenerator_;
    TFormDevice* device_ = nullptr;
    TFormampli* ampli_ = nullptr;
    EditorClipboards clipboards_;
    AmpClipboard clipboard_;
    int popupSlot_ = -1; // the box whose model badge opened PopupMenu1
    // Late amplifiers: the slot as it was before placeAndIdentify, what was heard and read
    // after start-up, the offers on the question, the notice to give when idle, the box whose
    // menu asked for a read again, and whether an add or a read is running.
    std::optional<AmpSlot> placedFrom_;
    int countBeforePlace_ = 0;
    LateAmplifiers late_;
    std::vector<LateOffer> asked_;
    QString lateNotice_;
    int notReadSlot_ = -1;
    // Asked for by the user while a late amplifier was read in the background: done next.
    QString pendingAddress_;
    int pendingReadAgain_ = -1;
    bool lateStepScheduled_ = false;
    bool adding_ = false;
    GroupSelection group_;
    OverviewModel* overviewModel_ = nullptr;
    QSettings* viewSettings_ = nullptr;
    int pendingEditorSlot_ = -1; // a double-clicked row whose selection is still running
    // The page's action as the window's group operation on `amps`; its outcome message.
    QString runRemoteGroup(const ops::GroupRequest& request, const std::vector<int>& amps);
    RemoteServer* remote_ = nullptr;
    RemoteSettings remoteSettings_;
    void buildEventControls();
    // Last, so it goes first: it flushes its last events while the registry still stands.
    std::unique_ptr<eventlog::EventRecorder> events_;
};

} // namespace amp
