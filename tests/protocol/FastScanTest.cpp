// The start-up reads of several amplifiers at once, driven with time as a value: each
// simulated amplifier answers its requests one millisecond later unless told to lose them.
#include "FastScan.h"

#include "ExchangeHarness.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace amp::test {
namespace {

std::string ipOf(int slot) {
    return "127.0.0." + std::to_string(2 + slot);
}

struct Sent {
    Millis t = 0;
    action::SendCommand frame;
};

// One memory-name pair's reply: "S<slot>M<memory>" in both fields.
std::vector<std::uint8_t> namesOf(int slot, int memory) {
    std::vector<std::uint8_t> b(64, 0);
    const std::string first = "S" + std::to_string(slot) + "M" + std::to_string(memory);
    const std::string second = "S" + std::to_string(slot) + "M" + std::to_string(memory + 1);
    std::copy(first.begin(), first.end(), b.begin());
    std::copy(second.begin(), second.end(), b.begin() + 32);
    return b;
}

// The amplifiers' replies to a request; empty for a command that has none.
std::vector<std::uint8_t> replyTo(const action::SendCommand& s, int currentMemory) {
    if (s.kind == FrameKind::ReadMemory) return memoryData(patternImage(s.code));
    switch (static_cast<CommandCode>(s.code)) {
    case CommandCode::RequestIdentity:
        return bytes64({7, 22});
    case CommandCode::RequestStatus:
        return status10({static_cast<std::uint8_t>(currentMemory)});
    case CommandCode::RequestDeviceName:
        return name32({'A', static_cast<std::uint8_t>('0' + s.slot)});
    case CommandCode::RequestMemoryNames:
        return namesOf(s.slot, *s.arg3);
    default:
        return {};
    }
}

struct ScanRig {
    AmpRegistry registry{','};
    std::unique_ptr<FastScan> scan;
    Millis t = 1000;
    std::map<int, std::vector<Sent>> sent; // by slot
    std::vector<ScanAction> others;        // neither stores nor sends
    // Whether the amplifier answers this request (its n-th try, from 1).
    std::function<bool(const action::SendCommand&, int tries)> answers = [](auto&, int) {
        return true;
    };
    bool duplicates = false; // every reply arrives twice, back to back
    std::size_t padTo = 0;   // every shorter reply padded with zeros to this
    Millis latency = 1;      // from a request to its reply
    Millis startLag = 0;     // the shell sends the first frames this much later than asked
    std::map<std::pair<int, int>, int> tries; // (slot, code or 100 + memory) -> tries
    struct Due {
        Millis t;
        int slot;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Due> replies;

    // Slot i at address ipOf(addressOf(i)): several slots may name one amplifier.
    explicit ScanRig(
        int amps, FastScan::Plan plan = {},
        const std::function<int(int)>& addressOf = [](int i) { return i; }) {
        registry.setDemo(false);
        registry.setCount(amps);
        std::vector<int> slots;
        for (int i = 0; i < amps; ++i) {
            registry.slot(i).ipAddress = ipOf(addressOf(i));
            registry.slot(i).present = true;
            slots.push_back(i);
        }
        scan = std::make_unique<FastScan>(registry, slots, plan);
    }

    void take(const ScanActions& actions) {
        for (const ScanAction& a : actions) {
            if (applyStore(registry, a.action)) continue;
            // What the amplifier sent up to now is dropped, as the socket's queue would be.
            if (std::holds_alternative<action::DropPending>(a.action)) {
                std::erase_if(replies, [&](const Due& d) {
                    return ipOfSlot(d.slot) == ipOfSlot(a.slot) && d.t <= t;
                });
                continue;
            }
            if (const auto* s = std::get_if<action::SendCommand>(&a.action)) {
                EXPECT_EQ(s->slot, a.slot);
                sent[a.slot].push_back({t, *s});
                scan->sentAt(a.slot, t);
                const int key = s->kind == FrameKind::ReadMemory ? 200 + s->code
                                : s->arg3 && s->code == static_cast<std::uint8_t>(
                                                            CommandCode::RequestMemoryNames)
                                    ? 100 + *s->arg3
                                    : s->code;
                const int n = ++tries[{a.slot, key}];
                auto bytes = replyTo(*s, 5 + a.slot);
                if (!bytes.empty() && bytes.size() < padTo) bytes.resize(padTo, 0);
                if (!bytes.empty() && answers(*s, n)) {
                    replies.push_back({t + latency, a.slot, bytes});
                    if (duplicates) replies.push_back({t + latency, a.slot, bytes});
                }
                continue;
            }
            others.push_back(a);
        }
    }

