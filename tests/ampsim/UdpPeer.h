#pragma once
// A raw UDP socket for the tests: the program side of the protocol, written without any of
// the application's code.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace simtest {

using Bytes = std::vector<std::uint8_t>;

struct Datagram {
    Bytes bytes;
    std::string fromAddress;
    std::uint16_t fromPort = 0;
};

class UdpPeer {
public:
    // Binds address:port (port 0: any free port).
    explicit UdpPeer(const std::string& address = "127.0.0.1", std::uint16_t port = 0);
    ~UdpPeer();
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    bool ok() const { return fd_ >= 0; }
    std::uint16_t port() const;
    void send(const std::string& address, std::uint16_t port, const Bytes& bytes);
    std::optional<Datagram> receive(std::chrono::milliseconds timeout);
    // Sends and returns the first answer within `timeout`.
    std::optional<Datagram>
    ask(const std::string& address, std::uint16_t port, const Bytes& bytes,
        std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));
    // Drops whatever is waiting.
    void flush();

private:
    int fd_ = -1;
};

constexpr std::uint16_t kCommandPort = 2861;
constexpr std::uint16_t kMeterPort = 2862;

// A 64-byte command frame: kind 4, the code in byte 2, the arguments from byte 3.
Bytes command(std::uint8_t code, const Bytes& args = {});
// A frame of another kind, `size` bytes long, with byte 2 onward taken from `from2`.
Bytes frame(std::uint8_t kind, const Bytes& from2, std::size_t size = 64);
Bytes text(const std::string& s, std::size_t size); // zero-filled field
// CRC-16/CCITT-FALSE, table-driven.
std::uint16_t crc16(const std::uint8_t* data, std::size_t size);
// A 1024-byte record followed by its CRC, low byte first.
Bytes memoryData(const Bytes& record);

} // namespace simtest
