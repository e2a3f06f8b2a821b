#pragma once
// The boot loader's side of a TFTP write (RFC 1350, octet mode): packets in, packets out. The
// simulator owns the sockets and the timers; this class only decides what to answer.

#include "Wire.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ampsim {

namespace tftp {
inline constexpr std::uint16_t kRrq = 1, kWrq = 2, kData = 3, kAck = 4, kError = 5;
inline constexpr std::size_t kBlockSize = 512;

struct Request {
    std::uint16_t opcode = 0;
    std::string filename;
    std::string mode;
};
// A read or write request; nullopt for anything else or a request without its two strings.
std::optional<Request> parseRequest(Bytes packet);
std::vector<std::uint8_t> ack(std::uint16_t block);
std::vector<std::uint8_t> error(std::uint16_t code, const std::string& text);
} // namespace tftp

class TftpReceiver {
public:
    enum class State { Receiving, Done, Failed };
    static constexpr int kMaxTimeouts = 8;

    // `errorAtBlock`: answer that block's DATA (0: the write request) with an ERROR packet.
    explicit TftpReceiver(std::optional<unsigned> errorAtBlock) : errorAtBlock_(errorAtBlock) {}

    // The answer to the write request: ACK 0, or an ERROR packet that ends the transfer.
    std::vector<std::uint8_t> start(const tftp::Request& request);
    // A packet from the client's transfer id. Returns what to send back (possibly nothing).
    std::vector<std::uint8_t> onPacket(Bytes packet);
    // Nothing arrived for a while: the last ACK again, or nothing once the transfer is given up.
    std::vector<std::uint8_t> onTimeout();
    // The last ACK sent, for a client that repeats its write request.
    const std::vector<std::uint8_t>& lastAck() const { return lastAck_; }

    State state() const { return state_; }
    const std::vector<std::uint8_t>& received() const { return data_; }
    const std::string& failure() const { return failure_; }

private:
    std::vector<std::uint8_t> fail(std::uint16_t code, const std::string& text, bool send = true);
    std::vector<std::uint8_t> acknowledge(std::uint16_t block);

    std::optional<unsigned> errorAtBlock_;
    State state_ = State::Receiving;
    std::uint16_t expected_ = 1; // next DATA block; wraps like the 16-bit field
    unsigned blocks_ = 0;
    int timeouts_ = 0;
    std::vector<std::uint8_t> data_, lastAck_;
    std::string failure_;
};

} // namespace ampsim
