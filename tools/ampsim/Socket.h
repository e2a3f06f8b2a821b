#pragma once
// Plain non-blocking IPv4 UDP sockets.

#include "Amplifier.h"

#include <optional>
#include <span>
#include <string>

namespace ampsim {

// A socket bound to address:port (port 0: any free port); -1 with a message on failure. The
// kernel stamps each datagram it receives, so its arrival is known however late it is read.
int openUdp(std::uint32_t address, std::uint16_t port, std::string& error);
void sendDatagram(int fd, Endpoint to, Bytes data);
// The datagram `copies` times (at most 2) in one system call: the simulator cannot be preempted
// between the copies by the receiver their first copy woke, so they arrive back to back.
void sendCopies(int fd, Endpoint to, Bytes data, int copies);
// One waiting datagram, or nullopt when none is left. ageSeconds: how long ago it arrived
// (0 when the kernel gave no stamp).
std::optional<std::size_t> receiveDatagram(int fd, std::span<std::uint8_t> buffer, Endpoint& from,
                                           double& ageSeconds);
std::uint16_t localPort(int fd);

} // namespace ampsim
