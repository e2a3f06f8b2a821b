// ampdesk against simulators that stop and come back: an amplifier whose status stream stops is
// shown offline and comes back by itself.
#include "AppFixture.h"
#include "Input.h"
#include "QtSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <csignal>

namespace amp::test {

namespace {

// Freezes a simulator (as a powered-off or unplugged amplifier falls silent) and lets it run
// again at the end of the scope whatever happened, so that it can still be ended.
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

int slotOf(TFormFondo& fondo, const std::string& address) {
    const AmpRegistry& registry = fondo.registry();
    for (int i = 0; i < registry.count(); ++i)
        if (registry.slot(i).ipAddress == address) return i;
    return -1;
}

bool showsOffline(const AmpBox* box) {
    return box->shownOffline() && box->Laboffline->isVisibleTo(box);
}

} // namespace

class LiveRigNetTest : public QObject {
    Q_OBJECT
private slots:
    void silentAmplifierGoesOfflineAndComesBack();
    void aGeneratorLeftOnIsMarkedAndSwitchedOffFromItsBox();
};

void LiveRigNetTest::silentAmplifierGoesOfflineAndComesBack() {
    SimProcess steady(windowSimArgs({"--amps", "1", "--amp", "1:name=Steady"}));
    SimProcess stopped(windowSimArgs({"--amps", "1", "--first-address", "127.0.0.3", "--amp",
                                      "1:name=Stopped,mac=0A.53.49.4D.00.22"}));
    QVERIFY(steady.ready() && stopped.ready());
    AppFixture app(StartChoice::NewScene);
    TFormFondo& fondo = *app.fondo;
    QCOMPARE(fondo.registry().count(), 2);
    const int s = slotOf(fondo, "127.0.0.2");
    const int x = slotOf(fondo, "127.0.0.3");
    QVERIFY(s >= 0 && x >= 0);
    AmpBox* steadyBox = app.box(s);
    AmpBox* stoppedBox = app.box(x);

    // Both stream: temperatures read, nothing offline, the status light green.
    QTRY_VERIFY_WITH_TIMEOUT(stoppedBox->Labtemp[0]->text() != QStringLiteral("--"), 10000);
    QVERIFY(!showsOffline(steadyBox) && !showsOffline(stoppedBox));
    QCOMPARE(fondo.LedAlive->fill(), colour::Lime);

    {
        Frozen frozen(stopped);
        QTRY_VERIFY_WITH_TIMEOUT(showsOffline(stoppedBox), 20000);
        QVERIFY(!showsOffline(steadyBox));
        QCOMPARE(fondo.LedAlive->fill(), colour::Orange);
        for (QLabel* t : stoppedBox->Labtemp)
            QCOMPARE(t->text(), QStringLiteral("--"));
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(stoppedBox->LedS[static_cast<std::size_t>(k)]->fill(), colour::Gray);
            QCOMPARE(stoppedBox->LedL[static_cast<std::size_t>(k)]->fill(), colour::Gray);
        }
        QVERIFY(steadyBox->Labtemp[0]->text() != QStringLiteral("--"));

        // A command to the silent amplifier still goes out, and the log says where it went.
        const QString note = QStringLiteral("Command to offline amplifier %1").arg(x + 1);
        QVERIFY(!fondo.link().log().contains(note));
        const std::size_t before = stopped.received().size();
        QTest::mouseClick(stoppedBox->SBmute, Qt::LeftButton);
        QTRY_VERIFY(fondo.link().log().join(QLatin1Char('\n')).contains(note));
        QVERIFY(!fondo.link()
                     .log()
                     .join(QLatin1Char('\n'))
                     .contains(QStringLiteral("Command to offline amplifier %1").arg(s + 1)));
        frozen.thaw();
        // The frozen simulator takes the mute it was sent once it runs again.
        QVERIFY(stopped.waitForRecord(
            before, [](const Recorded& r) { return r.localPort == 2861 && r.bytes.size() == 64; }));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!showsOffline(stoppedBox), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(stoppedBox->Labtemp[0]->text() != QStringLiteral("--"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(fondo.LedAlive->fill(), colour::Lime, 5000);
}

// Selecting another amplifier switches the generator off only in the one selected: the one
// left keeps putting out its test signal, and its box says so until the user switches it off
// there (or quits, which switches every generator off).
void LiveRigNetTest::aGeneratorLeftOnIsMarkedAndSwitchedOffFromItsBox() {
    SimProcess sim(windowSimArgs({"--amps", "2"}));
    QVERIFY(sim.ready());
    AppFixture app(StartChoice::NewScene);
    TFormFondo& fondo = *app.fondo;
    const int first = slotOf(fondo, "127.0.0.2"), second = slotOf(fondo, "127.0.0.3");
    QTest::mouseClick(app.box(first)->ledSel, Qt::LeftButton);
    QTest::mouseClick(fondo.Binputview, Qt::LeftButton);
    QCheckBox* signal = fondo.ampli()->findChild<QCheckBox*>(QStringLiteral("CheckNoise"));
    QVERIFY(signal);
    const auto generatorFrames = [&](int amp, std::size_t from) {
        QList<Recorded> out;
        const auto record = sim.received();
        for (std::size_t k = from; k < record.size(); ++k)
            if (record[k].amp == amp && record[k].isCommand(36)) out.append(record[k]);
        return out;
    };
    std::size_t from = sim.received().size();
    QTest::mouseClick(signal, Qt::LeftButton);
    QTRY_COMPARE(generatorFrames(1, from).size(), 1);
    QCOMPARE(generatorFrames(1, from)[0].arg(0), 1);
    QVERIFY(app.box(first)->BTestSignal->isVisibleTo(app.box(first)));

    QTest::mouseClick(app.box(second)->ledSel, Qt::LeftButton);
    QVERIFY(app.box(first)->BTestSignal->isVisibleTo(app.box(first)));
    QVERIFY(!app.box(second)->BTestSignal->isVisibleTo(app.box(second)));
    QVERIFY2(!signal->isChecked(), "the editor follows the amplifier now selected");

    // Cancelled: nothing sent, still marked. Confirmed: switched off in that amplifier only.
    from = sim.received().size();
    QTest::mouseClick(app.box(first)->BTestSignal, Qt::LeftButton);
    QVERIFY(app.dialogs.shown.last().startsWith(
        QStringLiteral("The test signal of amplifier %1 \"Sim amplifier 1\" is on.")
            .arg(first + 1)));
    QVERIFY(app.box(first)->BTestSignal->isVisibleTo(app.box(first)));
    app.dialogs.confirmAnswers = {true};
    QTest::mouseClick(app.box(first)->BTestSignal, Qt::LeftButton);
    QTRY_COMPARE(generatorFrames(1, from).size(), 1);
    QCOMPARE(generatorFrames(1, from)[0].arg(0), 0);
    QVERIFY(!app.box(first)->BTestSignal->isVisibleTo(app.box(first)));
    QVERIFY(sim.barrier());
    QCOMPARE(generatorFrames(2, from).size(), 0);
}

} // namespace amp::test

int main(int argc, char** argv) {
    // Real time: the offline limit is measured as the program measures it in use.
    qputenv("AMP_TIME_SCALE", "1");
    QApplication app(argc, argv);
    amp::test::LiveRigNetTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LiveRigNetTest.moc"
