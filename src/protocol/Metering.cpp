#include "Metering.h"

#include "AmpRegistry.h"
#include "StatusRecord.h"

namespace amp {

std::optional<int> receiveStatus(AmpRegistry& registry, std::span<const std::uint8_t> datagram) {
    const auto record = StatusRecord::fromDatagram(datagram);
    if (!record) return std::nullopt;
    const int index = record->ampIndex();
    if (index == StatusRecord::kIgnoredIndex || index >= AmpRegistry::kSlots) return std::nullopt;
    registry.slot(index).status = *record;
    return index;
}

namespace {
bool inRange(int slot) {
    return slot >= 0 && slot < StreamWatch::kSlots;
}
} // namespace

void StreamWatch::watch(int slot, std::int64_t now) {
    if (inRange(slot)) last_[static_cast<std::size_t>(slot)] = now;
}

// A record for a slot that was never subscribed (a stale index left in an amplifier) starts
// nothing: only subscribed slots are watched.
void StreamWatch::heard(int slot, std::int64_t now) {
    if (!watched(slot)) return;
    auto& last = last_[static_cast<std::size_t>(slot)];
    if (now > *last) last = now;
}

void StreamWatch::restart(std::int64_t now) {
    for (auto& last : last_)
        if (last) last = now;
}

bool StreamWatch::watched(int slot) const {
    return inRange(slot) && last_[static_cast<std::size_t>(slot)].has_value();
}

bool StreamWatch::offline(int slot, std::int64_t now) const {
    return watched(slot) && now - *last_[static_cast<std::size_t>(slot)] >= kOfflineAfterMs;
}

} // namespace amp
