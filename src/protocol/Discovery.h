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

// What an announcement heard after start-up means for the registry.
enum class LateKind {
    Refused,   // its address is not a dotted IPv4 address: nothing could reach it
    Known,     // a present slot has this MAC at this address: nothing to do
    Learned,   // a slot added by its address (MAC unknown) announces: the MAC is taken
    Moved,     // a present slot has this MAC at another address: the address is taken
    Taken,     // another MAC at the address of a present slot (`slot`): not offered, as ADD
               // refuses an address in the list
    New,       // not in the registry: may be added in `slot`, the next free one
    Returning, // a scene slot whose amplifier was not heard at start-up: may fill `slot`
    Full,      // not in the registry and all 32 slots are in use
};

struct LateAnnouncement {
    LateKind kind = LateKind::Refused;
    Announcement announcement;
    // The slot concerned (the first one when a scene names the MAC in several slots); -1 for
    // Refused and Full.
    int slot = -1;
    std::string previousIp; // Moved: the address the slot had
    std::string logLine;    // for the diagnostic log (UTF-8); empty for Known
    friend bool operator==(const LateAnnouncement&, const LateAnnouncement&) = default;
};

// What an announcement heard after start-up means for the registry as it is now, without
// changing it. MAC texts compare exactly, addresses by value.
LateAnnouncement classifyLate(const AmpRegistry& registry, const Announcement& announcement);

// classifyLate, then applies what needs no question: Moved updates the address of every
// present slot with that MAC, Learned gives the slot added by this address its MAC. New and
// Returning change nothing (the amplifier is offered; the caller adds it).
LateAnnouncement mergeLateAnnouncement(AmpRegistry& registry, const Announcement& announcement);

// An address the user typed to add an amplifier by: blanks around it are ignored.
enum class AddressCheck {
    Invalid, // not a dotted IPv4 address
    Present, // a present slot that was read has this address: `slot`
    NotRead, // a present slot has this address but its amplifier was never read: `slot`, to
             // be read again
    Full,    // all 32 slots are in use
    Free,    // may be added in `slot`, the next free one
};
struct AddressVerdict {
    AddressCheck check = AddressCheck::Invalid;
    int slot = -1;
    std::string address; // the typed text without its blanks
    friend bool operator==(const AddressVerdict&, const AddressVerdict&) = default;
};
AddressVerdict checkAddressToAdd(const AmpRegistry& registry, std::string_view typed);

} // namespace amp
