#pragma once
// A raw UDP socket on a loopback address for the tests: the other side of the protocol (a
// program, an amplifier, a TFTP server), written without any of the application's code.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace amp::test {

using Bytes = std::vector<std::uint8_t>;

struct Datagram {
    Bytes bytes;
    std::string fromAddress;
    std::uint16_t fromPort = 0;
};

class UdpPeer {
public:
    // Binds address:port (port 0: a free port the system picks).
    explicit UdpPeer(const std::string& address = "127.0.0.1", std::uint16_t port = 0);
    ~UdpPeer();
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    bool ok() const { return fd_ >= 0; }
    std::uint16_t port() const;
    void send(const std::string& address, std::uint16_t port, const Bytes& bytes);
    // Sends to where `d` came from.
    void reply(const Datagram& d, const Bytes& bytes) { send(d.fromAddress, d.fromPort, bytes); }
    std::optional<Datagram>
    receive(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
    // Sends and returns the first datagram received within `timeout`.
    std::optional<Datagram>
    ask(const std::string& address, std::uint16_t port, const Bytes& bytes,
        std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));
    // Drops whatever is waiting.
    void flush();

private:
    int fd_ = -1;
};

} // namespace amp::test
