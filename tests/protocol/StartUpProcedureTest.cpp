// The start-up from the first pause to the end of the reads, driven with time as a value:
// scripted announcements at given times, simulated amplifiers that answer each request one
// millisecond later (or never), and the listening socket that may fail to open.
#include "StartUpProcedure.h"

#include "ExchangeHarness.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace amp::test {
namespace {

// An announcement of MAC 0A.53.49.4D.00.0n from `ip`, `at` ms after the start.
struct Heard {
    Millis at = 0;
    int n = 0;
    std::string ip;
};

// Appends n in decimal to a fixed prefix, so only n from 0 to 9 gives a two-character last group.
std::string macOf(int n) {
    return "0A.53.49.4D.00.0" + std::to_string(n);
}

// The announcement is the MAC, a space and the address, ended by CR LF, as raw bytes.
std::vector<std::uint8_t> announcement(const Heard& h) {
    const std::string text = macOf(h.n) + " " + h.ip + "\r\n";
    return {text.begin(), text.end()};
}

// The amplifier's reply to a request (its current memory is 5 + slot); empty for none.
std::vector<std::uint8_t> replyTo(const action::SendCommand& s) {
    // A memory read is answered with the pattern image of the requested memory number. The status
    // reply's first byte is 5 + slot, which the tests later find as the slot's current memory. Any
    // other command gets no reply.
    if (s.kind == FrameKind::ReadMemory) return memoryData(patternImage(s.code));
    switch (static_cast<CommandCode>(s.code)) {
    case CommandCode::RequestIdentity:
        return bytes64({7, 22});
    case CommandCode::RequestStatus:
        return status10({static_cast<std::uint8_t>(5 + s.slot)});
    case CommandCode::RequestDeviceName:
        return name32({'A', static_cast<std::uint8_t>('0' + s.slot)});
    case CommandCode::RequestMemoryNames:
        return bytes64({'N'});
    default:
        return {};
    }
}

// "id", "status", "name", "names", "metering off", "memory 5".
std::string frameText(const action::SendCommand& s) {
    if (s.kind == FrameKind::ReadMemory) return "memory " + std::to_string(s.code);
    switch (static_cast<CommandCode>(s.code)) {
    case CommandCode::RequestIdentity:
        return "id";
    case CommandCode::RequestStatus:
        return "status";
    case CommandCode::RequestDeviceName:
        return "name";
    case CommandCode::RequestMemoryNames:
        return "names";
    case CommandCode::SetMetering:
        // An arg3 of zero means metering off; every other value is shown as on.
        return s.arg3 == 0 ? "metering off" : "metering on";
    default:
        return "code " + std::to_string(s.code);
    }
}

// Runs of equal texts written once with their count: {"a", "b", "b"} -> {"a", "b x2"}.
std::vector<std::string> runs(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    // j always moves past i at least once, so each run has a count of one or more and the loop
    // ends.
    for (std::size_t i = 0; i < texts.size();) {
        std::size_t j = i;
        while (j < texts.size() && texts[j] == texts[i])
            ++j;
        out.push_back(j - i == 1 ? texts[i] : texts[i] + " x" + std::to_string(j - i));
        i = j;
    }
    return out;
}

// Drives the procedure with a virtual clock that starts at t0 = 1000. It feeds in announcements
// and the simulated replies, and records what it sends, by slot and in order.
struct Rig {
    AmpRegistry registry{','};
    // Declared after registry so the registry exists when the procedure is built with a reference
    // to it.
    StartUpProcedure procedure;
    Millis t0 = 1000;
    Millis t = t0;
    std::vector<Heard> heard;
    std::set<std::string> silent; // addresses whose amplifier answers nothing
    bool listenOpens = true;
    // The start-up's own actions and the listening window's log lines, with their time from the
    // start ("0 overlay Scanning Devices...").
    std::vector<std::string> events;
    std::map<int, std::vector<std::string>> frames; // by slot
    std::vector<std::string> order;                 // the slot of every frame, in order
    struct Due {
        Millis t;
        std::string ip;
        std::vector<std::uint8_t> bytes;
    };
    // Replies waiting to be delivered; each is due 1 ms after its request and the clock never
    // moves back, so the queue stays sorted by time.
    std::vector<Due> replies;

    explicit Rig(StartUpProcedure::Options options) : procedure(registry, options) {}

    // Once the reads end, events are recorded without a time, because the time they happen at
    // varies.
    bool readsEnded = false; // the events after the reads have no time (theirs varies)
    void event(const std::string& text) {
        events.push_back(readsEnded ? text : std::to_string(t - t0) + " " + text);
    }

