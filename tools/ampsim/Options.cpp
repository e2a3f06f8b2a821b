/*
 * Turns the command line into an Options. parseOptions runs the option table, whose take functions
 * write straight into the Options, and keeps --amp and --fault items as selector, key and value
 * triples. It then checks the addresses and every triple by applying it to a fresh scratch state,
 * so a bad item, or a selector that picks nothing, stops the start. applySetting and applyFault
 * turn one triple into state, reporting a message through error and returning false on a bad
 * value.
 */
#include "Options.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace ampsim {
namespace {

// Accepts only a whole decimal string inside [min, max]: leading spaces, a minus sign for unsigned
// types, trailing text and out-of-range values fail, and out is left unchanged on failure. "300"
// into unsigned 1..600000 gives 300; "30x" fails.
template <typename T> bool parseNumber(const std::string& text, T& out, T min, T max) {
    T v{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return false;
    out = v;
    return true;
}

bool parseFraction(const std::string& text, double& out) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // An empty string would leave end on its terminator and pass the suffix test, hence the
    // emptiness check; the negated range test also refuses NaN, which compares false to both
    // bounds.
    if (text.empty() || *end != '\0' || !(v >= 0.0 && v <= 1.0)) return false;
    out = v;
    return true;
}

// Empty pieces are kept: "a,,b" gives three parts with an empty middle and "" gives one empty
// part, so a doubled separator reaches callers as an empty field.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find(sep, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

bool parseEndpoint(const std::string& text, Endpoint& out) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    const auto address = parseAddress(text.substr(0, colon));
    const auto port = amp::cli::parsePort(std::string_view(text).substr(colon + 1));
    if (!address || !port) return false;
    out = {*address, *port};
    return true;
}

// "SEL:a=1,b,c=2" -> entries for each comma-separated item.
bool parsePerAmp(const std::string& text, std::vector<PerAmpOption>& out, std::string& error) {
    const auto colon = text.find(':');
    // Refuses a missing colon, an empty selector or an empty item list.
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
        error = "expected SELECTOR:ITEM[,ITEM...], got '" + text + "'";
        return false;
    }
    const std::string selector = text.substr(0, colon);
    // Each item becomes one entry, and an item without '=' gets an empty value:
    // "2:silent,late-replies=300" yields (2, silent, "") and (2, late-replies, 300). Entries are
    // only appended, so repeated options keep their order.
    for (const auto& item : split(text.substr(colon + 1), ',')) {
        const auto eq = item.find('=');
        out.push_back(
            {selector, item.substr(0, eq), eq == std::string::npos ? "" : item.substr(eq + 1)});
    }
    return true;
}

bool parseModels(const std::string& text, std::vector<std::uint8_t>& out) {
    out.clear();
    for (const auto& part : split(text, ',')) {
        std::uint8_t code = 0;
        if (!parseNumber<std::uint8_t>(part, code, 0, 255)) return false;
        out.push_back(code);
    }
    // An empty part fails parseNumber, so "7,,5" is refused; on success the list has at least one
    // code.
    return !out.empty();
}

// The field is zero-filled before the copy, so a shorter value is zero-padded and a value of
// exactly size bytes fills it with no trailing zero; a longer value changes nothing.
bool setText(std::uint8_t* field, std::size_t size, const std::string& value) {
    if (value.size() > size) return false;
    std::fill_n(field, size, 0);
    std::copy(value.begin(), value.end(), field);
    return true;
}

// "17/5/2016" -> day, month, year within the century.
bool parseDate(const std::string& text, FactoryRecord& f) {
    const auto parts = split(text, '/');
    unsigned year = 0;
    if (parts.size() != 3 || !parseNumber<std::uint8_t>(parts[0], f.day, 1, 31) ||
        !parseNumber<std::uint8_t>(parts[1], f.month, 1, 12) ||
        !parseNumber<unsigned>(parts[2], year, 2000, 2254))
        return false;
    // The 2000..2254 year range keeps year - 2000 inside a byte: 2016 is stored as 16. A later
    // part that fails leaves the earlier ones already written into f.
    f.year = static_cast<std::uint8_t>(year - 2000);
    f.recorded = true;
    return true;
}

