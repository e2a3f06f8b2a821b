// Group operations against N simulated amplifiers at 127.0.0.2 ...: a memory recall (each
// amplifier reads the memory, then activates it) and a mute of all outputs (four output frames
// and a status request each), all amplifiers at once with each paced on its own. The floor is
// one amplifier's frames, each followed by its pause of 51 ms (the operation ends when the
// last pause is over, so the next frame to any of them keeps the pacing): 2 x 51 ms for a
// recall, 5 x 51 ms for a mute, whatever N is.
// Beside them, the same actions one amplifier after another as a single box does them (every
// frame followed by the 50 ms pause). Run it through run.sh, which starts the simulator in a
// private network namespace.

#include "AmpRegistry.h"
#include "Commands.h"
#include "DeviceLink.h"
#include "GroupOps.h"
#include "Timing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double msSince(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int amps = 1;
    int rounds = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--amps") == 0) amps = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
    }
    if (amps < 1 || amps > 32 || rounds < 1) {
        std::fprintf(stderr, "usage: bench_ops [--amps 1..32] [--rounds R]\n");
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
    std::vector<int> all;
    for (int i = 0; i < amps; ++i) {
        all.push_back(i);
        if (!link.Identify(i)) {
            std::fprintf(stderr, "amplifier %d did not answer\n", i + 1);
            return 1;
        }
    }

    const double step = static_cast<double>(amp::kPacingMs) * amp::timeScale();
    const double recallFloor = 2 * step, muteFloor = 5 * step;
    double bestRecall = 1e9, bestMute = 1e9, bestSerialRecall = 1e9, bestSerialMute = 1e9;
    int failed = 0;
    for (int round = 0; round < rounds; ++round) {
        const int memory = 8 + round % 2; // a different memory each round
        QElapsedTimer clock;

        amp::ops::GroupRequest recall(amp::ops::GroupOp::Recall);
        recall.memory = memory;
        amp::ops::GroupRun recallRun(registry, all, recall);
        clock.start();
        link.RunGroup(recallRun);
        bestRecall = std::min(bestRecall, msSince(clock));
        for (const auto& o : recallRun.outcomes())
            failed += o.result != amp::ops::GroupResult::Succeeded;

        amp::ops::GroupRun muteRun(registry, all,
                                   amp::ops::GroupRequest(round % 2 == 0
                                                              ? amp::ops::GroupOp::Mute
                                                              : amp::ops::GroupOp::Unmute));
        clock.start();
        link.RunGroup(muteRun);
        bestMute = std::min(bestMute, msSince(clock));
        for (const auto& o : muteRun.outcomes())
            failed += o.result != amp::ops::GroupResult::Succeeded;

        // One after another, as a box does it: read, activate; four output frames.
        clock.start();
        for (const int slot : all) {
            failed += !link.ReadMemory(slot, memory ^ 1, true);
            failed += !link.QuietMemoryExchange(amp::ExchangeState::ActivateAck, slot, memory ^ 1)
                           .success;
        }
        bestSerialRecall = std::min(bestSerialRecall, msSince(clock));
        clock.start();
        for (const int slot : all)
            for (int output = 0; output < 4; ++output) {
                amp::buildSetChannelEnable(link.frame(), output, round % 2 != 0);
                link.SendCommand(amp::FrameKind::Command, slot);
            }
        bestSerialMute = std::min(bestSerialMute, msSince(clock));
    }
    std::printf("amps %d: recall %.1f ms (floor %.0f, %.2fx; one after another %.1f ms, "
                "%.1fx), mute %.1f ms (floor %.0f, %.2fx; one after another %.1f ms, %.1fx), "
                "failed %d, messages %d\n",
                amps, bestRecall, recallFloor, bestRecall / recallFloor, bestSerialRecall,
                bestSerialRecall / bestRecall, bestMute, muteFloor, bestMute / muteFloor,
                bestSerialMute, bestSerialMute / bestMute, failed, messages);
    return failed == 0 ? 0 : 1;
}
