/*
 * Wraps the POSIX socket calls for IPv4 UDP. openUdp makes a non-blocking socket bound to an
 * endpoint, with kernel receive timestamps turned on. sendDatagram and sendCopies send without
 * reporting failure. receiveDatagram reads one datagram per call and turns its kernel stamp into
 * an age. Endpoints hold address and port in host order, and toSockaddr converts them to network
 * order for every call.
 */
#include "Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ampsim {
namespace {

// Endpoint fields are in host byte order, so htons and htonl put them in network order;
// zero-initialising the struct leaves sin_zero clear.
sockaddr_in toSockaddr(Endpoint e) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(e.port);
    sa.sin_addr.s_addr = htonl(e.address);
    return sa;
}

} // namespace

int openUdp(std::uint32_t address, std::uint16_t port, std::string& error) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    // If SO_TIMESTAMPNS cannot be enabled, the failure is ignored; receiveDatagram then finds no
    // stamp and reports an age of 0.
    const int on = 1;
    (void)setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    const sockaddr_in sa = toSockaddr({address, port});
    if (bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        error = "cannot bind " + toString({address, port}) + ": " + std::strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

void sendDatagram(int fd, Endpoint to, Bytes data) {
    const sockaddr_in sa = toSockaddr(to);
    // A full socket buffer or an unreachable peer loses the datagram, as on a real network.
    (void)sendto(fd, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&sa),
                 sizeof sa);
}

void sendCopies(int fd, Endpoint to, Bytes data, int copies) {
    sockaddr_in sa = toSockaddr(to);
    // Both messages share this one iovec and one address, so the copies carry identical bytes; the
    // const_cast is there only because iovec takes a non-const pointer.
    iovec iov{const_cast<std::uint8_t*>(data.data()), data.size()};
    mmsghdr messages[2]{};
    // The count is clamped to the two-entry array: zero or a negative count sends nothing, and 5
    // sends two copies.
    const int n = copies < 1 ? 0 : copies > 2 ? 2 : copies;
    for (int i = 0; i < n; ++i) {
        messages[i].msg_hdr.msg_name = &sa;
        messages[i].msg_hdr.msg_namelen = sizeof sa;
        messages[i].msg_hdr.msg_iov = &iov;
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    if (n > 0) (void)sendmmsg(fd, messages, static_cast<unsigned>(n), 0);
}

std::optional<std::size_t> receiveDatagram(int fd, std::span<std::uint8_t> buffer, Endpoint& from,
                                           double& ageSeconds) {
    for (;;) {
        sockaddr_in sa{};
        iovec iov{buffer.data(), buffer.size()};
        // CMSG_SPACE sizes the control buffer for exactly one timespec message.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        msghdr msg{};
        msg.msg_name = &sa;
        msg.msg_namelen = sizeof sa;
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = recvmsg(fd, &msg, 0);
        if (n >= 0) {
            from = {ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
            ageSeconds = 0.0;
            for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
                if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
                timespec stamp{}, now{};
                std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
                clock_gettime(CLOCK_REALTIME, &now);
                // The age is realtime now minus the stamp. For a stamp of 10.9 s and now at 11.2
                // s, this gives (11 - 10) plus (0.2e9 - 0.9e9) times 1e-9, which is 1 - 0.7 = 0.3
                // s.
                const double age = static_cast<double>(now.tv_sec - stamp.tv_sec) +
                                   static_cast<double>(now.tv_nsec - stamp.tv_nsec) * 1e-9;
                // A zero or negative age, as after the clock steps back, leaves ageSeconds at 0.
                if (age > 0.0) ageSeconds = age;
            }
            return static_cast<std::size_t>(n);
        }
        // ICMP errors from earlier sends surface here as ECONNREFUSED; they are not datagrams.
        if (errno == EINTR || errno == ECONNREFUSED) continue;
        // Any other error, including EAGAIN once the non-blocking socket is empty, ends the read
        // with nullopt.
        return std::nullopt;
    }
}

// For a socket bound to port 0, this reads back the port the kernel chose.
std::uint16_t localPort(int fd) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    return ntohs(sa.sin_port);
}

} // namespace ampsim
