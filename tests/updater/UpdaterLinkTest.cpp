// The updater's link state machine, driven with a time variable: discovery, reply matching,
// the bounded waits, memory retries and the flash send lengths.
#include "UpdaterLink.h"

#include "HexBytes.h"
#include "MemoryData.h"

#include <functional>
#include <gtest/gtest.h>

namespace amp {
namespace {

namespace fa = flashaction;
using test::hex;
using test::text;

// The address the fixture's amplifier is taken from, and the default sender of every reply;
// datagrams from any other address are expected to produce no actions.
const char* const kAmp = "127.0.0.2";

// Keeps every action of kind T in its original order, so a test can check one kind without
// depending on where it sits among the others in a batch.
template <typename T> std::vector<T> all(const FlashActions& actions) {
    std::vector<T> out;
    for (const FlashAction& a : actions)
        if (const T* t = std::get_if<T>(&a)) out.push_back(*t);
    return out;
}

// Returns the outcome of the batch's single Ended action, or nullopt when nothing ended; a second
// Ended fails the test, though the last one is still returned.
std::optional<Outcome> ended(const FlashActions& actions) {
    const auto e = all<fa::Ended>(actions);
    if (e.empty()) return std::nullopt;
    EXPECT_EQ(e.size(), 1u);
    return e.back().outcome;
}

// Each test starts with the amplifier at kAmp already taken and the clock t at 1000; every later
// timestamp is derived from t, so waits and holds can be computed exactly.
struct LinkFixture : ::testing::Test {
    UpdaterLink link{','};
    Millis t = 1000;

    void SetUp() override {
        link.startListening();
        ASSERT_TRUE(link.onAnnouncement(text("0A.53.49.4D.00.01 127.0.0.2\r\n"), kAmp));
    }
    // Advances the clock by 10 ms before each reply, so a reply always arrives strictly after the
    // moment its request was stamped.
    FlashActions reply(const std::vector<std::uint8_t>& bytes, const char* from = kAmp) {
        return link.onDatagram(bytes, from, t += 10);
    }
    // Jumps the clock exactly to the link's current deadline; dereferencing the optional requires
    // that a wait or hold is pending.
    FlashActions expire() { return link.onExpiry(t = *link.deadline()); }
};

TEST(UpdaterDiscovery, TakesTheFirstAnnouncementLongerThanEightBytes) {
    UpdaterLink link;
    // Announcements are refused until startListening, even a well-formed one from the amplifier.
    EXPECT_FALSE(link.onAnnouncement(text("0A.53.49.4D.00.01 127.0.0.2\r\n"), kAmp))
        << "nothing is taken before Discover";
    link.startListening();
    EXPECT_FALSE(link.onAnnouncement(text("0A.53.49"), "127.0.0.9")) << "8 bytes";
    const auto heard = link.onAnnouncement(text("0A.53.49.4D.00.07 10.1.2.3\r\n"), "127.0.0.3");
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->taken,
              (TakenAnnouncement{"0A.53.49.4D.00.07", "4D.00.07", "10.1.2.3", "127.0.0.3"}));
    EXPECT_EQ(all<fa::Log>(heard->log),
              (std::vector<fa::Log>{{"MAC:0A.53.49.4D.00.07"}, {"IP:10.1.2.3"}}));
    // Once one announcement is taken, later ones are refused until the next startListening.
    EXPECT_FALSE(link.onAnnouncement(text("0A.53.49.4D.00.08 127.0.0.4\r\n"), "127.0.0.4"));
    EXPECT_EQ(link.amplifierAddress(), "127.0.0.3") << "the sender, not the text";

    link.startListening(); // a second Discover takes the next one
    const auto again = link.onAnnouncement(text("0A.53.49.4D.00.09 x\r\n"), "127.0.0.5");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->taken.serial, "4D.00.09");
    EXPECT_EQ(link.amplifierAddress(), "127.0.0.5");
}

// A reply padded to `size` bytes with zeros.
std::vector<std::uint8_t> padded(std::vector<std::uint8_t> bytes, std::size_t size) {
    // Only grows: a 5-byte reply padded to 64 gets 59 zeros, while one already longer than size
    // keeps its length.
    bytes.resize(std::max(bytes.size(), size), 0);
    return bytes;
}

