/*
 * Runs a set of simulated amplifiers on one EventLoop. Each Amp binds command, meter and boot
 * sockets on its own address, and the loop dispatches their readiness to onCommand, onMeter and
 * onBoot, while timers drive announce and stream. An amp moves from Running to BootLoader on a
 * short "R" datagram. A TFTP write accepted in the boot loader gets its own socket and Transfer,
 * and when the transfer ends the amp goes to Starting and then back to Running. setUp must succeed
 * before run. run dumps state when the loop ends, and SIGUSR1 dumps it while the loop is running.
 */
#include "Simulator.h"

#include "Metering.h"
#include "Socket.h"
#include "StateDump.h"
#include "common/ScrambleKey.h"

#include <csignal>
#include <cstdio>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ampsim {
namespace {

constexpr std::uint16_t kCommandPort = 2861;
constexpr std::uint16_t kMeterPort = 2862;
constexpr std::chrono::milliseconds kTftpTimeout{2000};
// After the last ACK the transfer's socket stays a while to acknowledge a repeated last block.
constexpr std::chrono::milliseconds kTftpDally{3000};

using std::chrono::milliseconds;

std::string defaultMac(int number) {
    char mac[18];
    // 17 characters plus NUL fill mac[18]. Number 258 gives "0A.53.49.4D.01.02".
    std::snprintf(mac, sizeof mac, "0A.53.49.4D.%02X.%02X", (number >> 8) & 0xFF, number & 0xFF);
    return mac;
}

void unscramble(std::vector<std::uint8_t>& image) {
    // XOR with the repeating key, so applying it twice restores the input.
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] ^= static_cast<std::uint8_t>(amp::kScrambleKey[i % amp::kScrambleKeySize]);
}

const char* phaseName(int phase) {
    static const char* const names[] = {"running", "boot loader", "starting"};
    // Indexed by the numeric value of Phase, so this order must follow the enum's.
    return names[phase];
}

} // namespace

Simulator::Simulator(Options options) : options_(std::move(options)) {}

Simulator::~Simulator() {
    for (auto& a : amps_) {
        for (int fd : {a->commandFd, a->meterFd, a->bootFd})
            if (fd >= 0) close(fd);
        if (a->transfer) close(a->transfer->fd);
    }
    for (auto& [address, fd] : foreignSockets_)
        close(fd);
    if (signalFd_ >= 0) close(signalFd_);
}

double Simulator::seconds() const {
    return std::chrono::duration<double>(EventLoop::Clock::now() - start_).count();
}

bool Simulator::buildAmp(int index, std::string& error) {
    AmpState s;
    s.address = options_.address(index);
    s.mac = defaultMac(index + 1);
    // Models are used in turn. With models {7, 9}, amps 1, 2 and 3 get 7, 9 and 7.
    s.modelCode = options_.models[static_cast<std::size_t>(index) % options_.models.size()];
    const std::string name = "Sim amplifier " + std::to_string(index + 1);
    std::copy(name.begin(), name.end(), s.name.begin());
    // Flash holds an older image at first, so a page written without an erase shows it.
    for (std::size_t i = 0; i < s.flash.size(); ++i)
        s.flash[i] = static_cast<std::uint8_t>(i * 7 + 3);
    // The library is applied first, so a later per-amp "library" setting overrides it.
    if (!options_.library.empty() && !applySetting(s, "library", options_.library, error))
        return false;

    AmpFaults faults;
    // Settings are applied in command-line order, so for the same key the last matching one wins.
    for (const auto& p : options_.settings)
        if (selects(p.selector, index + 1, s.address) && !applySetting(s, p.key, p.value, error))
            return false;
    for (const auto& p : options_.faults)
        if (selects(p.selector, index + 1, s.address) && !applyFault(faults, p.key, p.value, error))
            return false;

    // The Amp is heap-held so that its address stays fixed while amps_ grows, because the socket
    // and timer lambdas capture it by reference. Each amp's generator gets seed + index, so runs
    // are reproducible and amps draw independent streams.
    auto amp = std::make_unique<Amp>(
        Amp{index + 1, Amplifier(std::move(s)), faults, -1, -1, -1, Phase::Running, 0, nullptr,
            std::mt19937_64(options_.seed + static_cast<std::uint64_t>(index))});
    amp->device.faults() = faults.device;
    amps_.push_back(std::move(amp));
    return true;
}

