// ampctl upgrade: the updater's WRITE (or INIT) without a window, for production lines and
// scripts. It runs the same link, sequence and section writers as ampflash and prints one line
// per phase (and a progress count during the long ones) on stderr.

#include "Command.h"
#include "FirmwareImages.h"
#include "FirmwareWriter.h"
#include "FlashLink.h"
#include "Text8.h"
#include "UpgradePreflight.h"
#include "UpgradeSequence.h"

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

namespace {

using namespace amp;

constexpr const char* kSynopsis =
    "upgrade [--host-address ADDR] [--dir DIR] [--sections LIST] [--name TEXT]\n"
    "             [--lock PASSWORD | --unlock] [--init [--boot-address ADDR]] [--boot-port P]";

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
    std::string bootAddress = FirmwareWriter::kBootLoaderAddress;
    int bootPort = 69;
};

int usage(const std::string& problem) {
    std::fprintf(stderr, "ampctl upgrade: %s\nusage: ampctl %s\n", problem.c_str(), kSynopsis);
    return kUsage;
}

void printHelp() {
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
        "  --host-address ADDR  local IPv4 address (default: the first 192.168.0.x one)\n"
        "  --dir DIR            folder of the firmware files\n"
        "  --sections LIST      comma-separated subset of memories,factory,dsp,mcu (default all)\n"
        "  --name TEXT          name to write (default: the name the amplifier reported);\n"
        "                       needs the factory section\n"
        "  --lock PASSWORD      lock with this password of 1 to 8 characters of 8-bit text\n"
        "                       (default: the reported lock state); needs the factory section\n"
        "  --unlock             unlock; needs the factory section\n"
        "  --init               upload the MCU image alone to the boot loader, no discovery;\n"
        "                       takes none of --host-address, --sections, --name, --lock,\n"
        "                       --unlock\n"
        "  --boot-address ADDR  the boot loader's address with --init (default 192.168.0.99)\n"
        "  --boot-port P        the boot loader's port (default 69; for a simulator without\n"
        "                       root)\n"
        "Every option also takes its value as --option=VALUE.\n\n"
        "Exit status:\n"
        "  0  every selected section succeeded\n"
        "  1  a section failed, or a firmware file will not do (nothing was sent)\n"
        "  2  usage error (nothing was sent)\n"
        "  3  no amplifier reached: none found, the amplifier ports held by another program\n"
        "     (ampdesk, ampflash), or the amplifier stopped answering\n",
        kSynopsis);
}

bool validAddress(const std::string& text) {
    return QHostAddress(QString::fromStdString(text)).protocol() == QAbstractSocket::IPv4Protocol;
}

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
        return "--lock: the password holds characters that 8-bit text cannot hold";
    if (text8.empty()) return "--lock: the password is empty; a password is 1 to 8 characters";
    if (text8.size() > kMaxPassword)
        return "--lock: the password has " + std::to_string(text8.size()) +
               " characters; a password is 1 to 8 characters";
    return {};
}

