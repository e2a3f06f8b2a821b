// The group actions from the top bar against eight simulated amplifiers: one locked, one that
// refuses activations and writes, one that stops answering after start-up. Driven with clicks
// and typed entries on the named controls; checked in the simulators' records (frames and their
// pacing), their state dumps and the program's copy, and in the one message.
#include "AppFixture.h"
#include "QtSupport.h"
#include "Timing.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <csignal>
#include <map>

namespace amp::test {

namespace {

int slotOf(TFormFondo& fondo, const std::string& ip) {
    for (int i = 0; i < fondo.registry().count(); ++i)
        if (fondo.registry().slot(i).ipAddress == ip) return i;
    return -1;
}

// "3 \"Sim amplifier 2\"": how the message names the amplifier in `slot`.
QString named(int slot, const QString& name) {
    return QStringLiteral("%1 \"%2\"").arg(slot + 1).arg(name);
}

// The command-port frames each amplifier (1-based) received since `from`.
std::map<int, std::vector<Recorded>> framesByAmp(const SimProcess& sim, std::size_t from) {
    std::map<int, std::vector<Recorded>> out;
    for (const Recorded& r : since(sim, from))
        if (r.localPort == 2861 && r.bytes.size() == 64) out[r.amp].push_back(r);
    return out;
}

// No two frames to one amplifier less than the frame pause apart (50 ms at full time; the
// record's clock is the receiver's).
void checkPacing(const std::vector<Recorded>& frames) {
    const double least = 0.049 * timeScale();
    for (std::size_t i = 1; i < frames.size(); ++i)
        QVERIFY2(frames[i].seconds - frames[i - 1].seconds >= least,
                 qPrintable(QStringLiteral("frames %1 s apart")
                                .arg(frames[i].seconds - frames[i - 1].seconds)));
}

// "16:09 4:05:09": kind and code (and argument for commands) of each frame, for failures.
QString heads(const std::vector<Recorded>& frames) {
    QStringList out;
    for (const Recorded& r : frames)
        out << QStringLiteral("%1:%2:%3@%4")
                   .arg(r.kind())
                   .arg(r.code())
                   .arg(r.arg(0))
                   .arg(r.seconds);
    return out.join(QLatin1Char(' '));
}

// Lets a stopped simulator go on when the test ends early: a stopped process cannot end.
struct Continue {
    pid_t pid;
    ~Continue() { ::kill(pid, SIGCONT); }
};

void clickRunAndWait(AppFixture& app, QPushButton* button, qsizetype messages) {
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(app.dialogs.shown.size(), messages, 20000);
    QTRY_VERIFY(!app.fondo->link().busy() && app.fondo->TimerVU->isActive());
}

} // namespace

class GroupNetTest : public QObject {
    Q_OBJECT
private slots:
    void groupActionsOnEightAmplifiers();
    void groupActionsInDemoMode();
};

void GroupNetTest::groupActionsOnEightAmplifiers() {
    // Amplifiers 1..7 in one simulator (3 locked, 5 refusing), the eighth in its own, which
    // is stopped after start-up: it was read, and then answers nothing.
    SimProcess sim(windowSimArgs({"--amps", "7", "--amp", "3:lock=locked,password=opensame",
                                  "--fault", "5:error-activations=1,error-writes=1"}));
    SimProcess far(windowSimArgs({"--amps", "1", "--first-address", "127.0.0.9", "--amp",
                                  "1:name=Far,mac=0A.53.49.4D.00.99"}));
    QVERIFY(sim.ready() && far.ready());
    AppFixture app(StartChoice::NewScene, false, {}, true);
    TFormFondo& fondo = *app.fondo;
    QCOMPARE(fondo.registry().count(), 8);
    app.dialogs.shown.clear();
    std::vector<int> all;
    for (int i = 0; i < 8; ++i)
        all.push_back(i);
    fondo.setGroupSelection(all);
    std::vector<int> slot(9); // by amplifier: 1..7 in `sim`, 8 is `far`
    for (int n = 1; n <= 7; ++n)
        slot[static_cast<std::size_t>(n)] = slotOf(fondo, "127.0.0." + std::to_string(n + 1));
    slot[8] = slotOf(fondo, "127.0.0.9");
    const auto name = [&](int n) {
        return named(slot[static_cast<std::size_t>(n)],
                     n == 8 ? QStringLiteral("Far") : QStringLiteral("Sim amplifier %1").arg(n));
    };
    QVERIFY(fondo.registry().slot(slot[3]).locked());

    // Recall memory 10 by number: each amplifier is read memory 10, then asked to activate it.
    const Continue goOn{far.pid()};
    ::kill(far.pid(), SIGSTOP);
    std::size_t before = sim.received().size();
    QTest::keyClicks(fondo.EditGroupMemory, QStringLiteral("10"));
    clickRunAndWait(app, fondo.BGroupRecall, 1);
    QStringList succeeded;
    for (const int n : {1, 2, 4, 6, 7})
        succeeded << QString::number(slot[static_cast<std::size_t>(n)] + 1);
    std::sort(succeeded.begin(), succeeded.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    QCOMPARE(app.dialogs.shown[0],
             QStringLiteral("Recall memory 10: 5 of 8 amplifiers done.\nSucceeded: %1\n"
                            "Refused: %2 (stays on memory 01)\nTimed out: %3 (memory 10 not "
                            "read)\nSkipped: %4 (locked)")
                 .arg(succeeded.join(QStringLiteral(", ")), name(5), name(8), name(3)));
    QVERIFY(sim.barrier());
    auto frames = framesByAmp(sim, before);
    QVERIFY(!frames.contains(3));
    for (const int n : {1, 2, 4, 5, 6, 7}) {
        const auto& got = frames[n];
        QVERIFY2(got.size() == 2u, qPrintable(heads(got)));
        QCOMPARE(got[0].kind(), 16);
        QCOMPARE(got[0].code(), 9);
        QVERIFY(got[1].isCommand(5) && got[1].arg(0) == 9);
        checkPacing(got);
    }
    for (int n = 1; n <= 7; ++n) {
        const int expected = (n == 3 || n == 5) ? 0 : 9;
        QCOMPARE(simSettings(sim, n).value(QStringLiteral("currentMemory")).toInt(), expected);
        QCOMPARE(int(fondo.registry().slot(slot[static_cast<std::size_t>(n)]).currentMemory),
                 expected);
        QCOMPARE(fondo.box(slot[static_cast<std::size_t>(n)])->ComboMemory->currentIndex(),
                 expected);
    }
    QCOMPARE(int(fondo.registry().slot(slot[8]).currentMemory), 0);
    ::kill(far.pid(), SIGCONT);
    QTRY_VERIFY_WITH_TIMEOUT(!fondo.link().offline(slot[8]), 10000);

    // Mute all outputs: four output frames and the status request to each unlocked amplifier;
    // the program's copy follows what each acknowledged.
    before = sim.received().size();
    const std::size_t farBefore = far.received().size();
    clickRunAndWait(app, fondo.BGroupMute, 2);
    QVERIFY(app.dialogs.shown[1].startsWith(
        QStringLiteral("Mute all outputs: 7 of 8 amplifiers done.\n")));
    QVERIFY(app.dialogs.shown[1].endsWith(QStringLiteral("\nSkipped: %1 (locked)").arg(name(3))));
    QVERIFY(sim.barrier() && far.barrier());
    frames = framesByAmp(sim, before);
    frames[8] = framesByAmp(far, farBefore)[1];
    for (int n = 1; n <= 8; ++n) {
        const bool locked = n == 3;
        const auto& got = frames[n];
        QVERIFY2(got.size() == (locked ? 0u : 5u), qPrintable(heads(got)));
        for (std::size_t i = 0; i + 1 < got.size(); ++i)
            QVERIFY(got[i].isCommand(37) && got[i].arg(0) == 0 && got[i].arg(1) == int(i));
        if (!locked) QVERIFY(got[4].isCommand(6));
        checkPacing(got);
        QCOMPARE(fondo.registry().slot(slot[static_cast<std::size_t>(n)]).allMuted(), !locked);
        const QJsonObject state = simSettings(n == 8 ? far : sim, n == 8 ? 1 : n);
        QCOMPARE(state.value(QStringLiteral("muted")).toArray().first().toBool(), !locked);
    }

    // Unlock with the one password: the locked amplifier opens, the others are not locked.
    QTest::keyClicks(fondo.EditGroupPassword, QStringLiteral("opensame"));
    clickRunAndWait(app, fondo.BGroupUnlock, 3);
    QVERIFY(app.dialogs.shown[2].startsWith(QStringLiteral("Unlock: 1 of 8 amplifiers done.\n"
                                                           "Succeeded: %1\n")
                                                .arg(slot[3] + 1)));
    QCOMPARE(simSettings(sim, 3).value(QStringLiteral("lock")).toInt(), int(kLockUnlocked));
    QVERIFY(!fondo.registry().slot(slot[3]).locked());
    QVERIFY(fondo.box(slot[3])->ComboMemory->isEnabled());
}

// Demo mode: the four demo amplifiers go to standby and back, nothing is sent.
void GroupNetTest::groupActionsInDemoMode() {
    AppFixture app(StartChoice::Demo);
    TFormFondo& fondo = *app.fondo;
    QVERIFY(fondo.registry().demo());
    fondo.setGroupSelection({0, 1, 2, 3});
    for (int i = 0; i < 4; ++i)
        fondo.registry().slot(i).status.setStandbyByte(0);
    clickRunAndWait(app, fondo.BGroupStandby, 1);
    QCOMPARE(app.dialogs.shown[0],
             QStringLiteral("Standby: 4 of 4 amplifiers done.\nSucceeded: 1, 2, 3, 4"));
    for (int i = 0; i < 4; ++i)
        QVERIFY(fondo.registry().slot(i).status.standby());
    QTest::keyClicks(fondo.EditGroupMemory, QStringLiteral("7"));
    clickRunAndWait(app, fondo.BGroupRecall, 2);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(int(fondo.registry().slot(i).currentMemory), 6);
        QCOMPARE(fondo.box(i)->ComboMemory->currentIndex(), 6);
    }
}

} // namespace amp::test

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("AMP_TIME_SCALE")) qputenv("AMP_TIME_SCALE", "0.25");
    QApplication app(argc, argv);
    amp::test::GroupNetTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "GroupNetTest.moc"
