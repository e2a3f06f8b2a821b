// ampdesk against the simulator: the start-up scan, the box controls and the close, asserted
// on the datagrams the simulated amplifiers received and on their state.
#include "AmpRegistry.h"
#include "AppFixture.h"
#include "DeviceLink.h"
#include "MemoryFile.h"
#include "QtSupport.h"
#include "SceneFile.h"
#include "TextBridge.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace amp::test {

namespace {

std::vector<Recorded> commands(const std::vector<Recorded>& all) {
    std::vector<Recorded> out;
    for (const Recorded& r : all)
        if (r.localPort == 2861 && r.bytes.size() == 64) out.push_back(r);
    return out;
}

} // namespace

class StartUpNetTest : public QObject {
    Q_OBJECT
private slots:
    void startUpReadsIdentityNamesThenTheCurrentMemory();
    void memoryChangeFollowsInTheAmplifier_data();
    void memoryChangeFollowsInTheAmplifier();
    void aMemoryNotReadOrRefusedDoesNotBecomeCurrent();
    void renameMuteAndFind();
    void memoryFileSavedOnOneSlotLoadsIntoAnother();
    void quitAndSaveStoresTheMemoryAndShutsDown();
    void sceneKeepsSlotsAndPlacesAndLeavesUnheardSlotsAlone();
    void sceneNamingOneAmplifierInSeveralSlotsReadsEachSlot_data();
    void sceneNamingOneAmplifierInSeveralSlotsReadsEachSlot();
    void secondProgramOnTheHostPortsEndsWithoutSending();
};

