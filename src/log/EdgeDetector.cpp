/*
 * Keeps one state per slot and turns each status record, or a slot's silence, into the events it
 * implies. status() reads each watched output's three lights and the four temperature sensors. A
 * light opens an episode on its first on record and closes it only after kHoldMs of continuous
 * off. A sensor's hot flag flips with a gap between its two thresholds. offline() marks the slot
 * silent and clears its episodes, and the next status() reports the slot online before anything
 * else.
 */
#include "EdgeDetector.h"

#include "BoxRules.h"

namespace amp::eventlog {

namespace {

// The severity of the on event only; off and end-unknown events are always Info. The trailing
// return covers values outside the enum.
Severity risingSeverity(EdgeDetector::Light light) {
    switch (light) {
    case EdgeDetector::Light::Clip:
        return Severity::Warning;
    case EdgeDetector::Light::Limiter:
        return Severity::Info;
    case EdgeDetector::Light::Protect:
        return Severity::Alarm;
    }
    return Severity::Info;
}

std::string output(int channel) {
    return "output " + std::to_string(channel + 1);
}

// Truncates to tenths of a second: 1234 ms gives tenths 12, shown as "1.2 s".
std::string duration(std::int64_t ms) {
    const std::int64_t tenths = ms / 100;
    return std::to_string(tenths / 10) + '.' + std::to_string(tenths % 10) + " s";
}

constexpr std::array kLights{EdgeDetector::Light::Clip, EdgeDetector::Light::Limiter,
                             EdgeDetector::Light::Protect};

} // namespace

std::string_view lightKind(EdgeDetector::Light light) {
    switch (light) {
    case EdgeDetector::Light::Clip:
        return "clip";
    case EdgeDetector::Light::Limiter:
        return "limiter";
    case EdgeDetector::Light::Protect:
        return "protect";
    }
    return "clip";
}

// Clip and limiter count as on exactly when the box rules' look of the level or reduction is the
// on look; protection is the record's own flag.
bool EdgeDetector::lit(Light light, const StatusRecord& record, int channel) {
    switch (light) {
    case Light::Clip:
        return clipLook(record.signalLevel(channel)) == kClipOn;
    case Light::Limiter:
        return limiterLook(record.limiterReduction(channel)) == kLimiterOn;
    case Light::Protect:
        return record.protection(channel);
    }
    return false;
}

std::vector<SlotEvent> EdgeDetector::status(int slot, const StatusRecord& record, std::int64_t now,
                                            int channels) {
    std::vector<SlotEvent> out;
    if (slot < 0 || slot >= kSlots) return out;
    SlotState& s = slots_[static_cast<std::size_t>(slot)];
    if (s.offline) {
        s.offline = false;
        out.push_back({now, slot, "online", Severity::Info, "status records arrive again"});
    }
    // A count outside 1..kChannels falls back to all four; outputs past the count keep their
    // episodes untouched.
    if (channels < 1 || channels > kChannels) channels = kChannels;
    for (const Light light : kLights) {
        auto& episodes = s.lights[static_cast<std::size_t>(light)];
        for (int c = 0; c < channels; ++c) {
            Episode& e = episodes[static_cast<std::size_t>(c)];
            const bool on = lit(light, record, c);
            if (on) {
                // An on record cancels a pending off stretch, so an off shorter than kHoldMs
                // leaves the episode open and gives no event.
                e.offSince.reset();
                if (!e.active) {
                    e.active = true;
                    e.since = now;
                    out.push_back({now, slot, std::string(lightKind(light)), risingSeverity(light),
                                   output(c) + " on"});
                }
            } else if (e.active) {
                // The off stretch is timed from its first off record, and the event carries that
                // time, not now. Example: on at 1000, off from 1300, a record at 1800 closes the
                // episode with an event at 1300 reading "off after 0.3 s".
                if (!e.offSince) e.offSince = now;
                if (now - *e.offSince >= kHoldMs) {
                    e.active = false;
                    out.push_back({*e.offSince, slot, std::string(lightKind(light)), Severity::Info,
                                   output(c) + " off after " + duration(*e.offSince - e.since)});
                    e.offSince.reset();
                }
            }
        }
    }
    // All four sensors are checked whatever the channel count; a value that is not a reading
    // leaves the flag as it is.
    for (int k = 0; k < 4; ++k) {
        const std::uint8_t t = record.temperature(k);
        if (!StatusRecord::isTemperatureReading(t)) continue;
        bool& hot = s.hot[static_cast<std::size_t>(k)];
        const std::string sensor = "sensor " + std::to_string(k + 1) + " at " + std::to_string(t) +
                                   " \xC2\xB0"
                                   "C";
        // With 85 and 80, a sensor reading 83 after an alarm stays hot and gives no event.
        if (!hot && t >= kHotC) {
            hot = true;
            out.push_back({now, slot, "temperature", Severity::Alarm,
                           sensor + " (alarm from " + std::to_string(kHotC) + ")"});
        } else if (hot && t <= kCooledC) {
            hot = false;
            out.push_back({now, slot, "temperature", Severity::Info, sensor + " (back to normal)"});
        }
    }
    return out;
}

std::vector<SlotEvent> EdgeDetector::offline(int slot, std::int64_t now) {
    std::vector<SlotEvent> out;
    if (slot < 0 || slot >= kSlots) return out;
    SlotState& s = slots_[static_cast<std::size_t>(slot)];
    // A second call gives nothing, so the alarm comes once per silence.
    if (s.offline) return out;
    s.offline = true;
    out.push_back({now, slot, "offline", Severity::Alarm, "no status records"});
    // An episode open when the stream stopped has no known end: it is closed here, saying so,
    // and a light still on when the records return starts a new one.
    for (const Light light : kLights) {
        auto& episodes = s.lights[static_cast<std::size_t>(light)];
        for (int c = 0; c < kChannels; ++c) {
            Episode& e = episodes[static_cast<std::size_t>(c)];
            if (!e.active) continue;
            out.push_back({now, slot, std::string(lightKind(light)), Severity::Info,
                           output(c) + " end unknown (amplifier offline)"});
            e = Episode{};
        }
    }
    // Clearing the flags makes a sensor still hot when records return raise its alarm again.
    s.hot = {};
    return out;
}

void EdgeDetector::reset(int slot) {
    if (slot >= 0 && slot < kSlots) slots_[static_cast<std::size_t>(slot)] = SlotState{};
}

bool EdgeDetector::isOffline(int slot) const {
    return slot >= 0 && slot < kSlots && slots_[static_cast<std::size_t>(slot)].offline;
}

} // namespace amp::eventlog