    void take(const StartUpActions& actions) {
        for (const StartUpAction& a : actions) {
            if (const auto* scan = std::get_if<ScanAction>(&a)) {
                takeScan(*scan);
            } else if (const auto* overlay = std::get_if<startup::Overlay>(&a)) {
                event("overlay " + overlay->text);
            } else if (const auto* listen = std::get_if<startup::Listen>(&a)) {
                event(listen->on ? "listen" : "listen off");
                // A listening socket that fails to open is reported at once, and the procedure's
                // answer to that failure is taken in the same call.
                if (listen->on && !listenOpens) take(procedure.listenFailed(t));
            } else if (const auto* reads = std::get_if<startup::ReadsBegin>(&a)) {
                std::string text = reads->pacing == ScanPacing::Serial ? "read" : "read at once";
                for (const int slot : reads->amplifiers)
                    text += " " + std::to_string(slot);
                event(text);
            } else {
                readsEnded = true;
                event("reads end");
            }
        }
    }

    void takeScan(const ScanAction& a) {
        // Every scan action must leave applyStore with nothing to apply, because the procedure
        // updates the registry itself.
        ASSERT_FALSE(applyStore(registry, a.action)) << "the procedure keeps the registry";
        // A negative slot marks an action of the listening window, which has no address.
        const std::string ip = a.slot >= 0 ? registry.slot(a.slot).ipAddress : "";
        if (std::holds_alternative<action::DropPending>(a.action)) {
            // Drops this address's replies already due by now; replies queued at this moment are
            // due 1 ms later and survive.
            std::erase_if(replies, [&](const Due& d) { return d.ip == ip && d.t <= t; });
        } else if (const auto* s = std::get_if<action::SendCommand>(&a.action)) {
            frames[a.slot].push_back(frameText(*s));
            order.push_back(std::to_string(a.slot));
            // A reply is queued only when the request has one and the address isn't silent, so a
            // silent amplifier never answers.
            if (auto bytes = replyTo(*s); !bytes.empty() && !silent.contains(ip))
                replies.push_back({t + 1, ip, std::move(bytes)});
        } else if (const auto* line = std::get_if<action::Log>(&a.action); line && a.slot < 0) {
            // Only logs without a slot come from the listening window; the reads' own logs are
            // left out.
            event("log " + line->line); // the listening window's (the reads' have a slot)
        }
    }

    // Each turn jumps to the earliest of the procedure's wake, a due reply and a pending
    // announcement. It then delivers the announcements, then the replies, then the timer. The
    // guard stops a procedure that never finishes after 100000 turns.
    void run() {
        take(procedure.start(t));
        for (int guard = 0; !procedure.done() && guard < 100000; ++guard) {
            std::optional<Millis> next = procedure.nextWake();
            for (const Due& d : replies)
                next = next ? std::min(*next, d.t) : d.t;
            for (const Heard& h : heard)
                next = next ? std::min(*next, t0 + h.at) : t0 + h.at;
            ASSERT_TRUE(next) << "nothing left to wait for";
            // max keeps the clock from running back when something was due earlier than now.
            t = std::max(t, *next);
            // Delivers and removes the announcements due by now in one pass; later ones stay for a
            // later turn.
            std::erase_if(heard, [&](const Heard& h) {
                if (t0 + h.at > t) return false;
                take(procedure.onAnnouncement(announcement(h), t));
                return true;
            });
            // Only the front needs checking because the queue is time-ordered. Replies pushed
            // while delivering are due at t + 1, so this loop ends.
            while (!replies.empty() && replies.front().t <= t) {
                const Due d = replies.front();
                replies.erase(replies.begin());
                take(procedure.onDatagram(d.bytes, d.ip, t));
            }
            take(procedure.onTimer(t));
        }
        ASSERT_TRUE(procedure.done());
        // A finished procedure asks for no further wake-up.
        EXPECT_FALSE(procedure.nextWake());
    }

