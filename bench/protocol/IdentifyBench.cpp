// Start-up exchanges against simulated amplifiers: identity, status and name, then the 32
// memory-name requests, for each of N amplifiers at 127.0.0.2 ... Every command is followed by
// the mandated 50 ms pause, so 35 commands per amplifier set a floor of 1750 ms each; this
// prints the time taken against that floor. Then the same reads for all amplifiers at once
// (ampdesk --fast-scan), each amplifier paced on its own: the floor is one amplifier's 34
// steps. Run it through run.sh, which starts the simulator in a private network namespace.

#include "AmpRegistry.h"
#include "DeviceLink.h"
#include "Timing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kCommandsPerAmp = 3 + 32;
constexpr int kCommandPauseMs = 50;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int amps = 1;
    int rounds = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--amps") == 0) amps = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
    }
    if (amps < 1 || amps > 32 || rounds < 1) {
        std::fprintf(stderr, "usage: bench_protocol [--amps 1..32] [--rounds R]\n");
        return 2;
    }

    amp::AmpRegistry registry;
    amp::DeviceLink link(registry);
    int messages = 0; // the amplifiers' messages for the user
    QObject::connect(&link, &amp::DeviceLink::amplifierMessage, [&messages] { ++messages; });
    link.setHostAddress(QStringLiteral("127.0.0.1"));
    for (int i = 0; i < amps; ++i)
        registry.slot(i).ipAddress = "127.0.0." + std::to_string(2 + i);
    registry.setCount(amps);
    registry.setDemo(false);

    std::vector<int> amplifiers;
    for (int i = 0; i < amps; ++i)
        amplifiers.push_back(i);
    const double floorMs =
        static_cast<double>(amps) * kCommandsPerAmp * amp::scaledMs(kCommandPauseMs);
    // Read at once, each amplifier's 35 frames are 34 pacing steps apart.
    const double fastFloorMs =
        (kCommandsPerAmp - 1) * static_cast<double>(amp::FastScan::kPacing) * amp::timeScale();
    for (int round = 0; round < rounds; ++round) {
        int failed = 0;
        qint64 identifyNs = 0;
        QElapsedTimer clock, part;
        clock.start();
        for (int i = 0; i < amps; ++i) {
            part.start();
            if (!link.Identify(i)) ++failed;
            identifyNs += part.nsecsElapsed();
            if (link.ReadMemoryNames(i) != 0) ++failed;
        }
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        const double identifyMs = static_cast<double>(identifyNs) / 1e6;
        std::printf("serial   amps %2d  commands %4d  time %9.1f ms  floor %9.1f ms  ratio %.4f  "
                    "overhead %5.2f %%  failed %d  messages %d\n",
                    amps, amps * kCommandsPerAmp, ms, floorMs, ms / floorMs,
                    (ms / floorMs - 1.0) * 100.0, failed, messages);
        // The identity chain sends the status request from inside the identity request's
        // pause, which restarts the one pause timer: its three commands take two pauses.
        const double pauses = static_cast<double>(amps) * (kCommandsPerAmp - 1);
        const double chainFloor = pauses * amp::scaledMs(kCommandPauseMs);
        std::printf("         identity chains %8.1f ms (%.1f per amplifier)  memory names %8.1f ms"
                    "  against %d pauses: ratio %.4f\n",
                    identifyMs, identifyMs / amps, ms - identifyMs, static_cast<int>(pauses),
                    ms / chainFloor);

        // The same reads at once (ampdesk --fast-scan).
        clock.start();
        const auto outcomes = link.ReadAmplifiers(amplifiers, {});
        const double fastMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        int fastFailed = 0;
        for (const amp::ScanOutcome& o : outcomes)
            fastFailed += !o.statusRead || !o.nameRead || o.namePairsMissing != 0;
        std::printf("at once  amps %2d  commands %4d  time %9.1f ms  floor %9.1f ms  ratio %.4f  "
                    "serial/at once %.1f  failed %d  messages %d\n",
                    amps, amps * kCommandsPerAmp, fastMs, fastFloorMs, fastMs / fastFloorMs,
                    ms / fastMs, fastFailed, messages);
        std::fflush(stdout);
        if (failed > 0 || fastFailed > 0) return 1;
    }
    return 0;
}
