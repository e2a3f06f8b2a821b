#pragma once
// What the TFTP client tests share: a UDP socket on 127.0.0.1 to play a scripted server, TFTP
// packet builders, temporary folders and files, and a real tftpd-hpa server.

#include "CTFTPClient.h"

#include <cstdint>
#include <filesystem>
#include <netinet/in.h>
#include <optional>
#include <ostream>
#include <string>
#include <sys/types.h>
#include <vector>

namespace amp {
// Test output names the result instead of showing its bytes.
inline void PrintTo(CTFTPClient::Result r, std::ostream* os) {
    constexpr const char* names[] = {"?", "Failed", "Continue/Started", "Finished"};
    const int i = static_cast<int>(r);
    *os << (i >= 1 && i <= 3 ? names[i] : names[0]);
}
} // namespace amp

namespace tftptest {

using Bytes = std::vector<std::uint8_t>;

struct Datagram {
    Bytes bytes;
    sockaddr_in from{};
};

// One UDP socket bound to a loopback address (127.0.0.1 unless said, host byte order) on a
// port the system picks.
class UdpPeer {
public:
    explicit UdpPeer(std::uint32_t address = 0x7F000001);
    ~UdpPeer();
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    int port() const { return port_; }
    std::optional<Datagram> receive(int timeoutMs = 3000);
    void sendTo(const sockaddr_in& to, const Bytes& bytes);

private:
    int fd_ = -1;
    int port_ = 0;
};

Bytes ack(int block);
Bytes error(int code, const std::string& text, bool terminated = true);
Bytes writeRequest(const std::string& name);
Bytes data(int block, const Bytes& payload);
// Bytes that differ from block to block, so a misplaced block shows.
Bytes pattern(std::size_t size);

// A folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::string& name, const Bytes& content) const;

private:
    std::filesystem::path path_;
};

Bytes readFile(const std::filesystem::path& file);

// Debian's tftpd-hpa in the foreground on a free loopback port, accepting new files into a
// folder of its own. Every process it started is killed on destruction.
class TftpdHpa {
public:
    static constexpr const char* kProgram = "/usr/sbin/in.tftpd";
    // Empty when the server can run here, otherwise why not (not installed, not root).
    static std::string unavailableReason();

    TftpdHpa();
    ~TftpdHpa();
    TftpdHpa(const TftpdHpa&) = delete;
    TftpdHpa& operator=(const TftpdHpa&) = delete;

    bool running() const { return pid_ > 0; }
    int port() const { return port_; }
    const std::filesystem::path& root() const { return root_.path(); }

private:
    bool start(int port);
    void stop();

    TempDir root_;
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace tftptest
