#pragma once
// The command line of ampflash:
//   ampflash [FACTORYCODE] [--host-address ADDR] [--boot-address ADDR] [--boot-port P]
//            [--help] [--version]
// The factory access code counts only as the first argument; any other first word is ignored.

#include "AmpVersion.h"

#include <span>
#include <string>
#include <string_view>

namespace amp {

struct FlashOptions {
    // The factory access code and the version text ampflash shows in its caption.
    static constexpr std::string_view kAccessCode = "QWXZB7391kbnpa";
    static constexpr std::string_view kVersion = kVersionText;

    bool factoryMode = false;
    std::string hostAddress;    // empty: the first local 192.168.0.x address
    std::string bootAddress;    // empty: the boot loader's fixed address
    int bootPort = 69;          // the boot loader's port (a simulator without root uses another)
    std::string firmwareFolder; // where WRITE reads the files; empty: the start folder
    bool help = false;
    bool version = false;
    std::string error; // non-empty: the command line is wrong, this says why

    friend bool operator==(const FlashOptions&, const FlashOptions&) = default;
};

// args: the arguments after the program name.
FlashOptions parseFlashCommandLine(std::span<const std::string> args);

std::string flashUsageText();

} // namespace amp
