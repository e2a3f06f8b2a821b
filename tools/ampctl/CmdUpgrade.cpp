// ampctl upgrade: the updater's WRITE (or INIT) without a window, for production lines and
// scripts. It drives the same runUpgrade (and runInit) as ampflash over the same link and prints
// one line per phase (and a progress count during the long ones) on stderr.

#include "Command.h"
#include "FirmwareImages.h"
#include "FlashLink.h"
#include "LinkUpgradeShell.h"
#include "OptionTable.h"
#include "Text8.h"
#include "UpgradePreflight.h"
#include "UpgradeRun.h"
#include "UpgradeSequence.h"

#include <QCoreApplication>
#include <QDir>
#include <chrono>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

namespace {

using namespace amp;

enum Exit { kOk = 0, kSectionsFailed = 1, kUsage = 2, kNoAmplifier = 3 };

constexpr std::size_t kMaxPassword = 8;

struct Options {
    std::string hostAddress;
    std::string dir; // empty: the current folder, or the installed firmware folder
    Sections sections;
    bool sectionsGiven = false;
    std::optional<std::string> name;
    std::optional<bool> lock;
    std::string password;
    bool init = false;
    std::string bootAddress = LinkUpgradeShell::kBootLoaderAddress;
    int bootPort = 69;
};

std::string parseSections(const std::string& list, Sections& out) {
    out = {false, false, false, false};
    std::stringstream in(list);
    std::string word;
    while (std::getline(in, word, ',')) {
        if (word == "memories")
            out.memories = true;
        else if (word == "factory")
            out.factory = true;
        else if (word == "dsp")
            out.dsp = true;
        else if (word == "mcu")
            out.mcu = true;
        else
            return "unknown section '" + word + "' (memories, factory, dsp, mcu)";
    }
    return {};
}

// What is wrong with a password for --lock, or nothing: 1 to 8 characters of 8-bit text.
std::string passwordProblem(const std::string& password) {
    const std::string text8 = toText8(password);
    if (fromText8(text8) != password)
        return "the password holds characters that 8-bit text cannot hold";
    if (text8.empty()) return "the password is empty; a password is 1 to 8 characters";
    if (text8.size() > kMaxPassword)
        return "the password has " + std::to_string(text8.size()) +
               " characters; a password is 1 to 8 characters";
    return {};
}

// What was given, beside the settings, for the checks between options.
struct Given {
    bool host = false, boot = false, help = false;
};

cli::Table table(Options& o, Given& given) {
    auto lockOrUnlock = [&o](bool lock, const std::string& password) -> std::string {
        if (o.lock)
            return *o.lock == lock ? "given twice" : "--lock and --unlock exclude each other";
        if (lock) {
            if (auto problem = passwordProblem(password); !problem.empty()) return problem;
            o.password = password;
        }
        o.lock = lock;
        return {};
    };
    return {{
        {"--host-address", "", "ADDR", "local IPv4 address (default: the first 192.168.0.x one)",
         [&o, &given](const std::string& v) {
             given.host = true;
             return cli::ipv4Into(o.hostAddress)(v);
         }},
        {"--dir", "", "DIR", "folder of the firmware files",
         [&o](const std::string& v) -> std::string {
             if (v.empty()) return "needs a folder";
             o.dir = v;
             return {};
         }},
        {"--sections", "", "LIST",
         "comma-separated subset of memories,factory,dsp,mcu (default all)",
         [&o](const std::string& v) {
             o.sectionsGiven = true;
             return parseSections(v, o.sections);
         }},
        {"--name", "", "TEXT",
         "name to write (default: the name the amplifier reported);\n"
         "needs the factory section",
         [&o](const std::string& v) {
             o.name = v;
             return std::string();
         }},
        {"--lock", "", "PASSWORD",
         "lock with this password of 1 to 8 characters of 8-bit text\n"
         "(default: the reported lock state); needs the factory section",
         [lockOrUnlock](const std::string& v) { return lockOrUnlock(true, v); },
         "[--lock PASSWORD | --unlock]"},
        {"--unlock", "", "", "unlock; needs the factory section",
         [lockOrUnlock](const std::string& v) { return lockOrUnlock(false, v); }, ""},
        {"--init", "", "",
         "upload the MCU image alone to the boot loader, no discovery;\n"
         "takes none of --host-address, --sections, --name, --lock,\n"
         "--unlock",
         cli::flagInto(o.init), "[--init [--boot-address ADDR]]"},
        {"--boot-address", "", "ADDR",
         "the boot loader's address with --init (default 192.168.0.99)",
         [&o, &given](const std::string& v) {
             given.boot = true;
             return cli::ipv4Into(o.bootAddress)(v);
         },
         ""},
        {"--boot-port", "", "P",
         "the boot loader's port (default 69; for a simulator without\n"
         "root)",
         cli::portInto(o.bootPort)},
        {"--help", "-h", "", "this text", cli::flagInto(given.help), "", true},
    }};
}

// The synopsis after "usage: ampctl ", the same in ampctl --help and ampctl upgrade --help.
std::string synopsis() {
    Options o;
    Given given;
    return cli::synopsis(table(o, given), "usage: ampctl upgrade").substr(14);
}

void printHelp() {
    Options o;
    Given given;
    std::printf(
        "usage: ampctl %s\n\n"
        "Finds the first amplifier that announces itself within 2 s, reads its identity, lock\n"
        "state and name, and runs the updater's WRITE: the selected sections in the order\n"
        "memories, factory, dsp, mcu, each after a check that the amplifier answers; the reset\n"
        "request replaces the MCU section when it is not selected. The files (init.lbr,\n"
        "dsp240.bin, mcu240.hex) come from DIR; without --dir from the current folder when it\n"
        "holds any of them, otherwise from the installed firmware folder. Before anything is\n"
        "sent, every selected section's file is checked: it must exist, be a regular file, not\n"
        "be empty and fit its limit (init.lbr 65536 bytes, dsp240.bin 131072 bytes). The last\n"
        "line names the sections that succeeded, failed and were not reached.\n\n"
        "%s"
        "Every option also takes its value as --option=VALUE.\n\n"
        "Exit status:\n"
        "  0  every selected section succeeded\n"
        "  1  a section failed, or a firmware file will not do (nothing was sent)\n"
        "  2  usage error (nothing was sent)\n"
        "  3  no amplifier reached: none found, the amplifier ports held by another program\n"
        "     (ampdesk, ampflash), or the amplifier stopped answering\n",
        synopsis().c_str(), cli::optionLines(table(o, given)).c_str());
}

// Fills o from args; returns an empty text or the one-line problem.
std::string parse(const std::vector<std::string>& args, Options& o, Given& given) {
    if (auto problem = cli::parse(table(o, given), args); !problem.empty() || given.help)
        return problem;
    const bool bootGiven = given.boot;
    const bool hostGiven = given.host;
    // Options that would do nothing are refused rather than silently ignored.
    const char* lockOption = o.lock ? (*o.lock ? "--lock" : "--unlock") : nullptr;
    if (bootGiven && !o.init) return "--boot-address goes with --init";
    if (o.init) {
        for (const auto& [given, option] : {std::pair{o.sectionsGiven, "--sections"},
                                            {o.name.has_value(), "--name"},
                                            {o.lock.has_value(), lockOption},
                                            {hostGiven, "--host-address"}})
            if (given)
                return std::string(option) +
                       " does nothing with --init, which uploads the MCU image alone";
    } else if (!o.sections.factory) {
        // The lock state, the password and the name are written only by the factory section.
        if (lockOption)
            return std::string(lockOption) +
                   " is written only by the factory section: add factory to --sections";
        if (o.name)
            return "--name is written only by the factory section: add factory to --sections";
    }
    return {};
}

// The write status as lines on stderr: each phase once, progress counts at most once a second.
class StderrDisplay {
public:
    void show(const UpgradeOp& o) {
        namespace op = upgradeop;
        if (const auto* line = std::get_if<op::Line>(&o)) {
            const QString text = QString::fromStdString(line->text);
            if (text.isEmpty()) return;
            if (line->which == 3 || text.startsWith(QStringLiteral("Error")))
                say(text);
            else if (line->which == 1 && text.startsWith(QStringLiteral("Packets")))
                every(text);
        } else if (const auto* bar = std::get_if<op::Bar>(&o)) {
            progress(bar->value, bar->maximum);
        } else if (const auto* page = std::get_if<op::DspProgress>(&o)) {
            progress(page->written, page->total);
        } else if (const auto* error = std::get_if<op::Error>(&o)) {
            say(QStringLiteral("error: ") + QString::fromStdString(error->text));
        } else if (const auto* phase = std::get_if<op::Phase>(&o)) {
            say(QString::fromStdString(phase->text));
        }
    }
    void say(const QString& text) {
        // A section shows some texts on two status lines in turn (the window keeps one in
        // view while the other changes); on a terminal they are one line.
        if (text == last_) return;
        last_ = text;
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
    }

private:
    void progress(int value, int maximum) {
        if (maximum > 0 && value > 0) every(QStringLiteral("  %1 / %2").arg(value).arg(maximum));
    }
    void every(const QString& text) {
        const auto now = std::chrono::steady_clock::now();
        if (now < next_) return;
        next_ = now + std::chrono::seconds(1);
        say(text);
    }
    std::chrono::steady_clock::time_point next_{};
    QString last_;
};

// The last line of every run: the selected sections that succeeded, failed and were not reached
// (the run stopped before them, or never started).
class Summary {
public:
    explicit Summary(const Sections& s) {
        for (const auto& [on, section] : {std::pair{s.memories, Section::Memories},
                                          {s.factory, Section::FactoryParameters},
                                          {s.dsp, Section::Dsp},
                                          {s.mcu, Section::Mcu}})
            if (on) notReached_.push_back(section);
    }
    void report(Section section, bool ok) {
        std::erase(notReached_, section);
        (ok ? succeeded_ : failed_).push_back(section);
    }
    QString text() const {
        auto list = [](const std::vector<Section>& sections) {
            std::string text;
            for (const Section s : sections)
                text += (text.empty() ? "" : ", ") + sectionName(s);
            return text.empty() ? std::string("none") : text;
        };
        return QString::fromStdString("Summary: succeeded: " + list(succeeded_) + "; failed: " +
                                      list(failed_) + "; not reached: " + list(notReached_));
    }

private:
    std::vector<Section> succeeded_, failed_, notReached_;
};

// runUpgrade's shell for a terminal: the write status on stderr, each section's outcome into
// the summary.
class TerminalShell : public LinkUpgradeShell {
public:
    TerminalShell(FlashLink& link, QString folder, StderrDisplay& display, Summary& summary)
        : LinkUpgradeShell(link, std::move(folder)), display_(display), summary_(summary) {}
    void sectionEnded(Section section, bool ok, const std::string&) override {
        summary_.report(section, ok);
    }

private:
    void show(const UpgradeOp& op) override { display_.show(op); }
    StderrDisplay& display_;
    Summary& summary_;
};

// The folder the files are read from: --dir, or the current folder when it holds any of them,
// otherwise the firmware folder installed beside the program (as ampflash chooses).
QString firmwareFolder(const Options& o) {
    if (!o.dir.empty()) return QDir(QString::fromStdString(o.dir)).absolutePath();
    const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                              QStringLiteral("/../share/ampflash/firmware"));
    return QString::fromStdString(
        chooseFirmwareFolder(QDir::currentPath().toStdString(), installed.toStdString()).string());
}

