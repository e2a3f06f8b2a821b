#pragma once
// Discovery without I/O: the choice of the host address, the list of amplifiers heard during
// the listening window and its merge into the registry (the announcement itself is read by
// Announcement in the common formats).

#include "Announcement.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace amp {

class AmpRegistry;

// The host address among the host's IPv4 addresses (dotted texts, in the system's order): the
// last one whose first nine characters are "192.168.1" or "192.168.0" (so 192.168.100.2
// matches too); nothing when none does.
std::optional<std::string> chooseHostAddress(std::span<const std::string> addresses);

// Four decimal numbers 0..255 joined by dots, nothing else ("127.0.0.2"; not "", "::1",
// "999.300.1.1", "1.2.3", "1.2.3.4x").
bool isDottedIPv4(std::string_view text);

// The amplifiers heard in one listening window, in arrival order, each MAC once, at most 32.
class DiscoveryList {
public:
    static constexpr std::size_t kMaxEntries = 32;

    // Takes an announcement while the window is open: returns the log line in UTF-8
    // ("2 " + MAC + two spaces + IP), also for a repeated MAC or a 33rd amplifier, which are
    // not added. An announcement whose address is not a dotted IPv4 address is refused (no
    // box could reach it) and counted: its log line reads "2 refused announcement N: not an
    // IPv4 address". Returns nothing once the window has closed.
    std::optional<std::string> onAnnouncement(std::span<const std::uint8_t> datagram);

    void close() { open_ = false; }
    bool isOpen() const { return open_; }
    int count() const { return static_cast<int>(entries_.size()); }
    int refused() const { return refused_; }
    const std::vector<Announcement>& entries() const { return entries_; }

private:
    std::vector<Announcement> entries_;
    bool open_ = true;
    int refused_ = 0;
};

// Places the heard amplifiers into the registry and sets its count. Without a scene, entry i
// goes to slot i. With a scene of S slots (S held to 32), slots 0..S-1 are first marked not
// present; every scene slot whose key (first 17 characters) equals an entry's MAC gets that
// entry; an entry no scene slot matched goes to the next slot after the scene's, and entries
// beyond slot 31 are dropped. The count becomes S plus the entries placed after the scene.
void mergeIntoRegistry(AmpRegistry& registry, std::span<const Announcement> entries);

} // namespace amp
