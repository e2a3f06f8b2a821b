// The memory operations against a scripted amplifier: what is sent, read back, put back and
// activated, and the one message, for refused, unanswered and gone amplifiers.
#include "MemoryOps.h"

#include <gtest/gtest.h>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace amp::ops {
namespace {

// Answers every exchange as scripted (Acknowledged unless told) and logs each call, e.g. "w3",
// "r3", "a5", "x3" (restore).
class ScriptedPort : public MemoryPort {
public:
    // Scripted replies per memory index; a memory missing from a map gets Acknowledged, so a case
    // only lists the memories that differ.
    std::map<int, Reply> writes, reads;
    // The one reply given to every activate call.
    Reply activation = Reply::Acknowledged;
    // Every port call in the order it came, such as "w0" or "r9", so a test can check the order of
    // writes, reads, restores and the activation.
    std::vector<std::string> calls;
    // lastProgress holds the last done count reported; progressTotal holds the last total seen.
    int lastProgress = 0, progressTotal = 0;

    Reply write(int m) override { return log("w", m, writes); }
    Reply read(int m) override { return log("r", m, reads); }
    Reply activate(int m) override {
        calls.push_back("a" + std::to_string(m));
        return activation;
    }
    void restore(int m) override { calls.push_back("x" + std::to_string(m)); }
    // Each report must be exactly one more than the last, starting from 1, so a skipped or
    // repeated progress step fails the test.
    void progress(int done, int total) override {
        EXPECT_EQ(done, lastProgress + 1);
        lastProgress = done;
        progressTotal = total;
    }

    // The call log minus every entry whose first letter is kind; callsExcept('r') keeps the
    // writes, activations and restores.
    std::vector<std::string> callsExcept(char kind) const {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c[0] != kind) out.push_back(c);
        return out;
    }

private:
    // Records the call as its letter plus the memory (e.g. "w3") before answering, so refused and
    // unanswered exchanges are logged too.
    Reply log(const char* kind, int m, const std::map<int, Reply>& script) {
        calls.push_back(kind + std::to_string(m));
        const auto it = script.find(m);
        return it == script.end() ? Reply::Acknowledged : it->second;
    }
};

// Memory indices 0 to 63, the 64 memories of a whole load.
std::vector<int> allMemories() {
    std::vector<int> m(64);
    std::iota(m.begin(), m.end(), 0);
    return m;
}

// Both ends are included: range(13, 63) holds 51 indices.
std::vector<int> range(int from, int to) {
    std::vector<int> m;
    for (int i = from; i <= to; ++i)
        m.push_back(i);
    return m;
}

// One load of all 64 memories: the scripted write and read replies, the outcome expected, and the
// calls expected after the last write.
struct SendCase {
    const char* name;
    std::map<int, Reply> writes;
    std::map<int, Reply> reads;
    SendOutcome expected;
    std::vector<std::string> readsAndRestores; // the calls after the writes, activation included
};

// Short names that keep the scripted maps in the cases readable.
const Reply R = Reply::Refused;
const Reply N = Reply::NoAnswer;

class SendMemories : public testing::TestWithParam<SendCase> {};

TEST_P(SendMemories, SendsReadsBackAndPutsBack) {
    const SendCase& c = GetParam();
    ScriptedPort port;
    port.writes = c.writes;
    port.reads = c.reads;
    const std::vector<int> memories = allMemories();
    // Memory 7 is the one to activate, which is why each case that reaches activation ends with
    // "a7".
    const SendOutcome outcome = sendMemories(port, memories, 7);
    EXPECT_EQ(outcome, c.expected);
    // Every write comes first, in memory order, up to the last one sent.
    const std::size_t sent = 64 - c.expected.notSent.size();
    for (std::size_t i = 0; i < sent; ++i)
        EXPECT_EQ(port.calls[i], "w" + std::to_string(i));
    EXPECT_EQ(
        std::vector<std::string>(port.calls.begin() + static_cast<long>(sent), port.calls.end()),
        c.readsAndRestores);
    // Progress counts memories written, not memories in the list: the stopped case ends at 13
    // while the total stays 64.
    EXPECT_EQ(port.lastProgress, static_cast<int>(sent));
    EXPECT_EQ(port.progressTotal, 64);
}

