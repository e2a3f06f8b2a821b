// ampctl backup, verify and restore: a whole rig's memories into a folder, the amplifiers
// compared with it, and written back from it. The amplifiers are found as ampdesk finds them
// (its 4 s discovery) or named by address, read all at once through ampdesk's link, and every
// file is written whole or not at all.

#include "AmpRegistry.h"
#include "Command.h"
#include "DeviceLink.h"
#include "Discovery.h"
#include "LibraryFile.h"
#include "MemoryOps.h"
#include "OptionTable.h"
#include "RigBackup.h"
#include "RigLink.h"
#include "Text8.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace amp;
namespace fs = std::filesystem;

// The process exit codes. The help texts below document them for each command.
enum Exit { kOk = 0, kFailed = 1, kUsage = 2, kNoAmplifier = 3 };

struct Options {
    std::string hostAddress;
    std::string dir;               // --out for backup, --dir for verify and restore
    std::vector<std::string> amps; // backup: addresses; restore: MAC texts
    bool yes = false;
    bool help = false;
};

// Splits on commas. An empty entry, as in ",a" or "a,,b", is refused. out is cleared first, so a
// repeated option replaces the earlier list. With addresses set, each entry must parse as IPv4.
// The list may hold from 1 to AmpRegistry::kSlots entries.
std::string splitList(const std::string& list, std::vector<std::string>& out, bool addresses) {
    std::stringstream in(list);
    std::string word;
    out.clear();
    while (std::getline(in, word, ',')) {
        if (word.empty()) return "an empty entry in '" + list + "'";
        if (addresses && !cli::parseIpv4(word)) return word + " is not an IPv4 address";
        out.push_back(word);
    }
    if (out.empty()) return "needs at least one entry";
    if (out.size() > static_cast<std::size_t>(AmpRegistry::kSlots))
        return "at most " + std::to_string(AmpRegistry::kSlots) + " entries";
    return {};
}

// Shared by all three tables, so the option reads the same in each command.
cli::Option hostOption(Options& o) {
    return {"--host-address", "", "ADDR", "local IPv4 address (default: the first 192.168.x one)",
            cli::ipv4Into(o.hostAddress)};
}
cli::Option helpOption(Options& o) {
    return {"--help", "-h", "", "this text", cli::flagInto(o.help), "", true};
}
// Stores any non-empty folder text; whether the folder exists is checked later, by the command
// that uses it.
cli::Take folderInto(std::string& dir) {
    return [&dir](const std::string& v) -> std::string {
        if (v.empty()) return "needs a folder";
        dir = v;
        return {};
    };
}

// Unlike verify and restore, backup has no required option: --out falls back to a timestamped
// folder.
cli::Table backupTable(Options& o) {
    return {{hostOption(o),
             {"--out", "", "DIR",
              "folder to write into (default: backup-YYYYMMDD-HHMMSS in the\ncurrent folder)",
              folderInto(o.dir)},
             {"--amps", "", "ADDR,...", "read these addresses instead of discovering",
              [&o](const std::string& v) { return splitList(v, o.amps, true); }},
             helpOption(o)}};
}

cli::Table verifyTable(Options& o) {
    return {
        {{"--dir", "", "DIR", "the backup folder to compare with", folderInto(o.dir), "--dir DIR"},
         hostOption(o),
         helpOption(o)}};
}

// The last text of --dir and --yes is what the synopsis shows for them.
cli::Table restoreTable(Options& o) {
    return {
        {{"--dir", "", "DIR", "the backup folder to write from", folderInto(o.dir), "--dir DIR"},
         {"--yes", "", "", "write (without it: say what would be written)", cli::flagInto(o.yes),
          "--yes"},
         hostOption(o),
         {"--amps", "", "MAC,...", "restore only these amplifiers",
          [&o](const std::string& v) { return splitList(v, o.amps, false); }},
         helpOption(o)}};
}

