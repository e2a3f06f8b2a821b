#pragma once
// What the TFTP client tests share: TFTP packet builders and a real tftpd-hpa server (the
// scripted server's socket and the temporary folders come from the shared test support).

#include "CTFTPClient.h"
#include "TempDir.h"
#include "UdpPeer.h"

#include <cstdint>
#include <filesystem>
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

using amp::test::Bytes;
using amp::test::Datagram;
using amp::test::readFile;
using amp::test::TempDir;
using amp::test::UdpPeer;

Bytes ack(int block);
Bytes error(int code, const std::string& text, bool terminated = true);
Bytes writeRequest(const std::string& name);
Bytes data(int block, const Bytes& payload);
// Bytes that differ from block to block, so a misplaced block shows.
Bytes pattern(std::size_t size);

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
