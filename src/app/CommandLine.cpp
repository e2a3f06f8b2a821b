#include "CommandLine.h"

#include "Ipv4Text.h"
#include "LibraryFile.h"
#include "MemoryFile.h"
#include "PresetFile.h"
#include "SceneFile.h"

#include <system_error>

namespace amp {

namespace {

bool parseStart(std::string_view value, StartOptions& options) {
    if (value == "new") {
        options.start = StartChoice::NewScene;
    } else if (value == "demo") {
        options.start = StartChoice::Demo;
    } else if (value.starts_with("scene=") && value.size() > 6) {
        options.start = StartChoice::Scene;
        options.sceneFile = std::string(value.substr(6));
    } else {
        options.error = "--start takes new, demo or scene=FILE, not \"" + std::string(value) + "\"";
        return false;
    }
    return true;
}

// The host address must be one (an impossible one such as 192.168.0.300 would otherwise leave
// the program without an address, silently in demo mode).
bool parseHostAddress(std::string_view value, StartOptions& options) {
    if (!parseIpv4(value)) {
        options.error = "--host-address takes an IPv4 address such as 192.168.0.10, not \"" +
                        std::string(value) + "\"";
        return false;
    }
    options.hostAddress = std::string(value);
    return true;
}

} // namespace

StartOptions parseCommandLine(std::span<const std::string> args) {
    StartOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        auto value = [&](std::string_view name) -> const std::string* {
            if (i + 1 < args.size()) return &args[++i];
            options.error = std::string(name) + " needs a value";
            return nullptr;
        };
        if (arg == "--host-address") {
            const std::string* v = value(arg);
            if (!v || !parseHostAddress(*v, options)) return options;
        } else if (arg.starts_with("--host-address=")) {
            if (!parseHostAddress(arg.substr(15), options)) return options;
        } else if (arg == "--start") {
            const std::string* v = value(arg);
            if (!v || !parseStart(*v, options)) return options;
        } else if (arg.starts_with("--start=")) {
            if (!parseStart(arg.substr(8), options)) return options;
        } else if (arg == "--no-splash") {
            options.noSplash = true;
        } else if (arg == "--fast-scan") {
            options.fastScan = true;
        } else if (arg == "--documents") {
            options.documents = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg.starts_with("-")) {
            options.error = "unknown option " + std::string(arg);
            return options;
        } else if (i == 0) {
            options.factoryMode = arg == kFactoryCode;
        } else {
            options.error = "unexpected argument " + std::string(arg);
            return options;
        }
    }
    return options;
}

std::filesystem::path prepareDocumentsFolder(const std::filesystem::path& documents,
                                             std::string& error) {
    const std::filesystem::path folder = documents / "ampdesk";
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
    return "usage: ampdesk [FACTORYCODE] [--host-address ADDR] [--start new|demo|scene=FILE]\n"
           "               [--no-splash] [--fast-scan] [--documents] [--help] [--version]\n"
           "\n"
           "Finds the amplifiers on the local network and shows one box per amplifier.\n"
           "\n"
           "  FACTORYCODE          the factory access code, as the first argument only\n"
           "  --host-address ADDR  use this local IPv4 address instead of choosing one\n"
           "  --start new          start a new scene without asking\n"
           "  --start demo         start the offline demo without asking\n"
           "  --start scene=FILE   load a scene file without asking\n"
           "  --no-splash          skip the splash window's wait\n"
           "  --fast-scan          read the amplifiers at start-up all at once instead of one\n"
           "                       after the other (each still gets its 50 ms pauses): about\n"
           "                       two seconds with 32 amplifiers instead of about a minute\n"
           "  --documents          work in the folder ampdesk inside the user's documents\n"
           "                       folder, created on first use (the menu entry does this)\n"
           "  --help               this text\n"
           "  --version            the version\n"
           "\n"
           "The working folder, the one ampdesk starts in (or the documents folder's ampdesk\n"
           "with --documents), holds the Memories, Presets, Libraries and Scenes folders.\n";
}

} // namespace amp