TEST_F(LinkFixture, RepliesAreReadAsTheExpectedKindAndOnlyFromTheAmplifier) {
    auto out = link.startRequest(ExpectedReply::Identity, t += 100);
    const auto sent = all<fa::Send>(out);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes.size(), 64u);
    EXPECT_EQ(std::vector(sent[0].bytes.begin(), sent[0].bytes.begin() + 3), hex("04 00 0C"));
    // Requires at least two actions; the Send is then expected last, with DropPending just before
    // it.
    EXPECT_TRUE(std::holds_alternative<fa::DropPending>(out.at(out.size() - 2)))
        << "what came before the request is dropped right before it leaves";

    EXPECT_TRUE(reply(padded(hex("07 18 01 07 10"), 64), "127.0.0.9").empty()) << "another sender";
    out = reply(padded(hex("07 18 01 07 10"), 64));
    ASSERT_EQ(all<fa::ShowIdentity>(out).size(), 1u);
    EXPECT_EQ(all<fa::ShowIdentity>(out)[0].view.firmware, "2,4");
    EXPECT_EQ(ended(out), Outcome::Ok);

    out = link.startRequest(ExpectedReply::Name, t += 100);
    // Byte 2 of the request frame differs by kind: 0x0C for identity, 28 for name, 6 for lock
    // status and 0x2A for sensors.
    EXPECT_EQ(all<fa::Send>(out)[0].bytes[2], 28);
    out = reply(text("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"));
    EXPECT_EQ(all<fa::ShowName>(out), (std::vector<fa::ShowName>{{"ABCDEFGHIJKLMNOPQRSTUVW"}}))
        << "30 bytes show their first 23";

    out = link.startRequest(ExpectedReply::LockStatus, t += 100);
    EXPECT_EQ(all<fa::Send>(out)[0].bytes[2], 6);
    EXPECT_EQ(all<fa::ShowLock>(reply(hex("00 40 31 32 33 34 35 00 00 00"))),
              (std::vector<fa::ShowLock>{{{true, "12345"}}}));

    out = link.startRequest(ExpectedReply::SensorDetect, t += 100);
    EXPECT_EQ(all<fa::Send>(out)[0].bytes[2], 0x2A);
    EXPECT_EQ(all<fa::ShowSensors>(reply(hex("00 01 01 01")))[0].view.present,
              (std::array{true, true, true, false}));
}

// Each awaited reply is taken when it holds the bytes read from it, at any greater length
// (amplifiers may answer from one 64-byte buffer), and not when it is shorter.
TEST_F(LinkFixture, RepliesAreTakenAtLeastAsLongAsTheirFieldsPaddedToAnyLength) {
    // The page case's lambda captures this array by reference, so it must outlive the loop, which
    // it does.
    const std::array<std::uint8_t, 256> page{};
    struct Case {
        const char* name;
        std::function<FlashActions(UpdaterLink&, Millis)> start;
        std::vector<std::uint8_t> reply; // exactly the fields read
    };
    const Case cases[] = {
        {"identity", [](UpdaterLink& l, Millis n) { return l.startCheck(n); },
         padded(hex("07 18 01 07 10"), 64)},
        {"status",
         [](UpdaterLink& l, Millis n) { return l.startRequest(ExpectedReply::LockStatus, n); },
         hex("00 40 31 32 33 34 35 36 37 38")},
        {"name", [](UpdaterLink& l, Millis n) { return l.startRequest(ExpectedReply::Name, n); },
         padded(text("Rack 3"), 23)},
        {"sensors",
         [](UpdaterLink& l, Millis n) { return l.startRequest(ExpectedReply::SensorDetect, n); },
         hex("01 01 01 01")},
        {"memory", [](UpdaterLink& l, Millis n) { return l.startSendMemory(0, MemoryImage{}, n); },
         hex("00 00")},
        {"flash access", [](UpdaterLink& l, Millis n) { return l.startFlashAccess(true, n); },
         hex("00 00")},
        {"erase", [](UpdaterLink& l, Millis n) { return l.startEraseSector(0, n); }, hex("00 00")},
        {"page", [&](UpdaterLink& l, Millis n) { return l.startWriteFlashPage(0, page, n); },
         hex("00 00")},
    };
    for (const Case& c : cases) {
        // Each case is tried at its exact length, then padded to 64 and to 300 bytes; for the name
        // case the exact length is 23.
        for (const std::size_t length : {c.reply.size(), std::size_t{64}, std::size_t{300}}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(length));
            // The clock moves 100 ms before each start, so every case begins well after the
            // previous reply.
            c.start(link, t += 100);
            // Dropping the last byte, "00 00" becomes "00"; the wait must stay open, so the full
            // reply sent next still ends it.
            const auto shorter = std::vector(c.reply.begin(), c.reply.end() - 1);
            EXPECT_TRUE(reply(shorter).empty()) << "one byte short";
            EXPECT_EQ(ended(reply(padded(c.reply, length))), Outcome::Ok);
        }
    }
}