bool parseRevisions(const std::string& text, FactoryRecord& f) {
    const auto parts = split(text, '.');
    // Exactly four dotted parts; as with dates, a bad later part leaves the earlier revisions
    // written.
    if (parts.size() != 4) return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (!parseNumber<std::uint8_t>(parts[i], f.revisions[i], 0, 255)) return false;
    return true;
}

// A library file: a regular file (opened without blocking, so a named pipe cannot hold the
// start up) of which at most 64 records and one byte more are read, so /dev/zero or a huge
// file is refused instead of filling memory.
bool loadLibrary(const std::string& path, AmpState& s, std::string& error) {
    constexpr std::size_t kLibrarySize = kMemoryCount * kRecordSize;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = "cannot read library file '" + path + "': " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    // The open does not block, and refusing everything but regular files afterwards keeps pipes,
    // devices and directories out.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = "library file '" + path + "' is not a regular file";
        return false;
    }
    // Asking for one byte past a full library is enough to tell a full file from an oversized one
    // without reading the rest.
    std::vector<std::uint8_t> bytes(kLibrarySize + 1);
    std::size_t got = 0;
    bool readError = false;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        // EINTR retries; end of file (0) or any other error ends the loop, and the error is
        // remembered.
        if (n < 0 && errno == EINTR) continue;
        readError = n < 0;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (readError) {
        error = "cannot read library file '" + path + "'";
        return false;
    }
    // Example: a file of exactly 64 records fills got to kLibrarySize and passes; a single byte
    // more is refused.
    if (got > kLibrarySize) {
        error = "library file '" + path + "' is larger than 64 x 1024 bytes";
        return false;
    }
    // A short file replaces only the records (and bytes) it holds.
    for (std::size_t i = 0; i < got; ++i)
        s.memories[i / kRecordSize][i % kRecordSize] = bytes[i];
    return true;
}

} // namespace

std::optional<std::uint32_t> parseAddress(const std::string& text) {
    return amp::cli::parseIpv4(text);
}

bool isLoopback(std::uint32_t address) {
    return address >> 24 == 127;
}

// Tries "all", then an address, then one amplifier number or a range of numbers 1..1000. A
// reversed range such as "5-2" parses but picks nothing, as does any other text.
bool selects(const std::string& selector, int number, std::uint32_t address) {
    if (selector == "all") return true;
    if (const auto a = parseAddress(selector)) return *a == address;
    const auto dash = selector.find('-');
    int first = 0, last = 0;
    if (dash == std::string::npos) {
        if (!parseNumber<int>(selector, first, 1, 1000)) return false;
        last = first;
    } else if (!parseNumber<int>(selector.substr(0, dash), first, 1, 1000) ||
               !parseNumber<int>(selector.substr(dash + 1), last, 1, 1000)) {
        return false;
    }
    return number >= first && number <= last;
}