// Fills SendOutcome in the order written, refused, unanswered, notSent, readBack, kept, then the
// activation memory, fixed at 7 as in the test above, and the activation reply.
SendOutcome outcome(std::vector<int> written, std::vector<int> refused, std::vector<int> unanswered,
                    std::vector<int> notSent, std::vector<int> readBack, std::vector<int> kept,
                    Reply activated) {
    return {written, refused, unanswered, notSent, readBack, kept, 7, activated};
}

// Removes from all every value listed in out and keeps the rest in order: without(allMemories(),
// {5, 9}) leaves 62 memories.
std::vector<int> without(std::vector<int> all, std::vector<int> out) {
    std::erase_if(all, [&](int m) { return std::find(out.begin(), out.end(), m) != out.end(); });
    return all;
}

// One "x" call per memory, in the order given.
std::vector<std::string> restores(const std::vector<int>& m) {
    std::vector<std::string> out;
    for (int i : m)
        out.push_back("x" + std::to_string(i));
    return out;
}

// The expected calls show refused memories read back before unanswered ones ("r9" before "r5");
// each instantiation is named after its name field by the lambda at the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendMemories,
    testing::Values(
        SendCase{"AllAcknowledged", {}, {}, outcome(allMemories(), {}, {}, {}, {}, {}, {}), {"a7"}},
        // error-writes=2: both refused, read back, then the current memory is activated.
        SendCase{"FirstTwoRefused",
                 {{0, R}, {1, R}},
                 {},
                 outcome(range(2, 63), {0, 1}, {}, {}, {0, 1}, {}, Reply::Acknowledged),
                 {"r0", "r1", "a7"}},
        // A lost acknowledge does not stop the load; the memory is read back.
        SendCase{
            "OneUnansweredGoesOn",
            {{5, N}, {9, R}},
            {},
            outcome(without(allMemories(), {5, 9}), {9}, {5}, {}, {9, 5}, {}, Reply::Acknowledged),
            {"r9", "r5", "a7"}},
        // Two silent in a row are not yet gone.
        SendCase{"TwoInARowGoOn",
                 {{5, N}, {6, N}},
                 {},
                 outcome(without(allMemories(), {5, 6}), {}, {5, 6}, {}, {5, 6}, {},
                         Reply::Acknowledged),
                 {"r5", "r6", "a7"}},
        // Three silent in a row: the amplifier is gone; nothing more is sent or read, and every
        // memory not acknowledged gets its earlier copy back.
        SendCase{"ThreeInARowEndTheSending",
                 {{1, R}, {10, N}, {11, N}, {12, N}},
                 {},
                 outcome(without(range(0, 12), {1, 10, 11, 12}), {1}, {10, 11, 12}, range(13, 63),
                         {}, {1, 10, 11, 12}, Reply::NoAnswer),
                 [] {
                     // No reads and no activation: first the four memories not acknowledged get
                     // their earlier copies back, then every memory from 13 to 63 that was never
                     // sent.
                     std::vector<std::string> v = restores({1, 10, 11, 12});
                     const std::vector<std::string> rest = restores(range(13, 63));
                     v.insert(v.end(), rest.begin(), rest.end());
                     return v;
                 }()},
        // A read back that fails ends the reading: the rest keep their earlier copies and the
        // amplifier is not asked to activate.
        SendCase{"ReadBackFails",
                 {{2, R}, {3, R}, {4, R}},
                 {{3, N}},
                 outcome(without(allMemories(), {2, 3, 4}), {2, 3, 4}, {}, {}, {2}, {3, 4},
                         Reply::NoAnswer),
                 {"r2", "r3", "x3", "x4"}}),
    [](const auto& info) { return std::string(info.param.name); });

// With no memory to activate, a refused write is only read back and nothing is activated, yet the
// outcome still counts as incomplete.
TEST(SendMemories, OneMemoryWithoutActivation) {
    ScriptedPort port;
    port.writes = {{4, R}};
    const std::vector<int> one{4};
    const SendOutcome o = sendMemories(port, one, std::nullopt);
    EXPECT_EQ(port.calls, (std::vector<std::string>{"w4", "r4"}));
    EXPECT_FALSE(o.activation);
    EXPECT_FALSE(o.complete());
}

