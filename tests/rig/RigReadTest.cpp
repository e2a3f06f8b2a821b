// Reading every memory of several amplifiers at once, driven with time as a value: each
// simulated amplifier answers one request at a time, as the row of the table says.
#include "ExchangeHarness.h"
#include "FastScan.h"
#include "RigBackup.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace amp::test {
namespace {

// The same addresses the registry is given, so a reply's source IP leads back to its slot.
std::string ipOf(int slot) {
    return "127.0.0." + std::to_string(2 + slot);
}

// slot·64 + memory stays below 256 for slots 0..3, so each memory's image differs.
MemoryImage memoryOf(int slot, int memory) {
    return patternImage(static_cast<std::uint8_t>(slot * 64 + memory));
}

// Each frame sent with the simulated time it left, for checking the pacing.
struct Sent {
    Millis t = 0;
    action::SendCommand frame;
};

// How the amplifiers answer.
struct Behaviour {
    // Status and name replies padded with zeros to this (their length is open; the identity's
    // 64 bytes and the memory data's 1026 are fixed).
    std::size_t padTo = 0;
    // Milliseconds from a request to its reply.
    Millis latency = 1;
    // Queues each reply twice, due at the same time.
    bool duplicates = false;
    // Whether the slot answers reading `memory` at its `n`-th try (from 1), and whether that
    // answer's CRC is wrong.
    std::function<bool(int slot, int memory, int n)> answers = [](int, int, int) { return true; };
    std::function<bool(int slot, int memory, int n)> badCrc = [](int, int, int) { return false; };
};

// Drives FastScan on a simulated clock starting at 1000. Actions pass through take, each send
// queues a reply chosen by how, and run delivers due replies and timer ticks until the scan is
// done.
struct RigScan {
    AmpRegistry registry{'.'};
    std::unique_ptr<FastScan> scan;
    Behaviour how;
    Millis t = 1000;
    std::map<int, std::vector<Sent>> sent;
    std::vector<std::string> progress;
    // Sends counted per slot and key, so the behaviour rules see which try this is.
    std::map<std::pair<int, int>, int> tries;
    struct Due {
        Millis t;
        int slot;
        std::vector<std::uint8_t> bytes;
    };
    // Replies queued, each with the time it becomes due.
    std::vector<Due> replies;

    RigScan(int amps, Behaviour behaviour) : how(std::move(behaviour)) {
        registry.setDemo(false);
        registry.setCount(amps);
        std::vector<int> slots;
        for (int i = 0; i < amps; ++i) {
            registry.slot(i).ipAddress = ipOf(i);
            slots.push_back(i);
        }
        // memories = true makes the scan read every memory after identity, status and name.
        FastScan::Plan plan;
        plan.memories = true;
        scan = std::make_unique<FastScan>(registry, slots, plan);
    }

    // A ReadMemory frame carries the memory index in code. A bad CRC is made by flipping byte 100
    // of the memory data. Other requests are checked with memory -1, and an empty reply means the
    // request is lost.
    std::vector<std::uint8_t> replyTo(const action::SendCommand& s, int n) {
        if (s.kind == FrameKind::ReadMemory) {
            if (!how.answers(s.slot, s.code, n)) return {};
            auto bytes = memoryData(memoryOf(s.slot, s.code));
            if (how.badCrc(s.slot, s.code, n)) bytes[100] ^= 0xFF;
            return bytes;
        }
        if (!how.answers(s.slot, -1, n)) return {};
        std::vector<std::uint8_t> bytes;
        switch (static_cast<CommandCode>(s.code)) {
        case CommandCode::RequestIdentity:
            return bytes64({7, 22});
        case CommandCode::RequestStatus:
            bytes = status10({static_cast<std::uint8_t>(3 + s.slot)});
            break;
        case CommandCode::RequestDeviceName:
            bytes = name32({'A', static_cast<std::uint8_t>('0' + s.slot)});
            break;
        default:
            return {};
        }
        // Only status and name replies are padded; identity and memory replies have already
        // returned.
        if (bytes.size() < how.padTo) bytes.resize(how.padTo, 0);
        return bytes;
    }