std::string parse(const std::vector<std::string>& args, Options& o) {
    bool bootGiven = false;
    bool hostGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // --option=VALUE is --option VALUE.
        std::string a = args[i];
        std::optional<std::string> attached;
        if (const auto eq = a.find('='); a.starts_with("--") && eq != std::string::npos) {
            attached = a.substr(eq + 1);
            a.resize(eq);
        }
        auto value = [&](std::string& into) {
            if (attached) {
                into = *attached;
                return true;
            }
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        if ((a == "--unlock" || a == "--init") && attached) return a + " takes no value";
        std::string v;
        if (a == "--host-address") {
            if (!value(o.hostAddress)) return a + " needs a value";
            if (!validAddress(o.hostAddress)) return "not an IPv4 address: " + o.hostAddress;
            hostGiven = true;
        } else if (a == "--dir") {
            if (!value(o.dir)) return a + " needs a value";
            if (o.dir.empty()) return "--dir needs a folder";
        } else if (a == "--sections") {
            if (!value(v)) return a + " needs a value";
            if (auto problem = parseSections(v, o.sections); !problem.empty()) return problem;
            o.sectionsGiven = true;
        } else if (a == "--name") {
            if (!value(v)) return a + " needs a value";
            o.name = v;
        } else if (a == "--lock") {
            if (o.lock)
                return *o.lock ? "--lock given twice" : "--lock and --unlock exclude each other";
            if (!value(o.password)) return a + " needs a value";
            if (auto problem = passwordProblem(o.password); !problem.empty()) return problem;
            o.lock = true;
        } else if (a == "--unlock") {
            if (o.lock)
                return *o.lock ? "--lock and --unlock exclude each other" : "--unlock given twice";
            o.lock = false;
        } else if (a == "--boot-port") {
            if (!value(v)) return a + " needs a value";
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), o.bootPort);
            if (ec != std::errc() || end != v.data() + v.size() || o.bootPort < 1 ||
                o.bootPort > 65535)
                return "--boot-port takes a port 1..65535, not \"" + v + "\"";
        } else if (a == "--init") {
            o.init = true;
        } else if (a == "--boot-address") {
            if (!value(o.bootAddress)) return a + " needs a value";
            if (!validAddress(o.bootAddress)) return "not an IPv4 address: " + o.bootAddress;
            bootGiven = true;
        } else {
            return "unknown argument " + args[i];
        }
    }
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
class StderrDisplay : public WriteDisplay {
public:
    void step(int) override {}
    void line(int which, const QString& text) override {
        if (text.isEmpty()) return;
        if (which == 3 || text.startsWith(QStringLiteral("Error")))
            say(text);
        else if (which == 1 && text.startsWith(QStringLiteral("Packets")))
            every(text);
    }
    void hideLine(int) override {}
    void bar(int value, int maximum) override {
        if (maximum > 0 && value > 0) every(QStringLiteral("  %1 / %2").arg(value).arg(maximum));
    }
    void hideBar() override {}
    void statusGroup(bool) override {}
    void error(const QString& message) override { say(QStringLiteral("error: ") + message); }
    void say(const QString& text) {
        // A section shows some texts on two status lines in turn (the window keeps one in
        // view while the other changes); on a terminal they are one line.
        if (text == last_) return;
        last_ = text;
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
    }

private:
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
    FirmwareWriter writer(link, display, folder);

    if (o.init) {
        display.say(QStringLiteral("INIT: MCU image to the boot loader at ") +
                    QString::fromStdString(o.bootAddress));
        const bool ok = writer.WriteMcuFirmware(true, QString::fromStdString(o.bootAddress));
        display.say(ok ? QStringLiteral("MCU written") : QStringLiteral("Update failed: MCU"));
        summary.report(Section::Mcu, ok);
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
    QObject::connect(&link, &FlashLink::flashAddressShown, [&](quint32 address) {
        display.bar(static_cast<int>(address) + 256, 131072);
    });
    display.say(QStringLiteral("Amplifier Found = ") + link.amplifierAddress());
    link.Request(ExpectedReply::Identity);
    link.Request(ExpectedReply::LockStatus);
    link.Request(ExpectedReply::Name);

    // Only what the amplifier reported in this run, or what was given, is written back.
    const FactoryValues factory =
        factoryValues(link.core().reportedLock(), link.core().reportedName(), o.lock,
                      toText8(o.password), o.name ? std::optional(toText8(*o.name)) : std::nullopt);

    UpgradeSequence sequence(o.sections);
    using Kind = UpgradeStep::Kind;
    for (UpgradeStep s = sequence.next(); s.kind != Kind::Done; s = sequence.next()) {
        switch (s.kind) {
        case Kind::Check:
            if (!link.AmplifierResponds()) {
                display.say(QStringLiteral("No response from Device."));
                display.say(summary.text());
                return kNoAmplifier;
            }
            sequence.report(true);
            break;
        case Kind::Write: {
            bool ok = false;
            switch (s.section) {
            case Section::Memories:
                ok = writer.WriteMemories();
                break;
            case Section::FactoryParameters:
                ok = writer.WriteFactoryParameters(factory);
                break;
            case Section::Dsp:
                ok = writer.WriteDspFirmware();
                break;
            case Section::Mcu:
                ok = writer.WriteMcuFirmware(false, QString());
                break;
            }
            sequence.report(ok);
            summary.report(s.section, ok);
            break;
        }
        case Kind::Reset:
            link.RequestReset();
            break;
        case Kind::Pause:
            link.Pause(s.ms);
            break;
        case Kind::ShowPhase:
            display.say(QString::fromStdString(s.text));
            break;
        case Kind::Done:
            break;
        }
    }
    display.say(QString::fromStdString(sequence.finalText()));
    display.say(summary.text());
    return sequence.succeeded() ? kOk : kSectionsFailed;
}

int run(const std::vector<std::string>& args) {
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            printHelp();
            return kOk;
        }
    }
    Options options;
    if (const auto problem = parse(args, options); !problem.empty()) return usage(problem);
    return upgrade(options);
}

const ampctl::Registrar registrar{{
    "upgrade",
    kSynopsis,
    "run the updater's WRITE (or INIT) on the first amplifier found, without a window",
    run,
}};

} // namespace
