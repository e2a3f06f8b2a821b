#pragma once
// The command line of ampdesk:
//   ampdesk [FACTORYCODE] [--host-address ADDR] [--start new|demo|scene=FILE] [--no-splash]
//           [--fast-scan] [--documents] [--web-remote [ADDR:]PORT] [--web-pin PIN]
//           [--web-remote-readonly] [--help] [--version]
// The factory access code counts only as the first argument; any other first word is ignored.

#include "AmpVersion.h"
#include "Choices.h"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace amp {

inline constexpr std::string_view kFactoryCode = "QWXZB7391kbnpa";

struct StartOptions {
    bool factoryMode = false;
    std::string hostAddress; // empty: chosen from the host's addresses
    StartChoice start = StartChoice::Ask;
    std::string sceneFile;
    bool noSplash = false;
    bool fastScan = false;  // read the amplifiers at start-up all at once
    bool documents = false; // work in the user's documents folder (the menu entry's start)
    // The tablet remote: served at webRemotePort (0: off) on webRemoteAddress (empty: the host
    // address), with this PIN (empty: a random one), without actions when read-only.
    std::string webRemoteAddress;
    int webRemotePort = 0;
    std::string webPin;
    bool webRemoteReadOnly = false;
    bool help = false;
    bool version = false;
    std::string error; // non-empty: the command line is wrong, this says why

    friend bool operator==(const StartOptions&, const StartOptions&) = default;
};

// args: the arguments after the program name.
StartOptions parseCommandLine(std::span<const std::string> args);

std::string usageText();

// The working folder of a start with --documents: DOCUMENTS/ampdesk with its Memories, Presets,
// Libraries and Scenes folders, created when missing. Empty, with `error` set, when it cannot
// be created.
std::filesystem::path prepareDocumentsFolder(const std::filesystem::path& documents,
                                             std::string& error);

} // namespace amp
