#pragma once
// The amplifiers, their sockets and the shared event loop: receives every datagram, hands it
// to the amplifier it belongs to, applies the transport faults to what goes back, drives the
// announcements, the status streams, the restart and the boot loader's TFTP transfers.

#include "Amplifier.h"
#include "EventLoop.h"
#include "Options.h"
#include "Recorder.h"
#include "Tftp.h"

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace ampsim {

class Simulator {
public:
    explicit Simulator(Options options);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Builds the amplifiers and binds every socket; false with a message on failure.
    bool setUp(std::string& error);
    std::string readyLine() const;
    // Runs until SIGINT or SIGTERM (which must be blocked by the caller); returns the exit code.
    int run();

private:
    enum class Phase { Running, BootLoader, Starting };
    struct Transfer {
        int fd = -1;
        std::uint16_t port = 0;
        Endpoint client;
        TftpReceiver receiver;
        EventLoop::TimerId timer = 0;
    };
    struct Amp {
        int number = 0;
        Amplifier device;
        AmpFaults faults;
        int commandFd = -1, meterFd = -1, bootFd = -1;
        Phase phase = Phase::Running;
        EventLoop::TimerId phaseTimer = 0;
        std::unique_ptr<Transfer> transfer;
        std::mt19937_64 random;
    };

    bool buildAmp(int index, std::string& error);
    bool bindAmp(Amp& amp, std::string& error);
    void onCommand(Amp& amp);
    void onMeter(Amp& amp);
    void onBoot(Amp& amp);
    void sendReply(Amp& amp, Endpoint to, const std::vector<std::uint8_t>& bytes);
    int replySocket(const Amp& amp);
    void announce();
    void stream();

    void enterBootLoader(Amp& amp);
    void enterStarting(Amp& amp);
    void startTransfer(Amp& amp, Endpoint client, const tftp::Request& request);
    void onTransfer(Amp& amp);
    void afterTransferPacket(Amp& amp);
    void sendTftp(Amp& amp, const std::vector<std::uint8_t>& packet);
    void armTransferTimer(Amp& amp);
    void finishTransfer(Amp& amp);
    void closeTransfer(Amp& amp);

    void dump();
    void onSignal();
    double seconds() const;
    template <typename F> void drain(int fd, F&& handle);
    void record(const Amp& amp, std::uint16_t port, Endpoint from, Bytes data);

    Options options_;
    EventLoop loop_;
    Recorder recorder_;
    std::vector<std::unique_ptr<Amp>> amps_;
    std::map<std::uint32_t, int> foreignSockets_;
    int signalFd_ = -1;
    EventLoop::Clock::time_point start_;
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(65536);
    double arrived_ = 0.0; // seconds(): when the datagram being handled arrived
};

} // namespace ampsim
