#include "Discovery.h"

#include "AmpRegistry.h"
#include "Text8.h"

#include <algorithm>
#include <string_view>

namespace amp {

namespace {

constexpr std::size_t kMacLength = 17;
constexpr std::size_t kPrefixLength = 9;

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
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
            value = value * 10 + (text[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        ++parts;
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
    std::string line = fromText8("2 " + a.mac + "  " + a.ip);
    const bool known = std::any_of(entries_.begin(), entries_.end(),
                                   [&](const Announcement& e) { return e.mac == a.mac; });
    if (!known && entries_.size() < kMaxEntries) entries_.push_back(std::move(a));
    return line;
}

namespace {

bool keyMatches(const AmpSlot& slot, const std::string& mac) {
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
    for (int i = 0; i < sceneSlots; ++i)
        registry.slot(i).present = false;
    int next = sceneSlots;
    for (const Announcement& entry : entries) {
        bool matched = false;
        for (int i = 0; i < sceneSlots; ++i) {
            if (!keyMatches(registry.slot(i), entry.mac)) continue;
            place(registry.slot(i), entry);
            matched = true;
        }
        if (!matched && next < AmpRegistry::kSlots) place(registry.slot(next++), entry);
    }
    registry.setCount(next);
}

} // namespace amp
