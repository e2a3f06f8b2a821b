#pragma once
// The announcement datagram every amplifier sends to port 1110: its MAC and IP address as text.
// Both programs read it the same way.

#include <cstdint>
#include <span>
#include <string>

namespace amp {

// An amplifier's announcement, read one character per byte: characters 0..16 the MAC text,
// 17 a separator, 18 .. length - 3 the IP text, the last two ignored. Short datagrams give a
// shorter MAC text and, below 20 characters, an empty IP text.
struct Announcement {
    std::string mac;
    std::string ip;
    friend bool operator==(const Announcement&, const Announcement&) = default;
    static Announcement parse(std::span<const std::uint8_t> datagram);
};

} // namespace amp
