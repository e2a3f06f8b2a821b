// ampdesk's event log against simulators with faults: a clip and a protection raised by the
// amplifiers and an amplifier frozen with SIGSTOP arrive as events in the day file (read by the
// log's reader and by Qt's JSON reader) and in the event window, which the user filters and
// exports with real clicks; the top bar counts the alarms until the window shows them.
#include "AppFixture.h"
#include "EventFilter.h"
#include "EventRecorder.h"
#include "EventWindow.h"
#include "QtSupport.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <csignal>
#include <fstream>

namespace amp::test {

namespace {

// Freezes a simulator (a powered-off amplifier) and lets it run again at the end of the scope.
class Frozen {
public:
    explicit Frozen(const SimProcess& sim) : pid_(sim.pid()) { ::kill(pid_, SIGSTOP); }
    ~Frozen() { thaw(); }
    Frozen(const Frozen&) = delete;
    Frozen& operator=(const Frozen&) = delete;
    void thaw() {
        if (pid_ > 0) ::kill(pid_, SIGCONT);
        pid_ = -1;
    }

private:
    pid_t pid_;
};

bool logged(const eventlog::EventStore& store, const std::string& mac, const std::string& kind,
            const std::string& detail) {
    for (const eventlog::Event& e : store.events())
        if (e.mac == mac && e.kind == kind && e.detail.starts_with(detail)) return true;
    return false;
}

// Every event of the folder's day files, and how many lines were not events.
std::vector<eventlog::Event> dayFile(const QString& folder, std::size_t& skipped) {
    std::vector<eventlog::Event> all;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.jsonl")}, QDir::Files)) {
        std::ifstream in(QDir(folder).filePath(name).toStdString());
        const eventlog::ReadResult r = eventlog::readEvents(in);
        skipped += r.skipped;
        all.insert(all.end(), r.events.begin(), r.events.end());
    }
    return all;
}

} // namespace

class EventLogNetTest : public QObject {
    Q_OBJECT
private slots:
    void faultsReachTheFileAndTheWindow();
};

