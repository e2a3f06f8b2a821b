// Speed of a drag on the output editor's response graph, with all four outputs shown on a
// four-channel model, every band in use and both crossovers at 48 dB:
// - one mouse move: the band's new values stored, the fields following, the handles placed and
//   the graph recomputed and repainted (goal: under 8 ms, 120 moves a second);
// - the frames one band sends while the hand keeps moving for two seconds at 120 moves a
//   second, received on a loopback amplifier address (pacing: at most 20 a second).
//
// Run in a network namespace (it binds the command ports on loopback):
//   scripts/in-netns.sh build/bench/editors/bench_graph_drag

#include "AmpRegistry.h"
#include "ChannelBlocks.h"
#include "DeviceLink.h"
#include "Dialogs.h"
#include "GraphHandles.h"
#include "Out.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMouseEvent>
#include <QNetworkDatagram>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

using namespace amp;

namespace {

double least(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

class NoDialogs : public Dialogs {
public:
    void information(const QString&) override {}
    void error(const QString&) override {}
    bool confirm(const QString&) override { return false; }
    QString openFile(const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString saveFile(const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
};

void makeBusy(MemoryImage& record) {
    const std::uint8_t types[] = {1, 2, 3, 1, 7, 6, 1, 8};
    const std::uint16_t freqs[] = {60, 120, 9000, 1000, 3000, 700, 250, 5000};
    for (int o = 0; o < kChannels; ++o) {
        OutputChannelBlock b = outputChannel(record, o);
        for (int n = 0; n < kEqBands; ++n) {
            b.band(n).setType(types[n]);
            b.band(n).setFrequency(static_cast<std::uint16_t>(freqs[n] + 7 * o));
            b.band(n).setGain(static_cast<std::int16_t>(40 - 10 * n));
            b.band(n).setQ(140);
        }
        for (const auto f : {CrossoverFilter::HighPass, CrossoverFilter::LowPass}) {
            b.setFilterEnabled(f, true);
            b.setFilterSlope(f, 4);
        }
        b.setFilterFrequency(CrossoverFilter::HighPass, 40);
        b.setFilterFrequency(CrossoverFilter::LowPass, 16000);
    }
}

// Notes when a posted move has reached the graph.
class MoveWatch : public QObject {
public:
    explicit MoveWatch(bool& pending) : pending_(pending) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove) pending_ = false;
        return false;
    }

private:
    bool& pending_;
};

// The output editor shown, every output busy, "Show All Channels" on; `live` makes amplifier 1
// a live one on 127.0.0.2 (else demo mode: nothing is sent).
struct Editor {
    NoDialogs dialogs;
    AmpRegistry registry{'.'};
    DeviceLink link{registry};
    EditorClipboards clipboards;
    TFormDevice device{registry, link, clipboards, dialogs};
    explicit Editor(bool live) {
        if (live) {
            registry.setDemo(false);
            registry.setCount(1);
            registry.slot(0).ipAddress = "127.0.0.2";
            link.setHostAddress(QStringLiteral("127.0.0.1"));
        }
        registry.slot(0).modelIndex = 0; // four channels
        makeBusy(registry.selectedRecord());
        device.SwitchAll->setChecked(true);
        device.show();
        device.FormRefresh();
        QCoreApplication::processEvents();
    }
    ResponseGraphView* graph() { return device.PaintBox1; }
    QPoint band(int b) { return graph()->handleCentre({HandleKind::Band, b})->toPoint(); }
    void move(QPoint to) {
        QMouseEvent e(QEvent::MouseMove, to, graph()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(graph(), &e);
    }
    // A move the event loop delivers, as the window system's are: also during a frame's pause,
    // and at most one waiting (the window system folds waiting moves into the latest).
    void postMove(QPoint to) {
        if (movePending) return;
        movePending = true;
        QCoreApplication::postEvent(graph(),
                                    new QMouseEvent(QEvent::MouseMove, to, graph()->mapToGlobal(to),
                                                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier));
    }
    bool movePending = false;
};

// One move of a grabbed band up to the painted graph: values stored, fields and handles
// following, the four outputs' curves recomputed and the graph repainted.
void BM_DragMoveAllChannels(benchmark::State& state) {
    Editor e(false);
    const QPoint from = e.band(3);
    QTest::mousePress(e.graph(), Qt::LeftButton, {}, from);
    int i = 0;
    for (auto _ : state) {
        e.move(from + QPoint(i % 40, (i % 20) - 10));
        ++i;
        e.graph()->repaint();
    }
    QTest::mouseRelease(e.graph(), Qt::LeftButton, {}, from);
}
BENCHMARK(BM_DragMoveAllChannels)
    ->Repetitions(8)
    ->ComputeStatistics("min", least)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The same with the whole window repainted (the band's fields included).
void BM_DragMoveWholeWindow(benchmark::State& state) {
    Editor e(false);
    const QPoint from = e.band(3);
    QTest::mousePress(e.graph(), Qt::LeftButton, {}, from);
    int i = 0;
    for (auto _ : state) {
        e.move(from + QPoint(i % 40, (i % 20) - 10));
        ++i;
        e.device.repaint();
    }
    QTest::mouseRelease(e.graph(), Qt::LeftButton, {}, from);
}
BENCHMARK(BM_DragMoveWholeWindow)
    ->Repetitions(8)
    ->ComputeStatistics("min", least)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// Two seconds of a continuous drag at 120 moves a second against a loopback amplifier: the
// frames it received per second (band frames only, counted where they arrive).
void BM_ContinuousDragFramesPerSecond(benchmark::State& state) {
    QUdpSocket amplifier;
    if (!amplifier.bind(QHostAddress(QStringLiteral("127.0.0.2")), 2861)) {
        state.SkipWithError("cannot bind 127.0.0.2:2861 (run in a network namespace)");
        return;
    }
    Editor e(true);
    const QPoint from = e.band(3);
    for (auto _ : state) {
        int frames = 0;
        int moves = 0;
        const auto receive = [&] {
            while (amplifier.hasPendingDatagrams()) {
                amplifier.receiveDatagram();
                ++frames;
            }
        };
        // The hand's moves come from the event loop, also while a frame's pause runs.
        QTimer hand;
        hand.setInterval(8);
        QElapsedTimer took;
        QObject::connect(&hand, &QTimer::timeout, [&] {
            if (took.elapsed() >= 2000) hand.stop();
            if (e.movePending || !hand.isActive()) return;
            e.postMove(from + QPoint(moves % 60, (moves % 30) - 15));
            ++moves;
        });
        QObject::connect(&amplifier, &QUdpSocket::readyRead, receive);
        MoveWatch watch(e.movePending);
        e.graph()->installEventFilter(&watch);
        QTest::mousePress(e.graph(), Qt::LeftButton, {}, from);
        took.start();
        hand.start();
        if (!QTest::qWaitFor([&] { return !hand.isActive(); }, 60000)) {
            state.SkipWithError("the drag did not end");
            return;
        }
        QTest::mouseRelease(e.graph(), Qt::LeftButton, {}, from);
        const double seconds = took.elapsed() / 1000.0;
        QTest::qWait(100); // the final frame
        receive();
        QObject::disconnect(&amplifier, &QUdpSocket::readyRead, nullptr, nullptr);
        state.counters["moves_per_s"] = moves / seconds;
        state.counters["frames_per_s"] = frames / seconds;
    }
}
BENCHMARK(BM_ContinuousDragFramesPerSecond)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
