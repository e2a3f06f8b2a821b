// The frames a start-up, a memory change and a close send, as the simulated amplifiers record
// them: the whole ordered list, each frame's bytes to its last non-zero one.
#include "AppFixture.h"
#include "QtSupport.h"

#include <QSignalSpy>
#include <QtTest>
#include <map>

namespace amp::test {

namespace {

// "AMP PORT HEX": the amplifier, the port it arrived on (c commands, m metering) and its bytes
// without trailing zeros.
QString frameText(const Recorded& r) {
    std::size_t end = r.bytes.size();
    while (end > 0 && r.bytes[end - 1] == 0)
        --end;
    const QByteArray bytes(reinterpret_cast<const char*>(r.bytes.data()),
                           static_cast<qsizetype>(end));
    return QStringLiteral("%1 %2 %3")
        .arg(r.amp)
        .arg(r.localPort == 2861 ? QLatin1Char('c') : QLatin1Char('m'))
        .arg(QString::fromLatin1(bytes.toHex()));
}

QStringList texts(const std::vector<Recorded>& records) {
    QStringList out;
    for (const Recorded& r : records)
        out << frameText(r);
    return out;
}

// Each amplifier's frames, in the order it received them.
std::map<int, QStringList> perAmplifier(const std::vector<Recorded>& records) {
    std::map<int, QStringList> out;
    for (const Recorded& r : records)
        out[r.amp] << frameText(r);
    return out;
}

QStringList frames(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts)
        out << QString::fromLatin1(t);
    return out;
}

// The 32 memory-name requests; the first carries no argument byte but the frame's last one.
QStringList names(int amp) {
    QStringList out;
    for (int m = 0; m < 64; m += 2)
        out << QStringLiteral("%1 c 040027%2")
                   .arg(amp)
                   .arg(m == 0 ? QString() : QStringLiteral("%1").arg(m, 2, 16, QLatin1Char('0')));
    return out;
}

const std::vector<std::string> kTwoAmps{"--amps", "2",          "--models", "6,7",
                                        "--amp",  "1:memory=3", "--amp",    "2:memory=5"};

} // namespace

class SessionRecordNetTest : public QObject {
    Q_OBJECT
private slots:
    void startUpSendsTheSameFrames_data();
    void startUpSendsTheSameFrames();
    void memoryChangeSendsTheSameFrames();
    void shutdownEnablesEachChannelOfTheModel_data();
    void shutdownEnablesEachChannelOfTheModel();
};

void SessionRecordNetTest::startUpSendsTheSameFrames_data() {
    QTest::addColumn<bool>("fastScan");
    QTest::addColumn<QStringList>("first");  // the first amplifier's frames
    QTest::addColumn<QStringList>("second"); // the second's
    QTest::addColumn<QStringList>("all");    // every frame in order, when it is fixed
    // Identity, status and name, then the 32 name pairs: the first amplifier, then the second;
    // metering off, the current memories, the first selected, its test generator off at
    // -120 dB, each subscribed (metering port, then its meter index), metering on.
    const QStringList firstTail =
        frames({"1 c 040022", "1 c 100003", "1 c 04000301", "1 c 0400240000e80350fb", "1 m ",
                "1 c 04000d0000e80350fb", "1 c 0400220100e80350fb"});
    const QStringList secondTail = frames(
        {"2 c 040022", "2 c 100005", "2 m ", "2 c 04000d0100e80350fb", "2 c 0400220100e80350fb"});
    const QStringList all =
        frames({"1 c 04000c", "1 c 040006", "1 c 04001c"}) + names(1) +
        frames({"2 c 04000c3e", "2 c 0400063e", "2 c 04001c3e"}) + names(2) +
        frames({"1 c 040022", "2 c 040022", "1 c 100003", "2 c 100005", "1 c 04000301",
                "1 c 0400240000e80350fb", "1 m ", "1 c 04000d0000e80350fb", "2 m ",
                "2 c 04000d0100e80350fb", "1 c 0400220100e80350fb", "2 c 0400220100e80350fb"});
    QTest::newRow("one after the other")
        << false << frames({"1 c 04000c", "1 c 040006", "1 c 04001c"}) + names(1) + firstTail
        << frames({"2 c 04000c3e", "2 c 0400063e", "2 c 04001c3e"}) + names(2) + secondTail << all;
    // Each amplifier: metering off first, its reads, then its current memory; what the two
    // receive interleaves as their replies come.
    QTest::newRow("at once")
        << true
        << frames({"1 c 040022", "1 c 04000c", "1 c 040006", "1 c 04001c"}) + names(1) +
               frames({"1 c 1000033e", "1 c 04000301", "1 c 0400240000e80350fb", "1 m ",
                       "1 c 04000d0000e80350fb", "1 c 0400220100e80350fb"})
        << frames({"2 c 040022", "2 c 04000c", "2 c 040006", "2 c 04001c"}) + names(2) +
               frames({"2 c 1000053e", "2 m ", "2 c 04000d0100e80350fb", "2 c 0400220100e80350fb"})
        << QStringList{};
}

