/*
 * Parses ampdesk's command line from an option table bound to one StartOptions object: each
 * entry's handler writes its field, and cli::parse stores its message in options.error. usageText
 * builds the same table on a throwaway object, so the help lists exactly the options the parser
 * accepts. prepareDocumentsFolder creates the working folder used with --documents.
 */
#include "CommandLine.h"

#include "LibraryFile.h"
#include "MemoryFile.h"
#include "OptionTable.h"
#include "PresetFile.h"
#include "RemoteApi.h"
#include "SceneFile.h"

#include <system_error>

namespace amp {

namespace {

// An empty return means the value was accepted; any other text says why it was not. For example,
// "scene=live.scn" sets Scene with sceneFile "live.scn", while "scene=" alone fails the size check
// and is refused.
std::string takeStart(const std::string& value, StartOptions& options) {
    if (value == "new") {
        options.start = StartChoice::NewScene;
    } else if (value == "demo") {
        options.start = StartChoice::Demo;
    } else if (value.starts_with("scene=") && value.size() > 6) {
        options.start = StartChoice::Scene;
        options.sceneFile = value.substr(6);
    } else {
        return "\"" + value + "\" is not new, demo or scene=FILE";
    }
    return {};
}

// [ADDR:]PORT: the remote binds only the address given; 0.0.0.0 (every interface) must be
// asked for by name.
std::string takeWebRemote(const std::string& value, StartOptions& options) {
    const std::size_t colon = value.rfind(':');
    const std::string address = colon == std::string::npos ? std::string() : value.substr(0, colon);
    const std::string port = colon == std::string::npos ? value : value.substr(colon + 1);
    if (colon != std::string::npos && !cli::parseIpv4(address))
        return "\"" + address + "\" is not an IPv4 address";
    const auto p = cli::parsePort(port);
    if (!p) return "\"" + port + "\" is not a port 1..65535";
    // The fields are written only after both parts have passed their checks, so a refused value
    // leaves the options as they were.
    options.webRemoteAddress = address;
    options.webRemotePort = *p;
    return {};
}

std::string takeWebPin(const std::string& value, StartOptions& options) {
    // Stores the PIN only when remote::validPin accepts it.
    if (!remote::validPin(value)) return "the PIN must be at least 6 digits";
    options.webPin = value;
    return {};
}

// The host address must be one: an impossible one such as 192.168.0.300 is a usage error, not
// a start without address (silently in demo mode).
cli::Table table(StartOptions& o) {
    // Every handler captures o by reference, so the table must not outlive the options it fills;
    // both callers use it at once.
    return {
        {
            {"--host-address", "", "ADDR", "use this local IPv4 address instead of choosing one",
             cli::ipv4Into(o.hostAddress)},
            {"--start", "", "HOW",
             "new: start a new scene without asking\n"
             "demo: start the offline demo without asking\n"
             "scene=FILE: load a scene file without asking",
             [&o](const std::string& v) { return takeStart(v, o); },
             "[--start new|demo|scene=FILE]"},
            {"--no-splash", "", "", "skip the splash window's wait", cli::flagInto(o.noSplash)},
            {"--fast-scan", "", "",
             "read the amplifiers at start-up all at once instead of one\n"
             "after the other (each still gets its 50 ms pauses): about\n"
             "two seconds with 32 amplifiers instead of about a minute",
             cli::flagInto(o.fastScan)},
            {"--documents", "", "",
             "work in the folder ampdesk inside the user's documents\n"
             "folder, created on first use (the menu entry does this)",
             cli::flagInto(o.documents)},
            {"--web-remote", "", "[ADDR:]PORT",
             "serve the tablet remote (a page and its API) at this port\n"
             "of the host address, or of ADDR; a PIN shown in the window\n"
             "opens it",
             [&o](const std::string& v) { return takeWebRemote(v, o); }},
            {"--web-pin", "", "PIN", "the remote's PIN (at least 6 digits) instead of a random one",
             [&o](const std::string& v) { return takeWebPin(v, o); }},
            {"--web-remote-readonly", "", "", "the remote shows the amplifiers but takes no action",
             cli::flagInto(o.webRemoteReadOnly)},
            {"--help", "-h", "", "this text", cli::flagInto(o.help)},
            {"--version", "", "", "the version", cli::flagInto(o.version)},
        },
        {
            {"FACTORYCODE", "the factory access code, as the first argument only",
             [&o](const std::string& v) {
                 // Only an exact match turns factory mode on. Any other first word leaves it off
                 // and returns no error, so such a word is accepted silently.
                 o.factoryMode = v == kFactoryCode;
                 return std::string();
             },
             false, true},
        },
    };
}

} // namespace

// Fields set before an error stay as they were filled, and error says what was wrong.
StartOptions parseCommandLine(std::span<const std::string> args) {
    StartOptions options;
    options.error = cli::parse(table(options), args);
    return options;
}

std::filesystem::path prepareDocumentsFolder(const std::filesystem::path& documents,
                                             std::string& error) {
    const std::filesystem::path folder = documents / "ampdesk";
    // create_directories also creates the ampdesk folder itself and reports no error for folders
    // that already exist. The is_directory check catches a file standing where a folder should be.
    // The loop stops at the first failure and returns an empty path.
    for (const char* sub : {kMemoryFolder, kPresetFolder, kLibraryFolder, kSceneFolder}) {
        std::error_code ec;
        std::filesystem::create_directories(folder / sub, ec);
        if (ec || !std::filesystem::is_directory(folder / sub)) {
            error = "cannot create " + (folder / sub).string() + ": " +
                    (ec ? ec.message() : std::string("not a folder"));
            return {};
        }
    }
    return folder;
}

std::string usageText() {
    // These options are never read; they only give the table's handlers something to refer to.
    StartOptions scratch;
    const cli::Table t = table(scratch);
    return cli::synopsis(t, "usage: ampdesk") +
           "\n\n"
           "Finds the amplifiers on the local network and shows one box per amplifier.\n"
           "\n" +
           cli::optionLines(t) +
           "\n"
           "The working folder, the one ampdesk starts in (or the documents folder's ampdesk\n"
           "with --documents), holds the Memories, Presets, Libraries and Scenes folders.\n";
}

} // namespace amp
