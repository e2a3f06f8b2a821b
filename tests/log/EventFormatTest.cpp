// The event line format: what the writer puts on a line is read back whole by our reader and
// by a plain JSON reader, and lines that are not events are refused rather than half-read.
#include "Event.h"
#include "EventFilter.h"

#include <gtest/gtest.h>
#include <sstream>

namespace amp::eventlog {
namespace {

// Each text field carries something a line writer has to escape or quote: a double quote, a
// backslash, non-ASCII UTF-8 bytes, a newline, a tab, the control byte 0x01 and a comma.
Event sample() {
    Event e;
    e.epochMs = 1'797'172'224'123; // 2026-12-13T14:30:24.123Z
    e.utcOffsetMinutes = 60;
    // Slot indexes start at zero, and the CSV row shows this slot as 3.
    e.slot = 2;
    e.name = "Stage \"left\"\\ \xC3\xA9t\xC3\xA9";
    e.mac = "0A.53.49.4D.00.02";
    e.ip = "192.168.0.7";
    e.kind = "clip";
    e.severity = Severity::Warning;
    e.detail = "line\nbreak\ttab\x01 and, comma";
    return e;
}

TEST(EventFormat, LineReadsBackWhole) {
    Event local = sample();
    Event west = sample();
    // A negative offset that is not a whole number of hours: 330 minutes prints as -05:30.
    west.utcOffsetMinutes = -330;
    // A slot of -1 means no amplifier, and it must survive the round trip like any other slot.
    west.slot = -1;
    west.severity = Severity::Alarm;
    for (const Event& e : {local, west}) {
        const std::string line = toJsonLine(e);
        // An event has to stay on one line, because the reader splits a file at newlines; so the
        // newline in detail must come out escaped.
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_EQ(fromJsonLine(line), e) << line;
    }
    // The event's instant plus 60 minutes gives the local clock time, followed by that offset.
    EXPECT_EQ(localTimeText(local.epochMs, 60), "2026-12-13T15:30:24.123+01:00");
    EXPECT_EQ(localTimeText(west.epochMs, -330), "2026-12-13T09:00:24.123-05:30");
    // Adding the 60-minute offset to 23:00 UTC carries the local date past midnight.
    EXPECT_EQ(localDateText(1'797'202'800'000, 60), "2026-12-14"); // 23:00Z is the next day
}

// Each of these lines must come back empty rather than as a partly filled event: a missing time or
// kind, a bad month, a cut-off string, text after the object, an unknown escape, or a value that
// is not an object.
TEST(EventFormat, LinesThatAreNotEventsAreRefused) {
    const char* const bad[] = {
        "",
        "{}",
        R"({"kind":"clip"})",                                                     // no time
        R"({"time":"2026-12-13T15:30:24.123+01:00"})",                            // no kind
        R"({"time":"2026-13-13T15:30:24+01:00","kind":"x"})",                     // month 13
        R"({"time":"2026-12-13T15:30:24.123+01:00","kind":"clip","detail":"cut)", // crash
        R"({"time":"2026-12-13T15:30:24.123+01:00","kind":"clip"} trailing)",
        R"({"time":"2026-12-13T15:30:24.123+01:00","kind":"c\q"})",
        "[1,2]",
    };
    for (const char* line : bad)
        EXPECT_FALSE(fromJsonLine(line)) << line;
}

TEST(EventFormat, ForeignButValidFormsAreRead) {
    const auto f = fromJsonLine(
        R"( { "detail" : "caf\u00e9 \ud83d\ude00", "extra":[{"a":"]"},1], "kind":"offline",)"
        R"( "slot": 99, "severity":"odd", "time":"2026-12-13T14:30:24Z" } )");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->detail, "caf\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(f->slot, -1); // out of range: no amplifier
    // An unknown severity name falls back to Info instead of refusing the line.
    EXPECT_EQ(f->severity, Severity::Info);
    EXPECT_EQ(f->epochMs, 1'797'172'224'000);
}

// The name, which holds quotes, and the detail, which holds a comma and a newline, are wrapped in
// quotes with inner quotes doubled; the backslash is left as it is, and the slot 2 prints as 3.
TEST(EventFormat, CsvQuotesWhatNeedsIt) {
    EXPECT_EQ(toCsvRow(sample()),
              "2026-12-13T15:30:24.123+01:00,3,\"Stage \"\"left\"\"\\ \xC3\xA9t\xC3\xA9\","
              "0A.53.49.4D.00.02,192.168.0.7,clip,warning,\"line\nbreak\ttab\x01 and, comma\"");
}

