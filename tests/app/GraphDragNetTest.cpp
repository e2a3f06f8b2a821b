// The handles on the editors' response graphs against the simulator: real mouse drags (press,
// moves, release), wheel notches, double-clicks and arrow keys on the graph, asserted on the
// frames the simulated amplifier received (paced, ending on the final value), on the fields
// and on the memory the amplifier holds; undo and redo of a drag, a paste and a crossover move
// restore the amplifier's bytes exactly.
#include "EditorNetSupport.h"
#include "GraphHandles.h"
#include "Input.h"
#include "MemoryImage.h"
#include "ParameterChange.h"
#include "ResponseGraphView.h"

#include <QElapsedTimer>
#include <QWheelEvent>

namespace amp::test {

namespace {

constexpr int kOutputEqBand = 4;
constexpr int kInputEqBand = 14;
constexpr std::uint8_t kCrossover = 6;

QPoint centreOf(ResponseGraphView* graph, HandleId id) {
    const std::optional<QPointF> c = graph->handleCentre(id);
    return c ? c->toPoint() : QPoint(-100, -100);
}

// Presses on the handle, moves the mouse to `to` in `moves` steps a few milliseconds apart (as
// a hand does, with events flowing between them) and lets go there.
void drag(ResponseGraphView* graph, HandleId id, QPoint to, int moves) {
    const QPoint from = centreOf(graph, id);
    QTest::mousePress(graph, Qt::LeftButton, {}, from);
    for (int i = 1; i <= moves; ++i) {
        QTest::mouseMove(graph, from + (to - from) * i / moves);
        QTest::qWait(3);
    }
    QTest::mouseRelease(graph, Qt::LeftButton, {}, to);
}

void wheel(ResponseGraphView* graph, QPoint at, int notches, Qt::KeyboardModifiers keys = {}) {
    QWheelEvent e(at, graph->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                  keys, Qt::NoScrollPhase, false);
    QApplication::sendEvent(graph, &e);
}

QByteArray recordBytes(const MemoryImage& m) {
    return {reinterpret_cast<const char*>(m.bytes.data()), qsizetype(m.bytes.size())};
}

// The amplifier's current memory (memory 0) from its state dump.
QByteArray amplifierMemory(SimProcess& sim) {
    if (!sim.dumpState()) return {};
    QFile file(QString::fromStdString(sim.ampFile(1, "lbr")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().left(1024);
}

QList<Recorded> commands(const SimProcess& sim, int parameter, std::size_t from) {
    QList<Recorded> out;
    for (const Recorded& r : since(sim, from))
        if (r.isCommand(7) && r.arg(0) == parameter) out.append(r);
    return out;
}

// The head and payload a frame built now from the record would carry: a band message up to
// its bypass byte, a crossover message up to its enable byte (the bytes after a payload carry
// no meaning).
QByteArray expectedFrame(const std::function<void(CommandFrame&)>& build) {
    CommandFrame f;
    build(f);
    f.setKind(FrameKind::Command);
    const std::size_t length = f.span()[3] == kCrossover ? 11 : 14;
    return qbytes({f.span().begin(), f.span().begin() + std::ptrdiff_t(length)});
}

// The editor window has the keyboard, as it has for a user typing into it (a selector's list
// closed offscreen can stay the active window).
bool activate(QWidget* window) {
    window->activateWindow();
    if (QApplication::activeWindow() != window) QApplication::setActiveWindow(window);
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, kDeadlineMs);
}

} // namespace

class GraphDragNetTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void dragSendsPacedFramesEndingOnTheFinalPosition();
    void undoAfterADragRestoresTheAmplifiersBytes();
    void wheelDoubleClickAndCrossoverHandle();
    void anEqPasteIsOneStep();
    void inputGraphArrowKeysAndUndo();
    void historyIsDroppedWhenAnotherMemoryIsChosen();
    void demoDragChangesOnlyTheProgramsCopy();

private:
    ResponseGraphView* graph() const { return live_->widget<ResponseGraphView>("PaintBox1"); }
    const MemoryImage& record() const { return live_->app->fondo->registry().selectedRecord(); }
    // Waits until the last frame with `parameter` since `from` is the one `build` makes now.
    bool lastFrameIs(int parameter, std::size_t from,
                     const std::function<void(CommandFrame&)>& build) const {
        return QTest::qWaitFor(
            [&] {
                const QList<Recorded> sent = commands(live_->sim(), parameter, from);
                return !sent.isEmpty() &&
                       qbytes(sent.last().bytes).startsWith(expectedFrame(build));
            },
            kDeadlineMs);
    }

