// The amplifier-wide controls of ampdesk against the simulator: clone and paste from the model
// badge's menu, the SECURITY lock and unlock, and the factory power limiter panel, asserted on
// the datagrams the simulated amplifiers received and on their state dumps.
#include "AppFixture.h"
#include "LimiterPanel.h"
#include "QtSupport.h"
#include "Security.h"
#include "TextBridge.h"

#include <QApplication>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace amp::test {

namespace {

// Counts the times a window is hidden.
class HideCounter : public QObject {
public:
    int hides = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) ++hides;
        // Returning false only counts the Hide event; it still reaches the window, which hides as
        // usual.
        return false;
    }
};

// A registered editor window, open, as the output editor would be.
struct OpenEditor {
    QWidget window;
    HideCounter counter;
    // The filter goes in before show(), so `hides` counts only hides caused by the form after
    // registration. The tests pass true for hiddenWhenLocked, and the lock test expects the window
    // hidden once its amplifier locks.
    OpenEditor(TFormFondo& fondo, bool hiddenWhenLocked) {
        window.resize(200, 100);
        window.installEventFilter(&counter);
        fondo.registerEditorWindow(&window, hiddenWhenLocked);
        window.show();
    }
};

// Copies exactly MemoryBank::kSize bytes into a QByteArray, so QCOMPARE can compare and print
// them. The paste test compares the whole bank with the simulator's .lbr file and slices it 1024
// bytes per memory.
QByteArray bytesOf(const MemoryBank& bank) {
    return QByteArray(reinterpret_cast<const char*>(bank.bytes().data()),
                      static_cast<qsizetype>(MemoryBank::kSize));
}

// Right click on the box's model badge, then a click on the menu item.
void chooseFromBadgeMenu(AppFixture& app, int box, QAction* item) {
    // The right button at (10,10), inside the badge, asks for the context menu. On a disabled
    // badge nothing opens, and the lock tests rely on that.
    QTest::mouseClick(app.box(box)->Rectangle2, Qt::RightButton, {}, QPoint(10, 10));
    QMenu* menu = app.fondo->PopupMenu1;
    // The menu may appear after the click returns, so this polls for up to 5 s instead of checking
    // once.
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 5000);
    // Clicking at the action's own rectangle fires it through the menu, as a user's click would,
    // rather than by triggering the QAction directly.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

// What the security window showed, and what the user did in it.
struct SecuritySeen {
    // Stays false if the window never appeared, which lets a test tell "not shown" from "shown and
    // cancelled".
    bool shown = false;
    QString caption;
    QString status;
    QString instruction;
    // True only when both Edit1 and Memo1 are visible. In the unlock case they are hidden, so only
    // Edit2 is typed into.
    bool firstEntryShown = false;
    // The text Edit2 held on opening, before it is cleared; it shows whether the entry keeps what
    // was typed last time.
    QString edit2Before;
};

// Clicks SECURITY; once the (modal) window shows, types first into Edit1 (when it is shown)
// and second into Edit2, then clicks OK, or CANCEL when ok is false.
SecuritySeen useSecurity(AppFixture& app, const QString& first, const QString& second,
                         bool ok = true) {
    SecuritySeen seen;
    TFormsecurity* w = app.fondo->Formsecurity;
    // The timer is started before the SECURITY click. While the modal window is up, the click does
    // not return, so the reading and typing must run from timeout, which the window's own event
    // loop keeps delivering.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Ticks before the window shows do nothing. Stopping on the first visible tick fills the
        // fields once, not on every 10 ms tick.
        if (!w->isVisible()) return;
        poll.stop();
        seen.shown = true;
        seen.caption = w->windowTitle();
        seen.status = w->Lablockstatus->text();
        seen.instruction = w->Label3->text();
        seen.firstEntryShown = w->Edit1->isVisible() && w->Memo1->isVisible();
        seen.edit2Before = w->Edit2->text();
        if (seen.firstEntryShown) {
            // Select-all and Backspace empty the entry first, so keyClicks replaces the old text
            // instead of appending to it.
            w->Edit1->selectAll();
            QTest::keyClick(w->Edit1, Qt::Key_Backspace);
            QTest::keyClicks(w->Edit1, first);
        }
        w->Edit2->selectAll();
        QTest::keyClick(w->Edit2, Qt::Key_Backspace);
        QTest::keyClicks(w->Edit2, second);
        // Closing the window here ends its loop, and only then does the mouseClick below return.
        QTest::mouseClick(ok ? w->Bok : w->Bcancel, Qt::LeftButton);
    });
    poll.start();
    QTest::mouseClick(app.fondo->Bsecurity, Qt::LeftButton);
    // `seen` is read only after the click has returned, that is, after the window has closed
    // again.
    return seen;
}