// stderr is flushed after each line, so progress appears in order while long link operations run.
void say(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

// The link, its registry and the amplifiers found.
class Rig {
public:
    // argc_, argv_ and registry_ are declared before app_ and link_, so they are built before
    // being passed in. QCoreApplication keeps the argc it was given, so argc_ must live as long as
    // app_.
    Rig() : app_(argc_, argv_), link_(registry_) {
        // The amplifiers' messages of the link's exchanges go to stderr as they come.
        QObject::connect(&link_, &DeviceLink::amplifierMessage,
                         [](const QString& text) { say(text.toStdString()); });
        // The progress of the reads at once, at most once a second and the last one.
        QObject::connect(&link_, &DeviceLink::progressText, [this](const QString& text) {
            // last_ is updated on every report, so read() can print the final one even if the
            // throttle held it back.
            const auto now = std::chrono::steady_clock::now();
            last_ = text.toStdString();
            // Prints at most once a second; reports in between are only remembered.
            if (now < nextProgress_) return;
            nextProgress_ = now + std::chrono::seconds(1);
            say(last_);
        });
    }

    // Finds the amplifiers: discovery, or (byAddress) the addresses of --amps, their MACs from
    // their announcements heard within the discovery window. Returns an exit code on failure.
    std::optional<int> find(const Options& o, bool byAddress) {
        // Without --host-address the link picks a local address itself.
        if (o.hostAddress.empty())
            link_.chooseHostAddress();
        else
            link_.setHostAddress(QString::fromStdString(o.hostAddress));
        if (!link_.hostFound()) {
            say("no local 192.168.x address (use --host-address)");
            return kNoAmplifier;
        }
        // Claiming the ports fails while another program holds them; this also exits with
        // kNoAmplifier.
        if (!link_.claimPorts()) {
            say("Another program holds the amplifier ports (UDP 1110, 30305 and 30306), probably "
                "ampdesk or ampflash. Close it and run ampctl again.");
            return kNoAmplifier;
        }
        registry_.setDemo(false);
        if (!byAddress) {
            say("Searching...");
            // Discover returns how many amplifiers answered in the discovery window; found
            // amplifiers are merged into the registry only if there was at least one.
            if (link_.Discover() == 0) {
                say("no amplifier found");
                return kNoAmplifier;
            }
            link_.MergeIntoRegistry();
        } else {
            // The cap repeats the limit splitList already enforces on --amps.
            const int n = std::min<int>(static_cast<int>(o.amps.size()), AmpRegistry::kSlots);
            registry_.setCount(n);
            for (int i = 0; i < n; ++i) {
                AmpSlot& slot = registry_.slot(i);
                slot.ipAddress = o.amps[static_cast<std::size_t>(i)];
                // The MAC is cleared so that only an announcement heard in this run names the
                // slot.
                slot.macAddress.clear();
                slot.present = true;
            }
            // The announcements land in the link's discovery list while its window is open.
            for (int waited = 0; waited < kDiscoveryWindowMs && !allNamed(); waited += 50)
                link_.Pause(50);
        }
        // Slots 0 to count-1, in registry order, are the amplifiers every later step works on.
        for (int i = 0; i < registry_.count(); ++i)
            slots_.push_back(i);
        say("amplifiers: " + std::to_string(slots_.size()));
        return std::nullopt;
    }

    // readRig reads all found slots. The last progress line is printed again because the throttle
    // may have held it back, then the elapsed time follows.
    std::vector<rig::RigAmp> read() {
        const auto start = std::chrono::steady_clock::now();
        auto amps = rig::readRig(link_, registry_, slots_);
        if (!last_.empty()) say(last_);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        say("read in " + std::to_string(ms) + " ms");
        return amps;
    }

    AmpRegistry& registry() { return registry_; }
    DeviceLink& link() { return link_; }
    const std::vector<int>& amplifiers() const { return slots_; }

private:
    // Every address given has announced its MAC.
    bool allNamed() {
        // A slot takes the MAC of any announcement from its IP, the last match winning. A slot
        // that has not been heard keeps an empty MAC, so the wait runs the whole window.
        bool all = true;
        for (int i = 0; i < registry_.count(); ++i) {
            AmpSlot& slot = registry_.slot(i);
            for (const Announcement& a : link_.discovered().entries())
                if (a.ip == slot.ipAddress) slot.macAddress = a.mac;
            all = all && !slot.macAddress.empty();
        }
        return all;
    }

    int argc_ = 1;
    char name_[7] = "ampctl";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication app_;
    AmpRegistry registry_{'.'};
    DeviceLink link_;
    std::vector<int> slots_;
    std::string last_;
    std::chrono::steady_clock::time_point nextProgress_{};
};

// tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1.
std::string defaultFolder() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return rig::backupFolderName(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                 local.tm_hour, local.tm_min, local.tm_sec);
}