    std::string ipOfSlot(int slot) const { return registry.slot(slot).ipAddress; }

    // Delivers one reply now, as a datagram from `from`.
    void deliver(const std::vector<std::uint8_t>& bytes, const std::string& from) {
        take(scan->onDatagram(bytes, from, t));
    }

    // Runs until every amplifier is read: replies as they fall due, the scan's timer as it asks.
    void run() {
        const ScanActions first = scan->start(t);
        t += startLag;
        take(first);
        for (int guard = 0; !scan->done() && guard < 100000; ++guard) {
            std::optional<Millis> next = scan->nextWake();
            for (const Due& d : replies)
                next = next ? std::min(*next, d.t) : d.t;
            ASSERT_TRUE(next) << "nothing left to wait for";
            t = std::max(t, *next);
            // One datagram at a time, the earliest first, as the shell reads its socket.
            for (;;) {
                const auto due =
                    std::min_element(replies.begin(), replies.end(),
                                     [](const Due& a, const Due& b) { return a.t < b.t; });
                if (due == replies.end() || due->t > t) break;
                const Due d = *due;
                replies.erase(due);
                deliver(d.bytes, ipOfSlot(d.slot));
            }
            take(scan->onTimer(t));
        }
        ASSERT_TRUE(scan->done());
    }

    std::vector<std::string> progress() const {
        std::vector<std::string> out;
        for (const ScanAction& a : others)
            if (const auto* p = std::get_if<action::Progress>(&a.action)) out.push_back(p->text);
        return out;
    }
};

std::uint8_t code(CommandCode c) {
    return static_cast<std::uint8_t>(c);
}

TEST(FastScan, ReadsEveryAmplifierAtOnceEachPacedOnItsOwn) {
    ScanRig rig(4, {.meteringOffFirst = true, .currentMemory = true});
    const Millis start = rig.t;
    rig.run();

    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        const std::vector<Sent>& s = rig.sent[slot];
        // Metering off, identity, status, name, 32 name pairs, the current memory.
        ASSERT_EQ(s.size(), 37u);
        EXPECT_EQ(s[0].frame, (action::SendCommand{slot, FrameKind::Command,
                                                   code(CommandCode::SetMetering), 0}));
        EXPECT_EQ(s[1].frame.code, code(CommandCode::RequestIdentity));
        EXPECT_EQ(s[2].frame.code, code(CommandCode::RequestStatus));
        EXPECT_EQ(s[3].frame.code, code(CommandCode::RequestDeviceName));
        for (int k = 0; k < 32; ++k)
            EXPECT_EQ(s[4 + k].frame.arg3, 2 * k);
        EXPECT_EQ(s[36].frame,
                  (action::SendCommand{
                      slot, FrameKind::ReadMemory, static_cast<std::uint8_t>(5 + slot), {}}));
        for (std::size_t i = 1; i < s.size(); ++i)
            EXPECT_GE(s[i].t - s[i - 1].t, FastScan::kPacing) << "frame " << i;

        const AmpSlot& a = rig.registry.slot(slot);
        EXPECT_TRUE(a.statusRead);
        EXPECT_EQ(a.currentMemory, 5 + slot);
        EXPECT_EQ(a.deviceName.substr(0, 2), "A" + std::to_string(slot));
        EXPECT_EQ(rig.registry.record(slot, 5 + slot), patternImage(5 + slot));
        for (const int memory : {0, 1, 38, 63}) {
            EXPECT_EQ(rig.registry.record(slot, memory).name(),
                      "S" + std::to_string(slot) + "M" + std::to_string(memory));
        }
    }
    // Side by side: four amplifiers take the time of one.
    EXPECT_LT(rig.t - start, 37 * FastScan::kPacing + 10);
    // The first requests of all four leave together.
    for (int slot = 1; slot < 4; ++slot)
        EXPECT_EQ(rig.sent[slot][1].t, rig.sent[0][1].t);

