#include "TftpTestSupport.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tftptest {

namespace {

sockaddr_in loopback(int port, std::uint32_t address = INADDR_LOOPBACK) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(address);
    return a;
}

// Binds a UDP socket to a loopback address (127.0.0.1 unless said) and port; returns it or -1.
int bindUdp(int port, std::uint32_t address = INADDR_LOOPBACK) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const auto a = loopback(port, address);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int localPort(int fd) {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
}

void append(Bytes& b, const std::string& text) {
    b.insert(b.end(), text.begin(), text.end());
}

} // namespace

Bytes ack(int block) {
    return {0, 4, static_cast<std::uint8_t>(block >> 8), static_cast<std::uint8_t>(block)};
}

Bytes error(int code, const std::string& text, bool terminated) {
    Bytes b{0, 5, static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)};
    append(b, text);
    if (terminated) b.push_back(0);
    return b;
}

Bytes writeRequest(const std::string& name) {
    Bytes b{0, 2};
    append(b, name);
    b.push_back(0);
    append(b, "octet");
    b.push_back(0);
    return b;
}

Bytes data(int block, const Bytes& payload) {
    Bytes b(4 + payload.size());
    b[1] = 3;
    b[2] = static_cast<std::uint8_t>(block >> 8);
    b[3] = static_cast<std::uint8_t>(block);
    std::copy(payload.begin(), payload.end(), b.begin() + 4);
    return b;
}

Bytes pattern(std::size_t size) {
    Bytes b(size);
    std::uint32_t x = 0x12345678;
    for (auto& v : b) {
        x = x * 1664525u + 1013904223u;
        v = static_cast<std::uint8_t>(x >> 24);
    }
    return b;
}

std::string TftpdHpa::unavailableReason() {
    if (access(kProgram, X_OK) != 0) return std::string(kProgram) + " is not installed";
    // It changes its root to the folder and runs as nobody, which needs root.
    if (geteuid() != 0) return "tftpd-hpa needs root to change its root folder";
    return {};
}

TftpdHpa::TftpdHpa() {
    // The folder is written by the server as nobody.
    std::filesystem::permissions(root_.path(), std::filesystem::perms::all);
    // A port found free can be taken before the server binds it: then try another.
    for (int attempt = 0; attempt < 5 && !running(); ++attempt) {
        const int probe = bindUdp(0);
        const int port = localPort(probe);
        close(probe);
        if (start(port)) port_ = port;
    }
}

TftpdHpa::~TftpdHpa() {
    stop();
}

bool TftpdHpa::start(int port) {
    const std::string address = "127.0.0.1:" + std::to_string(port);
    const std::string root = root_.path().string();
    const char* argv[] = {"in.tftpd", "-L", "-a",         address.c_str(),
                          "-c",       "-s", root.c_str(), nullptr};
    pid_ = fork();
    if (pid_ == 0) {
        // Its own process group, so the children it forks per transfer die with it.
        setpgid(0, 0);
        execv(kProgram, const_cast<char* const*>(argv));
        _exit(127);
    }
    if (pid_ < 0) return false;
    setpgid(pid_, pid_);
    // Ready once the port is taken, unless the server has given up.
    for (int i = 0; i < 300; ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        const int fd = bindUdp(port);
        if (fd < 0 && errno == EADDRINUSE) return true;
        if (fd >= 0) close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop();
    return false;
}

void TftpdHpa::stop() {
    if (pid_ <= 0) return;
    // The children that end transfers wait a few seconds for stray retransmissions and
    // ignore SIGTERM.
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

} // namespace tftptest
