#pragma once
// Plain non-blocking IPv4 UDP sockets.

#include "Amplifier.h"

#include <optional>
#include <span>
#include <string>

namespace ampsim {

// A socket bound to address:port (port 0: any free port); -1 with a message on failure.
int openUdp(std::uint32_t address, std::uint16_t port, std::string& error);
void sendDatagram(int fd, Endpoint to, Bytes data);
// One waiting datagram, or nullopt when none is left.
std::optional<std::size_t> receiveDatagram(int fd, std::span<std::uint8_t> buffer, Endpoint& from);
std::uint16_t localPort(int fd);

} // namespace ampsim