    for (const ScanOutcome& o : rig.scan->outcomes())
        EXPECT_EQ(o, (ScanOutcome{o.slot, ipOf(o.slot), true, true, 0}));
    const auto progress = rig.progress();
    ASSERT_EQ(progress.size(), 5u);
    EXPECT_EQ(progress.front(), "amplifiers read: 0 of 4");
    EXPECT_EQ(progress.back(), "amplifiers read: 4 of 4");
}

TEST(FastScan, RepliesAreToldApartBySenderAndState) {
    ScanRig rig(2);
    rig.take(rig.scan->start(rig.t));
    rig.replies.clear(); // the test answers by hand
    const auto identity = bytes64({7, 31});

    // Amplifier 2's identity: its own exchange moves on, amplifier 1's still awaits identity.
    rig.deliver(identity, ipOf(1));
    EXPECT_EQ(rig.registry.slot(1).firmwareText, "3,1");
    EXPECT_NE(rig.registry.slot(0).firmwareText, "3,1");
    // The same reply again (a duplicate) cannot be the status amplifier 2 now awaits, a status
    // from amplifier 1 is not the identity it awaits, and a stranger is nobody's.
    rig.deliver(identity, ipOf(1));
    rig.deliver(status10({9}), ipOf(0));
    rig.deliver(status10({9}), "127.0.0.99");
    EXPECT_FALSE(rig.registry.slot(0).statusRead);
    EXPECT_FALSE(rig.registry.slot(1).statusRead);

    // After the pause only amplifier 2 is asked for its status; amplifier 1 is asked nothing.
    rig.t += FastScan::kPacing;
    rig.take(rig.scan->onTimer(rig.t));
    ASSERT_EQ(rig.sent[1].size(), 2u);
    EXPECT_EQ(rig.sent[1][1].frame.code, code(CommandCode::RequestStatus));
    EXPECT_EQ(rig.sent[0].size(), 1u);

    rig.deliver(status10({9}), ipOf(1));
    EXPECT_TRUE(rig.registry.slot(1).statusRead);
    EXPECT_EQ(rig.registry.slot(1).currentMemory, 9);
    EXPECT_FALSE(rig.registry.slot(0).statusRead);
    // Amplifier 1's own identity still completes its own step.
    rig.deliver(identity, ipOf(0));
    rig.t += FastScan::kPacing;
    rig.take(rig.scan->onTimer(rig.t));
    ASSERT_EQ(rig.sent[0].size(), 2u);
    EXPECT_EQ(rig.sent[0][1].frame.code, code(CommandCode::RequestStatus));
}

TEST(FastScan, DuplicatedRepliesAreNeverReadAsTheNextRequests) {
    // Quick copies arrive before the next request may leave; late ones (both copies after the
    // pause is over) are still queued when it leaves and must be dropped then.
    for (const Millis latency : {Millis{1}, Millis{80}}) {
        SCOPED_TRACE(latency);
        ScanRig rig(2, {.currentMemory = true});
        rig.duplicates = true;
        rig.latency = latency;
        rig.run();
        for (int slot = 0; slot < 2; ++slot) {
            // Each request once; every pair stored where it belongs; the memory read intact.
            EXPECT_EQ(rig.sent[slot].size(), 36u);
            for (const int memory : {0, 2, 3, 62, 63})
                EXPECT_EQ(rig.registry.record(slot, memory).name(),
                          "S" + std::to_string(slot) + "M" + std::to_string(memory));
            EXPECT_EQ(rig.registry.record(slot, 5 + slot), patternImage(5 + slot));
            EXPECT_EQ(rig.scan->outcomes()[slot], (ScanOutcome{slot, ipOf(slot), true, true, 0}));
        }
    }
}

// Replies padded to 64 bytes, later than their time-outs (4500 and 6000 ms against 4000; the
// memory read's 2000 ms twice is shorter still), duplicated: every name lands where it belongs,
// and what could not be read is said in the outcome, never stored from another request.
TEST(FastScan, PaddedLateAndDuplicatedRepliesLeaveEveryNameInItsPlace) {
    struct Row {
        std::size_t padTo;
        Millis latency;
        bool duplicates;
    };
    for (const Row row : {Row{64, 1, false}, Row{64, 80, true}, Row{0, 4500, false},
                          Row{64, 4500, true}, Row{0, 6000, true}}) {
        SCOPED_TRACE(::testing::Message()
                     << row.padTo << " " << row.latency << " " << row.duplicates);
        ScanRig rig(2, {.currentMemory = true});
        rig.padTo = row.padTo;
        rig.latency = row.latency;
        rig.duplicates = row.duplicates;
        rig.run();
        const bool memoryRead = row.latency < CommandExchange::kReadTimeout * 2;
        for (int slot = 0; slot < 2; ++slot) {
            const AmpSlot& a = rig.registry.slot(slot);
            EXPECT_TRUE(a.statusRead);
            EXPECT_EQ(a.currentMemory, 5 + slot);
            EXPECT_EQ(a.deviceName.substr(0, 2), "A" + std::to_string(slot));
            for (int memory = 0; memory < 64; ++memory) {
                if (memoryRead && memory == 5 + slot) continue; // the whole record was read
                EXPECT_EQ(rig.registry.record(slot, memory).name(),
                          "S" + std::to_string(slot) + "M" + std::to_string(memory))
                    << memory;
            }
            EXPECT_EQ(rig.registry.record(slot, 5 + slot) == patternImage(5 + slot), memoryRead);
            ScanOutcome want{slot, ipOf(slot), true, true, 0};
            want.currentMissing = !memoryRead;
            EXPECT_EQ(rig.scan->outcomes()[slot], want);
        }
        for (const ScanAction& a : rig.others)
            EXPECT_FALSE(std::holds_alternative<action::ShowMessage>(a.action));
    }
}

// A scene may name one amplifier in several slots: each slot is read, one after the other.
TEST(FastScan, SlotsNamingOneAmplifierAreEachReadInTurn) {
    ScanRig rig(4, {.currentMemory = true}, [](int i) { return i % 2; });
    rig.run();
    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_TRUE(rig.registry.slot(slot).statusRead);
        EXPECT_EQ(rig.sent[slot].size(), 36u);
        EXPECT_EQ(rig.registry.record(slot, 63).name(), "S" + std::to_string(slot) + "M63");
    }
    // Slot 3 starts after slot 1 (the same amplifier) has ended, paced from its last frame.
    EXPECT_GE(rig.sent[2].front().t - rig.sent[0].back().t, FastScan::kPacing);
    EXPECT_GE(rig.sent[3].front().t - rig.sent[1].back().t, FastScan::kPacing);
    EXPECT_EQ(rig.sent[1].front().t, rig.sent[0].front().t);
}