// Nothing is read while no request waits: a duplicate, or a reply after its wait, shows
// nothing and answers nothing.
TEST_F(LinkFixture, NothingIsReadBetweenWaits) {
    link.startRequest(ExpectedReply::LockStatus, t += 100);
    const auto status = hex("00 40 41 42 43 00 00 00 00 00");
    EXPECT_EQ(ended(reply(status)), Outcome::Ok);
    // A second copy of an already-read status yields no actions.
    EXPECT_TRUE(reply(status).empty()) << "its duplicate";
    EXPECT_TRUE(reply(padded(hex("07 18"), 64)).empty());
    // The stored lock holds the values of the one reply that was read, not of the later ignored
    // ones.
    EXPECT_EQ(link.reportedLock(), (ReportedLock{true, "ABC"}));

    // Right after an answer, the next request waits a moment: a duplicate sent right behind
    // the answer lands meanwhile and is dropped.
    link.startRequest(ExpectedReply::Name, t += 100);
    EXPECT_EQ(ended(reply(padded(text("Rack 3"), 23))), Outcome::Ok);
    // The moment the name was read; the settle hold below is measured from it.
    const Millis answered = t;
    // A request made at the very moment of an answer is held: nothing is sent, and the deadline
    // becomes answered + kSettle.
    auto out = link.startRequest(ExpectedReply::LockStatus, t);
    EXPECT_TRUE(all<fa::Send>(out).empty());
    EXPECT_EQ(link.deadline(), answered + UpdaterLink::kSettle);
    t = answered + 1;
    // A datagram landing during the hold produces nothing.
    EXPECT_TRUE(link.onDatagram(padded(text("Rack 3"), 23), kAmp, t).empty());
    // At the end of the hold the request leaves, with DropPending right before it discarding
    // whatever landed meanwhile.
    out = expire();
    EXPECT_EQ(all<fa::Send>(out).size(), 1u);
    EXPECT_TRUE(std::holds_alternative<fa::DropPending>(out.at(out.size() - 2)));
}

// A reply that comes after its wait ended is never taken for the next request's: the next,
// different request leaves only when the earlier one can no longer be answered.
TEST_F(LinkFixture, ALateReplyIsNeverTakenForTheNextRequest) {
    const auto identity = padded(hex("07 18 01 07 10"), 64);

    // No answer to either copy: the next request waits two time-outs after the last copy.
    EXPECT_EQ(all<fa::Send>(link.startRequest(ExpectedReply::Identity, t += 100)).size(), 1u);
    const Millis sent = t;
    // The first expiry comes kReplyWait after the first copy and sends a second copy.
    auto out = expire();
    EXPECT_EQ(all<fa::Send>(out).size(), 1u) << "asked once more";
    const Millis resent = t;
    EXPECT_EQ(resent, sent + UpdaterLink::kReplyWait);
    // The second expiry gives up with TimedOut.
    EXPECT_EQ(ended(expire()), Outcome::TimedOut);
    out = link.startRequest(ExpectedReply::Name, t += 100);
    EXPECT_TRUE(all<fa::Send>(out).empty()) << "held";
    EXPECT_TRUE(link.holding());
    // The held Name request may leave only two reply waits after the last copy, when a late answer
    // to it can no longer arrive.
    EXPECT_EQ(link.deadline(), resent + 2 * UpdaterLink::kReplyWait);
    // A late identity arriving during the hold is not read as the held request's reply.
    EXPECT_TRUE(reply(identity).empty()) << "the late identity is not a name";
    out = expire();
    EXPECT_EQ(all<fa::Send>(out).size(), 1u);
    EXPECT_TRUE(std::holds_alternative<fa::DropPending>(out.at(out.size() - 2)));
    EXPECT_EQ(all<fa::ShowName>(reply(padded(text("Rack 3"), 23))),
              (std::vector<fa::ShowName>{{"Rack 3"}}));

    // An answer after the copy sent again may answer the first copy: the second answer may
    // come as late, and the next request waits for it.
    link.startRequest(ExpectedReply::LockStatus, t += 100);
    // Latency is measured from the first copy, because the answer may belong to it.
    const Millis first = t;
    expire();
    const Millis second = t;
    // The answer arrives 300 ms after the second copy, so latency below equals kReplyWait + 300.
    t = second + 300;
    EXPECT_EQ(ended(link.onDatagram(hex("00 FF 39 30 34 31 37 32 36 33"), kAmp, t)), Outcome::Ok);
    const Millis latency = t - first;
    out = link.startRequest(ExpectedReply::Name, t += 100);
    EXPECT_TRUE(all<fa::Send>(out).empty());
    // Hold until second + latency + max(250, latency / 4); with a latency of 1300 ms that is
    // second + 1300 + 325.
    EXPECT_EQ(link.deadline(), second + latency + std::max<Millis>(250, latency / 4));
    EXPECT_TRUE(reply(padded(hex("00 FF 39 30 34 31 37 32 36 33"), 23)).empty())
        << "the second status is not the name";
}

