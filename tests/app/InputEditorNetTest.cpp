// The input editor against the simulator: input entries, the test generator, the EQ clipboard
// from an output into an input and a channel paste from an input's button menu, asserted on
// the frames the simulated amplifier received and on the memory it holds afterwards.
#include "EditorNetSupport.h"
#include "Input.h"
#include "MemoryImage.h"
#include "ResponseGraphView.h"

namespace amp::test {

namespace {

// The commands with this code received after the first `from` datagrams.
QList<QByteArray> commandsWithCode(const SimProcess& sim, int code, std::size_t from) {
    QList<QByteArray> out;
    for (const Recorded& r : since(sim, from))
        if (r.isCommand(code)) out.append(qbytes(r.bytes));
    return out;
}

constexpr int kGenerator = 36;

} // namespace

class InputEditorNetTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void entriesReachTheAmplifier();
    void generatorFramesFollowTheControls();
    void outputEqPastedIntoAnInputKeepsTheBypass();
    void channelClonedFromInputBPastedOnOutput4();
    void demoEditsStayInTheRecord();

private:
    template <typename W> W* in(const char* name) const {
        return ampli_->findChild<W*>(QLatin1String(name));
    }
    // Waits for `count` generator frames after `from`.
    bool waitForGenerator(std::size_t from, qsizetype count) const {
        return QTest::qWaitFor(
            [&] { return commandsWithCode(live_->sim(), kGenerator, from).size() >= count; },
            kDeadlineMs);
    }

    std::unique_ptr<Live> live_;
    TFormampli* ampli_ = nullptr;
};

void InputEditorNetTest::initTestCase() {
    live_ = std::make_unique<Live>();
    QVERIFY(live_->start({"--amps", "1", "--models", "7"}));
    QTest::mouseClick(live_->app->fondo->Binputview, Qt::LeftButton);
    ampli_ = live_->app->fondo->ampli();
    QVERIFY(ampli_ && ampli_->isVisible());
    QCOMPARE(ampli_->size(), QSize(878, 541));
    QVERIFY(ampli_->windowTitle().endsWith(QStringLiteral(" > INPUT")));
}