    std::unique_ptr<Live> live_;
};

void GraphDragNetTest::initTestCase() {
    live_ = std::make_unique<Live>();
    QVERIFY(live_->start({"--amps", "1", "--models", "7"}));
    QTRY_VERIFY(!graph()->drawPending());
    // Band 3 of output 1 becomes a PEQ: its handle takes a gain.
    const std::size_t from = live_->sim().received().size();
    QVERIFY(choose(live_->widget<QComboBox>("eqcombo02"), 1));
    QVERIFY(live_->waitFor(from, 1));
    QCOMPARE(graph()->handles().size(), 10u); // eight bands, high-pass and low-pass
}

void GraphDragNetTest::dragSendsPacedFramesEndingOnTheFinalPosition() {
    Live& live = *live_;
    const HandleId band{HandleKind::Band, 2};
    const QPoint to(int(graph_axis::xOfFrequency(1000)), int(graph_axis::yOfGain(6)));
    const std::size_t from = live.sim().received().size();
    QElapsedTimer took;
    took.start();
    drag(graph(), band, to, 100);
    QVERIFY(lastFrameIs(kOutputEqBand, from,
                        [&](CommandFrame& f) { buildSetOutputEqBand(f, record(), 0, 2); }));
    const qint64 ms = took.elapsed();

    const ConstEqBand b = outputChannel(record(), 0).band(2);
    QVERIFY2(std::abs(b.frequency() - 1000) <= 20, qPrintable(QString::number(b.frequency())));
    QVERIFY2(std::abs(b.gain() - 60) <= 2, qPrintable(QString::number(b.gain())));
    // The fields followed.
    QCOMPARE(live.widget<QLineEdit>("eqeditfrec02")->text(), QString::number(b.frequency()));
    QCOMPARE(live.widget<QLineEdit>("eqeditg02")->text(), QString::number(b.gain() / 10.0, 'f', 1));
    // Paced: at most one frame of the band per 50 ms, so no more than the time allows.
    const QList<Recorded> sent = commands(live.sim(), kOutputEqBand, from);
    QVERIFY2(sent.size() <= ms / 50 + 2,
             qPrintable(QStringLiteral("%1 frames in %2 ms").arg(sent.size()).arg(ms)));
    QVERIFY(sent.size() >= 2);
    for (qsizetype i = 1; i < sent.size(); ++i)
        QVERIFY2(sent[i].seconds - sent[i - 1].seconds >= 0.040,
                 qPrintable(QString::number(sent[i].seconds - sent[i - 1].seconds)));
    // The amplifier holds what the program holds.
    QCOMPARE(amplifierMemory(live.sim()), recordBytes(record()));
}

void GraphDragNetTest::undoAfterADragRestoresTheAmplifiersBytes() {
    Live& live = *live_;
    const QByteArray before = amplifierMemory(live.sim());
    QCOMPARE(before, recordBytes(record()));
    std::size_t from = live.sim().received().size();
    drag(graph(), {HandleKind::Band, 2}, QPoint(200, 250), 30);
    QVERIFY(lastFrameIs(kOutputEqBand, from,
                        [&](CommandFrame& f) { buildSetOutputEqBand(f, record(), 0, 2); }));
    const QByteArray dragged = recordBytes(record());
    QVERIFY(dragged != before);
    QVERIFY(live.widget<QPushButton>("Bundo")->isEnabled());

    // Ctrl+Z while a field has the keyboard: the history's undo, not the field's.
    from = live.sim().received().size();
    QVERIFY(activate(live.device));
    live.widget<QLineEdit>("eqeditq02")->setFocus();
    QTest::keyClick(live.widget<QLineEdit>("eqeditq02"), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(lastFrameIs(kOutputEqBand, from,
                        [&](CommandFrame& f) { buildSetOutputEqBand(f, record(), 0, 2); }));
    QCOMPARE(recordBytes(record()), before);
    QCOMPARE(amplifierMemory(live.sim()), before);
    QCOMPARE(commands(live.sim(), kOutputEqBand, from).size(), 1); // the whole drag: one frame

    from = live.sim().received().size();
    QTest::mouseClick(live.widget<QPushButton>("Bredo"), Qt::LeftButton);
    QVERIFY(lastFrameIs(kOutputEqBand, from,
                        [&](CommandFrame& f) { buildSetOutputEqBand(f, record(), 0, 2); }));
    QCOMPARE(amplifierMemory(live.sim()), dragged);
    QVERIFY(!live.widget<QPushButton>("Bredo")->isEnabled());
}

void GraphDragNetTest::wheelDoubleClickAndCrossoverHandle() {
    Live& live = *live_;
    const QByteArray start = recordBytes(record());
    const HandleId band{HandleKind::Band, 2};
    std::size_t from = live.sim().received().size();
    const std::uint16_t q = outputChannel(record(), 0).band(2).q();
    wheel(graph(), centreOf(graph(), band), 2);
    wheel(graph(), centreOf(graph(), band), -1, Qt::ShiftModifier);
    QTRY_COMPARE(outputChannel(record(), 0).band(2).q(),
                 std::uint16_t(std::lround(std::lround(q * 1.1) * 1.1) - 1));
    QCOMPARE(
        live.widget<QLineEdit>("eqeditq02")->text().replace(QLatin1Char(','), QLatin1Char('.')),
        QString::number(outputChannel(record(), 0).band(2).q() / 100.0, 'f', 2));
    QVERIFY(lastFrameIs(kOutputEqBand, from,
                        [&](CommandFrame& f) { buildSetOutputEqBand(f, record(), 0, 2); }));

    // A double-click bypasses the band; another enables it as the PEQ it was.
    QTest::mouseDClick(graph(), Qt::LeftButton, {}, centreOf(graph(), band));
    QTRY_COMPARE(live.widget<QComboBox>("eqcombo02")->currentIndex(), 0);
    QVERIFY(!live.widget<QLineEdit>("eqeditg02")->isEnabled());
    QVERIFY(lastFrameIs(kOutputEqBand, from,
                        [&](CommandFrame& f) { buildSetOutputEqBand(f, record(), 0, 2); }));
    QTest::mouseDClick(graph(), Qt::LeftButton, {}, centreOf(graph(), band));
    QTRY_COMPARE(live.widget<QComboBox>("eqcombo02")->currentIndex(), 1);

    // The high-pass handle moves the crossover; its field follows.
    from = live.sim().received().size();
    const HandleId highPass{HandleKind::HighPass, 0};
    drag(graph(), highPass, centreOf(graph(), highPass) + QPoint(120, 40), 20);
    QVERIFY(lastFrameIs(kCrossover, from, [&](CommandFrame& f) {
        buildSetCrossover(f, record(), 0, CrossoverFilter::HighPass);
    }));
    const std::uint16_t hp = outputChannel(record(), 0).filterFrequency(CrossoverFilter::HighPass);
    QVERIFY2(hp > 60 && hp < 70, qPrintable(QString::number(hp)));
    QCOMPARE(live.widget<QLineEdit>("EditHPfrec")->text(), QString::number(hp));
    QCOMPARE(amplifierMemory(live.sim()), recordBytes(record()));

    // Five undos: the drag, two double-clicks and two wheel notches' steps.
    QVERIFY(activate(live.device));
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(live.device, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(recordBytes(record()), start);
    QTRY_COMPARE(amplifierMemory(live.sim()), start);
}

void GraphDragNetTest::anEqPasteIsOneStep() {
    Live& live = *live_;
    QTest::mouseClick(live.widget<QPushButton>("Bcopyeq"), Qt::LeftButton);
    QTest::mouseClick(live.widget<QPushButton>("SBChan2"), Qt::LeftButton);
    const QByteArray before = recordBytes(record());
    std::size_t from = live.sim().received().size();
    QTest::mouseClick(live.widget<QPushButton>("Bpasteeq"), Qt::LeftButton);
    QVERIFY(live.waitFor(from, 8));
    QVERIFY(recordBytes(record()) != before);
    from = live.sim().received().size();
    QTest::mouseClick(live.widget<QPushButton>("Bundo"), Qt::LeftButton);
    QVERIFY(live.waitFor(from, 8));
    QCOMPARE(commands(live.sim(), kOutputEqBand, from).size(), 8);
    QCOMPARE(recordBytes(record()), before);
    QCOMPARE(amplifierMemory(live.sim()), before);
    QTest::mouseClick(live.widget<QPushButton>("SBChan1"), Qt::LeftButton);
}

void GraphDragNetTest::inputGraphArrowKeysAndUndo() {
    Live& live = *live_;
    TFormampli* ampli = live.app->fondo->ampli();
    QTest::mouseClick(live.app->fondo->Binputview, Qt::LeftButton);
    QVERIFY(ampli->isVisible());
    auto* in = ampli->findChild<ResponseGraphView*>(QStringLiteral("PaintBox1"));
    QVERIFY(choose(ampli->findChild<QComboBox*>(QStringLiteral("eqcombo04")), 1));
    const QByteArray before = recordBytes(record());
    std::size_t from = live.sim().received().size();
    const HandleId band{HandleKind::Band, 4};
    // A click focuses the handle (and moves nothing); the arrows then step it.
    QTest::mouseClick(in, Qt::LeftButton, {}, centreOf(in, band));
    QCOMPARE(in->focusedHandle(), std::optional<HandleId>(band));
    QTest::keyClick(in, Qt::Key_Up);
    QTest::keyClick(in, Qt::Key_Right);
    QTest::keyClick(in, Qt::Key_Right, Qt::ShiftModifier);
    const ConstEqBand b = inputEq(record(), 0).band(4);
    QCOMPARE(b.gain(), 5);
    QCOMPARE(b.frequency(), 1059 + 1); // a semitone above 1000, then one hertz
    QCOMPARE(ampli->findChild<QLineEdit*>(QStringLiteral("eqeditfrec04"))->text(),
             QStringLiteral("1060"));
    QVERIFY(lastFrameIs(kInputEqBand, from,
                        [&](CommandFrame& f) { buildSetInputEqBand(f, record(), 0, 4); }));
    QCOMPARE(amplifierMemory(live.sim()), recordBytes(record()));
    // The input editor's undo walks the same history back: the three steps, then the type.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(ampli->findChild<QPushButton*>(QStringLiteral("Bundo")), Qt::LeftButton);
    QCOMPARE(inputEq(record(), 0).band(4).type(), 1);
    QVERIFY(activate(ampli));
    QTest::keyClick(ampli, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(inputEq(record(), 0).band(4).type(), 0);
    QVERIFY(recordBytes(record()) != before); // the type came before `before`
    QTRY_COMPARE(amplifierMemory(live.sim()), recordBytes(record()));
}

void GraphDragNetTest::historyIsDroppedWhenAnotherMemoryIsChosen() {
    Live& live = *live_;
    QVERIFY(activate(live.device));
    QTest::keyClick(live.device, Qt::Key_Y, Qt::ControlModifier); // redo the input band type
    QVERIFY(live.widget<QPushButton>("Bundo")->isEnabled());
    QVERIFY(live.widget<QLabel>("LabHistory")->text().isEmpty());
    pickWithMouse(live.app->box(0)->ComboMemory, 3);
    QTRY_COMPARE(live.app->fondo->registry().selectedSlot().currentMemory, 3);
    QTRY_VERIFY(!live.widget<QLabel>("LabHistory")->text().isEmpty());
    QVERIFY(!live.widget<QPushButton>("Bundo")->isEnabled());
    // Nothing is written over the memory now current.
    const QByteArray now = recordBytes(record());
    const std::size_t from = live.sim().received().size();
    QTest::keyClick(live.device, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(recordBytes(record()), now);
    QVERIFY(live.sim().barrier());
    QCOMPARE(commands(live.sim(), kOutputEqBand, from).size(), 0);
    QCOMPARE(commands(live.sim(), kInputEqBand, from).size(), 0);
}

void GraphDragNetTest::demoDragChangesOnlyTheProgramsCopy() {
    live_.reset();
    Live live;
    QVERIFY(live.start({"--amps", "1"}, StartChoice::Demo));
    auto* g = live.widget<ResponseGraphView>("PaintBox1");
    const std::size_t from = live.sim().received().size();
    const HandleId band{HandleKind::Band, 5};
    drag(g, band, centreOf(g, band) + QPoint(-60, 0), 10);
    QVERIFY(outputChannel(live.app->fondo->registry().selectedRecord(), 0).band(5).frequency() <
            2000);
    QVERIFY(live.sim().barrier());
    for (const Recorded& r : since(live.sim(), from))
        QVERIFY(r.localPort != 2861);
}

} // namespace amp::test

int main(int argc, char** argv) {
    // Pauses and the discovery window at a quarter of their length; the drag's pacing window is
    // a rate, not a pause, and stays at 50 ms.
    if (!qEnvironmentVariableIsSet("AMP_TIME_SCALE")) qputenv("AMP_TIME_SCALE", "0.25");
    QApplication app(argc, argv);
    amp::test::GraphDragNetTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "GraphDragNetTest.moc"
