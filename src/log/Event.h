#pragma once
// One entry of the event log: what happened, when, on which amplifier. Events are written one
// per line as a JSON object (JSON Lines) and read back by the event window and `ampctl log`.
//
//   {"time":"2026-12-13T15:10:24.123+01:00","slot":2,"name":"Stage left",
//    "mac":"0A.53.49.4D.00.02","ip":"192.168.0.7","kind":"clip","severity":"warning",
//    "detail":"output 1 on"}
//
// The time is the local time to the millisecond with its offset from UTC, so a file read in
// another time zone still orders and filters by the instant. Slot -1: no amplifier.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace amp::eventlog {

enum class Severity : std::uint8_t { Info, Warning, Alarm };

std::string_view severityName(Severity s); // "info", "warning", "alarm"
std::optional<Severity> severityFromName(std::string_view name);

struct Event {
    std::int64_t epochMs = 0; // the instant, milliseconds since 1970-01-01 UTC
    int utcOffsetMinutes = 0; // local time = epochMs + offset
    int slot = -1;            // 0..31, -1 for none
    std::string name;         // amplifier name (UTF-8)
    std::string mac;          // "0A.53.49.4D.00.02"
    std::string ip;           // "192.168.0.7"
    std::string kind;         // "clip", "offline", "parameter", "message", ...
    Severity severity = Severity::Info;
    std::string detail; // free text (UTF-8)

    friend bool operator==(const Event&, const Event&) = default;
};

// "2026-12-13T15:10:24.123+01:00"
std::string localTimeText(std::int64_t epochMs, int utcOffsetMinutes);
// The local date "2026-12-13" of an instant: the day whose file holds it.
std::string localDateText(std::int64_t epochMs, int utcOffsetMinutes);
// Reads a time written by localTimeText (or the same without milliseconds, or with "Z", or
// with no offset, then taken as UTC): the instant and the offset; nothing when malformed.
struct ParsedTime {
    std::int64_t epochMs = 0;
    int utcOffsetMinutes = 0;
};
std::optional<ParsedTime> parseTime(std::string_view text);

// One JSON object, no line break (texts escaped as JSON requires).
std::string toJsonLine(const Event& e);
// Reads one line written by toJsonLine or by any JSON writer of the same object: members in
// any order, unknown members ignored, blanks allowed. Nothing when the line is not such an
// object or lacks "time" or "kind".
std::optional<Event> fromJsonLine(std::string_view line);

// The CSV header and one row (RFC 4180 quoting): time,slot,name,mac,ip,kind,severity,detail.
// Slots are shown counting from 1 (empty for none), as the boxes number them.
std::string csvHeader();
std::string toCsvRow(const Event& e);
// One line of text for a terminal: "TIME  SEVERITY  KIND  #SLOT NAME (MAC, IP)  DETAIL".
std::string toTextLine(const Event& e);

} // namespace amp::eventlog