void InputEditorNetTest::entriesReachTheAmplifier() {
    Live& live = *live_;
    std::size_t from = live.sim().received().size();
    QVERIFY(choose(in<QComboBox>("eqcombo00"), 1)); // "PEQ"
    enter(in<QLineEdit>("eqeditg00"), QStringLiteral("6"));
    enter(in<QLineEdit>("Editdelayin"), QStringLiteral("300"));
    QCOMPARE(in<QLineEdit>("Editdelayin")->text(), QStringLiteral("247.00"));
    enter(in<QLineEdit>("MaskEditlevel"), QStringLiteral("0.1")); // refused, still sent
    QCOMPARE(in<QLineEdit>("MaskEditlevel")->text(), QStringLiteral("0.0"));
    enter(in<QLineEdit>("MaskEditlevel"), QStringLiteral("-6"));
    enter(in<QLineEdit>("eqeditg00"), QStringLiteral("x")); // nothing sent
    QCOMPARE(in<QLineEdit>("eqeditg00")->text(), QStringLiteral("6.0"));
    QVERIFY(live.waitFor(from, 5));
    QVERIFY(live.sim().barrier());
    const QList<QByteArray> sent = parameterChanges(live.sim(), from);
    QCOMPARE(sent.size(), 5);
    QVERIFY(matches(sent[0], hexFrame("04 00 07 0E 00 00 0000 3200 4600 01 00")));
    QVERIFY(matches(sent[1], hexFrame("04 00 07 0E 00 00 3C00 3200 4600 01 00")));
    QVERIFY(matches(sent[2], hexFrame("04 00 07 11 00 502E0000 03")));
    QVERIFY(sent[3].startsWith(hexFrame("04 00 07 01 00")));
    QCOMPARE(sent[3].mid(9, 8), hexFrame("0000 0000 0000 0000"));
    QCOMPARE(sent[4].mid(9, 8), hexFrame("C4FF 0000 0000 0000"));
    QCOMPARE(sent[3].mid(5, 4), sent[4].mid(5, 4)); // the routing word rides along

    QVERIFY(live.sim().dumpState());
    QFile file(QString::fromStdString(live.sim().ampFile(1, "lbr")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray rec = file.readAll().left(1024);
    QCOMPARE(rec.mid(40, 8), hexFrame("3C00 3200 4600 01 00")); // input A band 0
    QCOMPARE(rec.mid(296, 5), hexFrame("502E0000 03"));         // input A delay
    QCOMPARE(rec.mid(984, 2), hexFrame("C4FF"));                // input A level
}

void InputEditorNetTest::generatorFramesFollowTheControls() {
    Live& live = *live_;
    const std::size_t from = live.sim().received().size();
    QVERIFY(choose(in<QComboBox>("ComboNoise"), 2)); // "Sinewave"
    enter(in<QLineEdit>("EditSine"), QStringLiteral("440"));
    QTest::mouseClick(in<QCheckBox>("CheckNoise"), Qt::LeftButton);
    enter(in<QLineEdit>("EditLevelNoise"), QStringLiteral("-10")); // refused: -100.0, sent
    QCOMPARE(in<QLineEdit>("EditLevelNoise")->text(), QStringLiteral("-100.0"));
    enter(in<QLineEdit>("EditSine"), QStringLiteral("tone")); // no number: 1000, nothing sent
    QCOMPARE(in<QLineEdit>("EditSine")->text(), QStringLiteral("1000"));
    QVERIFY(waitForGenerator(from, 4));
    QVERIFY(live.sim().barrier());
    const QList<QByteArray> sent = commandsWithCode(live.sim(), kGenerator, from);
    QCOMPARE(sent.size(), 4);
    QVERIFY(sent[0].startsWith(hexFrame("04 00 24 00 02 E803")));
    QVERIFY(sent[1].startsWith(hexFrame("04 00 24 00 02 B801")));
    QVERIFY(sent[2].startsWith(hexFrame("04 00 24 01 02 B801")));
    QVERIFY(matches(sent[3], hexFrame("04 00 24 01 02 B801 18FC")));
    // The main window holds what the controls set.
    QVERIFY(live.app->fondo->testGenerator().on);
    QCOMPARE(live.app->fondo->testGenerator().levelTenths, std::int16_t(-1000));

    // A sine text with decimals typed without Enter cannot go out with the switch: reported,
    // nothing sent, the controls back to what the amplifier has (the sine it last got).
    const std::size_t later = live.sim().received().size();
    QLineEdit* sine = in<QLineEdit>("EditSine");
    sine->selectAll();
    QTest::keyClicks(sine, QStringLiteral("12.5"));
    QTest::mouseClick(in<QCheckBox>("CheckNoise"), Qt::LeftButton);
    QCOMPARE(live.app->dialogs.kinds.last(), ScriptedDialogs::Kind::Error);
    QCOMPARE(sine->text(), QStringLiteral("440"));
    QVERIFY(in<QCheckBox>("CheckNoise")->isChecked());
    QVERIFY(live.sim().barrier());
    QCOMPARE(commandsWithCode(live.sim(), kGenerator, later).size(), 0);
    // Selecting the amplifier again still switches the generator off.
    QTest::mouseClick(live.app->box(0)->ledSel, Qt::LeftButton);
    QVERIFY(waitForGenerator(later, 1));
    QVERIFY(commandsWithCode(live.sim(), kGenerator, later)[0].startsWith(hexFrame("04 00 24 00")));
    QTRY_VERIFY(!in<QCheckBox>("CheckNoise")->isChecked());

    // A level louder than the generator may play and a sine it cannot, typed without Enter:
    // the switch sends what Enter would have made of them (-100.0 dB, 1000 Hz), and the
    // fields show it.
    QLineEdit* level = in<QLineEdit>("EditLevelNoise");
    level->selectAll();
    QTest::keyClicks(level, QStringLiteral("6"));
    sine->selectAll();
    QTest::keyClicks(sine, QStringLiteral("70000"));
    const std::size_t typed = live.sim().received().size();
    QTest::mouseClick(in<QCheckBox>("CheckNoise"), Qt::LeftButton);
    QVERIFY(waitForGenerator(typed, 1));
    const QByteArray on = commandsWithCode(live.sim(), kGenerator, typed)[0];
    QCOMPARE(on.mid(3, 1), hexFrame("01"));
    QCOMPARE(on.mid(5, 4), hexFrame("E803 18FC"));
    QCOMPARE(level->text(), QStringLiteral("-100.0"));
    QCOMPARE(sine->text(), QStringLiteral("1000"));
}

void InputEditorNetTest::outputEqPastedIntoAnInputKeepsTheBypass() {
    Live& live = *live_;
    QTest::mouseClick(live.widget<QPushButton>("SBChan1"), Qt::LeftButton);
    QTest::mouseClick(live.widget<QCheckBox>("SwitchPEQ"), Qt::LeftButton); // output 1 bypassed
    QTest::mouseClick(live.widget<QPushButton>("Bcopyeq"), Qt::LeftButton);
    QTest::mouseClick(in<QPushButton>("SBChan2"), Qt::LeftButton);
    QCOMPARE(ampli_->selectedInput(), 1);
    const std::size_t from = live.sim().received().size();
    QTest::mouseClick(in<QPushButton>("Bpasteeq"), Qt::LeftButton);
    QVERIFY(live.waitFor(from, 8));
    const QList<QByteArray> sent = parameterChanges(live.sim(), from);
    QCOMPARE(sent.size(), 8);
    for (int b = 0; b < 8; ++b) {
        QVERIFY(sent[b].startsWith(hexFrame("04 00 07 0E 01")));
        QCOMPARE(static_cast<int>(sent[b][5]), b);
        QCOMPARE(static_cast<int>(sent[b][13]), 1);
    }
    QVERIFY(in<QCheckBox>("SwitchPEQ")->isChecked());
}

void InputEditorNetTest::channelClonedFromInputBPastedOnOutput4() {
    Live& live = *live_;
    live.app->dialogs.confirmAnswers << true;
    QVERIFY(menuItem(live, in<QPushButton>("SBChan2"), "MClone"));
    const std::size_t from = live.sim().received().size();
    QVERIFY(menuItem(live, "SBChan4", "MPaste"));
    QVERIFY(live.waitFor(from, 23));
    const QList<QByteArray> sent = parameterChanges(live.sim(), from);
    QCOMPARE(sent.size(), 23);
    for (const QByteArray& f : sent)
        QCOMPARE(static_cast<int>(f[4]), 3); // every frame for channel 4
    QVERIFY(sent[0].startsWith(hexFrame("04 00 07 08 03")));
    // Input B's bands (pasted from output 1, bypassed) are now input D's.
    QVERIFY(sent[22].startsWith(hexFrame("04 00 07 0E 03 07")));
    QCOMPARE(static_cast<int>(sent[22][13]), 1);
    const MemoryImage& record = live.app->fondo->registry().selectedRecord();
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(record.bytes.data()) + 40 + 64 * 3, 64),
             QByteArray(reinterpret_cast<const char*>(record.bytes.data()) + 40 + 64 * 1, 64));
}

