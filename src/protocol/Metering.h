#pragma once
// The status stream's receive rule without I/O.

#include <cstdint>
#include <optional>
#include <span>

namespace amp {

class AmpRegistry;

// Stores a datagram from the metering socket as the StatusRecord of the slot named by its byte
// 49, whatever its sender. Ignored (nothing returned): fewer than 50 bytes, byte 49 = 255 or
// byte 49 >= 32. A longer datagram gives its first 50 bytes. Returns the slot updated.
std::optional<int> receiveStatus(AmpRegistry& registry, std::span<const std::uint8_t> datagram);

} // namespace amp