    std::vector<std::string> framesOf(int slot) { return runs(frames[slot]); }
};

// A serial read per amplifier: identity, status, name and 32 memory-name requests, 35 frames in
// all.
const std::vector<std::string> kRead{"id", "status", "name", "names x32"};

TEST(StartUpProcedure, ReadsWhatWasHeardOneAfterTheOtherOrAtOnce) {
    struct Row {
        const char* name;
        ScanPacing pacing;
        std::vector<std::string> events;
        std::vector<std::string> first;  // slot 0's frames
        std::vector<std::string> second; // slot 1's
        std::vector<std::string> order;  // which slot each run of frames went to
    };
    // Listening starts 1000 ms after the start and the reads begin at 5000, when the window
    // closes. The repeat announcement at 3500 is still logged.
    const std::vector<std::string> serialEvents{"0 overlay Scanning Devices...",
                                                "1000 listen",
                                                "1200 log 2 0A.53.49.4D.00.01  127.0.0.2",
                                                "3000 log 2 0A.53.49.4D.00.02  127.0.0.3",
                                                "3500 log 2 0A.53.49.4D.00.01  127.0.0.2",
                                                "5000 read 0 1",
                                                "reads end"};
    // At once differs in its reads text and in the two log lines that follow the end of the reads,
    // one for each amplifier's current memory.
    std::vector<std::string> atOnceEvents = serialEvents;
    atOnceEvents[5] = "5000 read at once 0 1";
    // The current memories were read with the rest.
    atOnceEvents.insert(atOnceEvents.end(), {"log Caja Actual:1", "log Caja Actual:2"});
    std::vector<std::string> interleaved;
    // At once sends metering off, identity, status, name, 32 names and the current memory to each
    // amplifier: 37 frames each, alternating 0, 1 for 37 pairs.
    for (int i = 0; i < 37; ++i)
        interleaved.insert(interleaved.end(), {"0", "1"});
    const std::vector<Row> rows{
        {"one after the other", ScanPacing::Serial, serialEvents, kRead, kRead, {"0 x35", "1 x35"}},
        {"at once",
         ScanPacing::AtOnce,
         atOnceEvents,
         {"metering off", "id", "status", "name", "names x32", "memory 5"},
         {"metering off", "id", "status", "name", "names x32", "memory 6"},
         interleaved},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig({.pacing = row.pacing});
        // The second amplifier announces twice: it is read once.
        rig.heard = {{1200, 1, "127.0.0.2"}, {3000, 2, "127.0.0.3"}, {3500, 1, "127.0.0.2"}};
        rig.run();
        EXPECT_EQ(rig.events, row.events);
        EXPECT_EQ(rig.framesOf(0), row.first);
        EXPECT_EQ(rig.framesOf(1), row.second);
        EXPECT_EQ(runs(rig.order), row.order);
        EXPECT_EQ(rig.procedure.result(), StartUpResult::Read);
        EXPECT_FALSE(rig.registry.demo());
        ASSERT_EQ(rig.registry.count(), 2);
        for (int slot = 0; slot < 2; ++slot) {
            const AmpSlot& s = rig.registry.slot(slot);
            EXPECT_EQ(s.macAddress, macOf(slot + 1));
            EXPECT_TRUE(s.statusRead);
            EXPECT_EQ(s.currentMemory, 5 + slot);
            EXPECT_EQ(s.deviceName.substr(0, 2), "A" + std::to_string(slot));
        }
        const bool atOnce = row.pacing == ScanPacing::AtOnce;
        // Each outcome carries its slot's address with both flags set and the rest zero.
        for (const ScanOutcome& o : rig.procedure.outcomes())
            EXPECT_EQ(o, (ScanOutcome{o.slot, o.slot == 0 ? "127.0.0.2" : "127.0.0.3", true, true,
                                      0, false, 0}));
        // Slot 1's current memory 6 ends up in the registry only when it was read at once.
        EXPECT_EQ(rig.registry.record(1, 6) == patternImage(6), atOnce);
    }
}

TEST(StartUpProcedure, AnAmplifierThatDoesNotAnswerGetsNothingAfterItsIdentity) {
    for (const ScanPacing pacing : {ScanPacing::Serial, ScanPacing::AtOnce}) {
        SCOPED_TRACE(pacing == ScanPacing::Serial ? "one after the other" : "at once");
        Rig rig({.pacing = pacing});
        rig.heard = {{1100, 1, "127.0.0.2"}, {1200, 2, "127.0.0.3"}};
        rig.silent = {"127.0.0.2"};
        rig.run();
        // The silent amplifier's identity request goes out twice and then nothing more is sent to
        // it.
        std::vector<std::string> silent{"id x2"};
        std::vector<std::string> read = kRead;
        if (pacing == ScanPacing::AtOnce) {
            silent.insert(silent.begin(), "metering off");
            read.insert(read.begin(), "metering off");
            read.push_back("memory 6");
        }
        EXPECT_EQ(rig.framesOf(0), silent);
        EXPECT_EQ(rig.framesOf(1), read);
        ASSERT_EQ(rig.procedure.outcomes().size(), 2u);
        // The unanswered amplifier's outcome holds only its slot and address, with every other
        // field left at its default.
        EXPECT_EQ(rig.procedure.outcomes()[0], (ScanOutcome{0, "127.0.0.2"}));
        EXPECT_TRUE(rig.procedure.outcomes()[1].statusRead);
        EXPECT_FALSE(rig.registry.slot(0).statusRead);
        EXPECT_EQ(rig.procedure.result(), StartUpResult::Read);
    }
}

TEST(StartUpProcedure, NobodyHeardEndsInDemoModeWithoutAFrame) {
    struct Row {
        const char* name;
        StartUpProcedure::Options options;
        bool listenOpens;
        std::vector<Heard> heard;
        std::vector<std::string> events;
        StartUpResult result;
    };
    // The message shown when the start-up falls back to demo mode.
    const std::string demoText = "overlay No Devices found. Switching to Demo Mode...";
    const std::vector<Row> rows{
        // Announcements before the window opens and after it closes are not taken.
        {"silence in the window",
         {},
         true,
         {{500, 1, "127.0.0.2"}, {5000, 2, "127.0.0.3"}},
         {"0 overlay Scanning Devices...", "1000 listen", "5000 listen off", "5000 " + demoText},
         StartUpResult::NobodyHeard},
        {"only an address that is not IPv4",
         {},
         true,
         {{1500, 1, "::1"}},
         {"0 overlay Scanning Devices...", "1000 listen",
          "1500 log 2 refused announcement 1: not an IPv4 address", "5000 listen off",
          "5000 " + demoText},
         StartUpResult::NobodyHeard},
        {"no host address",
         {.hostFound = false},
         true,
         {},
         {"0 overlay Scanning Devices...", "1000 " + demoText},
         StartUpResult::NobodyHeard},
        {"the socket does not open",
         {},
         false,
         {{1500, 1, "127.0.0.2"}},
         {"0 overlay Scanning Devices...", "1000 listen", "1000 " + demoText},
         StartUpResult::NobodyHeard},
        {"demo chosen", {.demo = true}, true, {{10, 1, "127.0.0.2"}}, {}, StartUpResult::Demo},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig(row.options);
        rig.listenOpens = row.listenOpens;
        rig.heard = row.heard;
        rig.run();
        EXPECT_EQ(rig.events, row.events);
        // None of these rows sends a frame to any amplifier.
        EXPECT_TRUE(rig.frames.empty());
        EXPECT_EQ(rig.procedure.result(), row.result);
        EXPECT_EQ(rig.procedure.heard(), 0);
        EXPECT_TRUE(rig.procedure.outcomes().empty());
        // Four amplifiers shown, demo mode from the end of the message's pause.
        EXPECT_TRUE(rig.registry.demo());
        ASSERT_EQ(rig.registry.count(), 4);
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_TRUE(rig.registry.slot(slot).present);
        // Ends 1000 ms after the last event's time, the leading number parsed by stoll. A chosen
        // demo ends at the start.
        EXPECT_EQ(rig.t - rig.t0,
                  row.result == StartUpResult::Demo ? 0 : std::stoll(row.events.back()) + 1000);
    }
}

TEST(StartUpProcedure, AScenesAmplifiersAreReadInTheirSlotsAndTheUnheardNot) {
    Rig rig({.pacing = ScanPacing::AtOnce});
    // The scene expects amplifiers 1 and 2 in slots 0 and 1; only 2 and a stranger answer.
    rig.registry.setSceneLoaded(true);
    rig.registry.setSceneCount(2);
    for (int slot = 0; slot < 2; ++slot) {
        const std::string mac = macOf(slot + 1);
        std::copy(mac.begin(), mac.end(), rig.registry.slot(slot).sceneKey.begin());
    }
    // Amplifier 3 is heard first, but amplifier 2 still takes its scene slot 1 and the stranger
    // gets slot 2.
    rig.heard = {{1100, 3, "127.0.0.4"}, {1200, 2, "127.0.0.3"}};
    rig.run();
    // Eight events: the overlay, listen, two logs, the reads, their end and one current-memory log
    // for each of the two read amplifiers.
    ASSERT_EQ(rig.events.size(), 8u);
    EXPECT_EQ(rig.events[4], "5000 read at once 1 2");
    EXPECT_EQ(rig.events[6], "log Caja Actual:2"); // the slot not heard has none
    EXPECT_FALSE(rig.frames.contains(0));
    EXPECT_FALSE(rig.registry.slot(0).present);
    EXPECT_EQ(rig.registry.count(), 3);
    EXPECT_EQ(rig.registry.slot(1).macAddress, macOf(2));
    EXPECT_EQ(rig.registry.slot(2).macAddress, macOf(3));
    // The stranger in slot 2 has current memory 5 + 2 = 7.
    EXPECT_EQ(rig.framesOf(2).back(), "memory 7");
    ASSERT_EQ(rig.procedure.outcomes().size(), 2u);
    EXPECT_EQ(rig.procedure.outcomes()[0].slot, 1);
    EXPECT_EQ(rig.procedure.outcomes()[1].slot, 2);
}

} // namespace
} // namespace amp::test