bool Simulator::bindAmp(Amp& a, std::string& error) {
    const std::uint32_t address = a.device.state().address;
    a.commandFd = openUdp(address, kCommandPort, error);
    // Sockets opened before a failure stay stored in the Amp, and the destructor closes them.
    if (a.commandFd < 0) return false;
    a.meterFd = openUdp(address, kMeterPort, error);
    if (a.meterFd < 0) return false;
    a.bootFd = openUdp(address, options_.bootPort, error);
    if (a.bootFd < 0) return false;
    loop_.watch(a.commandFd, [this, &a] { onCommand(a); });
    loop_.watch(a.meterFd, [this, &a] { onMeter(a); });
    loop_.watch(a.bootFd, [this, &a] { onBoot(a); });
    return true;
}

bool Simulator::setUp(std::string& error) {
    // Set before anything else, so seconds() and the record's times count from setup.
    start_ = EventLoop::Clock::now();
    if (!options_.record.empty() && !recorder_.open(options_.record, error)) return false;
    // The result is ignored, so an existing directory is accepted.
    if (!options_.stateDir.empty()) mkdir(options_.stateDir.c_str(), 0777);
    for (int i = 0; i < options_.amps; ++i)
        if (!buildAmp(i, error) || !bindAmp(*amps_.back(), error)) return false;
    for (auto& a : amps_)
        if (a->device.state().startInBootLoader) enterBootLoader(*a);

    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGINT, SIGTERM, SIGUSR1})
        sigaddset(&signals, s);
    signalFd_ = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signalFd_ < 0) {
        error = "signalfd failed";
        return false;
    }
    loop_.watch(signalFd_, [this] { onSignal(); });

    if (options_.announceIntervalMs > 0) {
        // The first announcement goes out immediately instead of one interval later.
        loop_.after(milliseconds(0), [this] { announce(); });
        loop_.every(milliseconds(options_.announceIntervalMs), [this] { announce(); });
    }
    loop_.every(milliseconds(options_.meterIntervalMs), [this] { stream(); });
    return true;
}

std::string Simulator::readyLine() const {
    std::string line = "ready";
    for (const auto& a : amps_)
        line += " " + addressText(a->device.state().address);
    return line;
}

int Simulator::run() {
    const bool ok = loop_.run();
    // The final state is dumped however the loop ended, and the exit code reflects only the loop's
    // result.
    dump();
    return ok ? 0 : 1;
}

template <typename F> void Simulator::drain(int fd, F&& handle) {
    Endpoint from;
    double age = 0.0;
    while (const auto n = receiveDatagram(fd, buffer_, from, age)) {
        // age is how long the datagram waited, so arrived_ is its arrival time on the seconds()
        // scale.
        arrived_ = seconds() - age;
        // The view points into buffer_ and is valid only during handle, because the next receive
        // overwrites it.
        handle(Bytes(buffer_).first(*n), from);
    }
}

// The record holds when each datagram arrived, not when the busy simulator got to it: the
// time between two frames is the sender's.
void Simulator::record(const Amp& a, std::uint16_t port, Endpoint from, Bytes data) {
    recorder_.datagram(arrived_, a.number, a.device.state().address, port, from, data);
}

// ---- command and metering ports

void Simulator::onCommand(Amp& a) {
    drain(a.commandFd, [&](Bytes data, Endpoint from) {
        // Logging happens before the phase and silence checks, so the log holds every frame sent
        // even to an amp that ignores it.
        record(a, kCommandPort, from, data);
        if (a.phase != Phase::Running || a.faults.silent) return;
        if (auto reply = a.device.onCommand(data)) {
            // Memory data is longer than any padding; a shorter reply is padded with zeros.
            const std::size_t size = a.device.state().replySize;
            // With replySize 64, a 20-byte reply is sent as 64 bytes, and a longer reply is sent
            // unchanged.
            if (reply->size() < size) reply->resize(size, 0);
            sendReply(a, from, *reply);
        }
    });
}

void Simulator::onMeter(Amp& a) {
    drain(a.meterFd, [&](Bytes data, Endpoint from) {
        record(a, kMeterPort, from, data);
        if (a.phase == Phase::Running && !a.faults.silent) a.device.onMeterDatagram(data, from);
    });
}

int Simulator::replySocket(const Amp& a) {
    // A foreign address that matches another simulated amp reuses that amp's command socket,
    // because a second bind to the same address and port would fail.
    if (!a.faults.foreignAddress) return a.commandFd;
    const std::uint32_t foreign = *a.faults.foreignAddress;
    for (const auto& other : amps_)
        if (other->device.state().address == foreign) return other->commandFd;
    auto it = foreignSockets_.find(foreign);
    if (it == foreignSockets_.end()) {
        std::string error;
        int fd = openUdp(foreign, kCommandPort, error);
        // If the command port is taken on that address, an ephemeral port is used instead. Sockets
        // are cached so each foreign address is opened once.
        if (fd < 0) fd = openUdp(foreign, 0, error);
        if (fd < 0) {
            std::fprintf(stderr, "ampsim: %s\n", error.c_str());
            return a.commandFd;
        }
        it = foreignSockets_.emplace(foreign, fd).first;
    }
    return it->second;
}