    // Store actions go to the registry. DropPending removes that slot's replies already due by
    // now. Sends are recorded and answered, and progress texts are kept.
    void take(const ScanActions& actions) {
        for (const ScanAction& a : actions) {
            if (applyStore(registry, a.action)) continue;
            if (std::holds_alternative<action::DropPending>(a.action)) {
                std::erase_if(replies, [&](const Due& d) { return d.slot == a.slot && d.t <= t; });
            } else if (const auto* s = std::get_if<action::SendCommand>(&a.action)) {
                sent[a.slot].push_back({t, *s});
                // Memory reads use 100 + index, so the tries of each memory are counted apart from
                // the tries of other requests.
                const int key = s->kind == FrameKind::ReadMemory ? 100 + s->code : s->code;
                auto bytes = replyTo(*s, ++tries[{a.slot, key}]);
                if (bytes.empty()) continue;
                replies.push_back({t + how.latency, a.slot, bytes});
                if (how.duplicates) replies.push_back({t + how.latency, a.slot, bytes});
            } else if (const auto* p = std::get_if<action::Progress>(&a.action)) {
                progress.push_back(p->text);
            }
        }
    }

    // Each round waits for the earlier of the scan's next wake and the earliest queued reply; with
    // neither, the test fails. It delivers every reply due by then in time order, then calls
    // onTimer. The guard stops a scan that never finishes.
    void run() {
        take(scan->start(t));
        for (int guard = 0; !scan->done() && guard < 1000000; ++guard) {
            std::optional<Millis> next = scan->nextWake();
            for (const Due& d : replies)
                next = next ? std::min(*next, d.t) : d.t;
            ASSERT_TRUE(next) << "nothing left to wait for";
            // max keeps the clock from running backwards when a queued reply was due before now.
            t = std::max(t, *next);
            for (;;) {
                const auto due =
                    std::min_element(replies.begin(), replies.end(),
                                     [](const Due& a, const Due& b) { return a.t < b.t; });
                if (due == replies.end() || due->t > t) break;
                const Due d = *due;
                replies.erase(due);
                take(scan->onDatagram(d.bytes, ipOf(d.slot), t));
            }
            take(scan->onTimer(t));
        }
        ASSERT_TRUE(scan->done());
    }

    // Every memory index sent to the slot, in order, repeats included.
    std::vector<int> memoriesAsked(int slot) const {
        std::vector<int> out;
        for (const Sent& s : sent.at(slot))
            if (s.frame.kind == FrameKind::ReadMemory) out.push_back(s.frame.code);
        return out;
    }
};

// Each of three amplifiers gets 67 requests, each at least kPacing after its predecessor, and all
// three start together. The total therefore stays near 67 paced requests rather than three times
// that.
TEST(RigRead, EveryMemoryOfEveryAmplifierAtOnceEachPacedOnItsOwn) {
    RigScan rig(3, {});
    const Millis start = rig.t;
    rig.run();
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        const auto& s = rig.sent[slot];
        // Identity, status, name, then the 64 memories in order: 67 requests.
        ASSERT_EQ(s.size(), 67u);
        EXPECT_EQ(s[0].frame.code, static_cast<std::uint8_t>(CommandCode::RequestIdentity));
        EXPECT_EQ(s[2].frame.code, static_cast<std::uint8_t>(CommandCode::RequestDeviceName));
        for (int m = 0; m < 64; ++m) {
            EXPECT_EQ(s[3 + m].frame,
                      (action::SendCommand{
                          slot, FrameKind::ReadMemory, static_cast<std::uint8_t>(m), {}}));
            EXPECT_EQ(rig.registry.record(slot, m), memoryOf(slot, m)) << m;
        }
        for (std::size_t i = 1; i < s.size(); ++i)
            EXPECT_GE(s[i].t - s[i - 1].t, FastScan::kPacing) << "frame " << i;
        EXPECT_EQ(rig.scan->outcomes()[slot].memoriesRead, 64);
        EXPECT_EQ(s[0].t, rig.sent[0][0].t); // nobody waits for another
    }
    // Three amplifiers take the time of one: the floor of 67 paced requests.
    EXPECT_LT(rig.t - start, 67 * FastScan::kPacing + 20);
    // Progress runs from 0 of 3 through 32 of 64 to 3 of 3 and 64 of 64.
    ASSERT_FALSE(rig.progress.empty());
    EXPECT_EQ(rig.progress.front(), "amplifiers read: 0 of 3, memories 0 of 64");
    EXPECT_NE(std::find(rig.progress.begin(), rig.progress.end(),
                        "amplifiers read: 0 of 3, memories 32 of 64"),
              rig.progress.end());
    EXPECT_EQ(rig.progress.back(), "amplifiers read: 3 of 3, memories 64 of 64");

