// ampsim: many simulated amplifiers on loopback in one process (see --help).

#include "AmpVersion.h"
#include "Options.h"
#include "Simulator.h"

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    ampsim::Options options;
    std::string error;
    switch (ampsim::parseOptions(argc, argv, options, error)) {
    case ampsim::ParseResult::Help:
        std::fputs(ampsim::helpText().c_str(), stdout);
        return 0;
    case ampsim::ParseResult::Version:
        std::printf("ampsim %.*s\n", static_cast<int>(amp::kVersionText.size()),
                    amp::kVersionText.data());
        return 0;
    case ampsim::ParseResult::Error:
        std::fprintf(stderr, "ampsim: %s (see ampsim --help)\n", error.c_str());
        return 2;
    case ampsim::ParseResult::Run:
        break;
    }
    // The signals arrive through the event loop (signalfd), so they must not interrupt it.
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGINT, SIGTERM, SIGUSR1})
        sigaddset(&signals, s);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    ampsim::Simulator simulator(std::move(options));
    if (!simulator.setUp(error)) {
        std::fprintf(stderr, "ampsim: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", simulator.readyLine().c_str());
    std::fflush(stdout);
    return simulator.run();
}