// In demo mode every entry, the generator's controls and a paste change what the window holds
// and nothing reaches the amplifier: after a barrier (markers the simulator has taken) its
// record holds nothing on the command port. The refresh behind Enter leaves the graph to the
// next paint, and the graph shown is then the record's.
void InputEditorNetTest::demoEditsStayInTheRecord() {
    live_.reset();
    Live live;
    QVERIFY(live.start({"--amps", "1"}, StartChoice::Demo));
    QVERIFY(live.app->fondo->registry().demo());
    QTest::mouseClick(live.app->fondo->Binputview, Qt::LeftButton);
    ampli_ = live.app->fondo->ampli();
    QVERIFY(ampli_ && ampli_->isVisible());
    auto* graph = in<ResponseGraphView>("PaintBox1");
    QTRY_VERIFY(!graph->drawPending());
    const std::size_t from = live.sim().received().size();

    QVERIFY(choose(in<QComboBox>("eqcombo00"), 1)); // "PEQ"
    enter(in<QLineEdit>("eqeditg00"), QStringLiteral("6"));
    QVERIFY(graph->drawPending());
    QTRY_VERIFY(!graph->drawPending());
    const MemoryImage& record = live.app->fondo->registry().selectedRecord();
    const InputChannelParams inputA = inputChannelParams(record, 0);
    QCOMPARE(inputA.bands[0].gainTenthsDb, 60);
    ResponseGraph expected;
    expected.drawInput(inputA, 0);
    // What the graph painted beneath its handles, labels and switch.
    QCOMPARE(graph->graph().image(), expected.image());

    enter(in<QLineEdit>("Editdelayin"), QStringLiteral("300"));
    QCOMPARE(in<QLineEdit>("Editdelayin")->text(), QStringLiteral("247.00"));
    enter(in<QLineEdit>("MaskEditlevel"), QStringLiteral("-6"));
    const auto bytes = [&](int at, int n) {
        return QByteArray(reinterpret_cast<const char*>(record.bytes.data()) + at, n);
    };
    QCOMPARE(bytes(296, 5), hexFrame("502E0000 03")); // input A delay
    QCOMPARE(bytes(984, 2), hexFrame("C4FF"));        // input A level

    QVERIFY(choose(in<QComboBox>("ComboNoise"), 2)); // "Sinewave"
    enter(in<QLineEdit>("EditSine"), QStringLiteral("440"));
    QTest::mouseClick(in<QCheckBox>("CheckNoise"), Qt::LeftButton);
    enter(in<QLineEdit>("EditLevelNoise"), QStringLiteral("-35.5"));
    const TestGeneratorSettings& generator = live.app->fondo->testGenerator();
    QVERIFY(generator.on);
    QCOMPARE(generator.signal, std::uint8_t(2));
    QCOMPARE(generator.hz, std::uint16_t(440));
    QCOMPARE(generator.levelTenths, std::int16_t(-355));

    QTest::mouseClick(in<QPushButton>("Bcopyeq"), Qt::LeftButton);
    QTest::mouseClick(in<QPushButton>("SBChan2"), Qt::LeftButton);
    QTest::mouseClick(in<QPushButton>("Bpasteeq"), Qt::LeftButton);
    QCOMPARE(inputChannelParams(record, 1), inputA);
    QCOMPARE(in<QLineEdit>("eqeditg00")->text(), QStringLiteral("6.0"));

    QVERIFY(live.sim().barrier());
    for (const Recorded& r : since(live.sim(), from))
        QVERIFY(r.localPort != 2861);
}

} // namespace amp::test

int main(int argc, char** argv) {
    // Pauses and the discovery window at a quarter of their length.
    if (!qEnvironmentVariableIsSet("AMP_TIME_SCALE")) qputenv("AMP_TIME_SCALE", "0.25");
    QApplication app(argc, argv);
    amp::test::InputEditorNetTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "InputEditorNetTest.moc"