void StartUpNetTest::startUpReadsIdentityNamesThenTheCurrentMemory() {
    SimProcess sim(
        windowSimArgs({"--amps", "1", "--models", "6", "--amp", "1:name=Stage left,memory=5"}));
    QVERIFY(sim.ready());
    AppFixture app(StartChoice::NewScene);
    QVERIFY(app.hudTexts.contains(QStringLiteral("Scanning Devices...")));
    QVERIFY(app.dialogs.shown.isEmpty());

    const std::vector<Recorded> sent = commands(sim.received());
    QVERIFY(sent.size() > 36);
    QVERIFY(sent[0].isCommand(12));
    QVERIFY(sent[1].isCommand(6));
    QVERIFY(sent[2].isCommand(28));
    for (int k = 0; k < 32; ++k) {
        QVERIFY2(sent[3 + k].isCommand(39), qPrintable(QString::number(k)));
        QCOMPARE(sent[3 + k].arg(0), 2 * k);
    }
    // Then the boxes are built; metering goes off and the current memory is read, once.
    QVERIFY(sent[35].isCommand(34));
    QCOMPARE(sent[35].arg(0), 0);
    int reads = 0, identities = 0, names = 0;
    for (const Recorded& r : sent) {
        reads += r.kind() == 16;
        identities += r.isCommand(12) || r.isCommand(6) || r.isCommand(28);
        names += r.isCommand(39);
        if (r.kind() == 16) QCOMPARE(r.code(), 5);
    }
    QCOMPARE(reads, 1);
    QCOMPARE(identities, 3);
    QCOMPARE(names, 32);
    // After the read: selected, then the test generator off (pink noise, 1000 Hz, -120.0 dB).
    qsizetype read = 0;
    while (sent[read].kind() != 16)
        ++read;
    QVERIFY(sent[read + 1].isCommand(3) && sent[read + 1].arg(0) == 1);
    QVERIFY(sent[read + 2].isCommand(36));
    QCOMPARE(qbytes(sent[read + 2].bytes).mid(3, 6), QByteArray::fromHex("0000e80350fb"));

    AmpBox* box = app.box(0);
    QVERIFY(box);
    QCOMPARE(box->objectName(), QStringLiteral("caja00"));
    QCOMPARE(box->LabelNombre->text(), QStringLiteral("Stage left"));
    QCOMPARE(box->LabelModel->text(), QStringLiteral("Quenz DSP"));
    QCOMPARE(box->ComboMemory->currentIndex(), 5);
    QCOMPARE(box->ComboMemory->count(), 64);
    QCOMPARE(box->LabelPreset->text(), fromRecordText(app.fondo->registry().record(0, 5).name()));
    QVERIFY(box->ComboMemory->itemText(5).startsWith(QStringLiteral("06 ")));
    QCOMPARE(box->Labelip->text(), QStringLiteral("IP: 127.0.0.2"));
    // The simulator reports firmware 2.4; this program expects 2.2, so the text is red.
    QCOMPARE(box->Label3->text(),
             QStringLiteral("Firmware 2") + QLocale::system().decimalPoint() + QStringLiteral("4"));
    QVERIFY(box->Label3->styleSheet().contains(QStringLiteral("#ff0000")));
    // A 2-channel model: two lights per row, two temperatures, "ºC" moved left.
    QVERIFY(!box->LedS[2]->isVisibleTo(box) && !box->LedF[3]->isVisibleTo(box));
    QVERIFY(box->LedS[1]->isVisibleTo(box));
    QVERIFY(!box->Labtemp[2]->isVisibleTo(box));
    QCOMPARE(box->Label2->x(), 140);
    QCOMPARE(app.fondo->LedAlive->fill(), colour::Lime);
    QVERIFY(!app.fondo->registry().demo());

    const QString log = app.fondo->link().log().join(QLatin1Char('\n'));
    QVERIFY(log.contains(QStringLiteral("Caja Actual:1")));
    QVERIFY(log.contains(QStringLiteral("memory actual: 6")));

    // The status stream reaches the box: the simulator is playing (not in standby).
    QTRY_COMPARE_WITH_TIMEOUT(box->LabON->text(), QStringLiteral("ON"), 3000);
    QVERIFY(box->Labtemp[0]->text() != QStringLiteral("--"));

    // Standby: the switch sends the new state and asks the status, whose answer shows the
    // amplifier heard it; the amplifier's stream then confirms it.
    const qsizetype before = sim.received().size();
    QTest::mouseClick(box->SBOn, Qt::LeftButton);
    const std::vector<Recorded> standby = commands(since(sim, before));
    QCOMPARE(standby.size(), 2);
    QVERIFY(standby[0].isCommand(2) && standby[0].arg(0) == 1);
    QVERIFY(standby[1].isCommand(6));
    QVERIFY(app.fondo->registry().slot(0).status.standby());
    QCOMPARE(simSettings(sim, 1).value(QStringLiteral("standby")).toVariant().toInt(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(box->LabON->text(), QStringLiteral("OFF"), 3000);
    QCOMPARE(box->SBOn->fill(), colour::DimGray);
}

void StartUpNetTest::memoryChangeFollowsInTheAmplifier_data() {
    QTest::addColumn<int>("replySize"); // 0: each reply at its own length
    QTest::newRow("replies as they are") << 0;
    QTest::newRow("replies padded to 64 bytes") << 64;
}

void StartUpNetTest::memoryChangeFollowsInTheAmplifier() {
    QFETCH(int, replySize);
    SimProcess sim(
        windowSimArgs({"--amps", "1", "--amp", "1:reply-size=" + std::to_string(replySize)}));
    QVERIFY(sim.ready());
    AppFixture app(StartChoice::NewScene);
    AmpBox* box = app.box(0);
    QCOMPARE(simSettings(sim, 1).value(QStringLiteral("currentMemory")).toInt(), 0);

    // The memory picked is the one read and activated (kind 16 with its index, then
    // ActivateMemory), with the mouse and with the keyboard.
    const auto pickedFrames = [&](std::size_t from) {
        QList<QByteArray> heads;
        for (const Recorded& r : since(sim, from))
            if (r.localPort == 2861 && (r.kind() == 16 || r.isCommand(5)))
                heads << qbytes(r.bytes).left(r.kind() == 16 ? 3 : 4);
        return heads;
    };
    std::size_t before = sim.received().size();
    pickWithMouse(box->ComboMemory, 9);
    QTRY_COMPARE(app.fondo->registry().slot(0).currentMemory, 9);
    QTRY_VERIFY(!app.fondo->link().busy() && app.fondo->TimerVU->isActive());
    QCOMPARE(simSettings(sim, 1).value(QStringLiteral("currentMemory")).toInt(), 9);
    QVERIFY(app.hudTexts.contains(QStringLiteral("Loading Memory...")));
    QVERIFY(app.fondo->TimerVU->isActive());
    QCOMPARE(pickedFrames(before),
             (QList<QByteArray>{QByteArray::fromHex("100009"), QByteArray::fromHex("04000509")}));

    before = sim.received().size();
    pickWithKeys(box->ComboMemory, 2);
    QTRY_COMPARE(app.fondo->registry().slot(0).currentMemory, 11);
    QTRY_VERIFY(app.fondo->TimerVU->isActive());
    QCOMPARE(pickedFrames(before),
             (QList<QByteArray>{QByteArray::fromHex("10000b"), QByteArray::fromHex("0400050b")}));
    QCOMPARE(box->ComboMemory->currentIndex(), 11);
    QCOMPARE(simSettings(sim, 1).value(QStringLiteral("currentMemory")).toInt(), 11);

    // Closing the list on the current memory sends nothing and leaves TimerVU as it was.
    for (bool vuRunning : {true, false}) {
        if (!vuRunning) app.fondo->TimerVU->stop();
        const qsizetype before = sim.received().size();
        QSignalSpy closed(box, &AmpBox::memoryListClosed);
        QTest::mouseClick(box->ComboMemory, Qt::LeftButton);
        QTRY_VERIFY(box->ComboMemory->view()->isVisible());
        QTest::keyClick(box->ComboMemory->view(), Qt::Key_Escape);
        QTRY_COMPARE(closed.count(), 1); // its handler has run
        QVERIFY(sim.barrier());
        QCOMPARE(since(sim, before).size(), 0u);
        QCOMPARE(app.fondo->TimerVU->isActive(), vuRunning);
    }
    QVERIFY(app.dialogs.shown.isEmpty());
}

// A memory whose settings do not arrive is not activated, and one the amplifier refuses to
// activate is not shown as current: the box, the editors and the amplifier agree.
void StartUpNetTest::aMemoryNotReadOrRefusedDoesNotBecomeCurrent() {
    // Eight bad reads: the start-up's read of the current memory and the next pick's read.
    SimProcess sim(
        windowSimArgs({"--amps", "1", "--fault", "1:bad-crc-reads=8,error-activations=1"}));
    QVERIFY(sim.ready());
    AppFixture app(StartChoice::NewScene);
    AmpBox* box = app.box(0);
    const AmpSlot& slot = app.fondo->registry().slot(0);
    const auto activations = [&](std::size_t from) {
        int n = 0;
        for (const Recorded& r : since(sim, from))
            n += r.localPort == 2861 && r.isCommand(5);
        return n;
    };
    app.dialogs.shown.clear();

    std::size_t before = sim.received().size();
    pickWithMouse(box->ComboMemory, 9);
    QTRY_COMPARE(app.dialogs.shown.size(), 1);
    QCOMPARE(app.dialogs.shown[0],
             QStringLiteral("Timeout. Device IP: 127.0.0.2 is not responding"));
    QTRY_VERIFY(!app.fondo->link().busy());
    QCOMPARE(int(slot.currentMemory), 0);
    QCOMPARE(box->ComboMemory->currentIndex(), 0);
    QVERIFY(sim.barrier());
    QCOMPARE(activations(before), 0);

    before = sim.received().size();
    pickWithMouse(box->ComboMemory, 9);
    QTRY_COMPARE(app.dialogs.shown.size(), 2);
    QCOMPARE(app.dialogs.shown[1],
             QStringLiteral("amplifier 1 \"Sim amplifier 1\" at 127.0.0.2 refused memory 10: it "
                            "stays on memory 01."));
    QTRY_VERIFY(!app.fondo->link().busy());
    QCOMPARE(activations(before), 1);
    QCOMPARE(int(slot.currentMemory), 0);
    QCOMPARE(box->ComboMemory->currentIndex(), 0);
    QCOMPARE(simSettings(sim, 1).value(QStringLiteral("currentMemory")).toInt(), 0);

    pickWithMouse(box->ComboMemory, 9);
    QTRY_COMPARE(int(slot.currentMemory), 9);
    QTRY_COMPARE(simSettings(sim, 1).value(QStringLiteral("currentMemory")).toInt(), 9);
    QCOMPARE(app.dialogs.shown.size(), 2);
}

void StartUpNetTest::renameMuteAndFind() {
    SimProcess sim(windowSimArgs({"--amps", "1", "--models", "5"}));
    QVERIFY(sim.ready());
    AppFixture app(StartChoice::NewScene);
    AmpBox* box = app.box(0);

    const QString name40 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd");
    qsizetype before = sim.received().size();
    box->LabelNombre->setText(name40);
    QTest::keyClick(box->LabelNombre, Qt::Key_Return);
    QCOMPARE(app.fondo->registry().slot(0).deviceName, name40.toStdString());
    // The name, then the status request whose answer shows the amplifier heard it.
    std::vector<Recorded> sent = commands(since(sim, before));
    QCOMPARE(sent.size(), 2);
    QVERIFY(sent[0].isCommand(27));
    QVERIFY(sent[1].isCommand(6));
    QCOMPARE(qbytes(sent[0].bytes).mid(3, 32), name40.left(32).toLatin1());
    QCOMPARE(qbytes(sent[0].bytes).at(35), '\0');
    QCOMPARE(simSettings(sim, 1).value(QStringLiteral("name")).toString(), name40.left(32));

    // The memory name: the record's 32-byte field goes out as it stands after the edit.
    before = sim.received().size();
    box->LabelPreset->setText(QStringLiteral("Chorus"));
    QTest::keyClick(box->LabelPreset, Qt::Key_Return);
    const MemoryImage& record = app.fondo->registry().currentRecord(0);
    QCOMPARE(record.name(), std::string("Chorus"));
    QCOMPARE(box->ComboMemory->itemText(0), QStringLiteral("01 Chorus"));
    sent = commands(since(sim, before));
    QCOMPARE(sent.size(), 2);
    QVERIFY(sent[0].isCommand(38));
    QVERIFY(sent[1].isCommand(6));
    QCOMPARE(qbytes(sent[0].bytes).mid(3, 32),
             QByteArray(reinterpret_cast<const char*>(record.bytes.data()) + 8, 32));

    // MUTE sends a channel frame for each output of this 2-channel model, then asks the
    // status; again unmutes.
    for (int mute : {1, 0}) {
        before = sim.received().size();
        QTest::mouseClick(box->SBmute, Qt::LeftButton);
        QCOMPARE(box->SBmute->fill(), mute ? colour::Red : colour::DimGray);
        QCOMPARE(app.fondo->registry().slot(0).allMuted(), mute == 1);
        sent = commands(since(sim, before));
        QCOMPARE(sent.size(), 3);
        for (int ch = 0; ch < 2; ++ch) {
            QVERIFY(sent[ch].isCommand(37));
            QCOMPARE(sent[ch].arg(0), mute ? 0 : 1);
            QCOMPARE(sent[ch].arg(1), ch);
        }
        QVERIFY(sent[2].isCommand(6));
    }

    // FIND: a right-button press and release send nothing; the left button sends on and off.
    before = sim.received().size();
    QTest::mousePress(box->SBFind, Qt::RightButton);
    QTest::mouseRelease(box->SBFind, Qt::RightButton);
    QVERIFY(sim.barrier());
    QCOMPARE(since(sim, before).size(), 0u);
    QTest::mousePress(box->SBFind, Qt::LeftButton);
    QCOMPARE(box->SBFind->fill(), colour::Green);
    QTest::mouseRelease(box->SBFind, Qt::LeftButton);
    sent = commands(since(sim, before));
    QCOMPARE(sent.size(), 2);
    QVERIFY(sent[0].isCommand(40) && sent[0].arg(0) == 1);
    QVERIFY(sent[1].isCommand(40) && sent[1].arg(0) == 0);
}

void StartUpNetTest::memoryFileSavedOnOneSlotLoadsIntoAnother() {
    SimProcess sim(windowSimArgs({"--amps", "2", "--amp", "2:memory=3"}));
    QVERIFY(sim.ready());
    AppFixture app(StartChoice::NewScene);
    AmpRegistry& registry = app.fondo->registry();
    registry.record(0, 0).setName("Saved from one");
    registry.record(0, 0).bytes[600] = 0x5A;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("one.mem"));
    app.dialogs.saveAnswers << file;
    app.box(0)->BSaveMemory->click();
    QCOMPARE(QFileInfo(file).size(), 1024);

    qsizetype before = sim.received().size();
    app.dialogs.openAnswers << file;
    app.box(1)->BLoadMemory->click();
    QCOMPARE(registry.record(1, 3), registry.record(0, 0));
    QCOMPARE(app.box(1)->LabelPreset->text(), QStringLiteral("Saved from one"));
    QCOMPARE(app.box(1)->ComboMemory->itemText(3), QStringLiteral("04 Saved from one"));
    std::vector<Recorded> sent = since(sim, before);
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent[0].amp, 2);
    QCOMPARE(sent[0].kind(), 8);
    QCOMPARE(sent[0].code(), 3);
    QCOMPARE(sent[1].bytes.size(), 1026);
    QCOMPARE(qbytes(sent[1].bytes).left(1024),
             QByteArray(reinterpret_cast<const char*>(registry.record(0, 0).bytes.data()), 1024));
    QVERIFY(sent[2].isCommand(5) && sent[2].arg(0) == 3);
    QVERIFY(app.dialogs.shown.isEmpty());

    // A file of another length is refused: nothing changes, nothing is sent.
    QFile shortFile(dir.filePath(QStringLiteral("short.mem")));
    QVERIFY(shortFile.open(QIODevice::WriteOnly));
    shortFile.write(QByteArray(100, '\x11'));
    shortFile.close();
    const MemoryImage kept = registry.record(1, 3);
    before = sim.received().size();
    app.dialogs.openAnswers << shortFile.fileName();
    app.box(1)->BLoadMemory->click();
    QCOMPARE(app.dialogs.shown, QStringList{QStringLiteral("Error Loading Memory File")});
    QCOMPARE(registry.record(1, 3), kept);
    QCOMPARE(since(sim, before).size(), 0);
    QVERIFY(app.fondo->TimerVU->isActive());
}

