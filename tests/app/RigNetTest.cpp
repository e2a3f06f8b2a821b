// ampdesk's "Backup rig..." and "Verify rig..." against three simulated amplifiers holding
// different libraries (one padding its replies to 64 bytes): the backup's files equal the
// amplifiers' memories, the overlay counts the memories, and verify's window names the one
// field changed in a file and saves its report as text.
#include "AppFixture.h"
#include "RigWindow.h"
#include "SimProcess.h"
#include "TempDir.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <random>

namespace amp::test {

// The one slot drives the real top-bar buttons against an ampsim process and checks files, overlay
// texts, the verify grid and the saved report in a single run.
class RigNetTest : public QObject {
    Q_OBJECT
private slots:
    void backupAndVerifyFromTheTopBar();
};

namespace {

// Formats the simulator's MAC text for a 1-based amplifier number as two hex digits, e.g. amp 2
// gives 0A.53.49.4D.00.02; backup files are named after it.
std::string macOf(int amp) {
    char text[32];
    std::snprintf(text, sizeof text, "0A.53.49.4D.00.%02X", amp);
    return text;
}

// Returns an empty string when the cell has no item, so a missing cell fails the comparison
// instead of dereferencing null.
QString cell(QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

void RigNetTest::backupAndVerifyFromTheTopBar() {
    TempDir work;
    // A fixed seed gives the same two random libraries on every run.
    std::mt19937 random(7);
    // Amplifier 3 keeps the simulator's own library and pads its replies to 64 bytes; the loop
    // gives amplifiers 1 and 2 a random 65536-byte library each.
    std::vector<std::string> args{"--amps", "3", "--amp", "3:reply-size=64"};
    for (int amp = 1; amp <= 2; ++amp) {
        Bytes library(65536);
        for (auto& b : library)
            b = static_cast<std::uint8_t>(random());
        const auto path = work.write("lib" + std::to_string(amp) + ".lbr", library);
        args.insert(args.end(), {"--amp", std::to_string(amp) + ":library=" + path.string()});
    }
    SimProcess sim(windowSimArgs(args));
    QVERIFY(sim.ready());
    // The backup is expected under Backups in the current directory, so that must be the scratch
    // folder before the app starts.
    QVERIFY(QDir::setCurrent(QString::fromStdString(work.path().string())));
    AppFixture app(StartChoice::NewScene);
    TFormFondo& fondo = *app.fondo;
    QCOMPARE(fondo.registry().count(), 3);

    auto* backup = fondo.findChild<QPushButton*>(QStringLiteral("BBackupRig"));
    QVERIFY(backup && backup->isVisible());
    // The click must add exactly one message to those already shown.
    const qsizetype shownBefore = app.dialogs.shown.size();
    QTest::mouseClick(backup, Qt::LeftButton);
    QTRY_COMPARE(app.dialogs.shown.size(), shownBefore + 1);
    QVERIFY2(app.dialogs.shown.last().contains(QStringLiteral(": 3 of 3 amplifiers.")),
             qPrintable(app.dialogs.shown.last()));
    // Both the in-progress and the final overlay text must have appeared during the backup.
    QVERIFY(app.hudTexts.contains(QStringLiteral("amplifiers read: 0 of 3, memories 32 of 64")));
    QVERIFY(app.hudTexts.contains(QStringLiteral("amplifiers read: 3 of 3, memories 64 of 64")));
    const QStringList made = QDir(QString::fromStdString((work.path() / "Backups").string()))
                                 .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(made.size(), 1);
    const auto folder = work.path() / "Backups" / made.first().toStdString();
    // The simulator's memories are compared as its dump writes them, so the dump comes before
    // reading its files.
    QVERIFY(sim.dumpState());
    for (int amp = 1; amp <= 3; ++amp)
        QVERIFY(readFile(folder / (macOf(amp) + ".lbr")) == readFile(sim.ampFile(amp, "lbr")));
    QVERIFY(std::filesystem::exists(folder / "index.csv"));
    QVERIFY(std::filesystem::exists(folder / "rig.scn"));

    // Amplifier 2's file gets another Q in input 2's band 1 of memory 3 (bytes 2156..2157).
    Bytes changed = readFile(folder / (macOf(2) + ".lbr"));
    // The field is stored low byte first; writing 0x34 then 0x12 gives 0x1234 = 4660, the file
    // value the grid and report expect.
    const int before = changed[2156] | changed[2157] << 8;
    changed[2156] = 0x34;
    changed[2157] = 0x12;
    writeFile(folder / (macOf(2) + ".lbr"), changed);

    // The queued answer makes the open dialog pick the backup's index file.
    app.dialogs.openAnswers << QString::fromStdString((folder / "index.csv").string());
    QTest::mouseClick(fondo.findChild<QPushButton*>(QStringLiteral("BVerifyRig")), Qt::LeftButton);
    auto* window = fondo.findChild<TFormRig*>(QStringLiteral("FormRig"));
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    QTableWidget* grid = window->GridRig;
    // One row per amplifier; amplifier n appears at 127.0.0.(n+1).
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(cell(grid, 0, 2), QStringLiteral("equal"));
    QCOMPARE(cell(grid, 1, 0),
             QStringLiteral("0A.53.49.4D.00.02 at 127.0.0.3 \"Sim amplifier 2\""));
    QCOMPARE(cell(grid, 1, 1), QStringLiteral("3"));
    QCOMPARE(cell(grid, 1, 2), QStringLiteral("input 2 EQ band 1 Q"));
    QCOMPARE(cell(grid, 1, 3), QStringLiteral("4660"));
    // The amplifier column holds the value read before the edit, which the amplifier still has.
    QCOMPARE(cell(grid, 1, 4), QString::number(before));
    QCOMPARE(cell(grid, 2, 2), QStringLiteral("equal"));
    QVERIFY(window->LabelRigSummary->text().endsWith(QStringLiteral(": 2 of 3 amplifiers equal")));

    const std::string report = work.file("report.txt");
    app.dialogs.saveAnswers << QString::fromStdString(report);
    // The report is read right after the click, so saving must finish inside it.
    QTest::mouseClick(window->BRigSave, Qt::LeftButton);
    const Bytes saved = readFile(report);
    const std::string text(saved.begin(), saved.end());
    // One line per amplifier, with an indented line for each differing field.
    QCOMPARE(text, "0A.53.49.4D.00.01 at 127.0.0.2 \"Sim amplifier 1\": equal\n"
                   "0A.53.49.4D.00.02 at 127.0.0.3 \"Sim amplifier 2\": 1 memories differ\n"
                   "  memory 3: input 2 EQ band 1 Q: file 4660, amplifier " +
                       std::to_string(before) +
                       "\n"
                       "0A.53.49.4D.00.03 at 127.0.0.4 \"Sim amplifier 3\": equal\n");
}

} // namespace amp::test

int main(int argc, char** argv) {
    // Sets AMP_TIME_SCALE to 0.25 only when the environment leaves it unset, before QApplication
    // is built.
    if (!qEnvironmentVariableIsSet("AMP_TIME_SCALE")) qputenv("AMP_TIME_SCALE", "0.25");
    QApplication app(argc, argv);
    amp::test::RigNetTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RigNetTest.moc"
