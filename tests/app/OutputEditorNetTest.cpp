// The output editor against the simulator: entries typed into the named fields and ended with
// Enter, switches and selectors used as a user does, asserted on the frames the simulated
// amplifier received and on the memory it holds afterwards.
#include "EditorNetSupport.h"
#include "Input.h"
#include "MemoryImage.h"
#include "Out.h"
#include "QtSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace amp::test {

namespace {

// A marker after which everything the window sent has arrived: Enter in the level field sends
// SetOutputLevel even when nothing changes.
QByteArray marker(Live& live) {
    const std::size_t from = live.sim().received().size();
    enter(live.widget<QLineEdit>("MaskEditlevel"), live.widget<QLineEdit>("MaskEditlevel")->text());
    if (!live.waitFor(from, 1)) return {};
    return parameterChanges(live.sim(), from).last();
}

} // namespace

class OutputEditorNetTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void entriesReachTheAmplifier_data();
    void entriesReachTheAmplifier();
    void theAmplifierHoldsTheChanges();
    void selectorsAndSwitchesSend();
    void bypassBurstStaysIntactWhenAnEntryLandsInIt();
    void lockedPresetIsCoveredButChannelsStayUsable();
    void eqAndChannelClipboards();
    void twoChannelModelHidesOutputs3And4();
    void lockedAmplifierHidesTheEditors();
    void demoModeSendsNothing();

private:
    std::unique_ptr<Live> live_;
};

void OutputEditorNetTest::initTestCase() {
    live_ = std::make_unique<Live>();
    QVERIFY(live_->start({"--amps", "2", "--models", "7,6"}));
    QCOMPARE(live_->device->size(), QSize(1335, 592));
    QVERIFY(live_->device->windowTitle().startsWith(
        QStringLiteral("Model: Tavik DSP  >  IP: 127.0.0.2")));
    // A band takes a gain only once it is of a type that uses one.
    QVERIFY(!live_->widget<QLineEdit>("eqeditg03")->isEnabled());
    const std::size_t from = live_->sim().received().size();
    QVERIFY(choose(live_->widget<QComboBox>("eqcombo03"), 1)); // "PEQ"
    QVERIFY(live_->waitFor(from, 1));
    QVERIFY(matches(parameterChanges(live_->sim(), from)[0],
                    hexFrame("04 00 07 04 00 03 0000 F401 4600 01 00")));
    QTRY_VERIFY(live_->widget<QLineEdit>("eqeditg03")->isEnabled());
}

void OutputEditorNetTest::entriesReachTheAmplifier_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("frame"); // empty: nothing is sent
    QTest::addColumn<QString>("shown");

    // The rows run in order on one amplifier, so each starts from what the rows before left.
    QTest::newRow("level") << "MaskEditlevel"
                           << "12" << hexFrame("04 00 07 08 00 7800 00 01") << "12.0";
    QTest::newRow("level refused, still sent")
        << "MaskEditlevel"
        << "12.1" << hexFrame("04 00 07 08 00 7800 00 01") << "12.0";
    QTest::newRow("level truncated") << "MaskEditlevel"
                                     << "11.97" << hexFrame("04 00 07 08 00 7700 00 01") << "11.9";
    QTest::newRow("gain") << "eqeditg03"
                          << "6" << hexFrame("04 00 07 04 00 03 3C00 F401 4600 01 00") << "6.0";
    QTest::newRow("gain no number") << "eqeditg03"
                                    << "abc" << QByteArray() << "6.0";
    QTest::newRow("high-pass") << "EditHPfrec"
                               << "24000" << hexFrame("04 00 07 06 00 00 C05D 00 01 03") << "24000";
    QTest::newRow("high-pass not wrapped") << "EditHPfrec"
                                           << "65546" << QByteArray() << "24000";
    QTest::newRow("attack refused") << "Editattack"
                                    << "0.05" << QByteArray() << "30.0";
    QTest::newRow("attack no number") << "Editattack"
                                      << "fast" << QByteArray() << "30.00";
    QTest::newRow("q") << "eqeditq01"
                       << "0.29" << hexFrame("04 00 07 04 00 01 0000 6400 1D00 00 00") << "0.29";
    QTest::newRow("dyn threshold refused, band still sent")
        << "Editdyn2ht"
        << "22.1" << hexFrame("04 00 07 0F 00 01 0000 0000 0A00 0A00 E803 F401") << "22.0";
    QTest::newRow("dyn frequency")
        << "Editdyn1f"
        << "100" << hexFrame("04 00 07 0F 00 00 0000 0000 0A00 0A00 6400 F401") << "100";
    QTest::newRow("dyn low level")
        << "Editdyn3ll"
        << "-70" << hexFrame("04 00 07 0F 00 02 0000 44FD 0A00 0A00 A00F F401") << "-70.0";
    QTest::newRow("delay") << "MaskEditdelay"
                           << "10" << hexFrame("04 00 07 05 00 E0010000 03") << "10.00";
    QTest::newRow("delay no number") << "MaskEditdelay"
                                     << "later" << QByteArray() << "10.00";
}