void StartUpNetTest::quitAndSaveStoresTheMemoryAndShutsDown() {
    SimProcess sim(windowSimArgs({"--amps", "2", "--amp", "2:memory=2"}));
    QVERIFY(sim.ready());
    AppFixture app(StartChoice::NewScene);
    QCOMPARE(app.fondo->registry().selected(), 0);

    // Selecting the second amplifier: every present one deselected, the new one selected,
    // its test generator off.
    qsizetype before = sim.received().size();
    QTest::mouseClick(app.box(1)->ledSel, Qt::LeftButton);
    QCOMPARE(app.fondo->registry().selected(), 1);
    std::vector<Recorded> sent = commands(since(sim, before));
    QCOMPARE(sent.size(), 4);
    QVERIFY(sent[0].isCommand(3) && sent[0].arg(0) == 0 && sent[0].amp == 1);
    QVERIFY(sent[1].isCommand(3) && sent[1].arg(0) == 0 && sent[1].amp == 2);
    QVERIFY(sent[2].isCommand(3) && sent[2].arg(0) == 1 && sent[2].amp == 2);
    QVERIFY(sent[3].isCommand(36) && sent[3].arg(0) == 0 && sent[3].amp == 2);
    QVERIFY(simSettings(sim, 2).value(QStringLiteral("selected")).toBool());

    QSignalSpy ending(app.fondo.get(), &TFormFondo::applicationEnding);
    before = sim.received().size();
    app.question.answerInAdvance(CloseChoice::QuitAndSave);
    QVERIFY(app.fondo->close());
    QCOMPARE(ending.count(), 1);
    sent = commands(since(sim, before));
    // SaveMemory of the selected amplifier's current memory, the generator off, both
    // deselected, then every channel of both enabled.
    QCOMPARE(sent.size(), 1 + 1 + 2 + 8);
    QVERIFY(sent[0].isCommand(32) && sent[0].arg(0) == 2 && sent[0].amp == 2);
    QVERIFY(sent[1].isCommand(36) && sent[1].arg(0) == 0 && sent[1].amp == 2);
    QVERIFY(sent[2].isCommand(3) && sent[2].arg(0) == 0 && sent[2].amp == 1);
    QVERIFY(sent[3].isCommand(3) && sent[3].arg(0) == 0 && sent[3].amp == 2);
    for (int k = 0; k < 8; ++k) {
        QVERIFY(sent[4 + k].isCommand(37));
        QCOMPARE(sent[4 + k].amp, 1 + k / 4);
        QCOMPARE(sent[4 + k].arg(0), 1);
        QCOMPARE(sent[4 + k].arg(1), k % 4);
    }
    QCOMPARE(app.hudTexts.last(), QStringLiteral("Closing Application..."));
}

