#pragma once
// The status stream's receive rule and its staleness rule, without I/O or a clock.

#include "Timing.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace amp {

class AmpRegistry;

// Stores a datagram from the metering socket as the StatusRecord of the slot named by its byte
// 49, whatever its sender. Ignored (nothing returned): fewer than 50 bytes, byte 49 = 255 or
// byte 49 >= 32. A longer datagram gives its first 50 bytes. Returns the slot updated.
std::optional<int> receiveStatus(AmpRegistry& registry, std::span<const std::uint8_t> datagram);

// An amplifier whose stream has been silent for this many metering periods (3 s) is offline.
// Amplifiers stream about ten records a second, so 3 s is some 30 records lost in a row: far
// beyond a dropped datagram or an amplifier busy writing its flash for a moment, and still soon
// enough for an operator to notice a dead amplifier before the next cue.
inline constexpr int kOfflinePeriods = 25;
inline constexpr std::int64_t kOfflineAfterMs = std::int64_t{kMeteringPeriodMs} * kOfflinePeriods;

// Which slots' status streams have gone quiet. Times are milliseconds of one steady clock,
// given by the caller. A slot is watched from its subscription; until then (and in demo mode,
// where nothing is subscribed) it is never offline.
class StreamWatch {
public:
    static constexpr int kSlots = 32;

    // The slot was subscribed at `now`: its silence counts from there.
    void watch(int slot, std::int64_t now);
    // An accepted status record for the slot arrived at `now`.
    void heard(int slot, std::int64_t now);
    // Every watched slot's silence counts again from `now` (the stream was just switched on:
    // the amplifiers subscribed first have not been asked to send until then).
    void restart(std::int64_t now);
    // Stops watching every slot (the metering socket closed).
    void clear() { last_ = {}; }

    bool watched(int slot) const;
    // Watched and silent for kOfflineAfterMs or longer at `now`.
    bool offline(int slot, std::int64_t now) const;

private:
    std::array<std::optional<std::int64_t>, kSlots> last_{};
};

} // namespace amp
