/*
 * Keeps one entry per distinct ChannelMessage, with a pending flag and the time it last left.
 * changed() only marks an entry pending. due() releases every pending entry whose window has run
 * out. nextDue() reports the earliest moment one could.
 */
#include "DragPacer.h"

#include <algorithm>
#include <limits>

namespace amp {

void DragPacer::changed(const ChannelMessage& message, Millis) {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const Entry& e) { return e.message == message; });
    if (it != entries_.end()) {
        // A repeated change only re-marks the entry, so its window timing is kept.
        it->pending = true;
        return;
    }
    entries_.push_back({message, std::nullopt, true});
}

std::vector<ChannelMessage> DragPacer::due(Millis now) {
    std::vector<ChannelMessage> out;
    for (Entry& e : entries_) {
        // A message never sent goes at once. Otherwise with a 50 ms window and lastSent 1000, it
        // waits until 1050.
        if (!e.pending || (e.lastSent && now < *e.lastSent + window_)) continue;
        e.pending = false;
        e.lastSent = now;
        out.push_back(e.message);
    }
    return out;
}

std::optional<DragPacer::Millis> DragPacer::nextDue() const {
    std::optional<Millis> next;
    for (const Entry& e : entries_) {
        if (!e.pending) continue;
        // A never-sent entry is due at the lowest time, i.e. immediately.
        const Millis at = e.lastSent ? *e.lastSent + window_ : std::numeric_limits<Millis>::min();
        next = next ? std::min(*next, at) : at;
    }
    return next;
}

} // namespace amp