// Each recognised key writes straight into s. An unknown key fails with its own message, and every
// other failure gets the "bad value" message at the end; library returns early so its file error
// is kept.
bool applySetting(AmpState& s, const std::string& key, const std::string& v, std::string& error) {
    bool ok = true;
    if (key == "name")
        ok = setText(s.name.data(), s.name.size(), v);
    else if (key == "mac") {
        ok = v.size() == 17;
        if (ok) s.mac = v;
    } else if (key == "model")
        ok = parseNumber<std::uint8_t>(v, s.modelCode, 0, 255);
    else if (key == "firmware")
        ok = parseNumber<std::uint8_t>(v, s.firmware, 0, 255);
    else if (key == "upload-firmware") {
        std::uint8_t f = 0;
        ok = parseNumber<std::uint8_t>(v, f, 0, 255);
        if (ok) s.firmwareAfterUpload = f;
    } else if (key == "factory") {
        ok = v == "none";
        // factory=none zeroes the date and revisions as well as clearing the recorded flag.
        if (ok) s.factory = {false, 0, 0, 0, {0, 0, 0, 0}};
    } else if (key == "date")
        ok = parseDate(v, s.factory);
    else if (key == "revisions")
        ok = parseRevisions(v, s.factory);
    else if (key == "memory")
        ok = parseNumber<std::uint8_t>(v, s.currentMemory, 0, 63);
    else if (key == "lock") {
        if (v == "locked")
            s.lockState = 64;
        else if (v == "unlocked")
            s.lockState = 255;
        else
            ok = parseNumber<std::uint8_t>(v, s.lockState, 0, 255);
    } else if (key == "password")
        ok = setText(s.password.data(), s.password.size(), v);
    else if (key == "standby") {
        ok = v == "0" || v == "1";
        // Any value other than "1" leaves the flag false; values other than "0" and "1" are also
        // refused.
        s.standby = v == "1";
    } else if (key == "reply-size") {
        ok = parseNumber<unsigned>(v, s.replySize, 0u, 1500u);
    } else if (key == "boot-loader") {
        ok = v == "0" || v == "1";
        s.startInBootLoader = v == "1";
    } else if (key == "sensors") {
        ok = v.size() == 4 && v.find_first_not_of("01") == std::string::npos;
        // The flags are written only after the whole string has passed, so a bad value leaves the
        // sensors as they were.
        for (std::size_t k = 0; ok && k < 4; ++k)
            s.sensors[k] = v[k] == '1';
    } else if (key == "library") {
        return loadLibrary(v, s, error);
    } else {
        error = "unknown amplifier setting '" + key + "'";
        return false;
    }
    if (!ok) error = "bad value '" + v + "' for amplifier setting '" + key + "'";
    return ok;
}

// Counts are capped at one million, while delays and block numbers have their own ranges. Keys not
// handled here go to applyMeterFault, whose nullopt means the key is unknown.
bool applyFault(AmpFaults& f, const std::string& key, const std::string& v, std::string& error) {
    constexpr unsigned kMax = 1000000;
    bool ok = true;
    if (key == "silent" || key == "no-announce") {
        (key == "silent" ? f.silent : f.noAnnounce) = true;
        ok = v.empty();
    } else if (key == "lose-replies")
        ok = parseNumber(v, f.loseReplies, 0u, kMax);
    else if (key == "lose-fraction")
        ok = parseFraction(v, f.loseFraction);
    else if (key == "bad-crc-reads")
        ok = parseNumber(v, f.device.badCrcReads, 0u, kMax);
    else if (key == "error-writes")
        ok = parseNumber(v, f.device.errorWrites, 0u, kMax);
    else if (key == "error-saves")
        ok = parseNumber(v, f.device.errorSaves, 0u, kMax);
    else if (key == "error-activations")
        ok = parseNumber(v, f.device.errorActivations, 0u, kMax);
    else if (key == "lose-write-acks")
        ok = parseNumber(v, f.device.loseWriteAcks, 0u, kMax);
    else if (key == "lose-activation-acks")
        ok = parseNumber(v, f.device.loseActivationAcks, 0u, kMax);
    else if (key == "bad-crc-memory")
        ok = parseNumber(v, f.device.badCrcMemory, 1u, 64u);
    else if (key == "lose-flash-ack") {
        unsigned n = 0;
        ok = parseNumber(v, n, 1u, kMax);
        // Repeated lose-flash-ack items accumulate in the set rather than replacing each other.
        if (ok) f.device.lostFlashAcks.insert(n);
    } else if (key == "late-replies")
        ok = parseNumber(v, f.lateMs, 1u, 600000u);
    else if (key == "duplicate-replies") {
        if (v.empty())
            f.duplicateAll = true;
        else
            ok = parseNumber(v, f.duplicateFirst, 1u, kMax);
    } else if (key == "foreign-replies") {
        const auto a = v.empty() ? std::optional<std::uint32_t>(0x7F0000FE) : parseAddress(v);
        ok = a && isLoopback(*a);
        if (ok) f.foreignAddress = a;
    } else if (key == "tftp-error") {
        unsigned block = 0;
        // No value means block 0, which the help text describes as the write request itself.
        ok = v.empty() || parseNumber(v, block, 0u, 65535u);
        if (ok) f.tftpErrorBlock = block;
    } else if (key == "tftp-lose-acks")
        ok = parseNumber(v, f.tftpLoseAcks, 0u, kMax);
    else if (const auto taken = applyMeterFault(f.meter, key, v, error))
        return *taken;
    else {
        error = "unknown fault '" + key + "'";
        return false;
    }
    if (!ok) error = "bad value '" + v + "' for fault '" + key + "'";
    return ok;
}

