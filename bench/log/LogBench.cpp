// What the event log costs: the status records of 32 streaming amplifiers with a clip on every
// output through the edge detector and the recorder onto the disk, a flood of 100,000 events
// into the open event window, and the memory the log holds. Not a test: run it by hand
// (QT_QPA_PLATFORM=offscreen bench_log [FOLDER]); it prints its figures.
#include "AmpRegistry.h"
#include "DeviceLink.h"
#include "EventRecorder.h"
#include "EventWindow.h"
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

std::size_t heapBytes() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QDir(scratch.path()).filePath(QStringLiteral("Logs"));

    amp::AmpRegistry registry(',');
    registry.setCount(32);
    registry.setDemo(false);
    for (int slot = 0; slot < 32; ++slot)
        registry.slot(slot).modelIndex = 0; // four outputs each
    amp::ScriptedDialogs dialogs;
    amp::DeviceLink link(registry);
    std::int64_t now = 1'797'172'224'000;

    // 1. 32 amplifiers streaming ten records a second each, clip on every output. Steady: one
    // episode per output, the records only checked. Flapping: each output's light is on for a
    // second and off for a second, beyond the hold, so every second brings an event per output.
    {
        amp::eventlog::EventRecorder recorder(registry, link, folder);
        recorder.setClock([&] { return now; }, [] { return 0; });
        for (const bool flapping : {false, true}) {
            const int seconds = 60;
            const auto t0 = Clock::now();
            const std::size_t before = recorder.store().added();
            for (int tick = 0; tick < seconds * 10; ++tick) {
                now += 100;
                const bool on = !flapping || tick % 20 < 10;
                for (int slot = 0; slot < 32; ++slot) {
                    amp::StatusRecord& r = registry.slot(slot).status;
                    r = amp::StatusRecord::defaults();
                    for (int c = 0; c < 4; ++c)
                        r.setSignalLevel(c, on ? 2.0f : -30.0f);
                    recorder.statusReceived(slot);
                }
            }
            const double ms = msSince(t0);
            const std::size_t events = recorder.store().added() - before;
            std::printf("%s clip, 32 amplifiers x 4 outputs, %d s of records (%d records): "
                        "%.1f ms, %zu events; %.3f %% of a core at 10 records/s/amplifier, "
                        "%.0f events/s taken\n",
                        flapping ? "flapping" : "steady", seconds, seconds * 320, ms, events,
                        100.0 * ms / (seconds * 1000.0), events > 0 ? events / (ms / 1000.0) : 0.0);
        }
    }

    // 2. A flood of 100,000 events into the open event window, each its own handler's work
    // (as status records arrive one datagram at a time), the event loop turning every 100
    // events: the longest single block (an event or a turn of the loop) and the whole.
    for (const bool fixedClock : {false, true}) {
        amp::eventlog::EventRecorder recorder(registry, link, folder);
        if (fixedClock) recorder.setClock([&] { return now; }, [] { return 0; });
        amp::eventlog::TFormEvents window(recorder, registry, dialogs, scratch.path());
        window.showAll();
        QApplication::processEvents();
        const std::size_t heapBefore = heapBytes();
        double longest = 0.0;
        const auto t0 = Clock::now();
        for (int i = 0; i < 100'000; ++i) {
            const auto one = Clock::now();
            recorder.record(i % 32, i % 3 == 0 ? "clip" : "limiter",
                            amp::eventlog::Severity::Warning,
                            "output " + std::to_string(i % 4 + 1) + " on");
            longest = std::max(longest, msSince(one));
            if (i % 100 == 0) {
                // The event loop's turn: the window takes the rows gathered since its last
                // tenth of a second in one insertion.
                const auto turn = Clock::now();
                QApplication::processEvents();
                longest = std::max(longest, msSince(turn));
            }
        }
        const double whole = msSince(t0);
        QApplication::processEvents();
        std::printf("%s: ", fixedClock ? "clock given" : "local clock");
        std::printf("flood of 100000 events, window open: %.0f ms in all, %.1f us each, longest "
                    "block %.2f ms; %d rows shown, %zu kept\n",
                    whole, whole * 1000.0 / 100'000, longest, window.rowCount(),
                    recorder.store().events().size());
        std::printf("memory of the log after the flood: %.1f MB (the %zu events kept, the "
                    "window's rows)\n",
                    (heapBytes() - heapBefore) / 1e6, recorder.store().events().size());
    }
    return 0;
}