TEST(FastScan, TimeOutsAndRetriesStayWithTheirAmplifier) {
    ScanRig rig(2);
    const auto names = code(CommandCode::RequestMemoryNames);
    // Amplifier 1 is silent; amplifier 2 loses the first try of pair 4 and both of pair 6.
    rig.answers = [&](const action::SendCommand& s, int tries) {
        if (s.slot == 0) return false;
        if (s.code == names && s.arg3 == 4) return tries > 1;
        if (s.code == names && s.arg3 == 6) return false;
        return true;
    };
    rig.run();

    // The silent amplifier: its identity asked twice, 4 s apart, then given up without a
    // message of its own; nothing more asked.
    const auto& silent = rig.sent[0];
    ASSERT_EQ(silent.size(), 2u);
    EXPECT_EQ(silent[1].t - silent[0].t, CommandExchange::kStartupTimeout);
    EXPECT_EQ(rig.scan->outcomes()[0], (ScanOutcome{0, ipOf(0), false, false, 0}));

    // The other: pair 4 asked again after its time-out, pair 6 twice then skipped, one pair
    // missing; every other pair read.
    const auto& other = rig.sent[1];
    std::vector<Millis> pair4, pair6;
    for (const Sent& s : other) {
        if (s.frame.code == names && s.frame.arg3 == 4) pair4.push_back(s.t);
        if (s.frame.code == names && s.frame.arg3 == 6) pair6.push_back(s.t);
    }
    ASSERT_EQ(pair4.size(), 2u);
    ASSERT_EQ(pair6.size(), 2u);
    EXPECT_EQ(pair4[1] - pair4[0], CommandExchange::kStartupTimeout);
    EXPECT_EQ(rig.scan->outcomes()[1], (ScanOutcome{1, ipOf(1), true, true, 1}));
    EXPECT_EQ(rig.registry.record(1, 9).name(), "S1M9");
    EXPECT_NE(rig.registry.record(1, 6).name(), "S1M6");

    // The other amplifier finished first; no message was shown for either.
    EXPECT_EQ(rig.progress(),
              (std::vector<std::string>{"amplifiers read: 0 of 2", "amplifiers read: 1 of 2",
                                        "amplifiers read: 2 of 2"}));
    for (const ScanAction& a : rig.others)
        EXPECT_FALSE(std::holds_alternative<action::ShowMessage>(a.action));
}