// Given --amps, the amplifiers are taken by address instead of discovered.
int backup(const Options& o) {
    Rig rig;
    if (const auto failed = rig.find(o, !o.amps.empty())) return *failed;
    const auto amps = rig.read();
    // Only if not a single amplifier answered is the run treated as "nothing found", with no
    // folder made.
    if (std::none_of(amps.begin(), amps.end(), [](const auto& a) { return a.statusRead; })) {
        say("no amplifier answered");
        return kNoAmplifier;
    }
    // Made once there is something to put in it, so a run that finds nothing leaves nothing.
    const std::string dir = o.dir.empty() ? defaultFolder() : o.dir;
    // The error_code overloads report a failure instead of throwing; an existing folder passes the
    // is_directory check.
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) {
        say("cannot create the folder " + dir);
        return kFailed;
    }
    // Each amplifier's result is printed, then what went unread and which files failed to be
    // written.
    const auto outcome = rig::writeBackup(dir, rig.registry(), rig.amplifiers(), amps);
    for (const rig::RigAmp& a : amps)
        say(rig::ampLabel(a) + ": " + a.result());
    for (const int i : outcome.unread)
        say("not backed up: " + rig::ampLabel(amps[static_cast<std::size_t>(i)]) + " (" +
            amps[static_cast<std::size_t>(i)].result() + ")");
    for (const std::string& file : outcome.writeFailed)
        say("could not write " + (fs::path(dir) / file).string());
    // Only the folder goes to stdout, so a script can capture it apart from the messages on
    // stderr.
    std::printf("%s\n", dir.c_str());
    // The exit code is 0 only if the backup outcome is complete; any unread amplifier or failed
    // file gives 1.
    return outcome.complete() ? kOk : kFailed;
}

// The folder is checked before any network setup, so a wrong path is a usage error (2) without a
// discovery wait. Verify always discovers, because its table has no --amps.
int verify(const Options& o) {
    std::error_code ec;
    if (!fs::is_directory(o.dir, ec)) {
        say("ampctl verify: " + o.dir + " is not a folder (see ampctl verify --help)");
        return kUsage;
    }
    Rig rig;
    if (const auto failed = rig.find(o, false)) return *failed;
    const auto amps = rig.read();
    const auto report = rig::verifyRig(o.dir, rig.registry(), rig.amplifiers(), amps);
    const std::string text = rig::verifyText(report);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return report.allEqual() ? kOk : kFailed;
}

// An index row paired with its library file's name within the folder.
struct Planned {
    rig::IndexRow row;
    std::string file;
};