void SessionRecordNetTest::startUpSendsTheSameFrames() {
    QFETCH(bool, fastScan);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QStringList, all);
    SimProcess sim(windowSimArgs(kTwoAmps));
    QVERIFY(sim.ready());
    AppFixture app(StartChoice::NewScene, false, {}, fastScan);
    QVERIFY(app.dialogs.shown.isEmpty());
    QVERIFY(sim.barrier());
    const std::vector<Recorded> record = sim.received();
    std::map<int, QStringList> each = perAmplifier(record);
    QCOMPARE(each[1], first);
    QCOMPARE(each[2], second);
    if (!all.isEmpty()) QCOMPARE(texts(record), all);
}

// A memory chosen in the second box: its read, then its activation, to that amplifier alone
// (both carry what the one command frame still holds from the start-up).
void SessionRecordNetTest::memoryChangeSendsTheSameFrames() {
    SimProcess sim(windowSimArgs(kTwoAmps));
    QVERIFY(sim.ready());
    AppFixture app(StartChoice::NewScene);
    QVERIFY(sim.barrier());
    const std::size_t before = sim.received().size();
    pickWithMouse(app.box(1)->ComboMemory, 9);
    QTRY_COMPARE(int(app.fondo->registry().slot(1).currentMemory), 9);
    QTRY_VERIFY(!app.fondo->link().busy());
    QVERIFY(sim.barrier());
    QStringList commands;
    for (const QString& frame : texts(since(sim, before)))
        if (frame.section(QLatin1Char(' '), 1, 1) == QLatin1String("c")) commands << frame;
    QCOMPARE(commands, frames({"2 c 1000090100e80350fb", "2 c 0400050900e80350fb"}));
    QVERIFY(app.dialogs.shown.isEmpty());
}

void SessionRecordNetTest::shutdownEnablesEachChannelOfTheModel_data() {
    QTest::addColumn<QString>("models");
    QTest::addColumn<QStringList>("expected");
    // The first amplifier's test generator off, both deselected, then every output channel of
    // each one's model enabled.
    const QStringList head =
        frames({"1 c 0400240000e80350fb", "1 c 0400030000e80350fb", "2 c 0400030000e80350fb"});
    const QStringList two1 = frames({"1 c 0400250100e80350fb", "1 c 0400250101e80350fb"});
    const QStringList four1 = frames({"1 c 0400250100e80350fb", "1 c 0400250101e80350fb",
                                      "1 c 0400250102e80350fb", "1 c 0400250103e80350fb"});
    const QStringList two2 = frames({"2 c 0400250100e80350fb", "2 c 0400250101e80350fb"});
    const QStringList four2 = frames({"2 c 0400250100e80350fb", "2 c 0400250101e80350fb",
                                      "2 c 0400250102e80350fb", "2 c 0400250103e80350fb"});
    QTest::newRow("2 and 4 channels") << QStringLiteral("6,7") << head + two1 + four2;
    QTest::newRow("4 and 2 channels") << QStringLiteral("7,5") << head + four1 + two2;
}

void SessionRecordNetTest::shutdownEnablesEachChannelOfTheModel() {
    QFETCH(QString, models);
    QFETCH(QStringList, expected);
    SimProcess sim(windowSimArgs({"--amps", "2", "--models", models.toStdString()}));
    QVERIFY(sim.ready());
    AppFixture app(StartChoice::NewScene);
    QVERIFY(sim.barrier());
    const std::size_t before = sim.received().size();
    QSignalSpy ending(app.fondo.get(), &TFormFondo::applicationEnding);
    app.question.answerInAdvance(CloseChoice::QuitAndDiscard);
    QVERIFY(app.fondo->close());
    QCOMPARE(ending.count(), 1);
    QVERIFY(sim.barrier());
    QCOMPARE(texts(since(sim, before)), expected);
}

} // namespace amp::test

QTEST_MAIN(amp::test::SessionRecordNetTest)
#include "SessionRecordNetTest.moc"