// A shell busy elsewhere (placing 32 boxes on a slow machine) sends the first frames seconds
// after the scan asked for them: each request still gets its whole time-out from when it left,
// so an amplifier that answers within it is asked once, not timed out and asked again.
TEST(FastScan, ARequestSentLateTimesOutFromItsSending) {
    for (const FastScan::Plan plan :
         {FastScan::Plan{}, FastScan::Plan{.meteringOffFirst = true, .currentMemory = true}}) {
        SCOPED_TRACE(plan.meteringOffFirst ? "at once" : "one after the other");
        ScanRig rig(2, plan);
        rig.startLag = 3000;
        rig.latency = CommandExchange::kStartupTimeout - 500;
        rig.run();
        for (int slot = 0; slot < 2; ++slot) {
            const auto identity =
                std::count_if(rig.sent[slot].begin(), rig.sent[slot].end(), [](const Sent& s) {
                    return s.frame.code == code(CommandCode::RequestIdentity);
                });
            EXPECT_EQ(identity, 1) << "slot " << slot;
            EXPECT_TRUE(rig.registry.slot(slot).statusRead) << "slot " << slot;
        }
    }
}

// One after the other or at once, with the middle amplifier silent: it gets its identity
// request and the one retry, nothing more, and the others are read whole. One after the other,
// no frame of an amplifier leaves before the one before it is read, every two frames are a
// pause apart, and the overlay counts the amplifier and its name pairs.
TEST(FastScan, OneAfterTheOtherOrAtOnceAnUnreadAmplifierGetsNothingMore) {
    for (const ScanPacing pacing : {ScanPacing::Serial, ScanPacing::AtOnce}) {
        const bool serial = pacing == ScanPacing::Serial;
        SCOPED_TRACE(serial ? "one after the other" : "at once");
        ScanRig rig(3, {.pacing = pacing});
        rig.answers = [](const action::SendCommand& s, int) { return s.slot != 1; };
        rig.run();

        const auto identity = code(CommandCode::RequestIdentity);
        std::vector<std::pair<Millis, int>> order; // (time, slot) of every frame
        for (int slot = 0; slot < 3; ++slot) {
            const std::vector<Sent>& sent = rig.sent[slot];
            ASSERT_EQ(sent.size(), slot == 1 ? 2u : 35u) << slot;
            EXPECT_EQ(sent[0].frame.code, identity);
            if (slot == 1) {
                EXPECT_EQ(sent[1].frame.code, identity);
            }
            for (const Sent& x : sent)
                order.emplace_back(x.t, slot);
        }
        std::stable_sort(order.begin(), order.end());
        if (serial) {
            for (std::size_t i = 1; i < order.size(); ++i) {
                EXPECT_LE(order[i - 1].second, order[i].second) << "frame " << i;
                EXPECT_GE(order[i].first - order[i - 1].first, FastScan::kPacing) << i;
            }
        } else {
            EXPECT_EQ(rig.sent[0][0].t, rig.sent[2][0].t);
        }
        const std::vector<ScanOutcome> outcomes = rig.scan->outcomes();
        EXPECT_EQ(outcomes[0], (ScanOutcome{0, ipOf(0), true, true, 0}));
        EXPECT_EQ(outcomes[1], (ScanOutcome{1, ipOf(1), false, false, 0}));
        EXPECT_EQ(outcomes[2], (ScanOutcome{2, ipOf(2), true, true, 0}));

        const std::vector<std::string> progress = rig.progress();
        if (serial) {
            std::vector<std::string> expected;
            for (int pairs = 0; pairs <= 32; ++pairs)
                expected.push_back("amplifier 1 of 3, names " + std::to_string(pairs) + "/32");
            expected.push_back("amplifier 2 of 3, names 0/32");
            for (int pairs = 0; pairs <= 32; ++pairs)
                expected.push_back("amplifier 3 of 3, names " + std::to_string(pairs) + "/32");
            EXPECT_EQ(progress, expected);
        } else {
            ASSERT_FALSE(progress.empty());
            EXPECT_EQ(progress.back(), "amplifiers read: 3 of 3");
        }
    }
}

} // namespace
} // namespace amp::test