void StartUpNetTest::sceneKeepsSlotsAndPlacesAndLeavesUnheardSlotsAlone() {
    SimProcess sim(windowSimArgs({"--amps", "3"}));
    QVERIFY(sim.ready());
    auto key = [](const char* mac) {
        SceneEntry e;
        e.key.fill(0);
        std::copy_n(mac, 17, e.key.begin());
        return e;
    };
    Scene scene;
    scene.entries[0] = key("0A.53.49.4D.00.02");
    scene.entries[0].x = 500;
    scene.entries[0].y = 90;
    scene.entries[1] = key("0A.53.49.4D.00.99"); // an amplifier that is not there
    scene.entries[1].x = 20;
    scene.entries[1].y = 400;
    scene.entries[2] = key("0A.53.49.4D.00.01");
    scene.entries[2].x = -30;
    scene.entries[2].y = 700;
    scene.comment = "Hall A, \xe9tage 2"; // 8-bit text: e acute
    scene.count = 3;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("hall.a.scn"));
    QVERIFY(writeSceneFile(file.toStdString(), scene));

    AppFixture app(StartChoice::Scene, false, {file});
    const AmpRegistry& registry = app.fondo->registry();
    QCOMPARE(app.dialogs.fileTitles, QStringList{QStringLiteral("Load Scene File")});
    QVERIFY(app.fondo->windowTitle().endsWith(QStringLiteral("   >   Scene: hall.a")));
    QCOMPARE(app.fondo->EditScene->text(), QStringLiteral("Hall A, \u00e9tage 2"));
    QCOMPARE(registry.count(), 4);
    QCOMPARE(registry.slot(0).ipAddress, std::string("127.0.0.3"));
    QCOMPARE(registry.slot(2).ipAddress, std::string("127.0.0.2"));
    QCOMPARE(registry.slot(3).ipAddress, std::string("127.0.0.4"));
    QCOMPARE(app.box(0)->pos(), QPoint(500, 90));
    // A place left of the box area is held to its edge, where the box can be seen.
    QCOMPARE(app.box(2)->pos(), QPoint(0, 700));
    QCOMPARE(app.box(3)->pos(), QPoint(1010, 480));
    // The unheard slot: dimmed "Not Found" box, and nothing sent to its address.
    QVERIFY(!registry.slot(1).present);
    QVERIFY(app.box(1)->Labalive->isVisibleTo(app.box(1)));
    QVERIFY(!app.box(1)->isEnabled());
    QCOMPARE(app.box(1)->pos(), QPoint(20, 400));
    QVERIFY(!app.box(0)->Labalive->isVisibleTo(app.box(0)));
    int identities = 0;
    for (const Recorded& r : commands(sim.received()))
        identities += r.isCommand(12);
    QCOMPARE(identities, 3);
    QCOMPARE(app.box(0)->LabelNombre->text(), QStringLiteral("Sim amplifier 2"));
}