void OutputEditorNetTest::entriesReachTheAmplifier() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QByteArray, frame);
    QFETCH(QString, shown);
    Live& live = *live_;
    auto* edit = live.device->findChild<QLineEdit*>(field);
    QVERIFY(edit);
    const std::size_t from = live.sim().received().size();
    enter(edit, text);
    QCOMPARE(edit->text(), shown);
    const QByteArray mark = marker(live);
    QVERIFY(!mark.isEmpty());
    const QList<QByteArray> sent = parameterChanges(live.sim(), from);
    QCOMPARE(sent.size(), frame.isEmpty() ? 1 : 2);
    if (!frame.isEmpty()) QVERIFY2(matches(sent[0], frame), sent[0].toHex(' ').constData());
}

// The simulator applied every change to its current memory.
void OutputEditorNetTest::theAmplifierHoldsTheChanges() {
    QVERIFY(live_->sim().dumpState());
    QFile file(QString::fromStdString(live_->sim().ampFile(1, "lbr")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray lbr = file.readAll();
    QCOMPARE(lbr.size(), 65536);
    const QByteArray& rec = lbr; // current memory 0
    const auto s16 = [&](int at) {
        return static_cast<qint16>(static_cast<quint8>(rec[at]) |
                                   (static_cast<quint8>(rec[at + 1]) << 8));
    };
    const int out = MemoryImage::kOutput;
    QCOMPARE(s16(out + 6), 119);            // level
    QCOMPARE(s16(out + 16), 24000);         // high-pass frequency (as unsigned)
    QCOMPARE(s16(out + 22 + 24), 60);       // band 3 gain
    QCOMPARE(s16(out + 22 + 8 + 4), 29);    // band 1 Q
    QCOMPARE(s16(out + 94 + 8), 100);       // dynamic band 0 frequency
    QCOMPARE(s16(out + 94 + 24 + 2), -700); // dynamic band 2 low level
    QCOMPARE(s16(out), 480);                // delay
    // And the window's record says the same.
    const MemoryImage& mine = live_->app->fondo->registry().selectedRecord();
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(mine.bytes.data()) + out, 4 * 150),
             rec.mid(out, 4 * 150));
}