TEST(EventFilter, EachCriterionNarrowsTheEvents) {
    std::vector<Event> events(4, sample());
    // This differs from the sample only in its last octet and in letter case, so matching the
    // filter's upper-case MAC shows that MAC comparison ignores case.
    events[1].mac = "0a.53.49.4d.00.09";
    events[2].kind = "protect";
    events[2].severity = Severity::Alarm;
    events[3].epochMs += 60'000;
    events[3].detail = "Output 4 ON";
    struct Case {
        const char* name;
        EventFilter filter;
        std::vector<int> expected;
    };
    EventFilter byMac;
    byMac.mac = "0A.53.49.4D.00.09";
    EventFilter byKind;
    // The capital P still matches "protect", so kind is also compared without regard to case.
    byKind.kind = "Protect";
    EventFilter bySeverity;
    bySeverity.severity = Severity::Alarm;
    EventFilter since;
    since.sinceMs = events[3].epochMs;
    EventFilter until;
    until.untilMs = events[3].epochMs;
    EventFilter text;
    text.text = "output 4 on";
    // Since is inclusive and until is exclusive: the event stamped exactly at both bounds matches
    // since and not until.
    const Case cases[] = {{"none", {}, {0, 1, 2, 3}}, {"mac", byMac, {1}},
                          {"kind", byKind, {2}},      {"severity", bySeverity, {2}},
                          {"since", since, {3}},      {"until", until, {0, 1, 2}},
                          {"text", text, {3}}};
    for (const Case& c : cases) {
        std::vector<int> got;
        for (int i = 0; i < 4; ++i)
            if (c.filter.matches(events[static_cast<std::size_t>(i)])) got.push_back(i);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(EventFilter, SinceTakesLocalTimesAndFullTimes) {
    const std::int64_t at = 1'797'172'224'000; // 14:30:24Z, 15:30:24 at +01:00
    EXPECT_EQ(parseSince("2026-12-13T15:30:24", 60), at);
    // When seconds are left out they count as zero, 24 seconds before the full time.
    EXPECT_EQ(parseSince("2026-12-13 15:30", 60), at - 24'000);
    // A text that carries its own offset ignores the -300 passed in.
    EXPECT_EQ(parseSince("2026-12-13T15:30:24.000+01:00", -300), at);
    // A bare date means local midnight, which at offset 0 is 14:30:24 before the instant above.
    EXPECT_EQ(parseSince("2026-12-13", 0), at - (14 * 3600 + 30 * 60 + 24) * 1000);
    EXPECT_FALSE(parseSince("yesterday", 0));
    EXPECT_FALSE(parseSince("2026-12-13T25:00", 0));
}

TEST(EventReader, SkipsBrokenLinesAndKeepsTheRestInOrder) {
    Event a = sample();
    Event b = sample();
    b.kind = "offline";
    std::istringstream in(toJsonLine(a) + "\r\n\n" + R"({"time":"2026-12)" + "\n" + toJsonLine(b) +
                          "\n");
    const ReadResult r = readEvents(in);
    EXPECT_EQ(r.events, (std::vector<Event>{a, b}));
    EXPECT_EQ(r.skipped, 1u);
}

TEST(EventStore, KeepsTheNewestAndCountsAlarmsUntilAcknowledged) {
    // The store keeps only its three newest events.
    EventStore store(3);
    Event alarm = sample();
    alarm.severity = Severity::Alarm;
    for (int i = 0; i < 5; ++i) {
        // Alarms go in at i = 0, 2 and 4.
        Event e = i % 2 == 0 ? alarm : sample();
        e.detail = std::to_string(i);
        store.add(e);
    }
    ASSERT_EQ(store.events().size(), 3u);
    EXPECT_EQ(store.events().front().detail, "2");
    // Two events were pushed out, so the oldest one kept has sequence number 2.
    EXPECT_EQ(store.firstSequence(), 2u);
    // All three alarms still count, including the one at i = 0 that has already left the store.
    EXPECT_EQ(store.unacknowledgedAlarms(), 3);
    store.acknowledgeAlarms();
    EXPECT_EQ(store.unacknowledgedAlarms(), 0);
    store.add(alarm);
    EXPECT_EQ(store.unacknowledgedAlarms(), 1);
}

} // namespace
} // namespace amp::eventlog
