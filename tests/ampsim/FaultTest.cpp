// Reply faults: what a program sees of each, request by request.

#include "RawFrames.h"

#include <functional>
#include <gtest/gtest.h>

using namespace simtest;
using namespace std::chrono_literals;

namespace {

// Faults are always placed on amplifier 1, which answers here.
const std::string kAmp = "127.0.0.2";

// Everything that answers one status request within `wait`.
std::vector<Datagram> answers(UdpPeer& peer, std::chrono::milliseconds wait) {
    peer.send(kAmp, kCommandPort, command(6));
    std::vector<Datagram> got;
    // Receiving goes on until the deadline, so duplicates and late answers within `wait` are all
    // counted, not only the first.
    const auto end = std::chrono::steady_clock::now() + wait;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        // The time left is worked out again on each pass; once it reaches zero the loop ends.
        if (left.count() <= 0) break;
        if (auto d = peer.receive(left)) got.push_back(*d);
    }
    return got;
}

// A fault setting for amplifier 1 and the check that must hold while it is active.
struct FaultCase {
    const char* fault;
    std::function<void(UdpPeer&)> check;
};

const FaultCase kCases[] = {
    {"lose-replies=2",
     [](UdpPeer& p) {
         // With lose-replies=2 the first two requests get nothing and the third is answered
         // exactly once.
         EXPECT_EQ(answers(p, 300ms).size(), 0u);
         EXPECT_EQ(answers(p, 300ms).size(), 0u);
         EXPECT_EQ(answers(p, 1000ms).size(), 1u);
     }},
    {"lose-fraction=1",
     [](UdpPeer& p) {
         // A fraction of 1 loses every reply.
         for (int i = 0; i < 3; ++i)
             EXPECT_EQ(answers(p, 200ms).size(), 0u);
     }},
    {"duplicate-replies=1",
     [](UdpPeer& p) {
         // Only the first reply is doubled, with identical bytes; the next request gets one reply.
         const auto first = answers(p, 1000ms);
         ASSERT_EQ(first.size(), 2u);
         EXPECT_EQ(first[0].bytes, first[1].bytes);
         EXPECT_EQ(answers(p, 1000ms).size(), 1u);
     }},
    {"late-replies=500",
     [](UdpPeer& p) {
         p.send(kAmp, kCommandPort, command(6));
         // A reply 500 ms late is absent at 250 ms and arrives within the following 2 s.
         EXPECT_FALSE(p.receive(250ms));
         EXPECT_TRUE(p.receive(2000ms));
     }},
    {"foreign-replies=127.0.0.77",
     [](UdpPeer& p) {
         const auto got = answers(p, 1000ms);
         ASSERT_EQ(got.size(), 1u);
         EXPECT_EQ(got[0].fromAddress, "127.0.0.77");
         // The foreign reply still has the 10-byte length of a status reply.
         EXPECT_EQ(got[0].bytes.size(), 10u);
     }},
    {"silent",
     [](UdpPeer& p) {
         EXPECT_EQ(answers(p, 300ms).size(), 0u);
         // A silent amplifier also ignores memory reads.
         p.send(kAmp, kCommandPort, frame(16, {0}));
         EXPECT_FALSE(p.receive(200ms));
     }},
};

} // namespace

TEST(Faults, EachReplyFaultShowsAsDescribedInTheHelp) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fault);
        // Each case gets a new simulator, so fault counters start from zero.
        SimProcess sim(
            {"--amps", "2", "--announce-interval", "0", "--fault", std::string("1:") + c.fault});
        ASSERT_TRUE(sim.ready());
        UdpPeer peer;
        c.check(peer);
        // The other amplifier is not affected.
        const auto other = peer.ask("127.0.0.3", kCommandPort, command(6), 1000ms);
        ASSERT_TRUE(other);
        EXPECT_EQ(other->fromAddress, "127.0.0.3");
    }
}
