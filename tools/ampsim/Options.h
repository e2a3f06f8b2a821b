#pragma once
// The command line: a contract that tests and scripts rely on (see helpText()).

#include "Amplifier.h"
#include "Metering.h"
#include "OptionTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ampsim {

// Faults of one amplifier. Counts apply to the first replies or requests of the run.
struct AmpFaults {
    bool silent = false;     // never answers commands, never streams; still announces
    bool noAnnounce = false; // never announces
    unsigned loseReplies = 0;
    double loseFraction = 0.0;
    unsigned lateMs = 0;
    bool duplicateAll = false;
    unsigned duplicateFirst = 0;
    std::optional<std::uint32_t> foreignAddress; // replies leave from this address
    std::optional<unsigned> tftpErrorBlock;      // 0: the write request itself
    unsigned tftpLoseAcks = 0;
    DeviceFaults device;
    MeterFaults meter;
};

// "--amp SEL:key=value,..." and "--fault SEL:name[=value],..." keep their selector until the
// number of amplifiers is known.
struct PerAmpOption {
    std::string selector;
    std::string key, value;
};

struct Options {
    int amps = 4;
    std::uint32_t firstAddress = 0x7F000002; // 127.0.0.2
    Endpoint announceTo{0x7F000001, 1110};
    unsigned announceIntervalMs = 1000; // 0: never announce
    unsigned meterIntervalMs = 100;
    std::vector<std::uint8_t> models{7};
    std::string library, record, stateDir;
    std::uint16_t bootPort = 69;
    unsigned bootWindowMs = 5000;
    unsigned startupMs = 1500;
    std::uint64_t seed = 1;
    std::vector<PerAmpOption> settings, faults;

    std::uint32_t address(int index) const {
        return firstAddress + static_cast<std::uint32_t>(index);
    }
};

enum class ParseResult { Run, Help, Version, Error };
ParseResult parseOptions(int argc, char** argv, Options& out, std::string& error);
// The options, taken into `out`; --help and --version set `result` and end the parse.
amp::cli::Table optionTable(Options& out, ParseResult& result);
std::string helpText();

// Whether selector ("all", "3", "2-5" or "127.0.0.4") picks amplifier `number` (1-based).
bool selects(const std::string& selector, int number, std::uint32_t address);
// Applies one "--amp" setting or one "--fault" to an amplifier; false with a message if the
// key or the value is not understood.
bool applySetting(AmpState& state, const std::string& key, const std::string& value,
                  std::string& error);
bool applyFault(AmpFaults& faults, const std::string& key, const std::string& value,
                std::string& error);

std::optional<std::uint32_t> parseAddress(const std::string& text);
bool isLoopback(std::uint32_t address);

} // namespace ampsim
