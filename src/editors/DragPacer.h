#pragma once
// Pacing of the frames a drag on the response graph sends. A drag changes the record on every
// mouse move, far more often than frames may go: each message (one band, one filter) leaves at
// most once in every pacing window, built from the record when it leaves, so it always carries
// the latest value; moves in between only mark it pending. Nothing queues up behind the hand:
// however many moves came, one frame per message follows the last of them, at the latest one
// window after the frame before. Time comes in as a value (milliseconds of a steady clock).

#include "ChannelMessage.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace amp {

class DragPacer {
public:
    using Millis = std::int64_t;
    static constexpr Millis kWindowMs = 50;

    explicit DragPacer(Millis window = kWindowMs) : window_(window) {}

    // The record changed what `message` carries.
    void changed(const ChannelMessage& message, Millis now);
    // The messages to build and send now, in the order they first changed; each leaves the
    // pending set and starts its window.
    std::vector<ChannelMessage> due(Millis now);
    // When the next pending message may go (it may lie in the past); nothing when none waits.
    std::optional<Millis> nextDue() const;
    bool idle() const { return !nextDue(); }
    // Forgets every message and window (another channel or amplifier is edited).
    void reset() { entries_.clear(); }

private:
    struct Entry {
        ChannelMessage message;
        std::optional<Millis> lastSent;
        bool pending = false;
    };
    Millis window_;
    std::vector<Entry> entries_;
};

} // namespace amp