int upgrade(const Options& o) {
    int argc = 1;
    char name[] = "ampctl";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    StderrDisplay display;
    const Sections selected = o.init ? Sections{false, false, false, true} : o.sections;
    Summary summary(selected);
    const QString folder = firmwareFolder(o);
    display.say(QStringLiteral("Firmware folder: ") + folder);
    // Every file the run needs is checked before anything is sent.
    if (const Preflight files = checkFirmwareFiles(selected, folder.toStdString()); !files.ok()) {
        display.say(QString::fromStdString(files.text()));
        display.say(summary.text());
        return kSectionsFailed;
    }
    FlashLink link('.');
    link.setResetPort(static_cast<quint16>(o.bootPort));
    if (o.hostAddress.empty())
        link.FindLocalAdapter();
    else
        link.setHostAddress(QString::fromStdString(o.hostAddress));
    TerminalShell shell(link, folder, display, summary);
    MemoryImage record; // the memories section lays init.lbr's first record over it

    if (o.init) {
        display.say(QStringLiteral("INIT: MCU image to the boot loader at ") +
                    QString::fromStdString(o.bootAddress));
        std::string failure;
        const bool ok = runInit(o.bootAddress, shell, failure);
        display.say(ok ? QStringLiteral("MCU written") : QStringLiteral("Update failed: MCU"));
        display.say(summary.text());
        return ok ? kOk : kSectionsFailed;
    }
    if (!link.adapterFound()) {
        display.say(QStringLiteral("no local 192.168.0.x address (use --host-address)"));
        display.say(summary.text());
        return kNoAmplifier;
    }
    if (!link.claimPorts()) {
        // The replies would go to the program holding them.
        display.say(QStringLiteral("Another program holds the amplifier ports (UDP 1110, 30305 "
                                   "and 30306), probably ampdesk or ampflash. Close it and run "
                                   "ampctl upgrade again."));
        display.say(summary.text());
        return kNoAmplifier;
    }

    display.say(QStringLiteral("Searching..."));
    if (!link.Discover()) {
        display.say(QStringLiteral("Amplifier not Found"));
        display.say(summary.text());
        return kNoAmplifier;
    }
    bool identified = false; // the later checks read the identity again: say it once
    QObject::connect(&link, &FlashLink::identityShown, [&](const IdentityView& v) {
        if (std::exchange(identified, true)) return;
        display.say(
            QString::fromStdString(v.model + ", firmware " + v.firmware + ": " + v.verdict));
    });
    display.say(QStringLiteral("Amplifier Found = ") + link.amplifierAddress());
    link.Request(ExpectedReply::Identity);
    link.Request(ExpectedReply::LockStatus);
    link.Request(ExpectedReply::Name);

    // Only what the amplifier reported in this run, or what was given, is written back.
    const FactoryValues factory =
        factoryValues(link.core().reportedLock(), link.core().reportedName(), o.lock,
                      toText8(o.password), o.name ? std::optional(toText8(*o.name)) : std::nullopt);

    const UpgradeResult result = runUpgrade(o.sections, factory, record, shell);
    if (result.stopped) {
        display.say(QStringLiteral("No response from Device."));
        display.say(summary.text());
        return kNoAmplifier;
    }
    display.say(QString::fromStdString(result.finalText));
    display.say(summary.text());
    return result.succeeded ? kOk : kSectionsFailed;
}

int run(const std::vector<std::string>& args) {
    Options options;
    Given given;
    if (const auto problem = parse(args, options, given); !problem.empty()) {
        std::fprintf(stderr, "ampctl upgrade: %s (see ampctl upgrade --help)\n", problem.c_str());
        return kUsage;
    }
    if (given.help) {
        printHelp();
        return kOk;
    }
    return upgrade(options);
}

const ampctl::Registrar registrar{{
    "upgrade",
    synopsis(),
    "run the updater's WRITE (or INIT) on the first amplifier found, without a window",
    run,
}};

} // namespace