// The controls a lock disables on one box, and whether each is enabled and not faded.
QList<QWidget*> lockedControls(AmpBox* b) {
    // The seven controls a lock touches on one box, including the model badge Rectangle2.
    return {b->Rectangle3,  b->Rectangle4, b->ComboMemory, b->BLoadMemory,
            b->BSaveMemory, b->Bsavemem,   b->Rectangle2};
}
// Locked means every control is disabled and faded by an opacity effect of at most 0.5. An enabled
// control, a missing effect or opacity above 0.5 each fail the check.
bool shownLocked(AmpBox* b) {
    for (QWidget* w : lockedControls(b)) {
        const auto* fade = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
        if (w->isEnabled() || fade == nullptr || fade->opacity() > 0.5) return false;
    }
    return true;
}
// Unlocked demands that no graphics effect remain at all, so unlocking must remove the effect, not
// merely raise its opacity.
bool shownUnlocked(AmpBox* b) {
    for (QWidget* w : lockedControls(b))
        if (!w->isEnabled() || w->graphicsEffect() != nullptr) return false;
    return true;
}

// Keeps only 64-byte records of kind 4 on local port 2861. The security tests use it to count
// command frames and ignore other traffic.
std::vector<Recorded> commandsOnly(const std::vector<Recorded>& all) {
    std::vector<Recorded> out;
    for (const Recorded& r : all)
        if (r.localPort == 2861 && r.bytes.size() == 64 && r.kind() == 4) out.push_back(r);
    return out;
}

} // namespace

// QTest::qExec runs each private slot as one test, in declaration order. Each builds its own
// simulator and fixture, so none depends on another.
class PanelNetTest : public QObject {
    Q_OBJECT
private slots:
    void pasteWritesTheSnapshotIntoASecondAmplifier();
    void pasteRefusalsAndCancelSendNothing();
    void eachBoxFollowsItsOwnAmplifiersLock();
    void lockWrongPasswordThenUnlock();
    void shortPasswordIsRefusedSoNobodyIsLockedOut();
    void powerLimiterFrames();
    void demoModeSendsNothing();
};