    const auto amps = rig::rigAmps(rig.registry, std::vector<int>{0, 1, 2}, rig.scan->outcomes());
    for (const rig::RigAmp& a : amps)
        EXPECT_TRUE(a.complete()) << a.result();
    // Slot 2's status reply starts with 3 + 2 = 5, which becomes its current memory.
    EXPECT_EQ(amps[2].currentMemory, 5);
}

// Every row: amplifier 1 (slot 0) behaves as the row says, amplifier 2 answers every request at
// once; `read` is how many memories of amplifier 1 were read in order, `asked` how many
// different memories it was asked for.
TEST(RigRead, CrcRetriesPaddingDuplicatesAndAnAmplifierThatStopsHalfWay) {
    // first applies the rule to slot 0 only, so other slots always answer. firstBad makes bad CRCs
    // on slot 0 only. Rules get 0-based memories, so "memory 10" in a row is index 9.
    const auto first = [](auto rule) {
        return [rule](int slot, int memory, int n) { return slot != 0 || rule(memory, n); };
    };
    const auto firstBad = [](auto rule) {
        return [rule](int slot, int memory, int n) { return slot == 0 && rule(memory, n); };
    };
    struct Row {
        const char* what;
        Behaviour how;
        int read;
        int asked;
    };
    // A memory that is never read right stops the reading in order: with index 9 always bad, 9 are
    // read and 10 asked. Stopping at index 20 reads 20 and asks 21. Never answering leaves 0
    // asked.
    const std::vector<Row> rows = {
        {"padded to 64 bytes", {.padTo = 64}, 64, 64},
        {"padded to 8192 bytes", {.padTo = 8192}, 64, 64},
        {"every reply twice", {.duplicates = true}, 64, 64},
        {"every reply twice, late", {.latency = 80, .duplicates = true}, 64, 64},
        {"a wrong CRC on the first three reads of memory 10",
         {.badCrc = firstBad([](int m, int n) { return m == 9 && n <= 3; })},
         64,
         64},
        {"a wrong CRC on every read of memory 10",
         {.badCrc = firstBad([](int m, int) { return m == 9; })},
         9,
         10},
        {"a lost reply to memory 30, answered when asked again",
         {.answers = first([](int m, int n) { return m != 29 || n > 1; })},
         64,
         64},
        {"stops answering at memory 21",
         {.answers = first([](int m, int) { return m < 20; })},
         20,
         21},
        {"never answers", {.answers = first([](int, int) { return false; })}, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RigScan rig(2, row.how);
        rig.run();
        const auto outcomes = rig.scan->outcomes();
        EXPECT_EQ(outcomes[0].memoriesRead, row.read);
        EXPECT_EQ(outcomes[1].memoriesRead, 64);
        auto asked = rig.memoriesAsked(0);
        // unique collapses consecutive repeats, so retries of one memory count once.
        asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
        EXPECT_EQ(static_cast<int>(asked.size()), row.asked);
        for (int m = 0; m < row.read; ++m)
            ASSERT_EQ(rig.registry.record(0, m), memoryOf(0, m)) << m;
        for (int m = 0; m < 64; ++m)
            ASSERT_EQ(rig.registry.record(1, m), memoryOf(1, m)) << m;
        for (const int slot : {0, 1}) {
            const auto& s = rig.sent[slot];
            for (std::size_t i = 1; i < s.size(); ++i)
                ASSERT_GE(s[i].t - s[i - 1].t, FastScan::kPacing) << slot << " frame " << i;
        }
        // An amplifier is complete only when all 64 memories were read.
        const auto amps = rig::rigAmps(rig.registry, std::vector<int>{0, 1}, outcomes);
        EXPECT_EQ(amps[0].complete(), row.read == 64);
    }
}

} // namespace
} // namespace amp::test