void StartUpNetTest::sceneNamingOneAmplifierInSeveralSlotsReadsEachSlot_data() {
    QTest::addColumn<bool>("fastScan");
    QTest::newRow("serial") << false;
    QTest::newRow("at once") << true;
}

// A scene may place one amplifier in several slots: read one after the other or at once,
// every slot is read (its replies cannot tell the slots apart, so they take turns).
void StartUpNetTest::sceneNamingOneAmplifierInSeveralSlotsReadsEachSlot() {
    QFETCH(bool, fastScan);
    SimProcess sim(windowSimArgs({"--amps", "2", "--amp", "1:memory=7,name=Twice"}));
    QVERIFY(sim.ready());
    Scene scene;
    for (int i = 0; i < 4; ++i) {
        scene.entries[i].key.fill(0);
        const char* mac = i < 3 ? "0A.53.49.4D.00.01" : "0A.53.49.4D.00.02";
        std::copy_n(mac, 17, scene.entries[i].key.begin());
        scene.entries[i].x = 20 + 330 * i;
        scene.entries[i].y = 90;
    }
    scene.count = 4;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("twice.scn"));
    QVERIFY(writeSceneFile(file.toStdString(), scene));

    AppFixture app(StartChoice::Scene, false, {file}, fastScan);
    const AmpRegistry& registry = app.fondo->registry();
    QCOMPARE(app.dialogs.shown, QStringList{});
    for (int i = 0; i < 4; ++i) {
        const AmpSlot& s = registry.slot(i);
        QVERIFY2(s.present && s.statusRead, qPrintable(QString::number(i)));
        QCOMPARE(app.box(i)->shownState(), BoxState::Live);
        QCOMPARE(app.box(i)->LabelNombre->text(),
                 i < 3 ? QStringLiteral("Twice") : QStringLiteral("Sim amplifier 2"));
        QCOMPARE(int(s.currentMemory), i < 3 ? 7 : 0);
    }
}