void Simulator::sendReply(Amp& a, Endpoint to, const std::vector<std::uint8_t>& bytes) {
    AmpFaults& f = a.faults;
    // Loss is checked before duplication. With loseReplies 2 and duplicateFirst 1, replies 1 and 2
    // are dropped and reply 3 goes out twice.
    if (f.loseReplies > 0) {
        --f.loseReplies;
        return;
    }
    // The generator is drawn only when a loss fraction is set, so other amps' behaviour doesn't
    // depend on it.
    if (f.loseFraction > 0.0 &&
        std::uniform_real_distribution<double>(0.0, 1.0)(a.random) < f.loseFraction)
        return;
    int copies = 1;
    if (f.duplicateAll)
        copies = 2;
    else if (f.duplicateFirst > 0) {
        --f.duplicateFirst;
        copies = 2;
    }
    const int fd = replySocket(a);
    // The packet is captured by value, because a delayed send runs after the caller's buffer is
    // gone.
    auto send = [fd, to, bytes, copies] { sendCopies(fd, to, bytes, copies); };
    if (f.lateMs > 0)
        loop_.after(milliseconds(f.lateMs), send);
    else
        send();
}

// Text datagram: the 17-character MAC, a space, the dotted address, CR LF.
void Simulator::announce() {
    for (const auto& a : amps_) {
        if (a->phase != Phase::Running || a->faults.noAnnounce) continue;
        const AmpState& s = a->device.state();
        const std::string text = s.mac + " " + addressText(s.address) + "\r\n";
        // Sent from the command socket, so the announcement's source is the amp's command address
        // and port.
        sendDatagram(a->commandFd, options_.announceTo,
                     Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
}

void Simulator::stream() {
    const double now = seconds();
    for (const auto& a : amps_) {
        const AmpState& s = a->device.state();
        if (a->phase != Phase::Running || a->faults.silent || !s.meteringOn ||
            s.subscribers.empty())
            continue;
        // One status record is built per tick and sent to every subscriber.
        StatusRecord rec = makeStatusRecord(s, a->number, now);
        applyMeterFaults(rec, a->faults.meter);
        for (const Endpoint& to : s.subscribers)
            sendDatagram(a->meterFd, to, rec);
    }
}

// ---- restart and boot loader

void Simulator::onBoot(Amp& a) {
    drain(a.bootFd, [&](Bytes data, Endpoint from) {
        record(a, options_.bootPort, from, data);
        if (!data.empty() && data[0] == 'R' && data.size() <= 3) {
            // In the boot loader or Starting, a restart request is ignored.
            if (a.phase == Phase::Running) {
                a.device.restart();
                enterBootLoader(a);
            }
            return;
        }
        const auto request = tftp::parseRequest(data);
        if (!request || a.phase != Phase::BootLoader) return; // the application serves no TFTP
        if (!a.transfer) {
            // A request arriving while a transfer is active is ignored, except for the case below.
            startTransfer(a, from, *request);
        } else if (a.transfer->client == from && a.transfer->receiver.received().empty() &&
                   a.transfer->receiver.state() == TftpReceiver::State::Receiving) {
            // The client repeated its request before any data arrived, so the receiver's last ACK
            // is sent again.
            sendTftp(a, a.transfer->receiver.lastAck()); // its ACK 0 went astray
        }
    });
}

void Simulator::enterBootLoader(Amp& a) {
    if (a.transfer) { // still acknowledging the last block of an earlier upload
        loop_.cancel(a.transfer->timer);
        closeTransfer(a);
    }
    a.phase = Phase::BootLoader;
    loop_.cancel(a.phaseTimer);
    // If no transfer has started when the boot window ends, the amp moves on. startTransfer
    // cancels this timer, so an upload holds the amp in the boot loader.
    a.phaseTimer = loop_.after(milliseconds(options_.bootWindowMs), [this, &a] {
        a.phaseTimer = 0;
        if (!a.transfer) enterStarting(a);
    });
}

void Simulator::enterStarting(Amp& a) {
    a.phase = Phase::Starting;
    loop_.cancel(a.phaseTimer);
    a.phaseTimer = loop_.after(milliseconds(options_.startupMs), [&a] {
        a.phaseTimer = 0;
        a.phase = Phase::Running;
    });
}

void Simulator::startTransfer(Amp& a, Endpoint client, const tftp::Request& request) {
    std::string error;
    // Port 0 gives the transfer its own ephemeral port, which serves as its transfer ID. On
    // failure the request is dropped and the boot window keeps running.
    const int fd = openUdp(a.device.state().address, 0, error);
    if (fd < 0) {
        std::fprintf(stderr, "ampsim: %s\n", error.c_str());
        return;
    }
    loop_.cancel(a.phaseTimer);
    a.phaseTimer = 0;
    a.transfer = std::make_unique<Transfer>(
        Transfer{fd, localPort(fd), client, TftpReceiver(a.faults.tftpErrorBlock), 0});
    loop_.watch(fd, [this, &a] { onTransfer(a); });
    sendTftp(a, a.transfer->receiver.start(request));
    // The receiver may already be Done or Failed after start, for example with an error at block
    // 0, and afterTransferPacket finishes it at once.
    afterTransferPacket(a);
}

void Simulator::onTransfer(Amp& a) {
    drain(a.transfer->fd, [&](Bytes data, Endpoint from) {
        record(a, a.transfer->port, from, data);
        if (from != a.transfer->client) {
            // A stranger gets error 5, and the client's transfer carries on.
            sendDatagram(a.transfer->fd, from, tftp::error(5, "Unknown transfer ID"));
            return;
        }
        const auto before = a.transfer->receiver.state();
        sendTftp(a, a.transfer->receiver.onPacket(data));
        // Packets that arrive after Done, during the dally, still get the receiver's answer, but
        // finishTransfer does not run a second time.
        if (before == TftpReceiver::State::Receiving) afterTransferPacket(a);
    });
}

// Called whenever the transfer may have changed state.
void Simulator::afterTransferPacket(Amp& a) {
    switch (a.transfer->receiver.state()) {
    case TftpReceiver::State::Receiving:
        armTransferTimer(a);
        break;
    case TftpReceiver::State::Done:
    case TftpReceiver::State::Failed:
        finishTransfer(a);
        break;
    }
}

void Simulator::sendTftp(Amp& a, const std::vector<std::uint8_t>& packet) {
    if (packet.empty()) return;
    // packet[1] is the low byte of the big-endian TFTP opcode. Each ACK dropped here uses up one
    // count of the fault.
    if (packet[1] == tftp::kAck && a.faults.tftpLoseAcks > 0) {
        --a.faults.tftpLoseAcks;
        return;
    }
    sendDatagram(a.transfer->fd, a.transfer->client, packet);
}

void Simulator::armTransferTimer(Amp& a) {
    loop_.cancel(a.transfer->timer);
    // Re-armed on every packet, so the timeout measures silence since the last one. On timeout the
    // receiver decides whether to resend or fail.
    a.transfer->timer = loop_.after(kTftpTimeout, [this, &a] {
        a.transfer->timer = 0;
        sendTftp(a, a.transfer->receiver.onTimeout());
        afterTransferPacket(a);
    });
}

void Simulator::finishTransfer(Amp& a) {
    Transfer& t = *a.transfer;
    loop_.cancel(t.timer);
    const bool done = t.receiver.state() == TftpReceiver::State::Done;
    if (done) {
        AmpState& s = a.device.state();
        s.mcuImage = t.receiver.received();
        unscramble(s.mcuImage);
        ++s.mcuUploads;
        if (s.firmwareAfterUpload) s.firmware = *s.firmwareAfterUpload;
    } else {
        std::fprintf(stderr, "ampsim: amplifier %d: TFTP transfer failed: %s\n", a.number,
                     t.receiver.failure().c_str());
    }
    // After a success the socket dallies 3 s to answer a repeated last block; after a failure it
    // closes on the next loop pass. In both cases the amp goes on to Starting.
    t.timer = loop_.after(done ? kTftpDally : milliseconds(0), [this, &a] { closeTransfer(a); });
    enterStarting(a);
}

void Simulator::closeTransfer(Amp& a) {
    // The socket is unwatched before it is closed, so the loop never watches a closed descriptor.
    loop_.unwatch(a.transfer->fd);
    close(a.transfer->fd);
    a.transfer.reset();
}

// ---- signals and state

void Simulator::onSignal() {
    signalfd_siginfo info;
    // Reads every pending signal. SIGINT and SIGTERM stop the loop, and run() then dumps once
    // more.
    while (read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (info.ssi_signo == SIGUSR1)
            dump();
        else
            loop_.quit();
    }
}

void Simulator::dump() {
    if (!options_.stateDir.empty()) {
        for (const auto& a : amps_) {
            std::string error;
            const DumpedAmp d{a->number, &a->device.state(), phaseName(static_cast<int>(a->phase))};
            if (!dumpState(options_.stateDir, d, error))
                std::fprintf(stderr, "ampsim: %s\n", error.c_str());
        }
    }
    // The line is printed and flushed even without a state directory, so a script can wait for it
    // after each dump.
    std::printf("dumped %s\n", options_.stateDir.empty() ? "-" : options_.stateDir.c_str());
    std::fflush(stdout);
}

} // namespace ampsim
