// ampdesk's start-up against misbehaving amplifiers: duplicated, late, lost and missing
// replies. After the start-up every box that shows an amplifier shows exactly the simulator's
// state (name, current memory, lock, the 64 memory names, the current memory's settings); an
// amplifier that never reported its state shows as not read and is named in one message.
// The same holds when all amplifiers are read at once (--fast-scan, up to 32 of them), where
// the simulator's record must also show every amplifier's frames at least 50 ms apart.
// Each run prints one row of the fault table (fault, start-up time, messages, result).
#include "AppFixture.h"
#include "DefaultRecord.h"
#include "LibraryFile.h"
#include "QtSupport.h"
#include "TextBridge.h"
#include "Timing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QtTest>
#include <cmath>

namespace amp::test {

namespace {

// Amplifier n's memories, each with a name of its own, so that a name stored one pair off
// or for the wrong amplifier shows.
MemoryBank namedBank(int amp) {
    MemoryBank bank;
    for (int m = 0; m < MemoryBank::kRecords; ++m) {
        MemoryImage& r = bank.records[static_cast<std::size_t>(m)];
        r = defaultRecord();
        r.setName("A" + std::to_string(amp) + " memory " + std::to_string(m + 1));
        r.bytes[100] = static_cast<std::uint8_t>(amp * 64 + m); // settings differ too
    }
    return bank;
}

// A delay as long at this run's time scale as `ms` is at full scale.
std::string scaled(int ms) {
    return std::to_string(static_cast<int>(std::lround(ms * timeScale())));
}

struct Shown {
    int amp = 0; // simulator amplifier number, 1..32
    bool read = false;
};

// The two command frames to one amplifier closest in time: milliseconds apart and which.
struct Closest {
    double ms = 1e9;
    QString frames;
};
Closest closestFrames(const std::vector<Recorded>& record, int amp) {
    Closest closest;
    const Recorded* last = nullptr;
    for (const Recorded& r : record) {
        if (r.amp != amp || r.localPort != 2861 || r.bytes.size() != 64) continue;
        if (last != nullptr && (r.seconds - last->seconds) * 1000.0 < closest.ms) {
            closest.ms = (r.seconds - last->seconds) * 1000.0;
            closest.frames = QStringLiteral("amplifier %1: %2 ms between kind %3 code %4 at %5 s "
                                            "and kind %6 code %7")
                                 .arg(amp)
                                 .arg(closest.ms)
                                 .arg(last->kind())
                                 .arg(last->code())
                                 .arg(last->seconds)
                                 .arg(r.kind())
                                 .arg(r.code());
        }
        last = &r;
    }
    return closest;
}

} // namespace

class StartUpFaultNetTest : public QObject {
    Q_OBJECT
private slots:
    void everyBoxEqualsTheAmplifier_data();
    void everyBoxEqualsTheAmplifier();
};

void StartUpFaultNetTest::everyBoxEqualsTheAmplifier_data() {
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<int>("unreadAmp"); // 0: every amplifier answers
    QTest::addColumn<int>("amps");
    QTest::addColumn<bool>("fastScan");
    // Every reply on the command port padded with zeros to 64 bytes, as many firmwares send.
    QTest::addColumn<bool>("padded");
    // The current memory's settings cannot be read (replies later than the read's two
    // time-outs, or failing their check four times): named in the one message instead.
    QTest::addColumn<bool>("currentFlagged");
    QTest::newRow("none") << QStringList{} << 0 << 4 << false << false << false;
    QTest::newRow("2:duplicate-replies")
        << QStringList{QStringLiteral("2:duplicate-replies")} << 0 << 4 << false << false << false;
    QTest::newRow("all:duplicate-replies") << QStringList{QStringLiteral("all:duplicate-replies")}
                                           << 0 << 4 << false << false << false;
    QTest::newRow("2:late-replies=3000")
        << QStringList{QString::fromStdString("2:late-replies=" + scaled(3000))} << 0 << 4 << false
        << false << false;
    QTest::newRow("all:lose-replies=1")
        << QStringList{QStringLiteral("all:lose-replies=1")} << 0 << 4 << false << false << false;
    QTest::newRow("3:silent") << QStringList{QStringLiteral("3:silent")} << 3 << 4 << false << false
                              << false;
    QTest::newRow("3:lose-replies=2")
        << QStringList{QStringLiteral("3:lose-replies=2")} << 3 << 4 << false << false << false;
    // Read at once. The losses are drawn per amplifier from a fixed seed, and each amplifier
    // is asked the same frames in the same order every run, so the row loses the same replies
    // every time (none of them twice in a row).
    QTest::newRow("fast 32") << QStringList{} << 0 << 32 << true << false << false;
    QTest::newRow("fast 32: lose-fraction, duplicate-replies")
        << QStringList{QStringLiteral("3-5:lose-fraction=0.05"),
                       QStringLiteral("10-12:duplicate-replies"),
                       QStringLiteral("20:late-replies=") + QString::fromStdString(scaled(30))}
        << 0 << 32 << true << false << false;
    QTest::newRow("fast 4: 3:silent")
        << QStringList{QStringLiteral("3:silent")} << 3 << 4 << true << false << false;
    // Padded replies: read by what they hold, not by their length.
    QTest::newRow("padded") << QStringList{} << 0 << 4 << false << true << false;
    QTest::newRow("padded: all:duplicate-replies, 2:late-replies=3000")
        << QStringList{QStringLiteral("all:duplicate-replies"),
                       QString::fromStdString("2:late-replies=" + scaled(3000))}
        << 0 << 4 << false << true << false;
    QTest::newRow("padded: 3:lose-replies=2")
        << QStringList{QStringLiteral("3:lose-replies=2")} << 3 << 4 << false << true << false;
    QTest::newRow("fast 32 padded: lose-fraction, duplicate-replies")
        << QStringList{QStringLiteral("3-5:lose-fraction=0.05"),
                       QStringLiteral("10-12:duplicate-replies"),
                       QStringLiteral("20:late-replies=") + QString::fromStdString(scaled(30))}
        << 0 << 32 << true << true << false;
    // Every current memory fails its check four times: one message for all, no dialog each.
    QTest::newRow("all:bad-crc-reads=4")
        << QStringList{QStringLiteral("all:bad-crc-reads=4")} << 0 << 4 << false << false << true;
    QTest::newRow("fast 32: all:bad-crc-reads=4")
        << QStringList{QStringLiteral("all:bad-crc-reads=4")} << 0 << 32 << true << true << true;
    // Replies later than their time-outs (run at a small time scale: see tests/app/CMake).
    QTest::newRow("late 4500") << QStringList{QString::fromStdString("all:late-replies=" +
                                                                     scaled(4500))}
                               << 0 << 2 << false << false << true;
    QTest::newRow("late 6000 duplicated padded")
        << QStringList{QString::fromStdString("all:late-replies=" + scaled(6000)),
                       QStringLiteral("all:duplicate-replies")}
        << 0 << 2 << false << true << true;
    QTest::newRow("fast 32 late 4500 padded")
        << QStringList{QString::fromStdString("all:late-replies=" + scaled(4500))} << 0 << 32
        << true << true << true;
    QTest::newRow("fast 32 late 6000 duplicated")
        << QStringList{QString::fromStdString("all:late-replies=" + scaled(6000)),
                       QStringLiteral("all:duplicate-replies")}
        << 0 << 32 << true << false << true;
}

void StartUpFaultNetTest::everyBoxEqualsTheAmplifier() {
    QFETCH(QStringList, faults);
    QFETCH(int, unreadAmp);
    QFETCH(int, amps);
    QFETCH(bool, fastScan);
    QFETCH(bool, padded);
    QFETCH(bool, currentFlagged);
    // Every request of a late row is asked twice and waited for: minutes at full time.
    if (QString::fromLatin1(QTest::currentDataTag()).contains(QStringLiteral("late ")) &&
        timeScale() > 0.15)
        QSKIP("late rows run at AMP_TIME_SCALE=0.1");
    const int kAmps = amps;
    TempDir dir;
    std::vector<std::string> args{"--amps", std::to_string(kAmps), "--models", "7,6,5,7"};
    const char* const settings[] = {"2:memory=5,lock=locked,password=ABCDEFGH",
                                    "3:memory=63,name=Stage left", "4:memory=1"};
    for (int amp = 2; amp <= std::min(kAmps, 4); ++amp)
        args.insert(args.end(), {"--amp", settings[amp - 2]});
    for (int amp = 1; amp <= kAmps; ++amp) {
        const std::string file = dir.path().string() + "/amp" + std::to_string(amp) + ".lbr";
        QVERIFY(writeLibraryFile(file, namedBank(amp)));
        args.insert(args.end(), {"--amp", std::to_string(amp) + ":library=" + file});
    }
    for (const QString& f : faults)
        args.insert(args.end(), {"--fault", f.toStdString()});
    if (padded) args.insert(args.end(), {"--amp", "all:reply-size=64"});
    SimProcess sim(windowSimArgs(args));
    QVERIFY(sim.ready());

    QElapsedTimer clock;
    clock.start();
    AppFixture app(StartChoice::NewScene, false, {}, fastScan);
    const qint64 startUpMs = clock.elapsed();
    QVERIFY(sim.dumpState());

    const AmpRegistry& registry = app.fondo->registry();
    QCOMPARE(registry.count(), kAmps);
    std::vector<Shown> shown;
    for (int i = 0; i < kAmps; ++i) {
        const AmpSlot& s = registry.slot(i);
        const int amp = std::stoi(s.ipAddress.substr(s.ipAddress.rfind('.') + 1)) - 1;
        shown.push_back({amp, s.statusRead});
        AmpBox* box = app.box(i);
        QVERIFY(box);
        if (amp == unreadAmp) {
            // Not a normal box: dimmed, "Not Read", disabled.
            QVERIFY(!s.statusRead);
            QVERIFY(!box->isEnabled());
            QVERIFY(box->Labalive->isVisibleTo(box));
            QCOMPARE(box->Labalive->text(), QStringLiteral("Not Read"));
            continue;
        }
        QVERIFY2(s.statusRead, qPrintable(QString::number(amp)));
        QFile json(QString::fromStdString(sim.ampFile(amp, "json")));
        QVERIFY(json.open(QIODevice::ReadOnly));
        const QJsonObject want = QJsonDocument::fromJson(json.readAll()).object();
        QFile lbr(QString::fromStdString(sim.ampFile(amp, "lbr")));
        QVERIFY(lbr.open(QIODevice::ReadOnly));
        const QByteArray library = lbr.readAll();
        QCOMPARE(library.size(), qsizetype(MemoryBank::kSize));

        const int current = want.value(QStringLiteral("currentMemory")).toInt();
        QCOMPARE(int(s.currentMemory), current);
        QCOMPARE(box->ComboMemory->currentIndex(), current);
        QCOMPARE(s.locked(), want.value(QStringLiteral("lock")).toInt() == kLockLocked);
        QCOMPARE(box->ImLock->property("imageIndex").toInt(), s.locked() ? 1 : 0);
        QCOMPARE(QString::fromLatin1(reinterpret_cast<const char*>(s.password.data()), 8),
                 want.value(QStringLiteral("password")).toString().left(8));
        QCOMPARE(box->LabelNombre->text(), want.value(QStringLiteral("name")).toString());
        QVERIFY(box->isEnabled());
        for (int m = 0; m < MemoryBank::kRecords; ++m) {
            MemoryImage inAmp;
            std::memcpy(inAmp.bytes.data(), library.constData() + m * MemoryImage::kSize,
                        MemoryImage::kSize);
            const QString where = QStringLiteral("amplifier %1 memory %2").arg(amp).arg(m + 1);
            QVERIFY2(registry.record(i, m).name() == inAmp.name(), qPrintable(where));
            if (m == current && !currentFlagged)
                QVERIFY2(registry.record(i, m) == inAmp, qPrintable(where));
        }
    }

    // One message at most, naming the amplifier that did not answer; nothing asked of it after
    // its identity (twice).
    if (currentFlagged) {
        // One message naming every amplifier whose current memory could not be read.
        QCOMPARE(app.dialogs.shown.size(), 1);
        for (int amp = 1; amp <= kAmps; ++amp)
            QVERIFY2(app.dialogs.shown[0].contains(
                         QStringLiteral("Amplifier %1 (IP: 127.0.0.%2) answered in part: current "
                                        "memory's settings not read.")
                             .arg(amp)
                             .arg(amp + 1)),
                     qPrintable(app.dialogs.shown[0]));
    } else if (unreadAmp == 0) {
        QCOMPARE(app.dialogs.shown, QStringList{});
    } else {
        QCOMPARE(app.dialogs.shown.size(), 1);
        QVERIFY(app.dialogs.shown[0].contains(
            QStringLiteral("Amplifier %1 (IP: 127.0.0.%2) is not responding")
                .arg(unreadAmp)
                .arg(unreadAmp + 1)));
        int identities = 0, others = 0;
        for (const Recorded& r : sim.received()) {
            if (r.amp != unreadAmp || r.localPort != 2861) continue;
            if (r.isCommand(12))
                ++identities;
            else if (r.isCommand(6) || r.isCommand(28) || r.isCommand(39) || r.kind() == 16)
                ++others;
        }
        QCOMPARE(identities, 2);
        QCOMPARE(others, 0);
    }
    if (!fastScan) {
        // The overlay counts the amplifiers and, for each one that answered, its name pairs.
        for (int i = 0; i < kAmps; ++i) {
            const auto text = [&](int pairs) {
                return QStringLiteral("amplifier %1 of %2, names %3/32")
                    .arg(i + 1)
                    .arg(kAmps)
                    .arg(pairs);
            };
            QVERIFY(app.hudTexts.contains(text(0)));
            QCOMPARE(app.hudTexts.contains(text(32)),
                     shown[static_cast<std::size_t>(i)].amp != unreadAmp);
        }
    }
    if (fastScan) {
        // The overlay counts the amplifiers read, and the window shows as many boxes filled in
        // each time; the silent amplifier, given up last, stays "Not Read".
        for (int k = 0; k <= kAmps; ++k) {
            const qsizetype at =
                app.hudTexts.indexOf(QStringLiteral("amplifiers read: %1 of %2").arg(k).arg(kAmps));
            QVERIFY2(at >= 0, qPrintable(QString::number(k)));
            QCOMPARE(app.boxesShownAtText[at], unreadAmp > 0 && k == kAmps ? k - 1 : k);
        }
        // Side by side: the last amplifier's identity went out before the first one's names
        // were all asked for; and no amplifier got two frames less than 50 ms apart.
        const std::vector<Recorded> record = sim.received();
        double lastIdentity = 0.0, firstAmpLastName = 0.0;
        for (const Recorded& r : record) {
            if (r.amp == kAmps && r.isCommand(12) && lastIdentity == 0.0) lastIdentity = r.seconds;
            if (r.amp == 1 && r.isCommand(39)) firstAmpLastName = r.seconds;
        }
        QVERIFY(lastIdentity > 0.0 && lastIdentity < firstAmpLastName);
        for (int amp = 1; amp <= kAmps; ++amp) {
            const Closest closest = closestFrames(record, amp);
            QVERIFY2(closest.ms >= 50.0 * timeScale(), qPrintable(closest.frames));
        }
    }
    qInfo("fault table: %-26s start-up %6lld ms (time scale %.2f), %lld message(s), %s",
          qPrintable(QString::fromLatin1(QTest::currentDataTag())),
          static_cast<long long>(startUpMs), timeScale(),
          static_cast<long long>(app.dialogs.shown.size()),
          unreadAmp == 0 ? "every box equals the amplifier"
                         : "answering amplifiers equal, the silent one shown as Not Read");
}

} // namespace amp::test

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("AMP_TIME_SCALE")) qputenv("AMP_TIME_SCALE", "0.25");
    QApplication app(argc, argv);
    amp::test::StartUpFaultNetTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "StartUpFaultNetTest.moc"
