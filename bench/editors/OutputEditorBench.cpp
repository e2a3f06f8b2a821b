// Speed of the output editor: a full refresh of the window (every control and the graph with
// all four outputs drawn), and the work between the Enter key in a field and the command
// datagram leaving: the handler (parse, store, refresh, frame) and the socket write. The
// 50 ms pause that follows every command is the protocol's, not measured here.
//
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bench/editors/bench_output_editor

#include "AmpRegistry.h"
#include "ChannelBlocks.h"
#include "DeviceLink.h"
#include "Dialogs.h"
#include "Out.h"
#include "OutputEditorCore.h"

#include <QApplication>
#include <QHostAddress>
#include <QTest>
#include <QUdpSocket>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

using namespace amp;

namespace {

double least(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}
#define AMP_BENCHMARK(fn)                                                                          \
    BENCHMARK(fn)                                                                                  \
        ->Repetitions(8)                                                                           \
        ->ComputeStatistics("min", least)                                                          \
        ->ReportAggregatesOnly(true)                                                               \
        ->Unit(benchmark::kMicrosecond)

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

// Every output with eight active bands and both crossovers at 48 dB: the most a refresh draws.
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

// The editor on a demo registry (nothing is sent), every output busy, "Show All Channels" on.
struct Editor {
    NoDialogs dialogs;
    AmpRegistry registry{'.'};
    DeviceLink link{registry};
    EditorClipboards clipboards;
    TFormDevice device{registry, link, clipboards, dialogs};
    Editor() {
        makeBusy(registry.selectedRecord());
        device.SwitchAll->setChecked(true);
        device.FormRefresh();
    }
};

void BM_FullRefreshAllChannels(benchmark::State& state) {
    Editor e;
    for (auto _ : state) {
        e.device.FormRefresh();
        benchmark::DoNotOptimize(e.device.PaintBox1->graph().image().constBits()); // drawn
    }
}
AMP_BENCHMARK(BM_FullRefreshAllChannels);

// The same with the window shown and painted at once, as the screen would get it.
void BM_FullRefreshAndPaint(benchmark::State& state) {
    Editor e;
    e.device.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        e.device.FormRefresh();
        e.device.repaint();
    }
}
AMP_BENCHMARK(BM_FullRefreshAndPaint);

// Enter in a band's gain field up to the frame's sending: key event, parse, store, refresh of
// the controls, frame built (SendCommand returns at once in demo mode, where the pause would
// begin). The graph is drawn in that pause; BM_FullRefreshAllChannels counts it.
void BM_EnterBandGain(benchmark::State& state) {
    Editor e;
    QLineEdit* gain = e.device.eqeditg[3];
    bool flip = false;
    for (auto _ : state) {
        gain->setText(flip ? QStringLiteral("-3.5") : QStringLiteral("4.5"));
        flip = !flip;
        QTest::keyClick(gain, Qt::Key_Enter);
    }
}
AMP_BENCHMARK(BM_EnterBandGain);

// The core's part of it alone: parse, store and name the message, then build the frame.
void BM_CoreEntryAndFrame(benchmark::State& state) {
    MemoryImage record{};
    makeBusy(record);
    CommandFrame frame;
    bool flip = false;
    for (auto _ : state) {
        const OutReaction r =
            enterField({record, 0}, {OutField::BandGain, 3}, flip ? "-3.5" : "4.5");
        flip = !flip;
        buildChannelMessage(frame, record, r.messages.front());
        benchmark::DoNotOptimize(frame.bytes.data());
    }
}
AMP_BENCHMARK(BM_CoreEntryAndFrame);

// The socket's part: one 64-byte command datagram to a loopback port.
void BM_CommandDatagramWrite(benchmark::State& state) {
    QUdpSocket socket;
    socket.bind(QHostAddress::LocalHost, 0);
    const QByteArray frame(64, '\0');
    for (auto _ : state)
        socket.writeDatagram(frame, QHostAddress::LocalHost, 2861);
}
AMP_BENCHMARK(BM_CommandDatagramWrite);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
