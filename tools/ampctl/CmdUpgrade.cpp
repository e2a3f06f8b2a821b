// ampctl upgrade: the updater's WRITE (or INIT) without a window, for production lines and
// scripts. It runs the same link, sequence and section writers as ampflash and prints one line
// per phase (and a progress count during the long ones) on stderr.

#include "Command.h"
#include "FirmwareWriter.h"
#include "FlashLink.h"
#include "Text8.h"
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

struct Options {
    std::string hostAddress;
    std::string dir = ".";
    Sections sections;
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
        "request replaces the MCU section when it is not selected. The files come from DIR:\n"
        "init.lbr, dsp240.bin, mcu240.hex.\n\n"
        "  --host-address ADDR  local IPv4 address (default: the first 192.168.0.x one)\n"
        "  --dir DIR            folder of the firmware files (default: the current one)\n"
        "  --sections LIST      comma-separated subset of memories,factory,dsp,mcu (default all)\n"
        "  --name TEXT          name to write (default: the name the amplifier reported)\n"
        "  --lock PASSWORD      lock with this password (default: the reported lock state)\n"
        "  --unlock             unlock\n"
        "  --init               upload the MCU image alone to the boot loader, no discovery\n"
        "  --boot-address ADDR  the boot loader's address with --init (default 192.168.0.99)\n"
        "  --boot-port P        the boot loader's port (default 69; for a simulator without\n"
        "                       root)\n\n"
        "Exit status: 0 every selected section succeeded, 1 a section failed (named on\n"
        "stderr), 2 usage error, 3 no amplifier found or it stopped answering.\n",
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

std::string parse(const std::vector<std::string>& args, Options& o) {
    bool bootGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        std::string v;
        if (a == "--host-address") {
            if (!value(o.hostAddress)) return a + " needs a value";
            if (!validAddress(o.hostAddress)) return "not an IPv4 address: " + o.hostAddress;
        } else if (a == "--dir") {
            if (!value(o.dir)) return a + " needs a value";
        } else if (a == "--sections") {
            if (!value(v)) return a + " needs a value";
            if (auto problem = parseSections(v, o.sections); !problem.empty()) return problem;
        } else if (a == "--name") {
            if (!value(v)) return a + " needs a value";
            o.name = v;
        } else if (a == "--lock") {
            if (o.lock) return "--lock and --unlock exclude each other";
            if (!value(o.password)) return a + " needs a value";
            o.lock = true;
        } else if (a == "--unlock") {
            if (o.lock) return "--lock and --unlock exclude each other";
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
            return "unknown argument " + a;
        }
    }
    if (bootGiven && !o.init) return "--boot-address goes with --init";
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
};

int upgrade(const Options& o) {
    int argc = 1;
    char name[] = "ampctl";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    StderrDisplay display;
    FlashLink link('.');
    link.setResetPort(static_cast<quint16>(o.bootPort));
    if (o.hostAddress.empty())
        link.FindLocalAdapter();
    else
        link.setHostAddress(QString::fromStdString(o.hostAddress));
    FirmwareWriter writer(link, display, QDir(QString::fromStdString(o.dir)).absolutePath());

    if (o.init) {
        display.say(QStringLiteral("INIT: MCU image to the boot loader at ") +
                    QString::fromStdString(o.bootAddress));
        const bool ok = writer.WriteMcuFirmware(true, QString::fromStdString(o.bootAddress));
        display.say(ok ? QStringLiteral("MCU written") : QStringLiteral("Update failed: MCU"));
        return ok ? kOk : kSectionsFailed;
    }
    if (!link.adapterFound()) {
        display.say(QStringLiteral("no local 192.168.0.x address (use --host-address)"));
        return kNoAmplifier;
    }

    display.say(QStringLiteral("Searching..."));
    if (!link.Discover()) {
        display.say(QStringLiteral("Amplifier not Found"));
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
            if (link.CheckAmplifierResponds()) {
                display.say(QStringLiteral("No response from Device."));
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
    "upgrade [--host-address ADDR] [--dir DIR] [--sections LIST] [--name TEXT] [--lock PW | "
    "--unlock] [--init [--boot-address ADDR]]",
    "run the updater's WRITE (or INIT) on the first amplifier found, without a window",
    run,
}};

} // namespace
