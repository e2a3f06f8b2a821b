/*
 * Drives the command exchange through a test harness with no sockets: each test starts an
 * exchange, collects the actions it emits, feeds in replies and moves time forward. It then checks
 * the sends, time-outs, logs, user messages, endings and registry contents those steps leave. A
 * table of six exchanges (read, write, activate, save, identify, memory names) runs through shared
 * parameterised tests for the happy path, time-outs, replies from other addresses, addresses
 * announced with blanks and refusal while busy. Further tests cover the read's check-failure
 * retries, the order of the write's sends, identity and status decoding, reply length limits, how
 * long the next request is held after a late or missing reply, acknowledge results, quiet
 * exchanges and progress text.
 */
#include "ExchangeHarness.h"
#include "Ipv4Text.h"

#include <functional>
#include <gtest/gtest.h>

namespace amp::test {
namespace {

using Strings = std::vector<std::string>;

// One exchange as the table below drives it: how it starts, what it first sends, its time-out,
// the replies that complete it and what they leave in the registry and the log.
struct ExchangeCase {
    // Used as the test name suffix, with spaces turned into underscores by the instantiation
    // below.
    const char* name;
    // Calls one of the exchange's start methods with the harness clock, so every case is driven
    // through the same signature.
    std::function<Actions(CommandExchange&, Millis)> start;
    // The first SendCommand the start must emit; later sends of a chain are checked only through
    // their time-out order.
    action::SendCommand firstSend;
    // Also the length of the retry's wait when retriedOnTimeout is set, so a retried case gives up
    // after twice this, e.g. 4000 ms for a read.
    int timeoutMs;
    bool retriedOnTimeout; // changes nothing in the amplifier: asked once more
    bool quiet;            // start-up exchange: no message of its own on the final time-out
    // Empty for the start-up exchanges, which emit no Progress action; the test compares against
    // an empty string then.
    std::string progress;
    // Fed in order, each 100 ms after the last; the final one must end the exchange successfully.
    std::vector<std::vector<std::uint8_t>> replies;
    Strings logs;
    // Null when the exchange stores nothing in the registry; the tests check it before calling.
    std::function<void(const AmpRegistry&)> checkStored;
};

// Memories are shown numbered from one, so this index appears as "Memory: 10" in the progress
// texts.
constexpr int kMemory = 9;

// Builds a 64-byte memory-names reply: two 32-byte name fields, the first at offset 0 and the
// second at 32, zero-padded.
std::vector<std::uint8_t> namesReply() {
    std::vector<std::uint8_t> b(64, 0);
    const std::string a = "Morning", c = "Evening";
    std::copy(a.begin(), a.end(), b.begin());
    std::copy(c.begin(), c.end(), b.begin() + 32);
    return b;
}

std::vector<ExchangeCase> cases() {
    // Command frames carry the CommandCode in the third field and an optional argument, such as
    // the memory index for activate and save.
    const auto cmd = [](CommandCode code, std::optional<std::uint8_t> arg3 = {}) {
        return action::SendCommand{kSlot, FrameKind::Command, static_cast<std::uint8_t>(code),
                                   arg3};
    };
    return {
        {"read",
         [](CommandExchange& e, Millis t) { return e.startRead(kSlot, kMemory, t); },
         {kSlot, FrameKind::ReadMemory, kMemory, std::nullopt},
         2000,
         true,
         false,
         "Reading Memory: 10 from IP: 127.0.0.7",
         {memoryData(patternImage(3))},
         {},
         [](const AmpRegistry& r) { EXPECT_EQ(r.record(kSlot, kMemory), patternImage(3)); }},
        {"write",
         [](CommandExchange& e, Millis t) { return e.startWrite(kSlot, kMemory, t); },
         {kSlot, FrameKind::WriteMemory, kMemory, std::nullopt},
         5000,
         false,
         false,
         "Sending Memory: 10 to IP: 127.0.0.7",
         {ack2(0x00, 0x00)},
         {"crc response: 00-00"},
         nullptr},
        {"activate",
         [](CommandExchange& e, Millis t) { return e.startActivate(kSlot, kMemory, t); },
         cmd(CommandCode::ActivateMemory, kMemory),
         12000,
         false,
         false,
         "Activating Memory: 10 at IP: 127.0.0.7",
         {ack2(0x00, 0x00)},
         {"Dsp cargado: 00-00"},
         nullptr},
        {"save",
         [](CommandExchange& e, Millis t) { return e.startSave(kSlot, kMemory, t); },
         cmd(CommandCode::SaveMemory, kMemory),
         8000,
         false,
         false,
         "Saving Memory: 10 at IP: 127.0.0.7",
         {ack2(0x00, 0x00)},
         {"SalvaBoxToEeprom: 00-00"},
         nullptr},
        {"identify",
         [](CommandExchange& e, Millis t) { return e.startIdentify(kSlot, t); },
         cmd(CommandCode::RequestIdentity),
         4000,
         true,
         true,
         "",
         {bytes64({6, 22, 17, 5, 16, 0, 1, 2, 3, 4}),
          status10({4, 64, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}),
          name32({'S', 't', 'a', 'g', 'e', ' ', 'l', 'e', 'f', 't'})},
         {"Modelo:1", "Memory Actual:5", "Nombre:Stage left"},
         [](const AmpRegistry& r) {
             const AmpSlot& s = r.slot(kSlot);
             EXPECT_EQ(s.modelIndex, 1);
             // With ',' as the separator, firmware byte 22 reads "2,2" and bytes 17, 5, 16 give
             // "17/5/2016"; the revisions come from the last four bytes, here the first of them
             // (1) and the last (4).
             EXPECT_EQ(s.firmwareText, "2,2");
             EXPECT_EQ(s.manufactureDate, "17/5/2016");
             EXPECT_EQ(s.auxPsuRevision, "1");
             EXPECT_EQ(s.dspRevision, "4");
             // The status reply's first byte 4 is stored as is, while the log shows it from one as
             // "Memory Actual:5".
             EXPECT_EQ(s.currentMemory, 4);
             EXPECT_EQ(s.lockState, 64);
             EXPECT_EQ(std::string(s.password.begin(), s.password.end()), "ABCDEFGH");
             EXPECT_EQ(s.deviceName, "Stage left");
         }},
        {"memory names",
         [](CommandExchange& e, Millis t) { return e.startMemoryNames(kSlot, 62, t); },
         cmd(CommandCode::RequestMemoryNames, 62),
         4000,
         true,
         true,
         "",
         {namesReply()},
         {},
         [](const AmpRegistry& r) {
             // One request for memory 62 fills both 62 and 63 from the reply's two fields.
             EXPECT_EQ(r.record(kSlot, 62).name(), "Morning");
             EXPECT_EQ(r.record(kSlot, 63).name(), "Evening");
         }},
    };
}

// Lets googletest print a failing parameter by its name instead of dumping a struct that holds
// std::function members.
void PrintTo(const ExchangeCase& c, std::ostream* os) {
    *os << c.name;
}

class EachExchange : public ::testing::TestWithParam<ExchangeCase> {};

// Each reply moves the clock 100 ms, well inside every case's time-out, so none of them is
// retried.
TEST_P(EachExchange, HappyPathSendsAwaitsAndStores) {
    const ExchangeCase& c = GetParam();
    ExchangeHarness h;
    const Actions first = h.take(c.start(h.exchange, h.t));
    EXPECT_TRUE(h.exchange.busy());
    EXPECT_EQ(h.all<action::SendCommand>().front(), c.firstSend);
    EXPECT_EQ(h.all<action::StartTimeout>(), std::vector<action::StartTimeout>{{c.timeoutMs}});
    const auto progress = h.all<action::Progress>();
    EXPECT_EQ(progress.empty() ? std::string() : progress.front().text, c.progress);
    for (const auto& r : c.replies) {
        h.t += 100;
        h.reply(r);
    }
    EXPECT_FALSE(h.exchange.busy());
    // endings() lists each Ended action's success flag; exactly one true means the exchange ended
    // once and as done.
    EXPECT_EQ(h.endings(), std::vector<bool>{true});
    EXPECT_EQ(h.logs(), c.logs);
    EXPECT_TRUE(h.messages().empty());
    if (c.checkStored) c.checkStored(h.registry);
    // Each request has its own time-out, started right before it leaves (the identity chain's
    // three steps one each; a step that waits its turn first gets its own wait), and what was
    // queued before it went out is dropped first.
    for (std::size_t i = 2; i < h.seen.size(); ++i) {
        if (std::holds_alternative<action::SendCommand>(h.seen[i])) {
            EXPECT_TRUE(std::holds_alternative<action::DropPending>(h.seen[i - 1]));
            const auto* timeout = std::get_if<action::StartTimeout>(&h.seen[i - 2]);
            ASSERT_TRUE(timeout);
            EXPECT_EQ(timeout->ms, c.timeoutMs);
        }
    }
}

// The first advance stops 1 ms short of the deadline; only the next millisecond fires it, which
// pins the time-out to exactly timeoutMs.
TEST_P(EachExchange, TimeoutEndsWithMessageAndStoresNothing) {
    const ExchangeCase& c = GetParam();
    ExchangeHarness h;
    const AmpSlot before = h.registry.slot(kSlot);
    const MemoryBank bankBefore = h.registry.bank(kSlot);
    h.take(c.start(h.exchange, h.t));
    const auto first = h.all<action::SendCommand>();
    EXPECT_TRUE(h.advance(c.timeoutMs - 1).empty()) << "nothing before the deadline";
    EXPECT_TRUE(h.exchange.busy());
    h.advance(1);
    // Read, identify and memory names resend the same request once with a fresh time-out; write,
    // activate and save end on the first time-out.
    if (c.retriedOnTimeout) {
        // Asked once more, with a fresh time-out, before giving up.
        EXPECT_TRUE(h.exchange.busy());
        EXPECT_EQ(h.all<action::SendCommand>().size(), 2u);
        EXPECT_EQ(h.all<action::SendCommand>().back(), first.front());
        h.advance(c.timeoutMs);
    }
    EXPECT_FALSE(h.exchange.busy());
    EXPECT_EQ(h.endings(), std::vector<bool>{false});
    // Identify and memory names are start-up exchanges and stay silent; the others show the plain
    // time-out message, without the address.
    EXPECT_EQ(h.messages(), c.quiet ? Strings{} : Strings{"Timeout. Device is not responding"});
    // Once ended, the exchange holds no deadline, so a further advance emits nothing.
    EXPECT_TRUE(h.advance(c.timeoutMs).empty()) << "an idle exchange does not time out";

    // A reply after the time-out is not read: the user may have moved on.
    for (const auto& r : c.replies)
        EXPECT_TRUE(h.reply(r).empty());
    // Slot and bank compared whole, so a late reply that changed any field or record would fail
    // here.
    EXPECT_EQ(h.registry.slot(kSlot), before);
    EXPECT_TRUE(h.registry.bank(kSlot) == bankBefore);
}

TEST_P(EachExchange, ReplyFromAnotherAddressIsNotTaken) {
    const ExchangeCase& c = GetParam();
    ExchangeHarness h;
    h.take(c.start(h.exchange, h.t));
    const auto stray = c.replies.front();
    EXPECT_TRUE(h.reply(stray, "127.0.0.99").empty());
    EXPECT_TRUE(h.reply(stray, "127.0.0.70").empty());
    EXPECT_TRUE(h.exchange.busy());
    for (const auto& r : c.replies)
        h.reply(r);
    EXPECT_EQ(h.endings(), std::vector<bool>{true});
    if (c.checkStored) c.checkStored(h.registry);
}

// Announcements may carry blanks around the address: the sockets send to it all the same, so
// its replies are this amplifier's.
TEST_P(EachExchange, RepliesCountFromTheAddressAnnouncedWithBlanks) {
    const ExchangeCase& c = GetParam();
    // A trailing blank, a leading blank and a carriage return; each case gets a fresh harness.
    for (const std::string announced : {"127.0.0.7 ", " 127.0.0.7", "127.0.0.7\r"}) {
        SCOPED_TRACE(announced);
        ExchangeHarness h;
        h.registry.slot(kSlot).ipAddress = announced;
        h.take(c.start(h.exchange, h.t));
        EXPECT_TRUE(h.reply(c.replies.front(), "127.0.0.70").empty());
        for (const auto& r : c.replies)
            h.reply(r);
        EXPECT_EQ(h.endings(), std::vector<bool>{true});
        if (c.checkStored) c.checkStored(h.registry);
    }
}

TEST(Ipv4Text, ParsesDottedAddressesIgnoringBlanksAround) {
    const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
        {"127.0.0.7", 0x7F000007},
        {" 127.0.0.7 ", 0x7F000007},
        {"127.0.0.7\r\n", 0x7F000007},
        {"255.255.255.255", 0xFFFFFFFF},
        {"0.0.0.0", 0},
        {"127.0.0.256", std::nullopt},
        {"127.0.0", std::nullopt},
        {"127.0.0.7.1", std::nullopt},
        {"127.0 .0.7", std::nullopt},
        {"", std::nullopt},
        {"a.b.c.d", std::nullopt},
        {"1270.0.0.7", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseIpv4(text), expected) << '"' << text << '"';
}

// A second start of either kind on another slot returns no actions and leaves state and slot as
// the first start set them; the first still completes with its own replies.
TEST_P(EachExchange, SecondStartWhileBusyIsRefused) {
    const ExchangeCase& c = GetParam();
    ExchangeHarness h;
    h.take(c.start(h.exchange, h.t));
    const ExchangeState state = h.exchange.state();
    EXPECT_TRUE(h.exchange.startRead(5, 1, h.t).empty());
    EXPECT_TRUE(h.exchange.startIdentify(5, h.t).empty());
    EXPECT_EQ(h.exchange.state(), state);
    EXPECT_EQ(h.exchange.slot(), kSlot);
    for (const auto& r : c.replies)
        h.reply(r);
    EXPECT_EQ(h.endings(), std::vector<bool>{true});
}

// Test names may hold only letters, digits and underscores, so "memory names" becomes
// "memory_names".
INSTANTIATE_TEST_SUITE_P(CommandExchange, EachExchange, ::testing::ValuesIn(cases()),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

// ---- memory read retries

std::vector<std::uint8_t> badCrc(const MemoryImage& image) {
    // Swapping the bytes at 1024 and 1025 of the memory data makes the reply fail the check; the
    // reads below count it in crcFailures.
    auto d = memoryData(image);
    std::swap(d[1024], d[1025]);
    return d;
}

// Three bad replies arrive 1500 ms apart, each inside the running 2000 ms; each restarts the full
// 2000 ms and resends the same request, so there are four sends in all.
TEST(MemoryRead, ThreeBadRepliesAreRetriedSilentlyThenTheGoodOneIsStored) {
    ExchangeHarness h;
    h.take(h.exchange.startRead(kSlot, kMemory, h.t));
    // Failures need not be check mismatches: a 1025-byte reply and a 64-byte one are counted the
    // same way.
    const std::vector<std::vector<std::uint8_t>> bad = {badCrc(patternImage(1)),
                                                        std::vector<std::uint8_t>(1025, 0),
                                                        std::vector<std::uint8_t>(64, 0)};
    for (const auto& b : bad) {
        h.t += 1500; // each retry gets a fresh 2000 ms
        h.reply(b);
        EXPECT_EQ(h.exchange.expiry(), h.t + 2000);
    }
    EXPECT_EQ(h.exchange.crcFailures(), 3);
    // 1999 ms after the last bad reply the deadline has not yet come, which confirms it was
    // restarted and not kept from the first request.
    EXPECT_TRUE(h.advance(1999).empty());
    h.reply(memoryData(patternImage(5)));
    EXPECT_EQ(h.registry.record(kSlot, kMemory), patternImage(5));
    // A stored reply resets the failure count, so the next read starts from zero.
    EXPECT_EQ(h.exchange.crcFailures(), 0);
    EXPECT_TRUE(h.messages().empty());
    EXPECT_EQ(h.endings(), std::vector<bool>{true});
    const action::SendCommand request{kSlot, FrameKind::ReadMemory, kMemory, std::nullopt};
    EXPECT_EQ(h.all<action::SendCommand>(), std::vector<action::SendCommand>(4, request));
}

// The fourth failure ends the read at once, without waiting for a time-out, and the message names
// the address unlike the plain time-out message.
TEST(MemoryRead, FourthBadReplyEndsWithTheAddressMessageAndKeepsTheRecord) {
    ExchangeHarness h;
    const MemoryImage before = h.registry.record(kSlot, kMemory);
    h.take(h.exchange.startRead(kSlot, kMemory, h.t));
    for (int i = 0; i < 4; ++i)
        h.reply(badCrc(patternImage(1)));
    EXPECT_FALSE(h.exchange.busy());
    EXPECT_EQ(h.messages(), Strings{"Timeout. Device IP: 127.0.0.7 is not responding"});
    EXPECT_EQ(h.endings(), std::vector<bool>{false});
    EXPECT_EQ(h.exchange.crcFailures(), 0);
    EXPECT_EQ(h.all<action::SendCommand>().size(), 4u); // the first request and three retries
    EXPECT_EQ(h.registry.record(kSlot, kMemory), before);
    // No deadline remains after the failure end, so 5000 ms later nothing fires.
    EXPECT_TRUE(h.advance(5000).empty());
}

// Two failures, then a resend after the first time-out and an end after the second; the new read
// then survives three failures, so counts do not carry over.
TEST(MemoryRead, FailuresOfAnEarlierReadDoNotCountAgainstTheNext) {
    ExchangeHarness h;
    h.take(h.exchange.startRead(kSlot, kMemory, h.t));
    h.reply(badCrc(patternImage(1)));
    h.reply(badCrc(patternImage(1)));
    h.advance(2000); // asked again after the first time-out
    h.advance(2000); // times out with two failures counted
    h.take(h.exchange.startRead(kSlot, kMemory, h.t));
    for (int i = 0; i < 3; ++i)
        h.reply(badCrc(patternImage(1)));
    EXPECT_TRUE(h.exchange.busy()) << "three failures of this read are still retried";
}

// The write sends a WriteMemory announcement command and then the record's 1026-byte data, which
// MemoryData::fromImage builds with its check bytes.
TEST(MemoryWrite, SendsTheAnnouncementThenTheRecordWithItsCrc) {
    ExchangeHarness h;
    h.registry.record(kSlot, kMemory) = patternImage(8);
    h.take(h.exchange.startWrite(kSlot, kMemory, h.t));
    const auto data = h.all<action::SendMemoryData>();
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].slot, kSlot);
    EXPECT_EQ(data[0].data, MemoryData::fromImage(patternImage(8)));
    // The time-out runs before anything leaves, the announcement before the data.
    ASSERT_EQ(h.seen.size(), 5u);
    EXPECT_TRUE(std::holds_alternative<action::StartTimeout>(h.seen[1]));
    EXPECT_TRUE(std::holds_alternative<action::DropPending>(h.seen[2]));
    EXPECT_TRUE(std::holds_alternative<action::SendCommand>(h.seen[3]));
    EXPECT_TRUE(std::holds_alternative<action::SendMemoryData>(h.seen[4]));
}

// ---- decoding

TEST(IdentityTexts, FirmwareDateAndRevisions) {
    struct Case {
        std::vector<std::uint8_t> reply;
        char sep;
        IdentityTexts want;
    };
    const Case cases[] = {
        {{7, 22, 17, 5, 16, 0, 1, 2, 3, 4}, ',', {"2,2", "17/5/2016", {"1", "2", "3", "4"}}},
        {{7, 22, 17, 5, 16, 0, 1, 2, 3, 4}, '.', {"2.2", "17/5/2016", {"1", "2", "3", "4"}}},
        {{7, 0, 5, 3, 17, 9, 0, 10, 200, 7}, ',', {"1,4", "5/3/2017", {"0", "10", "200", "7"}}},
        {{7, 5, 1, 12, 5}, '.', {"0.5", "1/12/2005", {"0", "0", "0", "0"}}},
        {{7, 255, 255, 5, 16, 0, 1, 2, 3, 4},
         '.',
         {"25.5", "--/--/----", {"--", "--", "--", "--"}}},
    };
    for (const Case& c : cases) {
        const IdentityReply reply = IdentityReply::decode(c.reply);
        EXPECT_EQ(identityTexts(reply, c.sep), c.want)
            << c.want.firmware << " " << c.want.manufactureDate;
    }
}

// Code 9 maps to no model, so the stored index 2 stays and is logged as "Modelo:2"; the chain
// still moves on to the status step.
TEST(IdentityChain, UnknownModelCodeKeepsTheModelAndLogsIt) {
    ExchangeHarness h;
    h.registry.slot(kSlot).modelIndex = 2;
    h.take(h.exchange.startIdentify(kSlot, h.t));
    h.reply(bytes64({9, 24}));
    EXPECT_EQ(h.registry.slot(kSlot).modelIndex, 2);
    EXPECT_EQ(h.logs(), Strings{"Modelo:2"});
    EXPECT_EQ(h.exchange.state(), ExchangeState::Status);
}

// Memory index 200 lies beyond the bank, so currentMemory keeps 7 and statusRead stays false,
// while the lock byte 255 is stored anyway.
TEST(IdentityChain, StatusWithAMemoryIndexBeyondTheBankKeepsTheCurrentMemory) {
    ExchangeHarness h;
    h.registry.slot(kSlot).currentMemory = 7;
    h.take(h.exchange.startIdentify(kSlot, h.t));
    h.reply(bytes64({7, 24}));
    h.registry.slot(kSlot).statusRead = false;
    h.reply(status10({200, 255, '1', '2', '3', '4', '5', '6', '7', '8'}));
    EXPECT_EQ(h.registry.slot(kSlot).currentMemory, 7);
    EXPECT_EQ(h.registry.slot(kSlot).lockState, 255);
    EXPECT_FALSE(h.registry.slot(kSlot).statusRead) << "a memory it cannot have is not a report";
}

// The identity reply comes 3000 ms in; the status step then gets its own 4000 ms, is asked once
// more, and ends after the second 4000 ms with no message.
TEST(IdentityChain, SilentStatusIsAskedTwiceThenEndsQuietlyKeepingWhatArrived) {
    ExchangeHarness h;
    h.registry.slot(kSlot).statusRead = false;
    h.take(h.exchange.startIdentify(kSlot, h.t));
    h.t += 3000;
    h.reply(bytes64({5, 24}));
    h.release(); // the status request leaves a frame pause after the identity reply
    EXPECT_TRUE(h.advance(3999).empty()) << "the status step has its own 4000 ms";
    h.advance(1);
    h.advance(4000);
    EXPECT_FALSE(h.exchange.busy());
    // Model code 5 maps to index 2 and is kept although the status step failed.
    EXPECT_EQ(h.registry.slot(kSlot).modelIndex, 2);
    EXPECT_FALSE(h.registry.slot(kSlot).statusRead);
    EXPECT_TRUE(h.messages().empty()) << "the start-up names the amplifier once";
    const auto status =
        action::SendCommand{kSlot, FrameKind::Command,
                            static_cast<std::uint8_t>(CommandCode::RequestStatus), std::nullopt};
    // The sends are exactly one identity request and two identical status requests; no name
    // request follows.
    EXPECT_EQ(h.all<action::SendCommand>(),
              (std::vector<action::SendCommand>{
                  {kSlot, FrameKind::Command,
                   static_cast<std::uint8_t>(CommandCode::RequestIdentity), std::nullopt},
                  status,
                  status}));
}

// A slow amplifier: every reply comes 3000 ms after its request, so the chain takes 9 s.
TEST(IdentityChain, LateButSteadyRepliesCompleteTheChain) {
    ExchangeHarness h;
    h.take(h.exchange.startIdentify(kSlot, h.t));
    for (const auto& r : {bytes64({7, 24}), status10({4, 64}), name32({'S', 'l', 'o', 'w'})}) {
        h.release();
        EXPECT_TRUE(h.advance(3000).empty());
        h.reply(r);
    }
    EXPECT_EQ(h.endings(), std::vector<bool>{true});
    EXPECT_EQ(h.registry.slot(kSlot).currentMemory, 4);
    EXPECT_EQ(h.registry.slot(kSlot).deviceName, "Slow");
}

// Amplifiers that answer from one fixed buffer: every reply padded with zeros to 64 bytes.
TEST(IdentityChain, RepliesPaddedTo64BytesCompleteTheChain) {
    ExchangeHarness h;
    h.registry.slot(kSlot).statusRead = false;
    h.take(h.exchange.startIdentify(kSlot, h.t));
    h.reply(bytes64({7, 24, 1, 2, 23}));
    h.reply(bytes64({4, kLockLocked, 'P', 'A', 'S', 'S', 'W', 'O', 'R', 'D'}));
    h.reply(bytes64({'A', 'm', 'p', ' ', '2'}));
    const AmpSlot& s = h.registry.slot(kSlot);
    EXPECT_EQ(s.currentMemory, 4);
    EXPECT_TRUE(s.locked());
    EXPECT_TRUE(s.statusRead);
    EXPECT_EQ(s.deviceName, "Amp 2");
    EXPECT_EQ(h.endings(), std::vector<bool>{true});
}

// Lengths are bounded above by 8192 for the states tested there, and below by what each state's
// fields need: 64 for identity and names, 10 for status, 23 for the device name, 2 for
// acknowledges; memory data accepts any length and leaves it to the check.
TEST(ReplyFits, EachStateTakesWhatHoldsItsFieldsAtAnyLengthUpToTheDatagramLimit) {
    struct Case {
        ExchangeState state;
        std::vector<std::size_t> fit;
        std::vector<std::size_t> refused;
    };
    const Case cases[] = {
        {ExchangeState::Identity, {64, 65, 8192}, {0, 10, 32, 63, 8193}},
        {ExchangeState::Status, {10, 22, 32, 64, 8192}, {0, 9, 8193}},
        {ExchangeState::DeviceName, {23, 32, 64}, {10, 22}},
        {ExchangeState::MemoryNames, {64, 1026}, {10, 32, 63}},
        {ExchangeState::WriteAck, {2, 9, 64}, {0, 1}},
        {ExchangeState::SaveAck, {2, 64}, {1}},
        {ExchangeState::ActivateAck, {2, 1026}, {0}},
        {ExchangeState::MemoryData, {0, 1026, 8192}, {8193}},
    };
    for (const Case& c : cases) {
        for (std::size_t n : c.fit)
            EXPECT_TRUE(replyFits(c.state, n)) << int(c.state) << " " << n;
        for (std::size_t n : c.refused)
            EXPECT_FALSE(replyFits(c.state, n)) << int(c.state) << " " << n;
    }
}

// An amplifier whose every reply comes 4500 ms after its request, later than the 4000 ms
// time-out: the pair is asked again and the first copy's answer taken for it; the second
// copy's answer (due 4500 ms after the retry) must not be taken for the next pair.
TEST(MemoryNames, AReplyLaterThanItsTimeOutIsNeverTakenForTheNextRequest) {
    ExchangeHarness h;
    const auto names = [](const std::string& a, const std::string& b) {
        std::vector<std::uint8_t> r(64, 0);
        std::copy(a.begin(), a.end(), r.begin());
        std::copy(b.begin(), b.end(), r.begin() + 32);
        return r;
    };
    const Millis start = h.t;
    h.take(h.exchange.startMemoryNames(kSlot, 0, h.t));
    h.advance(4000); // asked again
    h.advance(500);  // the first copy's answer
    // A non-empty action list means the reply was taken for this exchange.
    EXPECT_TRUE(h.reply(names("M1", "M2")).size() > 0);
    EXPECT_EQ(h.endings(), std::vector<bool>{true});

    // The next pair waits: nothing is sent while the retry's answer may still come.
    const auto before = h.all<action::SendCommand>().size();
    h.take(h.exchange.startMemoryNames(kSlot, 2, h.t));
    // The next start is held: no send goes out while the retry's answer may still come.
    EXPECT_TRUE(h.exchange.holding());
    EXPECT_EQ(h.all<action::SendCommand>().size(), before);
    // The duplicate arriving at 8500 is discarded rather than stored as memory 2's names.
    h.t = start + 8500; // the retry's answer: ignored
    h.arrive(names("M1", "M2"));
    EXPECT_NE(h.registry.record(kSlot, 2).name(), "M1");
    ASSERT_TRUE(h.exchange.expiry());
    h.t = *h.exchange.expiry();
    // The hold's expiry releases the held request, which goes out with argument 2 and then takes
    // its own reply.
    h.take(h.exchange.onExpiry(h.t));
    ASSERT_EQ(h.all<action::SendCommand>().size(), before + 1);
    EXPECT_EQ(h.all<action::SendCommand>().back().arg3, 2);
    h.t += 100;
    h.reply(names("M3", "M4"));
    EXPECT_EQ(h.registry.record(kSlot, 0).name(), "M1");
    EXPECT_EQ(h.registry.record(kSlot, 2).name(), "M3");
    EXPECT_EQ(h.registry.record(kSlot, 3).name(), "M4");
}

// A held request waits only as long as its reason lasts: one kReplySettle after a reply that came
// first time, or one full time-out after a request that was never answered.
TEST(MemoryNames, ARequestAnsweredFirstTimeOrNeverAnsweredHoldsTheNextOnlyAsLongAsNeeded) {
    // Answered at once: the next request leaves one frame pause after the reply (by then a
    // duplicate of the reply has come and is dropped as it leaves).
    ExchangeHarness h;
    h.take(h.exchange.startMemoryNames(kSlot, 0, h.t));
    h.t += 5;
    const Millis replied = h.t;
    h.reply(bytes64({'A'}));
    h.take(h.exchange.startMemoryNames(kSlot, 2, h.t));
    EXPECT_TRUE(h.exchange.holding());
    // After a first-time answer the hold ends kReplySettle after the reply, not after the next
    // start.
    EXPECT_EQ(*h.exchange.expiry(), replied + CommandExchange::kReplySettle);
    h.t = replied + CommandExchange::kReplySettle;
    h.take(h.exchange.onExpiry(h.t));
    EXPECT_FALSE(h.exchange.holding());
    EXPECT_EQ(h.all<action::SendCommand>().size(), 2u);
    // The action before the released send drops whatever queued during the hold, such as a
    // duplicate reply.
    EXPECT_TRUE(std::holds_alternative<action::DropPending>(h.seen[h.seen.size() - 2]));

    // Never answered: the next request to that amplifier waits one more time-out, a request
    // to another amplifier does not.
    ExchangeHarness g;
    g.registry.slot(kSlot + 1).ipAddress = "127.0.0.8";
    g.take(g.exchange.startMemoryNames(kSlot, 0, g.t));
    // Two 4000 ms time-outs: the resend and then the end, so the exchange ends unsuccessfully.
    g.advance(4000);
    g.advance(4000);
    EXPECT_EQ(g.endings(), std::vector<bool>{false});
    g.take(g.exchange.startMemoryNames(kSlot + 1, 0, g.t));
    // The hold applies only to the silent amplifier; a request to slot kSlot + 1 is sent at once.
    EXPECT_FALSE(g.exchange.holding());
    g.reply(bytes64({'B'}), "127.0.0.8");
    g.take(g.exchange.startMemoryNames(kSlot, 2, g.t));
    EXPECT_TRUE(g.exchange.holding());
    // The held request waits one more full time-out, 4000 ms from now.
    EXPECT_EQ(*g.exchange.expiry() - (g.t), 4000);
}

// With statusRead false, write, activate and save are each refused before sending anything, and
// each ends unsuccessfully with a message naming the amplifier.
TEST(UnreadAmplifier, MemoryWriteActivationAndSaveAreRefusedWithAReason) {
    ExchangeHarness h;
    h.registry.slot(kSlot).statusRead = false;
    // The three start methods share one signature, so a pointer-to-member loop runs them alike.
    for (const auto& start : {&CommandExchange::startWrite, &CommandExchange::startActivate,
                              &CommandExchange::startSave}) {
        h.take((h.exchange.*start)(kSlot, 5, h.t));
        EXPECT_FALSE(h.exchange.busy());
    }
    EXPECT_TRUE(h.all<action::SendCommand>().empty());
    EXPECT_TRUE(h.all<action::SendMemoryData>().empty());
    EXPECT_EQ(h.endings(), (std::vector<bool>{false, false, false}));
    ASSERT_EQ(h.messages().size(), 3u);
    EXPECT_EQ(h.messages()[0], "Amplifier 3 (IP: 127.0.0.7) did not report its state at "
                               "start-up: its memories are not changed.");
}

// The answer to the first request comes 3000 ms after it and 1000 ms after the resend; both ask
// for the same memory, so it is stored and the exchange ends as done.
TEST(MemoryRead, ALateReplyAfterTheRetryIsStoredForTheSameMemory) {
    ExchangeHarness h;
    h.take(h.exchange.startRead(kSlot, kMemory, h.t));
    h.advance(2000); // asked again
    h.t += 1000;     // the first request's answer, 3000 ms late
    h.reply(memoryData(patternImage(4)));
    EXPECT_EQ(h.registry.record(kSlot, kMemory), patternImage(4));
    EXPECT_EQ(h.endings(), std::vector<bool>{true});
    EXPECT_TRUE(h.messages().empty());
}

// Each 32-byte name field keeps 31 received bytes and forces byte 31 to zero; bytes after an
// embedded zero are stored as received, though name() stops at the zero.
TEST(MemoryNames, FieldsTakeThirtyOneBytesAndATerminator) {
    ExchangeHarness h;
    std::vector<std::uint8_t> reply(64, 'x');
    reply[10] = 0; // bytes after a zero still travel into the field, as received
    h.take(h.exchange.startMemoryNames(kSlot, 0, h.t));
    h.reply(reply);
    const auto first = h.registry.record(kSlot, 0).span().subspan(MemoryImage::kName, 32);
    EXPECT_EQ(first[9], 'x');
    EXPECT_EQ(first[10], 0);
    EXPECT_EQ(first[30], 'x');
    EXPECT_EQ(first[31], 0);
    // The second field takes reply bytes 32 to 62, all 'x', with byte 63 replaced by the
    // terminator.
    EXPECT_EQ(h.registry.record(kSlot, 1).name(), std::string(31, 'x'));
}

// An acknowledge with any non-zero result byte says the amplifier did not write, activate or
// save the memory: the exchange ends refused, never as done.
TEST(Acknowledge, NonZeroResultEndsTheExchangeRefused) {
    const std::pair<ExchangeState, const char*> kinds[] = {
        {ExchangeState::WriteAck, "crc response: "},
        {ExchangeState::ActivateAck, "Dsp cargado: "},
        {ExchangeState::SaveAck, "SalvaBoxToEeprom: "}};
    // Only both result bytes zero counts as done; longer replies are read from their first two
    // bytes, so a 64-byte all-zero reply is "00-00".
    const std::pair<std::vector<std::uint8_t>, const char*> acks[] = {
        {ack2(0xEE, 0x01), "EE-01"},         {ack2(0x00, 0x01), "00-01"},
        {ack2(0x01, 0x00), "01-00"},         {bytesN(9, {0xEE, 0x04}), "EE-04"},
        {bytesN(64, {0xEE, 0x01}), "EE-01"}, // padded to 64 bytes
        {bytesN(64, {}), "00-00"},           {ack2(0x00, 0x00), "00-00"}};
    for (const auto& [state, label] : kinds) {
        for (const auto& [ack, text] : acks) {
            SCOPED_TRACE(std::string(label) + text);
            for (const bool quiet : {false, true}) {
                ExchangeHarness h;
                // Each case runs once started quietly and once through the state's own start
                // method, giving 3 kinds by 7 acknowledges by 2, that is 42 runs.
                h.take(quiet ? h.exchange.startQuiet(state, kSlot, kMemory, h.t)
                       : state == ExchangeState::WriteAck
                           ? h.exchange.startWrite(kSlot, kMemory, h.t)
                       : state == ExchangeState::ActivateAck
                           ? h.exchange.startActivate(kSlot, kMemory, h.t)
                           : h.exchange.startSave(kSlot, kMemory, h.t));
                h.reply(ack);
                const bool done = std::string(text) == "00-00";
                EXPECT_FALSE(h.exchange.busy());
                // The first flag is success and the second is its opposite, so a refusal never
                // reports done.
                const std::vector<action::Ended> ended{action::Ended{done, !done}};
                EXPECT_EQ(h.all<action::Ended>(), ended);
                EXPECT_EQ(h.logs(), Strings{label + std::string(text)});
                EXPECT_TRUE(h.messages().empty());
                // A refusal is an answer: the next request waits only the pause after it.
                const Millis replied = h.t;
                h.take(h.exchange.startRead(kSlot, 0, h.t));
                ASSERT_TRUE(h.exchange.expiry());
                // A refusal counts as an answer, so the next read is not held a full extra
                // time-out; its deadline stays within the larger of the read time-out and
                // kReplySettle.
                EXPECT_LE(
                    *h.exchange.expiry() - replied,
                    std::max<Millis>(CommandExchange::kReadTimeout, CommandExchange::kReplySettle));
            }
        }
    }
}

// A quiet memory exchange ends as the others do but shows no message: the operation that runs
// many of them reports once.
TEST(QuietExchange, TimeOutsAndFailedChecksShowNoMessage) {
    for (const ExchangeState state : {ExchangeState::MemoryData, ExchangeState::WriteAck,
                                      ExchangeState::ActivateAck, ExchangeState::SaveAck}) {
        ExchangeHarness h;
        h.take(h.exchange.startQuiet(state, kSlot, kMemory, h.t));
        EXPECT_EQ(h.exchange.state(), state);
        // Up to three 20000 ms advances let even a retried exchange reach its final time-out; the
        // loop stops as soon as the exchange is idle.
        for (int i = 0; i < 3 && h.exchange.busy(); ++i)
            h.advance(20000);
        EXPECT_FALSE(h.exchange.busy());
        EXPECT_EQ(h.endings(), std::vector<bool>{false});
        EXPECT_TRUE(h.messages().empty()) << int(state);
    }
    ExchangeHarness h;
    h.take(h.exchange.startQuiet(ExchangeState::MemoryData, kSlot, kMemory, h.t));
    // kMaxCrcFailures bad data replies end the quiet read unsuccessfully, again without a message.
    for (int i = 0; i < CommandExchange::kMaxCrcFailures; ++i)
        h.reply(bytesN(1026, {1}));
    EXPECT_EQ(h.endings(), std::vector<bool>{false});
    EXPECT_TRUE(h.messages().empty());

    // Asked while another exchange runs: refused, and the running one keeps its message.
    ExchangeHarness busy;
    busy.take(busy.exchange.startWrite(kSlot, kMemory, busy.t));
    // startQuiet is refused while a write runs, and the write's own time-out message still
    // appears.
    EXPECT_TRUE(busy.exchange.startQuiet(ExchangeState::SaveAck, kSlot, 1, busy.t).empty());
    busy.advance(CommandExchange::kWriteTimeout);
    EXPECT_EQ(busy.messages(), Strings{"Timeout. Device is not responding"});
}

// Index 0 shows as "01" and 63 as "64": numbered from one, padded to two digits.
TEST(ProgressText, NumbersMemoriesFromOneInTwoDigits) {
    EXPECT_EQ(progressText(ExchangeState::MemoryData, 0, "1.2.3.4"),
              "Reading Memory: 01 from IP: 1.2.3.4");
    EXPECT_EQ(progressText(ExchangeState::SaveAck, 63, "1.2.3.4"),
              "Saving Memory: 64 at IP: 1.2.3.4");
}

} // namespace
} // namespace amp::test