void OutputEditorNetTest::selectorsAndSwitchesSend() {
    Live& live = *live_;
    std::size_t from = live.sim().received().size();
    QTest::mouseClick(live.widget<QCheckBox>("SwitchHP"), Qt::LeftButton);
    QVERIFY(choose(live.widget<QComboBox>("ComboHPslope"), 4)); // "48dB"
    QVERIFY(choose(live.widget<QComboBox>("ComboZ"), 2));       // "8 Ohm"
    QTest::mouseClick(live.widget<QCheckBox>("SwitchLimiter"), Qt::LeftButton);
    QTest::mouseClick(live.widget<QCheckBox>("SwitchDynEqByp"), Qt::LeftButton);
    QTest::mouseClick(live.widget<QCheckBox>("SwitchFase"), Qt::LeftButton);
    QVERIFY(live.waitFor(from, 6));
    const QList<QByteArray> sent = parameterChanges(live.sim(), from);
    QCOMPARE(sent.size(), 6);
    QVERIFY(matches(sent[0], hexFrame("04 00 07 06 00 00 C05D 00 01 01")));
    QVERIFY(matches(sent[1], hexFrame("04 00 07 06 00 00 C05D 00 04 01")));
    QVERIFY(matches(sent[2], hexFrame("04 00 07 10 00 02")));
    QVERIFY(matches(sent[3], hexFrame("04 00 07 07 00 00 9EFF 03")));
    QVERIFY(matches(sent[4], hexFrame("04 00 07 0D 00 01")));
    QVERIFY(matches(sent[5], hexFrame("04 00 07 08 00 7700 01 01")));
    // The power follows the impedance: 11.2 dBu + 11.9 dB into 8 Ohm.
    QCOMPARE(live.widget<QLineEdit>("EditPower")->text(), QStringLiteral("26150"));
    // The delay unit changes the text only.
    from = live.sim().received().size();
    QVERIFY(choose(live.widget<QComboBox>("Combodelay"), 3)); // "Samples"
    QTRY_COMPARE(live.widget<QLineEdit>("MaskEditdelay")->text(), QStringLiteral("480"));
    const QByteArray mark = marker(live);
    QVERIFY(!mark.isEmpty());
    QCOMPARE(parameterChanges(live.sim(), from).size(), 1);
}

// The PEQ bypass goes out as eight band frames, each built just before it is sent; an entry
// made during the burst's pauses goes out whole between them.
void OutputEditorNetTest::bypassBurstStaysIntactWhenAnEntryLandsInIt() {
    Live& live = *live_;
    const std::size_t from = live.sim().received().size();
    bool injected = false;
    QTimer poll;
    poll.setInterval(2);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (injected || parameterChanges(live.sim(), from).size() < 3) return;
        injected = true;
        enter(live.widget<QLineEdit>("eqeditg03"), QStringLiteral("-3"));
    });
    poll.start();
    QTest::mouseClick(live.widget<QCheckBox>("SwitchPEQ"), Qt::LeftButton);
    poll.stop();
    QVERIFY(injected); // the entry ran inside the burst's pauses
    QVERIFY(live.waitFor(from, 9));
    const QList<QByteArray> sent = parameterChanges(live.sim(), from);
    QCOMPARE(sent.size(), 9);
    QList<int> bands;
    for (const QByteArray& f : sent) {
        QCOMPARE(f.size(), 64);
        QVERIFY(f.startsWith(hexFrame("04 00 07 04 00")));
        QCOMPARE(static_cast<int>(f[13]), 1); // every frame carries the bypass
        bands.append(f[5]);
    }
    // The burst's eight frames in band order, with the entry's band-3 frame somewhere between.
    bool burstInOrder = false;
    for (qsizetype i = 0; i < bands.size(); ++i) {
        if (bands[i] != 3) continue;
        QList<int> rest = bands;
        rest.removeAt(i);
        burstInOrder = burstInOrder || rest == QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
    }
    QVERIFY2(burstInOrder, qPrintable(QString::number(bands.size())));
    // The later band-3 frame was built after the entry: it carries the new gain whole.
    const qsizetype last = bands.lastIndexOf(3);
    QVERIFY(sent[last].startsWith(hexFrame("04 00 07 04 00 03 E2FF F401 4600 01 01")));
}

void OutputEditorNetTest::lockedPresetIsCoveredButChannelsStayUsable() {
    Live& live = *live_;
    MemoryImage& record = live.app->fondo->registry().selectedRecord();
    record.bytes[MemoryImage::kOutput + 150 * 2 + 147] = 0; // output 3's preset locked
    QTest::mouseClick(live.widget<QPushButton>("SBChan3"), Qt::LeftButton);
    QCOMPARE(live.device->selectedOutput(), 2);
    QVERIFY(live.widget<QWidget>("Tapa")->isVisible());
    QVERIFY(!live.widget<QLineEdit>("MaskEditlevel")->isEnabled());
    QVERIFY(live.widget<ChannelMarker>("CSBChan3")->opaque());
    QVERIFY(!live.widget<ChannelMarker>("CSBChan1")->opaque());
    QTest::mouseClick(live.widget<QPushButton>("SBChan1"), Qt::LeftButton);
    QCOMPARE(live.device->selectedOutput(), 0);
    QVERIFY(!live.widget<QWidget>("Tapa")->isVisible());
    QVERIFY(live.widget<QLineEdit>("MaskEditlevel")->isEnabled());
}

