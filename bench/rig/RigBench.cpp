// A whole rig's backup against simulated amplifiers: identity, status, name and all 64 memories
// of N amplifiers at 127.0.0.2 ..., first all at once (each amplifier paced on its own, 51 ms
// between its frames: 67 requests, 66 steps, whatever N is), then one amplifier after the
// other. Prints both against the floor, then times verify's comparison of the N amplifiers
// with the files just written: equal, and with every field of every memory different. Run it
// through run.sh, which starts the simulator in a private network namespace.

#include "AmpRegistry.h"
#include "DeviceLink.h"
#include "RigBackup.h"
#include "RigLink.h"
#include "Timing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kRequestsPerAmp = 3 + 64;

double msSince(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

int incomplete(const std::vector<amp::rig::RigAmp>& amps) {
    int n = 0;
    for (const auto& a : amps)
        n += !a.complete();
    return n;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int amps = 1;
    bool serial = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--amps") == 0 && i + 1 < argc) amps = std::atoi(argv[++i]);
        if (std::strcmp(argv[i], "--no-serial") == 0) serial = false;
    }
    if (amps < 1 || amps > 32) {
        std::fprintf(stderr, "usage: bench_rig [--amps 1..32] [--no-serial]\n");
        return 2;
    }

    amp::AmpRegistry registry;
    amp::DeviceLink link(registry);
    int messages = 0; // the amplifiers' messages for the user
    QObject::connect(&link, &amp::DeviceLink::amplifierMessage, [&messages] { ++messages; });
    link.setHostAddress(QStringLiteral("127.0.0.1"));
    std::vector<int> all;
    for (int i = 0; i < amps; ++i) {
        registry.slot(i).ipAddress = "127.0.0." + std::to_string(2 + i);
        registry.slot(i).macAddress = "0A.53.49.4D.00." + std::to_string(10 + i);
        all.push_back(i);
    }
    registry.setCount(amps);
    registry.setDemo(false);
    const double floorMs =
        (kRequestsPerAmp - 1) * static_cast<double>(amp::FastScan::kPacing) * amp::timeScale();

    QElapsedTimer clock;
    clock.start();
    const auto read = amp::rig::readRig(link, registry, all);
    const double atOnceMs = msSince(clock);
    std::printf("at once  amps %2d  requests %4d  time %8.1f ms  floor %7.1f ms  ratio %.3f  "
                "incomplete %d  messages %d\n",
                amps, amps * kRequestsPerAmp, atOnceMs, floorMs, atOnceMs / floorMs,
                incomplete(read), messages);
    std::fflush(stdout);

    if (serial) {
        clock.start();
        int failed = 0;
        for (const int slot : all)
            failed += incomplete(amp::rig::readRig(link, registry, {slot}));
        const double serialMs = msSince(clock);
        std::printf("one by one         requests %4d  time %8.1f ms  floor %7.1f ms  ratio %.3f  "
                    "one by one / at once %.1f  incomplete %d\n",
                    amps * kRequestsPerAmp, serialMs, amps * floorMs, serialMs / (amps * floorMs),
                    serialMs / atOnceMs, failed);
        std::fflush(stdout);
    }

    // Verify's comparison with the files just written: the files are read and compared.
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    amp::rig::writeBackup(folder, registry, all, read);
    constexpr int kRounds = 20;
    clock.start();
    std::size_t differing = 0;
    for (int r = 0; r < kRounds; ++r)
        differing += amp::rig::verifyRig(folder, registry, all, read).allEqual() ? 0 : 1;
    const double equalMs = msSince(clock) / kRounds;
    // Each memory's records differ as `change` makes them; the report's text is timed too.
    const auto timeVerify = [&](auto change, std::size_t& reportBytes) {
        for (const int slot : all)
            for (int m = 0; m < amp::MemoryBank::kRecords; ++m)
                change(registry.record(slot, m));
        QElapsedTimer t;
        t.start();
        for (int r = 0; r < kRounds; ++r)
            reportBytes =
                amp::rig::verifyText(amp::rig::verifyRig(folder, registry, all, read)).size();
        return msSince(t) / kRounds;
    };
    std::size_t oneBytes = 0, everyBytes = 0;
    // One gain in every memory (what a touring rig's drift looks like, 64 times over).
    const double oneMs = timeVerify([](amp::MemoryImage& m) { m.bytes[400] ^= 0x55; }, oneBytes);
    // Every byte different: each field of each memory is named.
    const double everyMs = timeVerify(
        [](amp::MemoryImage& m) {
            for (auto& b : m.bytes)
                b = static_cast<std::uint8_t>(~b);
        },
        everyBytes);
    std::printf("verify   amps %2d  equal %6.2f ms  one field per memory %6.2f ms  every field "
                "%7.2f ms (report %zu bytes)\n",
                amps, equalMs, oneMs, everyMs, everyBytes);
    return incomplete(read) == 0 && differing == 0 ? 0 : 1;
}