void PanelNetTest::pasteWritesTheSnapshotIntoASecondAmplifier() {
    SimProcess sim(
        windowSimArgs({"--amps", "2", "--amp", "1:name=Front", "--amp", "2:name=Back,memory=5"}));
    QVERIFY(sim.ready());
    AppFixture app(StartChoice::NewScene);
    AmpRegistry& registry = app.fondo->registry();
    // Registered as hidden-when-locked; the paste's confirmation question must hide it exactly
    // once and then show it again.
    OpenEditor editor(*app.fondo, true);

    chooseFromBadgeMenu(app, 0, app.fondo->MClone);
    // Taken right after the clone. The edit below happens later, so the paste must carry this
    // bank, not the edited one.
    const MemoryBank atClone = registry.bank(0);
    // An edit after the clone stays out of the snapshot.
    app.box(0)->LabelPreset->setText(QStringLiteral("Edited later"));
    // Return commits the label, and the registry's record then holds the new name while the
    // snapshot keeps the old one.
    QTest::keyClick(app.box(0)->LabelPreset, Qt::Key_Return);
    QCOMPARE(registry.record(0, 0).name(), std::string("Edited later"));

    const std::size_t before = sim.received().size();
    // Exactly one refresh request must come from a confirmed paste.
    QSignalSpy refreshes(app.fondo.get(), &TFormFondo::editorsRefreshRequested);
    // Queues "yes" for the confirmation the paste asks.
    app.dialogs.confirmAnswers << true;
    chooseFromBadgeMenu(app, 1, app.fondo->MPaste);
    // The exact text is compared, including the spacing around each colon.
    QCOMPARE(app.dialogs.shown,
             QStringList{QStringLiteral("Ready to clone Device : Front in Device :Back")});
    QCOMPARE(refreshes.count(), 1);
    QVERIFY(app.hudTexts.contains(QStringLiteral("Sending data to Device : Back")));
    QVERIFY(app.hud.isHidden());
    // After sending, the HUD is gone and the VU timer runs again.
    QVERIFY(app.fondo->TimerVU->isActive());
    // The editor was hidden during the question and is open again.
    QCOMPARE(editor.counter.hides, 1);
    QVERIFY(editor.window.isVisible());

    // 64 memory writes in order, each a frame and its data, then the current memory activated.
    const std::vector<Recorded> sent = since(sim, before);
    // 64 memories, each as a header plus a data block (128 records), and one activation command:
    // 129 in all.
    QCOMPARE(sent.size(), 64u * 2 + 1);
    for (int m = 0; m < 64; ++m) {
        // Even positions hold the headers: kind 8, code equal to the memory number, all to
        // simulator amplifier 2, which is slot 1 ("Back").
        const Recorded& head = sent[2 * m];
        QCOMPARE(head.amp, 2);
        QCOMPARE(head.kind(), 8);
        QCOMPARE(head.code(), m);
        // Each data block is 1026 bytes; only its first 1024 are checked against the snapshot's
        // slice for that memory.
        QCOMPARE(sent[2 * m + 1].bytes.size(), 1026u);
        QCOMPARE(qbytes(sent[2 * m + 1].bytes).left(1024), bytesOf(atClone).mid(m * 1024, 1024));
    }
    // The final command 5 carries 5, the target's memory number given by memory=5, and so
    // reactivates the target's own current memory.
    QVERIFY(sent.back().isCommand(5) && sent.back().arg(0) == 5 && sent.back().amp == 2);
    QCOMPARE(registry.bank(1), atClone);
    QCOMPARE(app.box(1)->LabelPreset->text(), fromRecordText(atClone.record(5).name()));

    // The amplifier's own memories (its state dump) are the snapshot, memory 5 current.
    const QJsonObject target = simSettings(sim, 2);
    // The simulator's state dump confirms the current memory and, through the .lbr file, every
    // byte of the bank.
    QCOMPARE(target.value(QStringLiteral("currentMemory")).toInt(), 5);
    QFile lbr(QString::fromStdString(sim.ampFile(2, "lbr")));
    QVERIFY(lbr.open(QIODevice::ReadOnly));
    QCOMPARE(lbr.readAll(), bytesOf(atClone));
}

void PanelNetTest::pasteRefusalsAndCancelSendNothing() {
    SimProcess sim(windowSimArgs(
        {"--amps", "3", "--models", "7,7,6", "--amp", "1:name=Left", "--amp", "2:name=Right"}));
    QVERIFY(sim.ready());
    AppFixture app(StartChoice::NewScene);
    OpenEditor editor(*app.fondo, true);
    const std::size_t before = sim.received().size();
    const MemoryBank second = app.fondo->registry().bank(1);

    // The four pastes below map in order to the four expected messages: empty clipboard, same
    // source, other model, and the question.
    chooseFromBadgeMenu(app, 0, app.fondo->MPaste); // nothing cloned yet, index 0
    chooseFromBadgeMenu(app, 0, app.fondo->MClone);
    chooseFromBadgeMenu(app, 0, app.fondo->MPaste);
    chooseFromBadgeMenu(app, 2, app.fondo->MPaste); // a 2-channel model
    chooseFromBadgeMenu(app, 1, app.fondo->MPaste); // the question, answered Cancel
    QCOMPARE(
        app.dialogs.shown,
        (QStringList{
            QStringLiteral("The Clipboard is empty. Clone an Amplifier first. No Copy allowed."),
            QStringLiteral("The source data was cloned from this Amplifier. No Copy needed."),
            QStringLiteral("The Clipboard data is from a different Amplifier Model. No "
                           "Copy allowed."),
            QStringLiteral("Ready to clone Device : Left in Device :Right")}));
    // The first refusal is shown as information, not as an error.
    QCOMPARE(app.dialogs.kinds.first(), ScriptedDialogs::Kind::Information);
    QVERIFY(sim.barrier());
    // Neither the refusals nor the cancelled question sent anything, and slot 1's bank is
    // untouched.
    QCOMPARE(since(sim, before).size(), 0u);
    QCOMPARE(app.fondo->registry().bank(1), second);
    // Refusals do not hide the editor; only the question does.
    QCOMPARE(editor.counter.hides, 1); // only the question hides it
    QVERIFY(editor.window.isVisible());

    // A locked selected amplifier's badge is disabled: no menu opens from it.
    app.fondo->setFactoryMode(true);
    QTest::mouseClick(app.box(0)->ImLock, Qt::LeftButton);
    QVERIFY(app.fondo->registry().slot(0).locked());
    QVERIFY(!app.box(0)->Rectangle2->isEnabled());
    QTest::mouseClick(app.box(0)->Rectangle2, Qt::RightButton, {}, QPoint(10, 10));
    // Gives the menu time to open before asserting that it did not.
    QTest::qWait(50);
    QVERIFY(!app.fondo->PopupMenu1->isVisible());
}

