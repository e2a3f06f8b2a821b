/*
 * Turns ampflash's arguments into a FlashOptions and builds its help text from the same option
 * table, so the parser and the usage text share one list of options. table() binds each entry's
 * handler by reference to one field of a given FlashOptions. Parsing runs those handlers on the
 * arguments, and the usage text reads the table's names and descriptions.
 */
#include "FlashCommandLine.h"

#include "OptionTable.h"

namespace amp {

namespace {

// The returned table holds references into o, so it must not outlive o; both callers here keep o
// alive for as long as they use the table.
cli::Table table(FlashOptions& o) {
    return {
        {
            {"--host-address", "", "ADDR",
             "use this local IPv4 address instead of the first\n"
             "192.168.0.x address of this computer",
             cli::ipv4Into(o.hostAddress)},
            {"--boot-address", "", "ADDR",
             "the boot loader's address in Initialization mode\n"
             "(default 192.168.0.99)",
             cli::ipv4Into(o.bootAddress)},
            {"--boot-port", "", "P",
             "the boot loader's port for the reset request and the\n"
             "upload (default 69; for a simulator run without root)",
             cli::portInto(o.bootPort)},
            {"--help", "-h", "", "this text", cli::flagInto(o.help)},
            {"--version", "", "", "the version", cli::flagInto(o.version)},
        },
        {
            {"FACTORYCODE", "the factory access code, as the first argument only",
             [&o](const std::string& v) {
                 // Only an exact match with kAccessCode turns factory mode on; any other first
                 // word leaves it false, and the empty string returned means no error.
                 o.factoryMode = v == FlashOptions::kAccessCode;
                 return std::string();
             },
             false, true},
        },
    };
}

} // namespace

FlashOptions parseFlashCommandLine(std::span<const std::string> args) {
    FlashOptions options;
    // parse fills options through the table's handlers, and its error text is stored in the same
    // struct afterwards.
    options.error = cli::parse(table(options), args);
    return options;
}

std::string flashUsageText() {
    // scratch exists only so table() has fields to bind to; its values are never read here.
    FlashOptions scratch;
    const cli::Table t = table(scratch);
    return cli::synopsis(t, "usage: ampflash") +
           "\n\n"
           "Finds the one amplifier on the network, shows its identity and status, and writes\n"
           "its memories, factory data and firmware.\n"
           "\n" +
           cli::optionLines(t) +
           "\n"
           "The firmware files (mcu240.hex, dsp240.bin, init.lbr) are read from the folder\n"
           "ampflash starts in when it holds any of them, otherwise from the installed\n"
           "firmware folder, share/ampflash/firmware beside the program's bin folder; the\n"
           "folder used is named on stderr at start. WRITE checks every selected section's\n"
           "file (present, a regular file, not empty, within its limit) before it sends\n"
           "anything.\n";
}

} // namespace amp