// What a restore would write: every index line whose library file is there, as --amps picks.
std::optional<std::vector<Planned>> restorePlan(const Options& o) {
    // Without a readable index, nothing is planned.
    std::ifstream in(fs::path(o.dir) / rig::kIndexName, std::ios::binary);
    if (!in) {
        say("ampctl restore: no " + std::string(rig::kIndexName) + " in " + o.dir);
        return std::nullopt;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    const auto rows = rig::parseIndexCsv(text, error);
    if (!rows) {
        say("ampctl restore: " + (fs::path(o.dir) / rig::kIndexName).string() + ": " + error);
        return std::nullopt;
    }
    std::vector<Planned> plan;
    // An empty --amps list picks every row of the index.
    const std::set<std::string> picked(o.amps.begin(), o.amps.end());
    // Picked MACs still in this set after the loop are reported as absent from the index.
    std::set<std::string> wanted = picked; // those not met in the index yet
    for (const rig::IndexRow& row : *rows) {
        if (!picked.empty() && !picked.contains(row.mac)) continue;
        wanted.erase(row.mac);
        const std::string file = rig::libraryFileName(row.mac);
        std::error_code ec;
        // A row without its library file is left out, with the result the index recorded for it.
        if (!fs::is_regular_file(fs::path(o.dir) / file, ec)) {
            say(row.mac + ": no library file " + file + " (" + row.result + ")");
            continue;
        }
        plan.push_back({row, file});
    }
    for (const std::string& mac : wanted)
        say(mac + ": not in the backup's index");
    return plan;
}

// Without --yes only the plan is printed and the command exits 2 before any network use. With
// --yes, an empty plan exits 1.
int restore(const Options& o) {
    const auto plan = restorePlan(o);
    if (!plan) return kFailed;
    if (!o.yes) {
        std::printf("would write (add --yes to write):\n");
        for (const Planned& p : *plan) {
            std::printf("  %s: 64 memories from %s", p.row.mac.c_str(), p.file.c_str());
            // currentMemory is stored from 0 and shown from 1; a negative value means no memory is
            // activated.
            if (p.row.currentMemory >= 0)
                std::printf(", then memory %d activated", p.row.currentMemory + 1);
            std::printf("\n");
        }
        return kUsage;
    }
    if (plan->empty()) {
        say("nothing to restore");
        return kFailed;
    }
    Rig rig;
    if (const auto failed = rig.find(o, false)) return *failed;
    AmpRegistry& registry = rig.registry();
    bool allDone = true;
    int found = 0;
    for (const Planned& p : *plan) {
        // If several slots have the same MAC, the last one wins.
        int slot = -1;
        for (const int s : rig.amplifiers())
            if (registry.slot(s).macAddress == p.row.mac) slot = s;
        const std::string label = p.row.mac;
        if (slot < 0) {
            say(label + ": not found");
            allDone = false;
            continue;
        }
        ++found;
        const std::string amplifier = label + " at " + registry.slot(slot).ipAddress;
        // Identify queries the amplifier, and the answer and lock checks below read the slot after
        // it.
        rig.link().Identify(slot);
        if (!registry.slot(slot).statusRead) {
            say(amplifier + ": no answer");
            allDone = false;
            continue;
        }
        if (registry.slot(slot).locked()) {
            say(amplifier + ": locked, refused (unlock it first)");
            allDone = false;
            continue;
        }
        // The file is loaded into the slot's bank in the registry, which the port then sends from.
        if (readLibraryFile((fs::path(o.dir) / p.file).string(), registry.bank(slot)) !=
            ReadStatus::Ok) {
            say(amplifier + ": " + p.file + " is not a library file");
            allDone = false;
            continue;
        }
        say(amplifier + ": writing " + p.file);
        rig::LinkMemoryPort port(rig.link(), registry, slot);
        // All records 0 to MemoryBank::kRecords-1, in order.
        std::vector<int> memories(MemoryBank::kRecords);
        std::iota(memories.begin(), memories.end(), 0);
        const std::optional<int> activate =
            p.row.currentMemory >= 0 ? std::optional(p.row.currentMemory) : std::nullopt;
        const ops::SendOutcome outcome = ops::sendMemories(port, memories, activate);
        // A message means something failed or was refused. No message means every memory went
        // through, and the activation too if one was asked for.
        if (const auto message = ops::sendMessage(outcome, "Restore", amplifier)) {
            say(*message);
            allDone = false;
        } else {
            say(amplifier + ": restored" +
                (activate ? ", memory " + std::to_string(*activate + 1) + " active" : ""));
        }
    }
    // If no planned MAC was found among the amplifiers, the exit code is 3, even if others
    // answered.
    if (found == 0) return kNoAmplifier;
    return allDone ? kOk : kFailed;
}

// Parses with the command's table and checks --dir where needed. It then prints the help or calls
// Body with the parsed options, returning Body's exit code.
template <int (*Body)(const Options&)>
int runWith(const char* name, cli::Table (*table)(Options&), const char* help,
            const std::vector<std::string>& args, bool needsDir) {
    Options o;
    std::string problem = cli::parse(table(o), args);
    // The --dir check is skipped with --help, so help works without a folder.
    if (problem.empty() && !o.help && needsDir && o.dir.empty()) problem = "missing --dir DIR";
    if (!problem.empty()) {
        std::fprintf(stderr, "ampctl %s: %s (see ampctl %s --help)\n", name, problem.c_str(), name);
        return kUsage;
    }
    if (o.help) {
        Options scratch;
        const std::string lead = std::string("usage: ampctl ") + name;
        std::printf("%s\n\n%s%s", cli::synopsis(table(scratch), lead).c_str(), help,
                    cli::optionLines(table(scratch)).c_str());
        return kOk;
    }
    return Body(o);
}

// Drops the 14 characters of "usage: ampctl " so the command list shows "backup ..." and the like.
std::string synopsisOf(const char* name, cli::Table (*table)(Options&)) {
    Options scratch;
    return cli::synopsis(table(scratch), std::string("usage: ampctl ") + name).substr(14);
}

// Printed after the synopsis and before the option lines in the command's --help.
constexpr const char* kBackupHelp =
    "Finds the amplifiers (4 s of listening, as ampdesk does) or takes the given addresses,\n"
    "reads identity, status, name and all 64 memories of every one at once, and writes into\n"
    "DIR one library file per amplifier named by its MAC (MAC.lbr), rig.scn placing them in\n"
    "the order found, and index.csv (mac, ip, name, model, firmware, current memory, lock,\n"
    "result). An amplifier not read completely gets no library file and is named. The folder\n"
    "is printed on stdout.\n\n"
    "Exit status: 0 every amplifier read, 1 some failed (named on stderr), 2 usage error,\n"
    "3 no amplifier found.\n\n";
constexpr const char* kVerifyHelp =
    "Reads the amplifiers as backup does and compares each with its MAC's library file in DIR:\n"
    "per amplifier \"equal\", or each memory that differs with the fields that differ (file\n"
    "value, amplifier value); amplifiers with no file and files with no amplifier are listed.\n\n"
    "Exit status: 0 all equal, 1 differences, 2 usage error, 3 no amplifier found.\n\n";
constexpr const char* kRestoreHelp =
    "Writes each amplifier's library from DIR back (every memory acknowledged, what the\n"
    "amplifier refused named), then activates the memory index.csv names. Locked amplifiers\n"
    "are refused and named. Without --yes nothing is sent: it lists what would be written\n"
    "and exits 2.\n\n"
    "Exit status: 0 every amplifier restored, 1 some failed, 2 usage error or no --yes,\n"
    "3 no amplifier found.\n\n";

// Each registrar is built during static initialisation; only verify and restore require --dir.
const ampctl::Registrar backupRegistrar{{
    "backup",
    synopsisOf("backup", backupTable),
    "read every memory of every amplifier at once into a backup folder",
    [](const std::vector<std::string>& args) {
        return runWith<backup>("backup", backupTable, kBackupHelp, args, false);
    },
}};
const ampctl::Registrar verifyRegistrar{{
    "verify",
    synopsisOf("verify", verifyTable),
    "compare every amplifier with its library in a backup folder",
    [](const std::vector<std::string>& args) {
        return runWith<verify>("verify", verifyTable, kVerifyHelp, args, true);
    },
}};
const ampctl::Registrar restoreRegistrar{{
    "restore",
    synopsisOf("restore", restoreTable),
    "write a backup folder's libraries back into the amplifiers",
    [](const std::vector<std::string>& args) {
        return runWith<restore>("restore", restoreTable, kRestoreHelp, args, true);
    },
}};

} // namespace