void OutputEditorNetTest::eqAndChannelClipboards() {
    Live& live = *live_;
    ScriptedDialogs& dialogs = live.app->dialogs;
    QTest::mouseClick(live.widget<QPushButton>("SBChan1"), Qt::LeftButton);
    QTest::mouseClick(live.widget<QPushButton>("Bcopyeq"), Qt::LeftButton);
    QTest::mouseClick(live.widget<QPushButton>("SBChan2"), Qt::LeftButton);
    std::size_t from = live.sim().received().size();
    QTest::mouseClick(live.widget<QPushButton>("Bpasteeq"), Qt::LeftButton);
    QVERIFY(live.waitFor(from, 8));
    QList<QByteArray> sent = parameterChanges(live.sim(), from);
    QCOMPARE(sent.size(), 8);
    for (int b = 0; b < 8; ++b) {
        // Output 2's bands now, with output 1's bypass and its band 3 of -3.0 dB.
        QVERIFY(sent[b].startsWith(hexFrame("04 00 07 04 01")));
        QCOMPARE(static_cast<int>(sent[b][5]), b);
        QCOMPARE(static_cast<int>(sent[b][13]), 1);
    }
    QVERIFY(sent[3].startsWith(hexFrame("04 00 07 04 01 03 E2FF F401 4600 01 01")));
    QVERIFY(live.widget<QCheckBox>("SwitchPEQ")->isChecked());

    // Paste before any clone: the message, and nothing sent.
    from = live.sim().received().size();
    QVERIFY(menuItem(live, "SBChan2", "MPaste"));
    QCOMPARE(dialogs.shown.last(),
             QStringLiteral("The Clipboard is empty. Clone a Channel first. No Copy allowed."));
    QVERIFY(menuItem(live, "SBChan1", "MClone"));
    QVERIFY(menuItem(live, "SBChan4", "MPaste")); // the confirmation is cancelled
    QCOMPARE(dialogs.shown.last(), QStringLiteral("Ready to copy Channel.Please confirm."));
    QVERIFY(!marker(live).isEmpty());
    QCOMPARE(parameterChanges(live.sim(), from).size(), 1); // the marker only

    from = live.sim().received().size();
    dialogs.confirmAnswers << true;
    QVERIFY(menuItem(live, "SBChan4", "MPaste"));
    QVERIFY(live.waitFor(from, 23));
    sent = parameterChanges(live.sim(), from);
    QCOMPARE(sent.size(), 23);
    const char* heads[] = {"04 00 07 08 03",    "04 00 07 05 03",    "04 00 07 06 03 01",
                           "04 00 07 06 03 00", "04 00 07 07 03 00", "04 00 07 07 03 05",
                           "04 00 07 07 03 06"};
    for (int k = 0; k < 7; ++k)
        QVERIFY2(sent[k].startsWith(hexFrame(heads[k])), heads[k]);
    for (int b = 0; b < 8; ++b) {
        QVERIFY(sent[7 + b].startsWith(hexFrame("04 00 07 04 03")));
        QCOMPARE(static_cast<int>(sent[7 + b][5]), b);
        QVERIFY(sent[15 + b].startsWith(hexFrame("04 00 07 0E 03")));
        QCOMPARE(static_cast<int>(sent[15 + b][5]), b);
    }
    // Output 1's level (11.9 dB, inverted) and delay (480 samples) reached output 4.
    QVERIFY(sent[0].startsWith(hexFrame("04 00 07 08 03 7700 01 01")));
    QVERIFY(sent[1].startsWith(hexFrame("04 00 07 05 03 E0010000 03")));
}

