/*
 * Splits an announcement datagram into MAC and IP texts at fixed character positions, taking each
 * byte as one character.
 */
#include "Announcement.h"

#include <algorithm>

namespace amp {

namespace {

constexpr std::size_t kMacLength = 17;
constexpr std::size_t kIpStart = 18;
constexpr std::size_t kTrailer = 2;

} // namespace

Announcement Announcement::parse(std::span<const std::uint8_t> datagram) {
    const std::string text(datagram.begin(), datagram.end());
    Announcement a;
    a.mac = text.substr(0, std::min(kMacLength, text.size()));
    // A 20-byte datagram passes this test and gives an empty IP text; a 21-byte one gives a
    // one-character IP text.
    if (text.size() >= kIpStart + kTrailer)
        a.ip = text.substr(kIpStart, text.size() - kIpStart - kTrailer);
    return a;
}

} // namespace amp