// A refused activation alone makes the load incomplete; the message numbers memories from one, so
// index 4 reads "Memory 05".
TEST(SendMemories, ActivationRefusedIsIncomplete) {
    ScriptedPort port;
    port.activation = Reply::Refused;
    const std::vector<int> one{4};
    const SendOutcome o = sendMemories(port, one, 4);
    EXPECT_FALSE(o.complete());
    EXPECT_EQ(sendMessage(o, "Load Memory", "amplifier 1"),
              "Load Memory: not every memory was stored in amplifier 1.\nMemory 05 was not "
              "activated.");
}

// Memory 12 is the 13th read and the first that fails, so there are 13 calls, progress ends at 13
// and memory 20 is never asked; the message names it as 13.
TEST(ReadMemories, StopsAtTheFirstMemoryNotRead) {
    ScriptedPort port;
    port.reads = {{12, N}, {20, N}};
    const ReadOutcome o = readMemories(port, 64);
    EXPECT_EQ(o, (ReadOutcome{12, N}));
    EXPECT_EQ(port.calls.size(), 13u);
    EXPECT_EQ(port.lastProgress, 13);
    EXPECT_EQ(readMessage(o, "amplifier 2 \"Back\" at 127.0.0.3"),
              "Memory 13 could not be read from amplifier 2 \"Back\" at 127.0.0.3. The library "
              "was not saved.");

    ScriptedPort good;
    EXPECT_TRUE(readMemories(good, 64).complete());
    EXPECT_EQ(good.calls.size(), 64u);
    EXPECT_EQ(good.calls.back(), "r63");
    // A default ReadOutcome counts as complete and gives no message.
    EXPECT_EQ(readMessage(ReadOutcome{}, "x"), std::nullopt);
}

// Numbers are shown from one with two digits; three or more in a row join into a run such as
// "01-03", while a pair like 9 and 10 stays "10, 11".
TEST(MemoryList, NumbersFromOneAndJoinsRuns) {
    EXPECT_EQ(memoryList(std::vector<int>{}), "");
    EXPECT_EQ(memoryList(std::vector<int>{0}), "01");
    EXPECT_EQ(memoryList(std::vector<int>{0, 1}), "01, 02");
    EXPECT_EQ(memoryList(std::vector<int>{0, 1, 2, 5, 9, 10, 63}), "01-03, 06, 10, 11, 64");
    EXPECT_EQ(memoryList(range(13, 63)), "14-64");
}

TEST(Messages, NameEveryMemoryOnce) {
    const SendOutcome complete = outcome(allMemories(), {}, {}, {}, {}, {}, {});
    // A complete load gives no message.
    EXPECT_EQ(sendMessage(complete, "Paste", "amplifier 1"), std::nullopt);
    // The activation memory 7 appears as "Memory 08"; memories kept after a failed read back are
    // said to show as before.
    const SendOutcome o = outcome({}, {0, 1}, {5}, range(8, 63), {0, 1}, {5}, Reply::NoAnswer);
    EXPECT_EQ(sendMessage(o, "Load All Memories", "amplifier 1 \"Front\" at 127.0.0.2"),
              "Load All Memories: not every memory was stored in amplifier 1 \"Front\" at "
              "127.0.0.2.\n"
              "Refused by the amplifier: memories 01, 02.\n"
              "Not confirmed (no answer): memory 06.\n"
              "Not sent (the amplifier stopped answering): memories 09-64.\n"
              "Read back from the amplifier: memories 01, 02 (shown as the amplifier holds "
              "them).\n"
              "Could not be read back: memory 06 (shown as they were before).\n"
              "Memories not sent are shown as they were before.\n"
              "Memory 08 was not activated.");
    // An acknowledged save gives no message; memory index 3 is named 04 in the others.
    EXPECT_EQ(saveMessage(Reply::Acknowledged, 3, "a"), std::nullopt);
    EXPECT_EQ(saveMessage(Reply::Refused, 3, "amplifier 1"),
              "Memory 04 was not saved: amplifier 1 refused it.");
    EXPECT_EQ(saveMessage(Reply::NoAnswer, 3, "amplifier 1"),
              "Memory 04 was not saved: amplifier 1 did not answer.");
}

} // namespace
} // namespace amp::ops