TEST_F(LinkFixture, OnlyWhatTheAmplifierReportedIsKeptUntilTheNextAmplifierIsTaken) {
    EXPECT_FALSE(link.reportedLock());
    EXPECT_FALSE(link.reportedName());
    link.startRequest(ExpectedReply::LockStatus, t += 100);
    // Both copies expire unanswered, so nothing is recorded.
    expire();
    expire(); // lost twice
    EXPECT_FALSE(link.reportedLock());
    // Moves far past any hold left by the timed-out request, so the next request is sent at once.
    t += 10000;
    link.startRequest(ExpectedReply::LockStatus, t += 100);
    reply(hex("00 FF 53 45 43 52 45 54 31 32"));
    EXPECT_EQ(link.reportedLock(), (ReportedLock{false, "SECRET12"}))
        << "the password as reported, also when unlocked";
    link.startRequest(ExpectedReply::Name, t += 100);
    reply(padded(text("Rack 3"), 64));
    EXPECT_EQ(link.reportedName(), "Rack 3");

    // Taking another amplifier clears the lock and name reported by the previous one.
    link.startListening();
    ASSERT_TRUE(link.onAnnouncement(text("0A.53.49.4D.00.02 127.0.0.3\r\n"), "127.0.0.3"));
    EXPECT_FALSE(link.reportedLock()) << "another amplifier";
    EXPECT_FALSE(link.reportedName());
}