namespace {

// Checks every per-amplifier option against a scratch amplifier, so mistakes stop the start.
bool checkPerAmp(const Options& o, std::string& error) {
    // The global --library is loaded into a throwaway state only so that a file error shows before
    // the start.
    if (AmpState scratch; !o.library.empty() && !loadLibrary(o.library, scratch, error))
        return false;
    for (const auto* list : {&o.settings, &o.faults}) {
        for (const auto& p : *list) {
            bool any = false;
            // A selector must pick at least one of amplifiers 1..amps, judged by number and by
            // o.address(i).
            for (int i = 0; i < o.amps; ++i)
                any = any || selects(p.selector, i + 1, o.address(i));
            if (!any) {
                error = "selector '" + p.selector + "' picks no amplifier";
                return false;
            }
            // A fresh scratch state per item checks each one alone, so earlier items cannot make a
            // later one pass or fail; library= items read their file here too.
            AmpState scratchState;
            AmpFaults scratchFaults;
            const bool ok = list == &o.settings ? applySetting(scratchState, p.key, p.value, error)
                                                : applyFault(scratchFaults, p.key, p.value, error);
            if (!ok) return false;
        }
    }
    return true;
}

bool checkAddresses(const Options& o, std::string& error) {
    // Everything the simulator binds or sends to stays on loopback.
    if (!isLoopback(o.firstAddress) || !isLoopback(o.address(o.amps - 1)) ||
        (o.address(o.amps - 1) & 0xFF) == 0xFF) {
        error = "amplifier addresses must stay inside 127.0.0.0/8";
        return false;
    }
    if (!isLoopback(o.announceTo.address)) {
        error = "--announce-to must be a loopback address";
        return false;
    }
    return true;
}

} // namespace

namespace {

// A number min..max into out.
template <typename T> amp::cli::Take number(T& out, T min, T max) {
    // The lambda holds out by reference, so the Options given to optionTable must outlive the
    // table's use. An empty string means accepted; --amps 40 gets "\"40\" is not a number 1..32".
    return [&out, min, max](const std::string& v) -> std::string {
        if (parseNumber(v, out, min, max)) return {};
        return "\"" + v + "\" is not a number " + std::to_string(min) + ".." + std::to_string(max);
    };
}

// A value that `read` takes or refuses as a whole.
amp::cli::Take checked(std::function<bool(const std::string&)> read) {
    return [read = std::move(read)](const std::string& v) -> std::string {
        if (read(v)) return {};
        return "bad value \"" + v + "\"";
    };
}

amp::cli::Take perAmp(std::vector<PerAmpOption>& out) {
    // parsePerAmp appends the items; its error, empty on success, becomes the option's result.
    return [&out](const std::string& v) {
        std::string error;
        parsePerAmp(v, out, error);
        return error;
    };
}

amp::cli::Take stop(ParseResult& result, ParseResult as) {
    // Records Help or Version and takes any value; parseOptions then returns before the address
    // and per-amplifier checks.
    return [&result, as](const std::string&) {
        result = as;
        return std::string();
    };
}

} // namespace