void EventLogNetTest::faultsReachTheFileAndTheWindow() {
    TempDir work;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QString::fromStdString(work.path().string())));
    const std::string faultyMac = "0A.53.49.4D.00.31";
    const std::string protectMac = "0A.53.49.4D.00.32";
    const std::string frozenMac = "0A.53.49.4D.00.33";
    SimProcess faulty(windowSimArgs({"--amps", "2", "--amp", "1:name=Clipper,mac=" + faultyMac,
                                     "--amp", "2:name=Guarded,mac=" + protectMac, "--fault",
                                     "1:clip=1", "--fault", "2:protect=2"}));
    SimProcess frozen(windowSimArgs({"--amps", "1", "--first-address", "127.0.0.5", "--amp",
                                     "1:name=Frozen,mac=" + frozenMac}));
    QVERIFY(faulty.ready() && frozen.ready());
    {
        AppFixture app(StartChoice::NewScene);
        TFormFondo& fondo = *app.fondo;
        QCOMPARE(fondo.registry().count(), 3);
        const eventlog::EventStore& store = fondo.events().store();
        const QString logs =
            QDir(QString::fromStdString(work.path().string())).filePath(QStringLiteral("Logs"));
        QCOMPARE(fondo.events().folder(), logs);

        // The faults: one event per episode, however many records show them.
        QTRY_VERIFY_WITH_TIMEOUT(logged(store, faultyMac, "clip", "output 1 on"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(logged(store, protectMac, "protect", "output 2 on"), 10000);
        QTest::qWait(1000); // some ten more records of each
        int clips = 0;
        for (const eventlog::Event& e : store.events())
            clips += e.kind == "clip";
        QCOMPARE(clips, 1);
        QVERIFY(logged(store, frozenMac, "start-up", "read"));

        // An amplifier that stops streaming goes offline (an alarm) and comes back.
        {
            Frozen stop(frozen);
            QTRY_VERIFY_WITH_TIMEOUT(logged(store, frozenMac, "offline", ""), 20000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(logged(store, frozenMac, "online", ""), 10000);

        // A memory picked in a box is logged from the frame that recalls it.
        const int faultySlot = [&] {
            for (int i = 0; i < fondo.registry().count(); ++i)
                if (fondo.registry().slot(i).macAddress == faultyMac) return i;
            return -1;
        }();
        QVERIFY(faultySlot >= 0);
        pickWithMouse(app.box(faultySlot)->ComboMemory, 4);
        QTRY_VERIFY(logged(store, faultyMac, "memory", "recall memory 5"));

        // The top bar counts the two alarms; its click shows them and acknowledges them.
        QTRY_COMPARE(fondo.BEvents->text(), QStringLiteral("ALARMS: 2"));
        QTest::mouseClick(fondo.BEvents, Qt::LeftButton);
        eventlog::TFormEvents& window = *fondo.FormEvents;
        QTRY_VERIFY(window.isVisible());
        QCOMPARE(fondo.BEvents->text(), QStringLiteral("EVENTS"));
        QCOMPARE(window.rowCount(), 2);
        QCOMPARE(window.eventAt(0).kind, std::string("offline")); // newest first
        QCOMPARE(window.eventAt(1).kind, std::string("protect"));
        QCOMPARE(window.TableEvents->model()->rowCount(), 2);

        // Filters picked and typed as a user does.
        pickWithMouse(window.ComboSeverity, 0);
        QVERIFY(window.rowCount() > 4);
        pickWithMouse(window.ComboAmp,
                      window.ComboAmp->findData(QString::fromStdString(faultyMac)));
        for (int row = 0; row < window.rowCount(); ++row)
            QCOMPARE(window.eventAt(row).mac, faultyMac);
        QTest::keyClicks(window.EditSearch, QStringLiteral("OUTPUT 1"));
        QCOMPARE(window.rowCount(), 1);
        QCOMPARE(window.eventAt(0).kind, std::string("clip"));
        window.EditSearch->clear();
        pickWithMouse(window.ComboAmp, 0);
        pickWithMouse(window.ComboKind, window.ComboKind->findData(QStringLiteral("start-up")));
        QCOMPARE(window.rowCount(), 3);
        QTest::keyClicks(window.EditSince, QStringLiteral("2999-01-01"));
        QCOMPARE(window.rowCount(), 0);
        window.EditSince->clear();

        // Live: a new event of the kind shown appears at the top.
        fondo.events().record(faultySlot, "start-up", eventlog::Severity::Info, "live row");
        QCOMPARE(window.rowCount(), 4);
        QCOMPARE(window.eventAt(0).detail, std::string("live row"));

        // Export: the rows shown, as CSV.
        const QString csv = QString::fromStdString(work.file("events.csv"));
        app.dialogs.saveAnswers << csv;
        QTest::mouseClick(window.BExport, Qt::LeftButton);
        QFile exported(csv);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = exported.readAll().split('\n');
        QCOMPARE(lines.size(), 4 + 2); // header, four rows, the empty rest after the last \r\n
        QCOMPARE(lines[0], QByteArray("time,slot,name,mac,ip,kind,severity,detail\r"));
        QVERIFY(lines[1].contains(",start-up,info,live row\r"));

        // The day file holds what the window holds, each line plain JSON.
        std::size_t skipped = 0;
        const std::vector<eventlog::Event> onDisk = dayFile(logs, skipped);
        QCOMPARE(skipped, std::size_t{0});
        for (const char* kind : {"clip", "protect", "offline", "online", "memory", "start-up"}) {
            bool found = false;
            for (const eventlog::Event& e : onDisk)
                found = found || e.kind == kind;
            QVERIFY2(found, kind);
        }
        QFile file(QDir(logs).filePath(QDir(logs).entryList({QStringLiteral("*.jsonl")})[0]));
        QVERIFY(file.open(QIODevice::ReadOnly));
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.isEmpty()) continue;
            QJsonParseError error{};
            const QJsonObject o = QJsonDocument::fromJson(line, &error).object();
            QCOMPARE(error.error, QJsonParseError::NoError);
            QVERIFY(o.contains(QStringLiteral("time")) && o.contains(QStringLiteral("mac")));
        }
    }
    QDir::setCurrent(before);
}

} // namespace amp::test

QTEST_MAIN(amp::test::EventLogNetTest)
#include "EventLogNetTest.moc"
