#pragma once
// Turns each amplifier's stream of status records into events: a clip, limiter or protection
// light of an output turning on and off, a temperature sensor crossing its alarm threshold and
// back, the amplifier going offline and coming back. No I/O and no clock: times come in.
//
// One event per episode, not per record: a light that goes off and on again within kHoldMs is
// the same episode (records arrive about ten a second, and a level hovering at the clip point
// would otherwise give ten events a second). The episode ends at the first record of an off
// stretch that lasted kHoldMs; its event carries the time the light went off.

#include "Event.h"
#include "StatusRecord.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace amp::eventlog {

// An event of one slot, without the amplifier's identity (the caller adds it).
struct SlotEvent {
    std::int64_t atMs = 0;
    int slot = -1;
    std::string kind;
    Severity severity = Severity::Info;
    std::string detail;
    friend bool operator==(const SlotEvent&, const SlotEvent&) = default;
};

class EdgeDetector {
public:
    static constexpr int kSlots = 32;
    static constexpr int kChannels = 4;
    static constexpr std::int64_t kHoldMs = 500;
    // A sensor at or above kHotC raises an alarm; it is back once at or below kCooledC (the
    // gap keeps a reading that wavers by a degree from raising an alarm each time).
    static constexpr int kHotC = 85;
    static constexpr int kCooledC = 80;

    enum class Light : std::uint8_t { Clip, Limiter, Protect };

    // A status record of `slot` received at `now`; `channels` outputs are watched (2 or 4).
    // A slot that was offline is online again first.
    std::vector<SlotEvent> status(int slot, const StatusRecord& record, std::int64_t now,
                                  int channels = kChannels);
    // The slot's stream went silent (the caller's offline rule): an offline alarm, and each
    // episode still open ends with it, its end unknown. Nothing when already offline.
    std::vector<SlotEvent> offline(int slot, std::int64_t now);
    // Forgets a slot (its amplifier was removed or replaced).
    void reset(int slot);

    bool isOffline(int slot) const;

private:
    struct Episode {
        bool active = false;
        std::optional<std::int64_t> offSince;
        std::int64_t since = 0;
    };
    struct SlotState {
        std::array<std::array<Episode, kChannels>, 3> lights{};
        std::array<bool, 4> hot{};
        bool offline = false;
    };
    static bool lit(Light light, const StatusRecord& record, int channel);
    std::array<SlotState, kSlots> slots_{};
};

std::string_view lightKind(EdgeDetector::Light light); // "clip", "limiter", "protect"

} // namespace amp::eventlog