// A locked amplifier's box is locked whichever amplifier is selected: no paste, no memory
// choice, no file load into it, and its controls are plainly faded.
void PanelNetTest::eachBoxFollowsItsOwnAmplifiersLock() {
    // Simulator amplifier 2 is slot 1; slots 0 and 2 start unlocked, and slot 0 is selected.
    SimProcess sim(windowSimArgs({"--amps", "3", "--amp", "2:lock=locked,password=Secret12"}));
    QVERIFY(sim.ready());
    AppFixture app(StartChoice::NewScene);
    AmpRegistry& registry = app.fondo->registry();
    QCOMPARE(registry.selected(), 0);
    QVERIFY(registry.slot(1).locked());
    QVERIFY(shownUnlocked(app.box(0)));
    QVERIFY(shownLocked(app.box(1)));
    QVERIFY(shownUnlocked(app.box(2)));

    // The paste onto the locked box that is not selected: its badge opens no menu, its memory
    // list and Load do nothing, and nothing is sent.
    chooseFromBadgeMenu(app, 0, app.fondo->MClone);
    const std::size_t before = sim.received().size();
    QTest::mouseClick(app.box(1)->Rectangle2, Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseClick(app.box(1)->ComboMemory, Qt::LeftButton);
    QTest::mouseClick(app.box(1)->BLoadMemory, Qt::LeftButton);
    QTest::qWait(50);
    QVERIFY(!app.fondo->PopupMenu1->isVisible());
    QVERIFY(!app.box(1)->ComboMemory->view()->isVisible());
    // No file dialog was asked for, so Load opened nothing.
    QVERIFY(app.dialogs.fileTitles.isEmpty());
    QVERIFY(sim.barrier());
    QCOMPARE(since(sim, before).size(), 0u);

    // Selecting it and then another keeps it locked; unlocking it frees its box only.
    QTest::mouseClick(app.box(1)->ledSel, Qt::LeftButton);
    QVERIFY(shownLocked(app.box(1)));
    // OUTPUT follows the selected amplifier's lock. It is disabled while box 1 is selected and
    // enabled again once box 2 is.
    QVERIFY(!app.fondo->Boutputview->isEnabled());
    QTest::mouseClick(app.box(2)->ledSel, Qt::LeftButton);
    QVERIFY(shownLocked(app.box(1)));
    QVERIFY(app.fondo->Boutputview->isEnabled());
    QTest::mouseClick(app.box(1)->ledSel, Qt::LeftButton);
    // An empty first entry: unlocking uses Edit2 only.
    useSecurity(app, {}, QStringLiteral("Secret12"));
    QVERIFY(!registry.slot(1).locked());
    for (int i = 0; i < 3; ++i)
        QVERIFY(shownUnlocked(app.box(i)));
    QVERIFY(app.dialogs.shown.isEmpty());
}

void PanelNetTest::lockWrongPasswordThenUnlock() {
    SimProcess sim(windowSimArgs({"--amps", "1", "--models", "6"}));
    QVERIFY(sim.ready());
    AppFixture app(StartChoice::NewScene);
    AmpRegistry& registry = app.fondo->registry();
    OpenEditor editor(*app.fondo, true);
    // Each lockApplied emission carries a bool; true after locking, false after unlocking.
    QSignalSpy applied(app.fondo.get(), &TFormFondo::lockApplied);

    // CANCEL changes nothing.
    std::size_t before = sim.received().size();
    // CANCEL with both entries filled: nothing is sent and the amplifier stays unlocked.
    SecuritySeen seen =
        useSecurity(app, QStringLiteral("Secret12"), QStringLiteral("Secret12"), false);
    QVERIFY(seen.shown);
    QVERIFY(sim.barrier());
    QCOMPARE(since(sim, before).size(), 0u);
    QVERIFY(!registry.slot(0).locked());

    // Lock with a new password.
    before = sim.received().size();
    seen = useSecurity(app, QStringLiteral("Secret12"), QStringLiteral("Secret12"));
    QCOMPARE(seen.caption, QStringLiteral("Model: Quenz DSP  >  IP: 127.0.0.2 > Security"));
    QCOMPARE(seen.status, QStringLiteral("Not Set"));
    QCOMPARE(seen.instruction, QStringLiteral("To lock this amplifier complete the fields below:"));
    QVERIFY(seen.firstEntryShown);
    std::vector<Recorded> sent = commandsOnly(since(sim, before));
    QCOMPARE(sent.size(), 1u);
    // Four header bytes, then the eight password characters. The header's 40 and the dump's lock
    // value of 64 are the same number.
    QCOMPARE(qbytes(sent[0].bytes).left(12), QByteArray::fromHex("04002940") + "Secret12");
    QCOMPARE(simSettings(sim, 1).value(QStringLiteral("lock")).toInt(), 64);
    QCOMPARE(simSettings(sim, 1).value(QStringLiteral("password")).toString(),
             QStringLiteral("Secret12"));
    // imageIndex 1 is the closed-lock picture, 0 the open one.
    QCOMPARE(app.box(0)->ImLock->property("imageIndex").toInt(), 1);
    QVERIFY(!app.box(0)->Rectangle2->isEnabled());
    QVERIFY(!app.box(0)->ComboMemory->isEnabled());
    // Locking hid the hidden-when-locked editor.
    QVERIFY(!editor.window.isVisible());
    QCOMPARE(applied.last().at(0).toBool(), true);

    // The wrong case: "Password wrong", still locked, nothing sent.
    before = sim.received().size();
    // The password differs only in case and is refused, so the check is case-sensitive.
    seen = useSecurity(app, {}, QStringLiteral("secret12"));
    QCOMPARE(seen.status, QStringLiteral("Active"));
    QCOMPARE(seen.instruction,
             QStringLiteral("To unlock this amplifier complete the field below:"));
    QVERIFY(!seen.firstEntryShown);
    // The one dialog so far is this error; locking showed none.
    QCOMPARE(app.dialogs.shown, QStringList{QStringLiteral("Password wrong")});
    QCOMPARE(app.dialogs.kinds.last(), ScriptedDialogs::Kind::Error);
    QVERIFY(sim.barrier());
    QCOMPARE(since(sim, before).size(), 0u);
    QVERIFY(registry.slot(0).locked());

    // Again: the entry still holds the wrong text; the right one unlocks.
    before = sim.received().size();
    seen = useSecurity(app, {}, QStringLiteral("Secret12"));
    QCOMPARE(seen.edit2Before, QStringLiteral("secret12"));
    sent = commandsOnly(since(sim, before));
    QCOMPARE(sent.size(), 1u);
    // The unlock frame has ff where the lock frame had 40, matching the dump's lock value of 255.
    QCOMPARE(qbytes(sent[0].bytes).left(12), QByteArray::fromHex("040029ff") + "Secret12");
    QCOMPARE(simSettings(sim, 1).value(QStringLiteral("lock")).toInt(), 255);
    QCOMPARE(registry.slot(0).lockState, kLockUnlocked);
    QCOMPARE(app.box(0)->ImLock->property("imageIndex").toInt(), 0);
    QVERIFY(app.box(0)->Rectangle2->isEnabled());
    QCOMPARE(applied.last().at(0).toBool(), false);
    // The successful unlock added no dialog.
    QCOMPARE(app.dialogs.shown.size(), 1);
}

void PanelNetTest::shortPasswordIsRefusedSoNobodyIsLockedOut() {
    SimProcess sim(windowSimArgs({"--amps", "2", "--amp", "2:lock=locked,password=abc"}));
    QVERIFY(sim.ready());
    AppFixture app(StartChoice::NewScene);
    AmpRegistry& registry = app.fondo->registry();

    std::size_t before = sim.received().size();
    // A three-character password is refused before anything is sent, and slot 0 stays unlocked.
    useSecurity(app, QStringLiteral("abc"), QStringLiteral("abc"));
    QCOMPARE(app.dialogs.shown, QStringList{QStringLiteral("The password must have 8 characters")});
    QVERIFY(sim.barrier());
    QCOMPARE(since(sim, before).size(), 0u);
    QVERIFY(!registry.slot(0).locked());

    // An amplifier that already holds a shorter password opens with exactly that text.
    QTest::mouseClick(app.box(1)->ledSel, Qt::LeftButton);
    QVERIFY(registry.slot(1).locked());
    before = sim.received().size();
    useSecurity(app, {}, QStringLiteral("abc"));
    const std::vector<Recorded> sent = commandsOnly(since(sim, before));
    QCOMPARE(sent.size(), 1u);
    QCOMPARE(sent[0].amp, 2);
    // Bytes 2 to 6: the 29 ff pair, then the three-letter password exactly as stored, with no
    // padding compared.
    QCOMPARE(qbytes(sent[0].bytes).mid(2, 5), QByteArray::fromHex("29ff") + "abc");
    QVERIFY(!registry.slot(1).locked());
    QCOMPARE(app.dialogs.shown.size(), 1);
}

void PanelNetTest::powerLimiterFrames() {
    {
        // Without the fixture's second argument the limiter button is hidden; the fixture below
        // passes true and shows it.
        AppFixture plain(StartChoice::Demo);
        QVERIFY(!plain.fondo->Bplimiter->isVisible());
    }
    SimProcess sim(windowSimArgs({"--amps", "1"}));
    QVERIFY(sim.ready());
    AppFixture app(StartChoice::NewScene, true);
    PowerLimiterPanel* panel = app.fondo->PanelPLimiter;
    QVERIFY(app.fondo->Bplimiter->isVisible());
    QVERIFY(!panel->isVisible());
    QTest::mouseClick(app.fondo->Bplimiter, Qt::LeftButton);
    QVERIFY(panel->isVisible());
    // Typed decimals use the registry's separator, so the steps work whatever separator it
    // reports.
    const QString sep = QString(QLatin1Char(app.fondo->registry().decimalSeparator()));

    struct Step {
        QLineEdit* edit;
        // A null QString (the {} default) means no typing. The loop tests isNull, not isEmpty.
        QString typed;        // empty: Enter on the initial text
        QByteArray frameTail; // bytes 3..7 sent, empty when nothing is sent
        QString textAfter;
    };
    // Each Enter sends at most one frame. "x" sends none and the entry falls back to "0<sep>00";
    // 0<sep>09 is shown as 0<sep>1.
    const Step steps[] = {
        {panel->EdittresholdP, {}, QByteArray::fromHex("0a000088ff"), QStringLiteral("9.0")},
        {panel->EditreleaseR, QStringLiteral("0") + sep + QStringLiteral("5"),
         QByteArray::fromHex("120006e803"), QStringLiteral("100")},
        {panel->EditattackP, QStringLiteral("0") + sep + QStringLiteral("09"),
         QByteArray::fromHex("0a00050100"), QStringLiteral("0") + sep + QStringLiteral("1")},
        {panel->EditattackR,
         QStringLiteral("x"),
         {},
         QStringLiteral("0") + sep + QStringLiteral("00")},
        {panel->EdittresholdR, QStringLiteral("21"), QByteArray::fromHex("1200000000"),
         QStringLiteral("21")},
    };
    for (const Step& s : steps) {
        if (!s.typed.isNull()) {
            s.edit->selectAll();
            QTest::keyClick(s.edit, Qt::Key_Backspace);
            QTest::keyClicks(s.edit, s.typed);
        }
        const std::size_t before = sim.received().size();
        // `before` is taken after typing, so only what Return sends is counted.
        QTest::keyClick(s.edit, Qt::Key_Return);
        QVERIFY(sim.barrier());
        const std::vector<Recorded> sent = since(sim, before);
        QCOMPARE(sent.size(), s.frameTail.isEmpty() ? 0u : 1u);
        if (!s.frameTail.isEmpty()) {
            QVERIFY(sent[0].isCommand(7));
            // Only bytes 3 to 7 are compared; bytes 0 to 2 are covered by the isCommand(7) check.
            QCOMPARE(qbytes(sent[0].bytes).mid(3, 5), s.frameTail);
        }
        QCOMPARE(s.edit->text(), s.textAfter);
    }
    // The dump holds the first step's peak threshold, -120, and an RMS release of 1000 from the
    // second step.
    const QJsonObject state = simSettings(sim, 1);
    QCOMPARE(state.value(QStringLiteral("powerPeakLimiter"))
                 .toObject()
                 .value(QStringLiteral("threshold"))
                 .toInt(),
             -120);
    QCOMPARE(state.value(QStringLiteral("powerRmsLimiter"))
                 .toObject()
                 .value(QStringLiteral("release"))
                 .toInt(),
             1000);
    // The panel's text log shows a dashed line followed by the new threshold.
    QVERIFY(panel->Memo2->toPlainText().contains(QStringLiteral("------------------\n-120")));

    // Keys other than Enter only edit.
    const std::size_t before = sim.received().size();
    QTest::keyClicks(panel->EditreleaseP, QStringLiteral("5"));
    QTest::keyClick(panel->EditreleaseP, Qt::Key_Tab);
    QVERIFY(sim.barrier());
    QCOMPARE(since(sim, before).size(), 0u);
    QTest::mouseClick(app.fondo->Bplimiter, Qt::LeftButton);
    QVERIFY(!panel->isVisible());
}

void PanelNetTest::demoModeSendsNothing() {
    SimProcess sim(windowSimArgs({"--amps", "1"}));
    QVERIFY(sim.ready());
    const std::size_t before = sim.received().size();
    // `before` was taken before the fixture existed, so anything a demo window sent at start-up
    // would also fail the final check.
    AppFixture app(StartChoice::Demo, true);
    AmpRegistry& registry = app.fondo->registry();
    QVERIFY(registry.demo());

    // In demo mode the lock and unlock still change the registry and the box, but send no frame.
    useSecurity(app, QStringLiteral("90417263"), QStringLiteral("90417263"));
    QVERIFY(registry.slot(0).locked());
    QCOMPARE(app.box(0)->ImLock->property("imageIndex").toInt(), 1);
    QVERIFY(!app.box(0)->BLoadMemory->isEnabled());
    useSecurity(app, {}, QStringLiteral("90417263"));
    QVERIFY(!registry.slot(0).locked());
    QVERIFY(app.box(0)->BLoadMemory->isEnabled());

    // The name is set in the registry directly, so the paste's copy can be checked on slot 3's
    // record 9.
    registry.record(0, 9).setName("Demo scene");
    chooseFromBadgeMenu(app, 0, app.fondo->MClone);
    app.dialogs.confirmAnswers << true;
    chooseFromBadgeMenu(app, 3, app.fondo->MPaste);
    QCOMPARE(registry.record(3, 9).name(), std::string("Demo scene"));
    // Slot 3's box is named "Amplifier 4", and the HUD still announces the send.
    QVERIFY(app.hudTexts.contains(QStringLiteral("Sending data to Device : Amplifier 4")));

    QTest::mouseClick(app.fondo->Bplimiter, Qt::LeftButton);
    QTest::keyClick(app.fondo->PanelPLimiter->EdittresholdP, Qt::Key_Return);
    // Enter on the initial text updates the panel's values locally even though nothing is sent.
    QCOMPARE(app.fondo->PanelPLimiter->values().peak.threshold, -120);

    QVERIFY(sim.barrier());
    QCOMPARE(since(sim, before).size(), 0u);
}

} // namespace amp::test

int main(int argc, char** argv) {
    // AMP_TIME_SCALE defaults to 0.25 and is set before QApplication exists; a value already in
    // the environment is kept.
    if (!qEnvironmentVariableIsSet("AMP_TIME_SCALE")) qputenv("AMP_TIME_SCALE", "0.25");
    QApplication app(argc, argv);
    amp::test::PanelNetTest test;
    // qExec runs the private slots and returns nonzero when any check fails.
    return QTest::qExec(&test, argc, argv);
}

#include "PanelNetTest.moc"