void OutputEditorNetTest::twoChannelModelHidesOutputs3And4() {
    Live& live = *live_;
    QTest::mouseClick(live.widget<QPushButton>("SBChan2"), Qt::LeftButton);
    QTest::mouseClick(live.app->box(1)->ledSel, Qt::LeftButton);
    QTRY_COMPARE(live.app->fondo->registry().selected(), 1);
    QVERIFY(live.device->windowTitle().startsWith(QStringLiteral("Model: Quenz DSP")));
    QCOMPARE(live.device->selectedOutput(), 0); // back to the first output
    QVERIFY(live.widget<QPushButton>("SBChan2")->isVisible());
    QVERIFY(!live.widget<QPushButton>("SBChan3")->isVisible());
    QVERIFY(!live.widget<QPushButton>("SBChan4")->isVisible());
    QVERIFY(!live.widget<QWidget>("CSBChan4")->isVisible());
    // Changes now go to the second amplifier.
    const std::size_t from = live.sim().received().size();
    enter(live.widget<QLineEdit>("MaskEditlevel"), QStringLiteral("-3"));
    QVERIFY(live.waitFor(from, 1));
    bool toSecond = false;
    for (const Recorded& r : since(live.sim(), from))
        if (r.isCommand(7))
            toSecond = r.amp == 2 && qbytes(r.bytes).startsWith(hexFrame("04 00 07 08 00 E2FF"));
    QVERIFY(toSecond);
}

// A locked amplifier (its lock state, not a preset's marker) hides both editors and disables
// their buttons when selected; unlocked again, the buttons work.
void OutputEditorNetTest::lockedAmplifierHidesTheEditors() {
    Live& live = *live_;
    TFormFondo& fondo = *live.app->fondo;
    QTest::mouseClick(fondo.Binputview, Qt::LeftButton);
    QVERIFY(fondo.ampli()->isVisible());
    fondo.registry().slot(1).lockState = kLockLocked;
    QTest::mouseClick(live.app->box(1)->ledSel, Qt::LeftButton);
    QTRY_VERIFY(!live.device->isVisible());
    QVERIFY(!fondo.ampli()->isVisible());
    QVERIFY(!fondo.Boutputview->isEnabled());
    QVERIFY(!fondo.Binputview->isEnabled());
    fondo.registry().slot(1).lockState = kLockUnlocked;
    QTest::mouseClick(live.app->box(1)->ledSel, Qt::LeftButton);
    QTRY_VERIFY(fondo.Boutputview->isEnabled());
    QVERIFY(fondo.Binputview->isEnabled());
    QTest::mouseClick(fondo.Boutputview, Qt::LeftButton);
    QVERIFY(live.device->isVisible());
}

// In demo mode the record changes and nothing reaches the amplifier: after a barrier (markers
// the simulator has taken) its record holds nothing on the command port.
void OutputEditorNetTest::demoModeSendsNothing() {
    live_.reset();
    Live live;
    QVERIFY(live.start({"--amps", "1"}, StartChoice::Demo));
    QVERIFY(live.app->fondo->registry().demo());
    const std::size_t from = live.sim().received().size();
    enter(live.widget<QLineEdit>("MaskEditlevel"), QStringLiteral("-6"));
    QTest::mouseClick(live.widget<QCheckBox>("SwitchPEQ"), Qt::LeftButton);
    QCOMPARE(outputChannel(live.app->fondo->registry().selectedRecord(), 0).level(), -60);
    QVERIFY(live.sim().barrier());
    for (const Recorded& r : since(live.sim(), from))
        QVERIFY(r.localPort != 2861);
}

} // namespace amp::test

int main(int argc, char** argv) {
    // Pauses and the discovery window at a quarter of their length.
    if (!qEnvironmentVariableIsSet("AMP_TIME_SCALE")) qputenv("AMP_TIME_SCALE", "0.25");
    QApplication app(argc, argv);
    amp::test::OutputEditorNetTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "OutputEditorNetTest.moc"