// Each row gives long name, short name, value label, description and the function that takes the
// value. The rows capture o and result by reference, and helpText prints the same table.
amp::cli::Table optionTable(Options& o, ParseResult& result) {
    using amp::cli::textInto;
    return {{
        {"--amps", "", "N", "number of amplifiers, 1..32 (default 4)", number(o.amps, 1, 32)},
        {"--first-address", "", "A",
         "address of amplifier 1 (default 127.0.0.2); the others follow",
         checked([&o](const std::string& v) {
             const auto a = parseAddress(v);
             if (a) o.firstAddress = *a;
             return a.has_value();
         })},
        {"--announce-to", "", "HOST:PORT",
         "where announcements go (default 127.0.0.1:1110); loopback only",
         checked([&o](const std::string& v) { return parseEndpoint(v, o.announceTo); })},
        {"--announce-interval", "", "MS", "time between announcements (default 1000; 0 = never)",
         number(o.announceIntervalMs, 0u, 3600000u)},
        {"--meter-interval", "", "MS",
         "time between status records to each subscriber (default 100)",
         number(o.meterIntervalMs, 10u, 60000u)},
        {"--models", "", "LIST", "model codes, e.g. 7,6,5; repeated cyclically (default 7)",
         checked([&o](const std::string& v) { return parseModels(v, o.models); })},
        {"--library", "", "FILE",
         "library file (64 x 1024 bytes) that every amplifier's memories\n"
         "start from (default: the default record in all 64)",
         textInto(o.library)},
        {"--record", "", "FILE",
         "write one line per datagram received, flushed at once:\n"
         "SECONDS AMP AMP-ADDRESS LOCAL-PORT SENDER:PORT LENGTH HEX\n"
         "(AMP is the amplifier number, 1-based)",
         textInto(o.record)},
        {"--state-dir", "", "DIR",
         "where the state dump goes, per amplifier NN (01, 02, ...):\n"
         "ampNN.lbr (64 memories), ampNN.flash.bin (128 KiB DSP flash),\n"
         "ampNN.mcu.bin (last MCU image received, unscrambled),\n"
         "ampNN.json (settings and counters)",
         textInto(o.stateDir)},
        {"--boot-port", "", "P", "reset and boot-loader port instead of 69 (runs without root)",
         number<std::uint16_t>(o.bootPort, 1, 65535)},
        {"--boot-window", "", "MS",
         "how long the boot loader waits for a TFTP write request after\n"
         "\"R\" before the amplifier starts again (default 5000)",
         number(o.bootWindowMs, 0u, 600000u)},
        {"--startup-time", "", "MS",
         "start-up time after a transfer or an empty boot window, during\n"
         "which the amplifier still does not answer (default 1500)",
         number(o.startupMs, 0u, 600000u)},
        {"--seed", "", "N", "seed of the random reply losses (default 1)",
         number<std::uint64_t>(o.seed, 0, UINT64_MAX)},
        {"--amp", "", "SEL:SETTINGS", "amplifier settings KEY=VALUE[,KEY=VALUE...]",
         perAmp(o.settings)},
        {"--fault", "", "SEL:FAULTS", "fault injection FAULT[=VALUE][,FAULT...]", perAmp(o.faults)},
        {"--help", "-h", "", "this text", stop(result, ParseResult::Help), "", true},
        {"--version", "", "", "the version", stop(result, ParseResult::Version), "", true},
    }};
}

ParseResult parseOptions(int argc, char** argv, Options& o, std::string& error) {
    ParseResult result = ParseResult::Run;
    // Skips argv[0]; std::min(argc, 1) keeps the range valid when argc is 0.
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    error = amp::cli::parse(optionTable(o, result), args);
    if (!error.empty()) return ParseResult::Error;
    // Help and Version skip the later checks, so --help works beside values those checks would
    // refuse, as long as parsing itself succeeded.
    if (result != ParseResult::Run) return result;
    if (!checkAddresses(o, error) || !checkPerAmp(o, error)) return ParseResult::Error;
    return ParseResult::Run;
}

} // namespace ampsim
