/*
 * Implements the filter test, the reading of typed times, the reader of a JSON Lines stream and
 * the store's add. matches rejects at the first criterion that is set and fails; the free text is
 * checked last and decides alone.
 */
#include "EventFilter.h"

#include <algorithm>
#include <cctype>

namespace amp::eventlog {

namespace {

// Goes through unsigned char because std::tolower on a negative char is undefined.
char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

bool containsIgnoringCase(std::string_view hay, std::string_view needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end(),
                       [](char x, char y) { return lower(x) == lower(y); }) != hay.end();
}

} // namespace

bool EventFilter::matches(const Event& e) const {
    if (!mac.empty() && !equalIgnoringCase(mac, e.mac)) return false;
    if (slot && *slot != e.slot) return false;
    if (!kind.empty() && !equalIgnoringCase(kind, e.kind)) return false;
    if (severity && *severity != e.severity) return false;
    if (sinceMs && e.epochMs < *sinceMs) return false;
    // With the line above, the range is half-open: an event exactly at untilMs is left out.
    if (untilMs && e.epochMs >= *untilMs) return false;
    if (!text.empty()) {
        return containsIgnoringCase(e.name, text) || containsIgnoringCase(e.mac, text) ||
               containsIgnoringCase(e.ip, text) || containsIgnoringCase(e.kind, text) ||
               containsIgnoringCase(e.detail, text);
    }
    return true;
}

std::optional<std::int64_t> parseSince(const std::string& text, int utcOffsetMinutes) {
    std::string t = text;
    if (t.size() == 10)
        t += "T00:00:00";
    else if (t.size() == 16)
        t += ":00";
    // Index 19 is just past the seconds, so the date's own hyphens are not taken for an offset
    // sign.
    const bool hasOffset =
        t.size() > 19 && (t.back() == 'Z' || t.find_first_of("+-", 19) != std::string::npos);
    const auto parsed = parseTime(t);
    if (!parsed) return std::nullopt;
    if (hasOffset) return parsed->epochMs;
    // Text without its own offset is local: at an offset of 60 minutes, 3,600,000 ms are
    // subtracted.
    return parsed->epochMs - std::int64_t{utcOffsetMinutes} * 60'000;
}

ReadResult readEvents(std::istream& in) {
    ReadResult r;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Lines of only spaces or tabs are passed over without counting as skipped.
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (auto e = fromJsonLine(line))
            r.events.push_back(std::move(*e));
        else
            ++r.skipped;
    }
    return r;
}

// Alarms are counted before any eviction, so evicted ones stay in the unacknowledged count. The
// post-increment returns the new event's number: with capacity 2, the third add returns 2 and
// firstSequence becomes 3 - 2 = 1.
std::uint64_t EventStore::add(Event e) {
    if (e.severity == Severity::Alarm) ++alarms_;
    events_.push_back(std::move(e));
    if (events_.size() > capacity_) events_.pop_front();
    return added_++;
}

} // namespace amp::eventlog
