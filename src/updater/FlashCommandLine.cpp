#include "FlashCommandLine.h"

#include <charconv>

namespace amp {

namespace {

// 1..65535, or 0 when the text is not such a number.
int parsePort(const std::string& text) {
    int port = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (ec != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) return 0;
    return port;
}

} // namespace

FlashOptions parseFlashCommandLine(std::span<const std::string> args) {
    FlashOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        auto takeValue = [&](std::string& into) {
            if (i + 1 < args.size()) {
                into = args[++i];
                return true;
            }
            options.error = std::string(arg) + " needs a value";
            return false;
        };
        if (arg == "--host-address") {
            if (!takeValue(options.hostAddress)) return options;
        } else if (arg.starts_with("--host-address=")) {
            options.hostAddress = std::string(arg.substr(15));
        } else if (arg == "--boot-address") {
            if (!takeValue(options.bootAddress)) return options;
        } else if (arg.starts_with("--boot-address=")) {
            options.bootAddress = std::string(arg.substr(15));
        } else if (arg == "--boot-port") {
            std::string port;
            if (!takeValue(port)) return options;
            options.bootPort = parsePort(port);
            if (options.bootPort == 0) {
                options.error = "--boot-port takes a port 1..65535, not \"" + port + "\"";
                return options;
            }
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg.starts_with("-")) {
            options.error = "unknown option " + std::string(arg);
            return options;
        } else if (i == 0) {
            options.factoryMode = arg == FlashOptions::kAccessCode;
        } else {
            options.error = "unexpected argument " + std::string(arg);
            return options;
        }
    }
    return options;
}

std::string flashUsageText() {
    return "usage: ampflash [FACTORYCODE] [--host-address ADDR] [--boot-address ADDR]\n"
           "                [--boot-port P] [--help] [--version]\n"
           "\n"
           "Finds the one amplifier on the network, shows its identity and status, and writes\n"
           "its memories, factory data and firmware.\n"
           "\n"
           "  FACTORYCODE          the factory access code, as the first argument only\n"
           "  --host-address ADDR  use this local IPv4 address instead of the first\n"
           "                       192.168.0.x address of this computer\n"
           "  --boot-address ADDR  the boot loader's address in Initialization mode\n"
           "                       (default 192.168.0.99)\n"
           "  --boot-port P        the boot loader's port for the reset request and the\n"
           "                       upload (default 69; for a simulator run without root)\n"
           "  --help               this text\n"
           "  --version            the version\n"
           "\n"
           "The firmware files (mcu240.hex, dsp240.bin, init.lbr) are read from the folder\n"
           "ampflash starts in when it holds any of them, otherwise from the installed\n"
           "firmware folder, share/ampflash/firmware beside the program's bin folder; the\n"
           "folder used is named on stderr at start. WRITE checks every selected section's\n"
           "file (present, a regular file, not empty, within its limit) before it sends\n"
           "anything.\n";
}

} // namespace amp