// A program already holds the host ports (here a link of its own, as the first ampdesk has):
// the new main window says so and ends without a frame sent or a window shown.
void StartUpNetTest::secondProgramOnTheHostPortsEndsWithoutSending() {
    SimProcess sim(windowSimArgs({"--amps", "2"}));
    QVERIFY(sim.ready());
    AmpRegistry firstRegistry(',');
    DeviceLink first(firstRegistry);
    QVERIFY(first.claimPorts());

    AppFixture app(StartChoice::NewScene);
    QCOMPARE(app.dialogs.shown.size(), 1);
    QVERIFY(app.dialogs.shown.front().contains(
        QStringLiteral("Another program holds the amplifier ports")));
    QVERIFY(app.hudTexts.isEmpty());
    QVERIFY(!app.fondo->isVisible());
    QVERIFY(sim.barrier());
    QVERIFY(sim.received().empty());
}

} // namespace amp::test

int main(int argc, char** argv) {
    // Pauses, time-outs and the discovery window at a quarter of their length: short runs, and
    // replies from a loaded machine still arrive within their time-outs.
    if (!qEnvironmentVariableIsSet("AMP_TIME_SCALE")) qputenv("AMP_TIME_SCALE", "0.25");
    QApplication app(argc, argv);
    amp::test::StartUpNetTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StartUpNetTest.moc"
