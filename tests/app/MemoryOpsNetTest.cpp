// Operations that send or read many memories, against the simulator's fault options: the
// library load, the memory file load and the paste with refused and unanswered writes, and the
// library save's reads with a failed check and with a silent amplifier. After each, the
// program's memories equal the simulator's state dump and one message names what went wrong.
#include "AppFixture.h"
#include "EventRecorder.h"
#include "Info.h"
#include "QtSupport.h"
#include "TextBridge.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <random>

namespace amp::test {

namespace {

// Seeded so each run writes the same bytes; each byte keeps only the low 8 bits of one 32-bit
// draw, so the same seed (7 or 11 below) always gives the same library.
QByteArray randomBytes(int size, unsigned seed) {
    std::mt19937 gen(seed);
    QByteArray bytes(size, '\0');
    for (char& b : bytes)
        b = static_cast<char>(gen());
    return bytes;
}

// A short write counts as failure, so a full disk or unwritable path fails the QVERIFY around the
// call rather than leaving a truncated file behind.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Copies the bank's kSize bytes into a QByteArray so QCOMPARE can set them against the simulator's
// dumped file.
QByteArray bankBytes(const MemoryBank& bank) {
    return QByteArray(reinterpret_cast<const char*>(bank.bytes().data()),
                      static_cast<qsizetype>(MemoryBank::kSize));
}

// The simulator's own copy of amplifier n's memories (a fresh state dump).
QByteArray simulatorLibrary(SimProcess& sim, int n) {
    // The dump is requested first so the file reflects the simulator's state at this moment; on
    // failure the empty result makes the size and content comparisons that follow fail.
    if (!sim.dumpState()) return {};
    QFile f(QString::fromStdString(sim.ampFile(n, "lbr")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The memories read (kind 16) in the frames recorded since `from`, in order.
QList<int> readsSince(const SimProcess& sim, std::size_t from) {
    // Frame order is kept, so a retried memory appears twice, in the position where it was read
    // again.
    QList<int> reads;
    for (const Recorded& r : since(sim, from))
        if (r.localPort == 2861 && r.bytes.size() == 64 && r.kind() == 16) reads << r.code();
    return reads;
}

// Counts memory writes (kind 8) by adding each match as 0 or 1.
int writesSince(const SimProcess& sim, std::size_t from) {
    int writes = 0;
    for (const Recorded& r : since(sim, from))
        writes += r.localPort == 2861 && r.bytes.size() == 64 && r.kind() == 8;
    return writes;
}

// The ampdesk windows; the system window holds the library buttons.
struct OpsFixture : AppFixture {
    // Bound after the AppFixture base is built, because bases are constructed before members, so
    // windows.system already exists.
    TFormInfo& info = *windows.system;
    OpsFixture() : AppFixture(StartChoice::NewScene) {}
};

// A right click at (10, 10) on the box's badge opens the shared popup menu; the item is then
// clicked at the centre of its own geometry, once the menu is shown within 5 s.
void chooseFromBadgeMenu(AppFixture& app, int box, QAction* item) {
    QTest::mouseClick(app.box(box)->Rectangle2, Qt::RightButton, {}, QPoint(10, 10));
    QMenu* menu = app.fondo->PopupMenu1;
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 5000);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

// Selects which user path the data-driven test drives; all four end in writes to amplifier 1.
enum class Operation { LibraryLoad, MemoryFileLoad, PresetLoad, Paste };

} // namespace

// Each slot with a _data twin runs once per row that function adds.
class MemoryOpsNetTest : public QObject {
    Q_OBJECT
private slots:
    void sendingKeepsTheProgramTrueToTheAmplifier_data();
    void sendingKeepsTheProgramTrueToTheAmplifier();
    void saveChangesReportsARefusedSave_data();
    void saveChangesReportsARefusedSave();
    void librarySaveReadsEveryMemoryFromTheAmplifier_data();
    void librarySaveReadsEveryMemoryFromTheAmplifier();
};

// Faults and settings apply only to amplifier 1, "Front"; readBack holds zero-based memory indices
// while the messages number memories from 01.
void MemoryOpsNetTest::sendingKeepsTheProgramTrueToTheAmplifier_data() {
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("setting"); // of amplifier 1: "reply-size=64" pads its replies
    QTest::addColumn<QString>("fault");   // of amplifier 1, the target
    QTest::addColumn<QList<int>>("readBack");
    QTest::addColumn<QString>("message"); // after the first line, which names the operation

    // Appended to every row's message after the lines naming the failed memories.
    const QString readBack = QStringLiteral("\nRead back from the amplifier: %1 (shown as the "
                                            "amplifier holds them).");
    QTest::newRow("library load, two writes refused")
        << Operation::LibraryLoad << QString() << QStringLiteral("error-writes=2")
        << QList<int>{0, 1}
        << QStringLiteral("Refused by the amplifier: memories 01, 02.") +
               readBack.arg(QStringLiteral("memories 01, 02"));
    QTest::newRow("library load, an acknowledge lost")
        << Operation::LibraryLoad << QString() << QStringLiteral("lose-write-acks=1")
        << QList<int>{0}
        << QStringLiteral("Not confirmed (no answer): memory 01.") +
               readBack.arg(QStringLiteral("memory 01"));
    // Worked case: the first write is refused and the next two lose their acknowledge, so indices
    // 0, 1, 2 are read back and the message lists 01 apart from "02, 03".
    QTest::newRow("library load, refused then lost")
        << Operation::LibraryLoad << QString() << QStringLiteral("error-writes=1,lose-write-acks=2")
        << QList<int>{0, 1, 2}
        << QStringLiteral("Refused by the amplifier: memory 01.\nNot confirmed (no answer): "
                          "memories 02, 03.") +
               readBack.arg(QStringLiteral("memories 01-03"));
    // A single-memory load goes to the current memory, 4 (memory=4 below), so only index 4, shown
    // as 05, is refused and read back.
    QTest::newRow("memory file load, refused")
        << Operation::MemoryFileLoad << QString() << QStringLiteral("error-writes=1")
        << QList<int>{4}
        << QStringLiteral("Refused by the amplifier: memory 05.") +
               readBack.arg(QStringLiteral("memory 05"));
    QTest::newRow("preset file load, refused")
        << Operation::PresetLoad << QString() << QStringLiteral("error-writes=1") << QList<int>{4}
        << QStringLiteral("Refused by the amplifier: memory 05.") +
               readBack.arg(QStringLiteral("memory 05"));
    // Three consecutive memories are shown as the range "01-03", while two are listed as "01, 02".
    QTest::newRow("paste, three writes refused")
        << Operation::Paste << QString() << QStringLiteral("error-writes=3") << QList<int>{0, 1, 2}
        << QStringLiteral("Refused by the amplifier: memories 01-03.") +
               readBack.arg(QStringLiteral("memories 01-03"));
    // The same faults with 64-byte replies must give the same reads and messages.
    const QString padded = QStringLiteral("reply-size=64");
    QTest::newRow("padded replies: library load, refused then lost")
        << Operation::LibraryLoad << padded << QStringLiteral("error-writes=1,lose-write-acks=2")
        << QList<int>{0, 1, 2}
        << QStringLiteral("Refused by the amplifier: memory 01.\nNot confirmed (no answer): "
                          "memories 02, 03.") +
               readBack.arg(QStringLiteral("memories 01-03"));
    QTest::newRow("padded replies: memory file load, refused")
        << Operation::MemoryFileLoad << padded << QStringLiteral("error-writes=1") << QList<int>{4}
        << QStringLiteral("Refused by the amplifier: memory 05.") +
               readBack.arg(QStringLiteral("memory 05"));
    QTest::newRow("padded replies: paste, three writes refused")
        << Operation::Paste << padded << QStringLiteral("error-writes=3") << QList<int>{0, 1, 2}
        << QStringLiteral("Refused by the amplifier: memories 01-03.") +
               readBack.arg(QStringLiteral("memories 01-03"));
}

void MemoryOpsNetTest::sendingKeepsTheProgramTrueToTheAmplifier() {
    QFETCH(Operation, operation);
    QFETCH(QString, setting);
    QFETCH(QString, fault);
    QFETCH(QList<int>, readBack);
    QFETCH(QString, message);

    QTemporaryDir files;
    // 65536 bytes make 64 memories of 1024 bytes each, matching the 64 writes expected for a
    // library load.
    const QByteArray library = randomBytes(65536, 7);
    const QString libraryFile = files.filePath(QStringLiteral("other.lbr"));
    QVERIFY(writeFile(libraryFile, library));
    // A leading comma lets the setting be appended to amplifier 1's spec; no setting adds nothing.
    const std::string settings = setting.isEmpty() ? "" : "," + setting.toStdString();
    // Amplifier 2, "Back", is loaded with the same library so a paste from it sends that content
    // to amplifier 1.
    SimProcess sim(windowSimArgs({"--amps", "2", "--amp", "1:name=Front,memory=4" + settings,
                                  "--amp", "2:name=Back,library=" + libraryFile.toStdString(),
                                  "--fault", "1:" + fault.toStdString()}));
    QVERIFY(sim.ready());
    OpsFixture app;
    AmpRegistry& registry = app.fondo->registry();
    // Snapshot taken before any operation, so refused memories can be shown to have kept their old
    // contents.
    const QByteArray amplifierBefore = simulatorLibrary(sim, 1);
    QCOMPARE(amplifierBefore.size(), 65536);

    std::size_t before = sim.received().size();
    QString what;
    switch (operation) {
    case Operation::LibraryLoad:
        what = QStringLiteral("Load All Memories");
        QTest::mouseClick(app.fondo->BInfo, Qt::LeftButton);
        // Answers are queued before the click so the scripted open dialog returns this file.
        app.dialogs.openAnswers << libraryFile;
        QTest::mouseClick(app.info.Bloadlibrary, Qt::LeftButton);
        break;
    case Operation::MemoryFileLoad: {
        what = QStringLiteral("Load Memory File");
        const QString memoryFile = files.filePath(QStringLiteral("one.mem"));
        // The memory file is the library's memory at index 9, bytes 9216 to 10239.
        QVERIFY(writeFile(memoryFile, library.mid(9 * 1024, 1024)));
        app.dialogs.openAnswers << memoryFile;
        QTest::mouseClick(app.box(0)->BLoadMemory, Qt::LeftButton);
        break;
    }
    case Operation::PresetLoad: {
        what = QStringLiteral("Load Preset File");
        const QString presetFile = files.filePath(QStringLiteral("one.prs"));
        // 150 bytes starting 320 bytes into the library's memory at index 5, offset 5440.
        QVERIFY(writeFile(presetFile, library.mid(5 * 1024 + 320, 150)));
        QTest::mouseClick(app.fondo->BInfo, Qt::LeftButton);
        app.dialogs.openAnswers << presetFile;
        QTest::mouseClick(app.info.Bload[2], Qt::LeftButton);
        break;
    }
    case Operation::Paste:
        what = QStringLiteral("Paste Amplifier");
        // The clone's own traffic is excluded by taking the start mark again, and the confirmation
        // is queued before the paste asks for it.
        chooseFromBadgeMenu(app, 1, app.fondo->MClone);
        before = sim.received().size();
        app.dialogs.confirmAnswers << true;
        chooseFromBadgeMenu(app, 0, app.fondo->MPaste);
        break;
    }
    const QString head = what + QStringLiteral(": not every memory was stored in amplifier 1 "
                                               "\"Front\" at 127.0.0.2.\n");
    QStringList messages = app.dialogs.shown;
    // A paste first shows its confirmation question, which is not part of the failure report.
    if (operation == Operation::Paste) messages.removeFirst(); // the question
    // Exactly one message: the operation's head line followed by the row's details.
    QCOMPARE(messages, QStringList{head + message});

    // Every memory was sent; the ones not acknowledged were read back, in that order, and the
    // current memory activated last.
    const bool one = operation == Operation::MemoryFileLoad || operation == Operation::PresetLoad;
    QCOMPARE(writesSince(sim, before), one ? 1 : 64);
    QCOMPARE(readsSince(sim, before), readBack);
    const std::vector<Recorded> sent = since(sim, before);
    // The last frame is command 5 with argument 4, so after writes and read-backs the current
    // memory is activated again.
    QVERIFY(sent.back().isCommand(5));
    QCOMPARE(sent.back().arg(0), 4);

    // The program holds what the amplifier holds, and the refused memories kept their contents.
    const QByteArray amplifier = simulatorLibrary(sim, 1);
    // The program's bank 0 must equal the dump byte for byte, including the read-back memories.
    QCOMPARE(bankBytes(registry.bank(0)), amplifier);
    // Only memory 01's bytes are compared; in the library-load and paste rows the first write is
    // refused, so this checks a refused memory kept its contents.
    if (fault.startsWith(QStringLiteral("error-writes")))
        QCOMPARE(amplifier.left(1024), amplifierBefore.left(1024));
    // The box shows the name of record 4, the current memory, as it is now held.
    QCOMPARE(app.box(0)->LabelPreset->text(), fromRecordText(registry.record(0, 4).name()));
    // The progress display is gone and the VU timer runs again after the operation, whatever
    // failed.
    QVERIFY(!app.hud.isVisible());
    QVERIFY(app.fondo->TimerVU->isActive());
}

void MemoryOpsNetTest::saveChangesReportsARefusedSave_data() {
    QTest::addColumn<QString>("settings"); // of amplifier 1
    QTest::newRow("plain replies") << QString();
    // The leading comma lets the value be appended directly to the amplifier spec.
    QTest::newRow("padded replies") << QStringLiteral(",reply-size=64");
}

void MemoryOpsNetTest::saveChangesReportsARefusedSave() {
    QFETCH(QString, settings);
    SimProcess sim(
        windowSimArgs({"--amps", "1", "--amp", "1:name=Front,memory=4" + settings.toStdString(),
                       "--fault", "1:error-saves=1"}));
    QVERIFY(sim.ready());
    AppFixture app(StartChoice::NewScene);
    const std::size_t before = sim.received().size();
    QTest::mouseClick(app.box(0)->Bsavemem, Qt::LeftButton);
    QCOMPARE(app.dialogs.shown, QStringList{QStringLiteral("Memory 05 was not saved: amplifier 1 "
                                                           "\"Front\" at 127.0.0.2 refused it.")});
    // The second save succeeds, so no second message appears.
    QTest::mouseClick(app.box(0)->Bsavemem, Qt::LeftButton);
    QCOMPARE(app.dialogs.shown.size(), 1);
    int saves = 0;
    // Both saves must have reached the command port as command 32 for memory index 4, the refused
    // one included.
    for (const Recorded& r : since(sim, before))
        saves += r.localPort == 2861 && r.isCommand(32) && r.arg(0) == 4;
    QCOMPARE(saves, 2);
}

void MemoryOpsNetTest::librarySaveReadsEveryMemoryFromTheAmplifier_data() {
    QTest::addColumn<QString>("settings"); // of amplifier 1
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("silent"); // the simulator is stopped after start-up
    QTest::addColumn<QList<int>>("reads");
    QList<int> all;
    for (int m = 0; m < 64; ++m)
        all << m;
    QList<int> withRetry = all;
    // Inserting 9 at position 10 gives 0..9, 9, 10..63: memory 10 (index 9) fails its check once
    // and is read a second time right away.
    withRetry.insert(10, 9);
    QTest::newRow("every memory answers") << QString() << QString() << false << all;
    QTest::newRow("memory 10 fails its check once")
        << QString() << QStringLiteral("bad-crc-memory=10") << false << withRetry;
    // No reads are compared for a silent amplifier; only the message and the missing file are
    // checked.
    QTest::newRow("silent amplifier") << QString() << QString() << true << QList<int>{};
    QTest::newRow("padded replies, memory 10 fails its check once")
        << QStringLiteral(",reply-size=64") << QStringLiteral("bad-crc-memory=10") << false
        << withRetry;
}

void MemoryOpsNetTest::librarySaveReadsEveryMemoryFromTheAmplifier() {
    QFETCH(QString, settings);
    QFETCH(QString, fault);
    QFETCH(bool, silent);
    QFETCH(QList<int>, reads);

    QTemporaryDir files;
    const QString source = files.filePath(QStringLiteral("amp.lbr"));
    QVERIFY(writeFile(source, randomBytes(65536, 11)));
    std::vector<std::string> args{"--amps", "1", "--amp",
                                  "1:name=Front,library=" + source.toStdString() +
                                      settings.toStdString()};
    // The fault option is passed only when a row names one.
    if (!fault.isEmpty()) args.insert(args.end(), {"--fault", "1:" + fault.toStdString()});
    SimProcess sim(windowSimArgs(args));
    QVERIFY(sim.ready());
    OpsFixture app;
    const QByteArray amplifier = simulatorLibrary(sim, 1);
    QCOMPARE(amplifier.size(), 65536);
    const std::size_t before = sim.received().size();
    // Stopped only after start-up, so discovery succeeds and the library save meets an amplifier
    // that no longer answers.
    if (silent) QCOMPARE(::kill(sim.pid(), SIGSTOP), 0);

    const QString saved = files.filePath(QStringLiteral("backup.lbr"));
    QTest::mouseClick(app.fondo->BInfo, Qt::LeftButton);
    app.dialogs.saveAnswers << saved;
    QTest::mouseClick(app.info.Bsavelibrary, Qt::LeftButton);
    // Resumed after the click so the simulator can still be ended; the checks below expect the
    // save to have finished by the time the click returns.
    if (silent) QCOMPARE(::kill(sim.pid(), SIGCONT), 0);

    if (silent) {
        QCOMPARE(app.dialogs.shown,
                 QStringList{QStringLiteral("Memory 01 could not be read from amplifier 1 "
                                            "\"Front\" at 127.0.0.2. The library was not "
                                            "saved.")});
        // A failed read leaves no partial library file behind.
        QVERIFY(!QFile::exists(saved));
    } else {
        QCOMPARE(app.dialogs.shown, QStringList{});
        // The barrier makes sure every frame sent has been recorded before the reads are counted.
        QVERIFY(sim.barrier());
        QCOMPARE(readsSince(sim, before), reads);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The saved file, the program's bank and the simulator's memories must all hold the same
        // 65536 bytes.
        QCOMPARE(file.readAll(), amplifier);
        QCOMPARE(bankBytes(app.fondo->registry().bank(0)), amplifier);
        // The progress display counted from the first to the last of the 64 memories.
        QVERIFY(app.hudTexts.contains(QStringLiteral("Reading Memory: 01 of 64")));
        QVERIFY(app.hudTexts.contains(QStringLiteral("Reading Memory: 64 of 64")));
    }
    QVERIFY(!app.hud.isVisible());
    QVERIFY(app.fondo->TimerVU->isActive());
    // The event log holds the save only when the file was written.
    bool logged = false;
    // Any matching event sets the flag; none matching leaves it false.
    for (const eventlog::Event& e : app.fondo->events().store().events())
        logged = logged || e.detail == "Save Library File: " + saved.toStdString();
    QCOMPARE(logged, !silent);
}

} // namespace amp::test

int main(int argc, char** argv) {
    // The program's timing is scaled by 0.25 unless the environment already sets a scale.
    if (!qEnvironmentVariableIsSet("AMP_TIME_SCALE")) qputenv("AMP_TIME_SCALE", "0.25");
    QApplication app(argc, argv);
    amp::test::MemoryOpsNetTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MemoryOpsNetTest.moc"
