/*
 * Turns amplifier announcements into registry slots without any I/O. DiscoveryList gathers the
 * start-up window's announcements, refusing addresses that are not dotted IPv4 and keeping each
 * MAC once. mergeIntoRegistry then places that list, either in arrival order or by the MAC keys of
 * a loaded scene. After start-up, classifyLate judges one announcement against the registry as it
 * stands, and mergeLateAnnouncement applies only its Moved and Learned outcomes. Addresses are
 * compared by parsed value throughout, not by text.
 */
#include "Discovery.h"

#include "AmpRegistry.h"
#include "Ipv4Text.h"
#include "Text8.h"

#include <algorithm>
#include <string_view>

namespace amp {

namespace {

// keyMatches compares a MAC with a scene key only when the MAC has exactly this length.
constexpr std::size_t kMacLength = 17;
constexpr std::size_t kPrefixLength = 9;

// A text shorter than nine characters gives a shorter substring, so it never matches.
bool matchesPrefix(std::string_view address) {
    const std::string_view prefix = address.substr(0, kPrefixLength);
    return prefix == "192.168.1" || prefix == "192.168.0";
}

} // namespace

std::optional<std::string> chooseHostAddress(std::span<const std::string> addresses) {
    std::optional<std::string> chosen;
    for (const std::string& address : addresses)
        if (matchesPrefix(address)) chosen = address;
    return chosen;
}

bool isDottedIPv4(std::string_view text) {
    int parts = 0;
    std::size_t i = 0;
    while (true) {
        std::size_t digits = 0;
        int value = 0;
        // Reading stops at four digits so that value stays small, and the check below then rejects
        // the number. For example, "1234.0.0.0" reads 1234 with four digits and returns false.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
            value = value * 10 + (text[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        ++parts;
        // After the fourth number the text must end, which rejects "1.2.3.4.5". Before the fourth,
        // a dot must follow, which rejects "1.2.3".
        if (parts == 4) return i == text.size();
        if (i >= text.size() || text[i] != '.') return false;
        ++i;
    }
}

std::optional<std::string> DiscoveryList::onAnnouncement(std::span<const std::uint8_t> datagram) {
    if (!open_) return std::nullopt;
    Announcement a = Announcement::parse(datagram);
    if (!isDottedIPv4(a.ip)) {
        ++refused_;
        return "2 refused announcement " + std::to_string(refused_) + ": not an IPv4 address";
    }
    // The line is built before a is moved into entries_, because the move leaves a.mac and a.ip
    // unspecified.
    std::string line = fromText8("2 " + a.mac + "  " + a.ip);
    const bool known = std::any_of(entries_.begin(), entries_.end(),
                                   [&](const Announcement& e) { return e.mac == a.mac; });
    // The first announcement of a MAC is kept. A repeat from a new address is logged but not
    // recorded.
    if (!known && entries_.size() < kMaxEntries) entries_.push_back(std::move(a));
    return line;
}

namespace {

bool keyMatches(const AmpSlot& slot, const std::string& mac) {
    // The MAC is compared with the first 17 characters of the scene key. A MAC of any other length
    // never matches.
    return mac.size() == kMacLength && std::equal(mac.begin(), mac.end(), slot.sceneKey.begin());
}

void place(AmpSlot& slot, const Announcement& entry) {
    slot.macAddress = entry.mac;
    slot.ipAddress = entry.ip;
    slot.present = true;
}

} // namespace

void mergeIntoRegistry(AmpRegistry& registry, std::span<const Announcement> entries) {
    if (!registry.sceneLoaded()) {
        const int n = std::min<int>(static_cast<int>(entries.size()), AmpRegistry::kSlots);
        for (int i = 0; i < n; ++i)
            place(registry.slot(i), entries[static_cast<std::size_t>(i)]);
        registry.setCount(n);
        return;
    }
    // A scene file may claim more amplifiers than there are slots.
    const int sceneSlots = std::min<int>(registry.sceneCount(), AmpRegistry::kSlots);
    // Scene slots that were not heard stay absent. Only present is cleared, so their other fields
    // remain.
    for (int i = 0; i < sceneSlots; ++i)
        registry.slot(i).present = false;
    int next = sceneSlots;
    for (const Announcement& entry : entries) {
        bool matched = false;
        // There is no break on a match, so a scene that names one MAC in two slots gets the entry
        // in both.
        for (int i = 0; i < sceneSlots; ++i) {
            if (!keyMatches(registry.slot(i), entry.mac)) continue;
            place(registry.slot(i), entry);
            matched = true;
        }
        // Example: a scene count of 30 with three unmatched entries fills slots 30 and 31, drops
        // the third entry, and sets the count to 32. With a scene count above 32, every unmatched
        // entry is dropped.
        if (!matched && next < AmpRegistry::kSlots) place(registry.slot(next++), entry);
    }
    registry.setCount(next);
}

namespace {

bool sameAddress(const std::string& a, const std::string& b) {
    const auto x = parseIpv4(a);
    // Text that does not parse equals nothing, not even itself, so such an address never matches a
    // slot.
    return x && x == parseIpv4(b);
}

std::string macIp(const Announcement& a) {
    return fromText8(a.mac + " " + a.ip);
}

} // namespace

LateAnnouncement classifyLate(const AmpRegistry& registry, const Announcement& announcement) {
    LateAnnouncement out;
    out.announcement = announcement;
    const Announcement& a = out.announcement;
    if (!isDottedIPv4(a.ip)) {
        out.logLine = "2 refused late announcement: not an IPv4 address";
        return out;
    }
    const int count = registry.count();
    // Every present slot of this MAC (a scene may name one amplifier in two slots).
    for (int i = 0; i < count; ++i) {
        const AmpSlot& s = registry.slot(i);
        if (!s.present || s.macAddress != a.mac) continue;
        // The first slot with this MAC stays the reported slot. previousIp comes from the first
        // slot whose address differs, and later slots are then passed over.
        if (out.slot < 0) {
            out.slot = i;
            out.kind = LateKind::Known;
        }
        if (sameAddress(s.ipAddress, a.ip) || out.kind == LateKind::Moved) continue;
        out.kind = LateKind::Moved;
        out.previousIp = s.ipAddress;
    }
    if (out.kind == LateKind::Moved)
        out.logLine = "2 amplifier " + std::to_string(out.slot + 1) + " " + fromText8(a.mac) +
                      " moved from " + fromText8(out.previousIp) + " to " + fromText8(a.ip);
    if (out.slot >= 0) return out;
    // A slot added by its address carries no MAC until the amplifier announces itself.
    for (int i = 0; i < count; ++i) {
        const AmpSlot& s = registry.slot(i);
        // A slot at this address that holds another MAC is left to the Taken check below.
        if (!s.present || !s.macAddress.empty() || !sameAddress(s.ipAddress, a.ip)) continue;
        out.kind = LateKind::Learned;
        out.slot = i;
        out.logLine = "2 amplifier " + std::to_string(i + 1) + " at " + fromText8(a.ip) + " is " +
                      fromText8(a.mac);
        return out;
    }
    // Another amplifier claiming an address in the list is not offered: whatever answers
    // there is already shown.
    for (int i = 0; i < count; ++i) {
        const AmpSlot& s = registry.slot(i);
        if (!s.present || !sameAddress(s.ipAddress, a.ip)) continue;
        out.kind = LateKind::Taken;
        out.slot = i;
        out.logLine = "2 late announcement not offered, its address is amplifier " +
                      std::to_string(i + 1) + "'s: " + macIp(a);
        return out;
    }
    // Only absent scene slots within the current count are searched. A present slot is never
    // Returning.
    if (registry.sceneLoaded()) {
        const int sceneSlots = std::min<int>(registry.sceneCount(), count);
        for (int i = 0; i < sceneSlots; ++i) {
            const AmpSlot& s = registry.slot(i);
            if (s.present || !keyMatches(s, a.mac)) continue;
            out.kind = LateKind::Returning;
            out.slot = i;
            out.logLine =
                "2 late amplifier of scene slot " + std::to_string(i + 1) + ": " + macIp(a);
            return out;
        }
    }
    if (count >= AmpRegistry::kSlots) {
        out.kind = LateKind::Full;
        out.logLine = "2 late amplifier refused, all 32 slots in use: " + macIp(a);
        return out;
    }
    out.kind = LateKind::New;
    // New offers the slot right after the counted ones; for example, a count of 5 gives slot 5.
    out.slot = count;
    out.logLine = "2 late amplifier: " + macIp(a);
    return out;
}

LateAnnouncement mergeLateAnnouncement(AmpRegistry& registry, const Announcement& announcement) {
    const LateAnnouncement out = classifyLate(registry, announcement);
    const Announcement& a = out.announcement;
    // Every present slot with this MAC is rewritten, so two slots naming one amplifier keep one
    // address.
    if (out.kind == LateKind::Moved) {
        for (int i = 0; i < registry.count(); ++i) {
            AmpSlot& s = registry.slot(i);
            if (s.present && s.macAddress == a.mac) s.ipAddress = a.ip;
        }
    } else if (out.kind == LateKind::Learned) {
        registry.slot(out.slot).macAddress = a.mac;
    }
    return out;
}

AddressVerdict checkAddressToAdd(const AmpRegistry& registry, std::string_view typed) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!typed.empty() && blank(typed.front()))
        typed.remove_prefix(1);
    while (!typed.empty() && blank(typed.back()))
        typed.remove_suffix(1);
    AddressVerdict out;
    out.address = std::string(typed);
    if (!isDottedIPv4(typed)) return out;
    for (int i = 0; i < registry.count(); ++i) {
        const AmpSlot& s = registry.slot(i);
        if (s.present && sameAddress(s.ipAddress, out.address)) {
            // The first present slot at this address decides, and it is checked before the Full
            // test. A full registry therefore still reports that slot.
            out.check = s.statusRead ? AddressCheck::Present : AddressCheck::NotRead;
            out.slot = i;
            return out;
        }
    }
    if (registry.count() >= AmpRegistry::kSlots) {
        out.check = AddressCheck::Full;
        return out;
    }
    out.check = AddressCheck::Free;
    out.slot = registry.count();
    return out;
}

} // namespace amp