TEST(UpdaterWaits, EveryWaitEndsOnceAfterItsLastCopy) {
    struct Case {
        const char* name;
        std::function<FlashActions(UpdaterLink&, Millis)> start;
        int limit;
        int copies;
    };
    const std::array<std::uint8_t, 256> page{};
    // Each wait has its own limit and number of copies; the last copy's limit runs out after
    // copies * limit in all, e.g. four erase timeouts for an erase.
    const Case cases[] = {
        {"request", [](UpdaterLink& l, Millis n) { return l.startRequest(ExpectedReply::Name, n); },
         UpdaterLink::kReplyWait, 2},
        {"check", [](UpdaterLink& l, Millis n) { return l.startCheck(n); },
         UpdaterLink::kCheckTimeout, 1},
        {"access", [](UpdaterLink& l, Millis n) { return l.startFlashAccess(true, n); },
         UpdaterLink::kFlashTimeout, 4},
        {"erase", [](UpdaterLink& l, Millis n) { return l.startEraseSector(0x10000, n); },
         UpdaterLink::kEraseTimeout, 4},
        {"page", [&](UpdaterLink& l, Millis n) { return l.startWriteFlashPage(0x100, page, n); },
         UpdaterLink::kFlashTimeout, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdaterLink link;
        link.startListening();
        link.onAnnouncement(text("0A.53.49.4D.00.01 127.0.0.2\r\n"), kAmp);
        Millis t = 1000;
        auto out = c.start(link, t);
        const auto first = all<fa::Send>(out);
        ASSERT_EQ(first.size(), 1u);
        // The first copy starts a timer at exactly t + limit.
        EXPECT_EQ(all<fa::StartTimer>(out), (std::vector<fa::StartTimer>{{t + c.limit}}));
        // Starting anything while a wait is open ends at once with Busy and leaves the open wait
        // untouched.
        EXPECT_EQ(ended(c.start(link, t)), Outcome::Busy) << "one wait at a time";
        for (int copy = 2; copy <= c.copies; ++copy) {
            // One millisecond before the deadline, expiry does nothing.
            EXPECT_TRUE(link.onExpiry(t + c.limit - 1).empty());
            // At the deadline the identical frame goes again and the wait continues.
            out = link.onExpiry(t += c.limit);
            EXPECT_EQ(all<fa::Send>(out), first) << "the same bytes again, copy " << copy;
            EXPECT_EQ(ended(out), std::nullopt);
        }
        EXPECT_EQ(ended(link.onExpiry(t += c.limit)), Outcome::TimedOut);
        EXPECT_FALSE(link.waiting());
        // After the time-out, no wait is open, so even an accepting reply ends nothing.
        EXPECT_EQ(ended(link.onDatagram(hex("00 00"), kAmp, t + 1)), std::nullopt)
            << "a late reply ends nothing";
        // No timer is left: a much later expiry yields no actions.
        EXPECT_TRUE(link.onExpiry(t + 100000).empty());
    }
}

// One lost or refused flash acknowledgement does not end the DSP write: the request goes again,
// up to four times in all.
TEST_F(LinkFixture, AFlashRequestIsSentAgainWhenNotAcknowledgedOrRefused) {
    std::array<std::uint8_t, 256> page{};
    // A nonzero byte makes the page's frame differ from an empty page.
    page[0] = 0x42;
    auto out = link.startWriteFlashPage(0x000300, page, t += 100);
    const auto first = all<fa::Send>(out);
    out = expire();
    EXPECT_EQ(all<fa::Send>(out), first);
    // The log names the page address with six hex digits.
    EXPECT_EQ(all<fa::Log>(out).at(0).line, "no answer to the page 0x000300, sent again");
    // A refusal resends the same frame and shows no address, since the page is not yet written.
    out = reply(hex("EE 04"));
    EXPECT_EQ(all<fa::Send>(out), first) << "refused";
    EXPECT_TRUE(all<fa::ShowFlashAddress>(out).empty());
    out = reply(hex("00 00"));
    EXPECT_EQ(all<fa::ShowFlashAddress>(out), (std::vector<fa::ShowFlashAddress>{{0x000300}}));
    EXPECT_EQ(ended(out), Outcome::Ok);

    t += 100000; // past the quiet time
    link.startEraseSector(0, t += 100);
    // Each of the first three refusals resends; the fourth ends with Failed, four transmissions in
    // all.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ended(reply(hex("EE 04"))), std::nullopt);
    EXPECT_EQ(ended(reply(hex("EE 04"))), Outcome::Failed) << "refused four times";
}

TEST_F(LinkFixture, FlashFramesTravelWithTheSendLength) {
    const std::array<std::uint8_t, 256> page{};
    auto bytesOf = [](const FlashActions& out) { return all<fa::Send>(out).at(0).bytes; };

    auto out = link.startFlashAccess(true, t += 100);
    // While flash access is on, every flash frame is 262 bytes.
    EXPECT_EQ(bytesOf(out).size(), 262u);
    EXPECT_EQ(ended(reply(hex("00 00"))), Outcome::Ok);
    out = link.startEraseSector(0x020000, t += 100);
    EXPECT_EQ(bytesOf(out).size(), 262u);
    // The erase frame begins with 0x13.
    EXPECT_EQ(bytesOf(out)[0], 0x13);
    EXPECT_EQ(ended(reply(hex("00 00"))), Outcome::Ok);
    out = link.startWriteFlashPage(0x020100, page, t += 100);
    EXPECT_EQ(bytesOf(out).size(), 262u);
    out = reply(hex("00 00"));
    EXPECT_EQ(all<fa::ShowFlashAddress>(out), (std::vector<fa::ShowFlashAddress>{{0x020100}}));
    EXPECT_EQ(ended(out), Outcome::Ok);

    out = link.startFlashAccess(false, t += 100);
    EXPECT_EQ(bytesOf(out).size(), 64u);
    // Turning access off sends a 64-byte frame with byte 2 zero.
    EXPECT_EQ(bytesOf(out)[2], 0);
    reply(hex("00 00"));
    // Once access is off, the next erase frame is back to 64 bytes.
    EXPECT_EQ(bytesOf(link.startEraseSector(0, t += 100)).size(), 64u);
}

TEST_F(LinkFixture, AMemoryIsTriedFourTimesThenNoMemoryIsSentAgain) {
    MemoryImage record;
    // A nonzero byte makes the memory's data frame distinguishable from an empty one.
    record.bytes[0] = 0x5A;
    auto out = link.startSendMemory(4, record, t += 100);
    auto sent = all<fa::Send>(out);
    // A memory goes as two frames: a 64-byte header, then the data built by MemoryData::fromImage.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(std::vector(sent[0].bytes.begin(), sent[0].bytes.begin() + 3), hex("08 00 04"));
    EXPECT_EQ(sent[0].bytes.size(), 64u);
    const MemoryData data = MemoryData::fromImage(record);
    EXPECT_EQ(sent[1].bytes, std::vector(data.bytes.begin(), data.bytes.end()));
    // Memory index 4 is shown one-based, as 05, with the amplifier's address.
    EXPECT_EQ(all<fa::ShowMemoryProgress>(out)[0].text, "Sending Memory: 05 to IP: 127.0.0.2");

    // A CRC error, a missing answer and another CRC error: each sends the memory again.
    out = reply(hex("EE 01"));
    EXPECT_EQ(all<fa::Log>(out)[0].line, "crc response: EE-01");
    EXPECT_EQ(all<fa::Send>(out).size(), 2u);
    // A missing answer counts as a retry like a CRC error and sends both frames again.
    out = expire();
    EXPECT_EQ(all<fa::Send>(out).size(), 2u);
    EXPECT_EQ(ended(out), std::nullopt);
    out = reply(hex("EE 01"));
    EXPECT_EQ(all<fa::Send>(out).size(), 2u);
    out = reply(hex("EE 01"));
    // The fourth transmission is refused, so nothing more is sent and the memory fails.
    EXPECT_TRUE(all<fa::Send>(out).empty()) << "four transmissions";
    EXPECT_EQ(ended(out), Outcome::Failed);

    // After one memory has failed, every later memory is skipped without sending or waiting.
    out = link.startSendMemory(5, record, t += 100);
    EXPECT_TRUE(all<fa::Send>(out).empty());
    EXPECT_EQ(ended(out), Outcome::Skipped);
    EXPECT_FALSE(link.waiting()) << "a skipped memory waits for nothing";
}

TEST_F(LinkFixture, ASuccessfulMemoryResetsTheRetries) {
    MemoryImage record;
    link.startSendMemory(0, record, t += 100);
    reply(hex("EE 01"));
    reply(hex("EE 01"));
    // Each CRC error adds one retry to the count.
    EXPECT_EQ(link.memoryRetries(), 2);
    // An accepted memory resets the count to zero, so later memories get four tries again.
    EXPECT_EQ(ended(reply(hex("00 00"))), Outcome::Ok);
    EXPECT_EQ(link.memoryRetries(), 0);
}

TEST_F(LinkFixture, StatusBlocksFromTheAmplifierOnly) {
    // A 60-byte block with byte 40 set, used to tell which block was stored.
    std::vector<std::uint8_t> d(60, 0);
    d[40] = 1;
    EXPECT_FALSE(link.onStatusDatagram(d, "127.0.0.9"));
    EXPECT_TRUE(link.onStatusDatagram(d, kAmp));
    EXPECT_EQ(link.statusBlock().bytes[40], 1);
    d[40] = 0;
    d[49] = 0xFF;
    // A block with byte 49 at 0xFF is refused even from the amplifier.
    EXPECT_FALSE(link.onStatusDatagram(d, kAmp)) << "byte 49 = 0xFF";
    d[49] = 0;
    // A 49-byte block is refused.
    EXPECT_FALSE(link.onStatusDatagram(std::span(d).first(49), kAmp)) << "too short";
    // Refused blocks leave the last accepted one in place.
    EXPECT_EQ(link.statusBlock().bytes[40], 1);
}

TEST_F(LinkFixture, ResetAndSubscription) {
    // Reset sends one 'R' on the Reset channel, and subscribing sends 64 zero bytes on the
    // Metering channel.
    EXPECT_EQ(all<fa::Send>(link.requestReset()), (std::vector<fa::Send>{{Channel::Reset, {'R'}}}));
    EXPECT_EQ(all<fa::Send>(link.subscribeMetering()),
              (std::vector<fa::Send>{{Channel::Metering, std::vector<std::uint8_t>(64, 0)}}));
}

} // namespace
} // namespace amp
