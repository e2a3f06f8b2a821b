/*
 * Wraps one IPv4 datagram socket, bound at construction and closed at destruction, on which send,
 * receive, ask and flush all act. A failed socket or bind leaves fd_ at -1, which ok() reports.
 */
#include "UdpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace amp::test {
namespace {

sockaddr_in socketAddress(const std::string& address, std::uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    return sa;
}

} // namespace

UdpPeer::UdpPeer(const std::string& address, std::uint16_t port) {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in sa = socketAddress(address, port);
    if (fd_ >= 0 && bind(fd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

UdpPeer::~UdpPeer() {
    if (fd_ >= 0) close(fd_);
}

std::uint16_t UdpPeer::port() const {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // After binding port 0 the system's choice is known only from getsockname.
    getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len);
    return ntohs(sa.sin_port);
}

void UdpPeer::send(const std::string& address, std::uint16_t port, const Bytes& bytes) {
    const sockaddr_in sa = socketAddress(address, port);
    sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
}

std::optional<Datagram> UdpPeer::receive(std::chrono::milliseconds timeout) {
    pollfd p{fd_, POLLIN, 0};
    // A timeout of 0 returns at once; nullopt on timeout or poll error.
    if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
    // 65536 bytes hold any UDP datagram, so none is cut short; the buffer then shrinks to the size
    // received.
    Bytes buf(65536);
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    const ssize_t n =
        recvfrom(fd_, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&sa), &len);
    if (n < 0) return std::nullopt;
    buf.resize(static_cast<std::size_t>(n));
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text);
    return Datagram{buf, text, ntohs(sa.sin_port)};
}

std::optional<Datagram> UdpPeer::ask(const std::string& address, std::uint16_t port,
                                     const Bytes& bytes, std::chrono::milliseconds timeout) {
    send(address, port, bytes);
    return receive(timeout);
}

void UdpPeer::flush() {
    // Zero-timeout receives repeat until nothing is waiting, discarding each datagram.
    while (receive(std::chrono::milliseconds(0))) {
    }
}

} // namespace amp::test
