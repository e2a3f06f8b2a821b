#pragma once
// Choosing events: the one filter of the event window and of `ampctl log`, the reader of a log
// file, and the bounded list of events the program keeps in memory.

#include "Event.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace amp::eventlog {

struct EventFilter {
    std::string mac;                     // empty: every amplifier (compared ignoring case)
    std::optional<int> slot;             // the slot, when no MAC is known
    std::string kind;                    // empty: every kind
    std::optional<Severity> severity;    // exactly this severity
    std::optional<std::int64_t> sinceMs; // at or after
    std::optional<std::int64_t> untilMs; // before
    std::string text;                    // in name, MAC, IP, kind or detail, ignoring case

    bool matches(const Event& e) const;
};

// Reads `--since` and the window's time fields: a full time as the log writes it, or a local
// "YYYY-MM-DD", "YYYY-MM-DD HH:MM" or "YYYY-MM-DDTHH:MM:SS" taken at `utcOffsetMinutes`.
std::optional<std::int64_t> parseSince(const std::string& text, int utcOffsetMinutes);

struct ReadResult {
    std::vector<Event> events;
    std::size_t skipped = 0; // lines that are not events (a line cut by a crash, say)
};
// Every event of a JSON Lines stream, in file order; blank lines are passed over.
ReadResult readEvents(std::istream& in);

// The events of this run, newest last, at most `capacity` of them (the oldest go first).
class EventStore {
public:
    static constexpr std::size_t kDefaultCapacity = 20'000;
    explicit EventStore(std::size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

    // Adds an event; returns its sequence number (counting every event ever added).
    std::uint64_t add(Event e);
    const std::deque<Event>& events() const { return events_; }
    // Sequence number of events().front().
    std::uint64_t firstSequence() const { return added_ - events_.size(); }
    std::uint64_t added() const { return added_; }

    // Alarms not yet acknowledged (counting those that fell out of the list too).
    int unacknowledgedAlarms() const { return alarms_ - acknowledgedAlarms_; }
    void acknowledgeAlarms() { acknowledgedAlarms_ = alarms_; }

private:
    std::size_t capacity_;
    std::deque<Event> events_;
    std::uint64_t added_ = 0;
    int alarms_ = 0;
    int acknowledgedAlarms_ = 0;
};

} // namespace amp::eventlog
