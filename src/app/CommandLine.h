#pragma once
// The command line of ampdesk:
//   ampdesk [FACTORYCODE] [--host-address ADDR] [--start new|demo|scene=FILE] [--no-splash]
//           [--help] [--version]
// The factory access code counts only as the first argument; any other first word is ignored.

#include "Choices.h"

#include <span>
#include <string>
#include <string_view>

namespace amp {

inline constexpr std::string_view kFactoryCode = "QWXZB7391kbnpa";
inline constexpr std::string_view kVersionText = "v2.30V025";

struct StartOptions {
    bool factoryMode = false;
    std::string hostAddress; // empty: chosen from the host's addresses
    StartChoice start = StartChoice::Ask;
    std::string sceneFile;
    bool noSplash = false;
    bool help = false;
    bool version = false;
    std::string error; // non-empty: the command line is wrong, this says why

    friend bool operator==(const StartOptions&, const StartOptions&) = default;
};

// args: the arguments after the program name.
StartOptions parseCommandLine(std::span<const std::string> args);

std::string usageText();

} // namespace amp
