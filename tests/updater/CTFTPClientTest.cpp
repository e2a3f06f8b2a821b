// The TFTP client against a scripted server: a UDP socket on 127.0.0.1 whose script runs on
// its own thread while the test calls the client.

#include "CTFTPClient.h"

#include "TftpTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <thread>

using amp::CTFTPClient;
using R = CTFTPClient::Result;
using namespace tftptest;
using namespace std::chrono_literals;

namespace {

// Used by the two cases that pass a size over the limit. 33553919 is 65535 * 512 - 1: the
// LargestFile case below is accepted at that size, and FileOf65535Blocks is refused one byte above
// it.
constexpr const char* kTooLarge = "Firmware file too large (max 33553919 bytes).";
// The client's wait when the script answers: long, so that a resend that comes quickly can
// only have been caused by what the script sent.
constexpr int kAnsweredWaitMs = 5000;
// The client's wait when silence is what is tested.
constexpr int kSilentWaitMs = 250;

// The script runs on its own thread while the test body drives the client on the main thread.
// run() must come before StartPut, because StartPut does not return until the write request is
// answered or its wait ends.
struct ScriptedServer {
    UdpPeer socket;
    std::vector<Datagram> log; // what arrived; read it only after join()
    // Declared last, so it is destroyed first. The jthread destructor joins, so the script ends
    // before the socket and log it uses are destroyed.
    std::jthread thread;

    void run(std::function<void(ScriptedServer&)> script) {
        // The script gets this server by reference, so its sends and receives use the same socket
        // and log the test later reads.
        thread = std::jthread([this, script = std::move(script)] { script(*this); });
    }
    void join() {
        // The joinable check lets join() run twice, or with no script started, as in the refusal
        // tests.
        if (thread.joinable()) thread.join();
    }
    // Returns nullopt once timeoutMs passes with nothing received. Each datagram that arrives is
    // logged, so the log counts every transmission, resends included.
    std::optional<Datagram> next(int timeoutMs = 3000) {
        auto d = socket.receive(std::chrono::milliseconds(timeoutMs));
        if (d) log.push_back(*d);
        return d;
    }
    // Receives one datagram and sends reply to where it came from.
    std::optional<Datagram> answer(const Bytes& reply) {
        auto d = next();
        // The reply goes to the datagram's source, so it follows whatever port the client sent
        // from.
        if (d) socket.reply(*d, reply);
        return d;
    }
};

// Builds the expected payload of one block; from + count must not pass the end. For 1000 bytes,
// block 2 is slice(content, 512, 488).
Bytes slice(const Bytes& b, std::size_t from, std::size_t count) {
    return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + count));
}

class TftpClient : public ::testing::Test {
protected:
    // Writes the content to a file named "local", which the growth test resizes by that name. It
    // then requests the remote name from the scripted server.
    R start(CTFTPClient& c, const Bytes& content, const std::string& remote = "f") {
        const auto file = dir.write("local", content);
        return c.StartPut(file.c_str(), remote.c_str(), "127.0.0.1", server.socket.port());
    }

    TempDir dir;
    ScriptedServer server;
};

// An empty file is one empty block 1. The client finishes once that block is acknowledged.
TEST_F(TftpClient, StepOnlyRunsBetweenStartAndTheLastAck) {
    CTFTPClient c(kAnsweredWaitMs);
    EXPECT_EQ(c.Step(), R::Failed);
    EXPECT_STREQ(c.GetErrorText(), "Not started.");

    server.run([](ScriptedServer& s) {
        s.answer(ack(0));
        s.answer(ack(1));
    });
    ASSERT_EQ(start(c, {}), R::Started) << c.GetErrorText();
    // One step sends the empty block 1, gets ACK 1 and finishes, because a block under 512 bytes
    // ends the transfer.
    EXPECT_EQ(c.Step(), R::Finished);
    EXPECT_EQ(c.Step(), R::Failed);
    EXPECT_STREQ(c.GetErrorText(), "Not started.");
    server.join();
    // The log holds the write request and the single data block.
    ASSERT_EQ(server.log.size(), 2u);
    EXPECT_EQ(server.log[1].bytes, data(1, {}));
}

// Anything but the block's ACK makes the client send the block again at once.
struct Interference {
    const char* name;
    friend void PrintTo(const Interference& c, std::ostream* os) { *os << c.name; }
    Bytes datagram;
};

class TftpClientResend : public TftpClient, public ::testing::WithParamInterface<Interference> {};

// 1000 bytes is a full block 1 and a 488-byte block 2. The client waits 5000 ms, so a resend seen
// within the script's 1500 ms was caused by the interfering datagram, not a timeout.
TEST_P(TftpClientResend, SendsTheBlockAgainAndGoesOn) {
    const Bytes content = pattern(1000);
    server.run([&](ScriptedServer& s) {
        s.answer(ack(0));
        const auto first = s.answer(GetParam().datagram);
        // If block 1 never came, the script stops, so the test fails on its checks instead of
        // hanging.
        if (!first) return;
        s.next(1500); // the resend, well before the client's own wait ends
        // ACK 1 is sent to the first block's source, since the resend was only read to log it.
        s.socket.reply(*first, ack(1));
        s.answer(ack(2));
    });
    CTFTPClient c(kAnsweredWaitMs);
    ASSERT_EQ(start(c, content), R::Started) << c.GetErrorText();
    EXPECT_EQ(c.Step(), R::Continue) << c.GetErrorText();
    EXPECT_EQ(c.Step(), R::Finished) << c.GetErrorText();
    // The block number after finishing is one past the last block sent.
    EXPECT_EQ(c.GetBlockNumber(), 3);
    EXPECT_EQ(c.GetTotalBytes(), 1000);
    server.join();
    // Log: write request, block 1, its resend, block 2.
    ASSERT_EQ(server.log.size(), 4u);
    EXPECT_EQ(server.log[1].bytes, data(1, slice(content, 0, 512)));
    EXPECT_EQ(server.log[2].bytes, server.log[1].bytes);
    EXPECT_EQ(server.log[3].bytes, data(2, slice(content, 512, 488)));
}

// None of these is an exact four-byte ACK of block 1: an earlier block, a later block, one byte
// too many, one too few, an ERROR, or nothing at all.
INSTANTIATE_TEST_SUITE_P(Datagrams, TftpClientResend,
                         ::testing::Values(Interference{"DuplicateAckOfPreviousBlock", ack(0)},
                                           Interference{"AckOfLaterBlock", ack(2)},
                                           Interference{"AckWithTrailingByte", {0, 4, 0, 1, 0}},
                                           Interference{"ThreeBytes", {0, 4, 0}},
                                           Interference{"ErrorPacket", error(3, "Disk full")},
                                           Interference{"EmptyDatagram", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The write request goes once; whatever answers it other than ACK 0 ends the start.
struct RequestAnswer {
    const char* name;
    friend void PrintTo(const RequestAnswer& c, std::ostream* os) { *os << c.name; }
    std::optional<Bytes> reply; // none: silence
    // The exact text GetErrorText must give after the failed start.
    std::string text;
};

class TftpClientRequestAnswer : public TftpClient,
                                public ::testing::WithParamInterface<RequestAnswer> {};

// The client waits 1000 ms, well inside the script's default 3000 ms receive, so the silent case
// ends on the client's timeout.
TEST_P(TftpClientRequestAnswer, FailsTheStartWithItsText) {
    server.run([&](ScriptedServer& s) {
        if (GetParam().reply)
            s.answer(*GetParam().reply);
        else
            s.next();
    });
    CTFTPClient c(1000);
    EXPECT_EQ(start(c, pattern(10)), R::Failed);
    EXPECT_EQ(c.GetErrorText(), GetParam().text);
    server.join();
    ASSERT_EQ(server.log.size(), 1u);
    EXPECT_EQ(server.log[0].bytes, writeRequest("f"));
    // After the script ends, the request port is watched another 200 ms to show the request was
    // not repeated.
    EXPECT_FALSE(server.socket.receive(200ms)) << "request sent again";
}

// An ERROR reply reads as "#code:text". Error text of 1014 characters is accepted but 1015 is not,
// and such packets, like unterminated ones, count as no ACK. An empty datagram and silence each
// have their own text.
INSTANTIATE_TEST_SUITE_P(
    Answers, TftpClientRequestAnswer,
    ::testing::Values(RequestAnswer{"Error", error(1, "File not found"), "#1:File not found"},
                      RequestAnswer{"ErrorWithoutText", error(0, ""), "#0:"},
                      RequestAnswer{"ErrorTextThatJustFits", error(65535, std::string(1014, 'x')),
                                    "#65535:" + std::string(1014, 'x')},
                      RequestAnswer{"ErrorTextTooLong", error(2, std::string(1015, 'x')),
                                    "No ACK found."},
                      RequestAnswer{"UnterminatedErrorFillingTheBuffer",
                                    error(2, std::string(1020, 'x'), false), "No ACK found."},
                      RequestAnswer{"AckOfBlock1", ack(1), "No ACK found."},
                      RequestAnswer{"EmptyDatagram", Bytes{}, "Connection Closed."},
                      RequestAnswer{"Silence", std::nullopt, "Read wait timeout."}),
    [](const auto& info) { return std::string(info.param.name); });

// A block gets 7 transmissions; then the step fails with "No answer.", and with the server's
// own reason when it answered with ERROR.
struct GiveUp {
    const char* name;
    friend void PrintTo(const GiveUp& c, std::ostream* os) { *os << c.name; }
    std::optional<Bytes> answer; // none: silence
    const char* text;
};

class TftpClientGiveUp : public TftpClient, public ::testing::WithParamInterface<GiveUp> {};

// 600 bytes makes block 1 a full 512-byte block. The client's 250 ms wait keeps the seven tries
// short.
TEST_P(TftpClientGiveUp, AfterSevenTransmissions) {
    server.run([&](ScriptedServer& s) {
        s.answer(ack(0));
        // Receiving stops only after 1000 ms of silence, far longer than one 250 ms client wait,
        // so every transmission is logged.
        while (const auto d = s.next(1000)) {
            if (GetParam().answer) s.socket.reply(*d, *GetParam().answer);
        }
    });
    CTFTPClient c(kSilentWaitMs);
    ASSERT_EQ(start(c, pattern(600)), R::Started) << c.GetErrorText();
    EXPECT_EQ(c.Step(), R::Failed);
    EXPECT_STREQ(c.GetErrorText(), GetParam().text);
    // A failed step leaves the block number at 1 and counts no bytes.
    EXPECT_EQ(c.GetBlockNumber(), 1);
    EXPECT_EQ(c.GetTotalBytes(), 0);
    server.join();
    // Log: the write request plus seven identical copies of block 1.
    ASSERT_EQ(server.log.size(), 8u);
    for (std::size_t i = 2; i < 8; ++i)
        EXPECT_EQ(server.log[i].bytes, server.log[1].bytes);
}

INSTANTIATE_TEST_SUITE_P(Answers, TftpClientGiveUp,
                         ::testing::Values(GiveUp{"Silence", std::nullopt, "No answer."},
                                           GiveUp{"ErrorEachTime", error(3, "Disk full"),
                                                  "No answer. Last server error: #3:Disk full"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A burst of junk from the server's host: each datagram sends the block again, but none counts
// as a transmission, so the step does not give up before the server's ACK comes.
TEST_F(TftpClient, JunkDatagramsDoNotUseUpTheTransmissions) {
    const Bytes content = pattern(700);
    server.run([](ScriptedServer& s) {
        s.answer(ack(0));
        const auto first = s.next();
        if (!first) return;
        // Fifty datagrams alternating between a stale ACK 0 and a three-byte datagram, all sent to
        // block 1's source.
        for (int i = 0; i < 50; ++i)
            s.socket.reply(*first, i % 2 == 0 ? ack(0) : Bytes{0, 9, 1});
        // Take every resend the junk caused, then acknowledge.
        while (const auto d = s.next(300)) {
        }
        s.socket.reply(*first, ack(1));
        s.answer(ack(2));
    });
    CTFTPClient c(kAnsweredWaitMs);
    ASSERT_EQ(start(c, content), R::Started) << c.GetErrorText();
    EXPECT_EQ(c.Step(), R::Continue) << c.GetErrorText();
    EXPECT_EQ(c.Step(), R::Finished) << c.GetErrorText();
    EXPECT_EQ(c.GetTotalBytes(), 700);
    server.join();
    // More than the eight datagrams seven counted transmissions would give, yet the step still
    // went on.
    EXPECT_GT(server.log.size(), 10u) << "the junk made the client send the block again";
    // 700 bytes leaves 188 for block 2, the last datagram.
    EXPECT_EQ(server.log.back().bytes, data(2, slice(content, 512, 188)));
}

TEST_F(TftpClient, StepAfterAFailedStepSendsTheSameBlockAgain) {
    const Bytes content = pattern(1000);
    server.run([](ScriptedServer& s) {
        s.answer(ack(0));
        // Takes the seven unanswered transmissions of the failing step without replying.
        for (int i = 0; i < 7; ++i)
            s.next();
        s.answer(ack(1));
        s.answer(ack(2));
    });
    CTFTPClient c(kSilentWaitMs);
    ASSERT_EQ(start(c, content), R::Started) << c.GetErrorText();
    // Seven transmissions at 250 ms each end in Failed before the script answers anything.
    ASSERT_EQ(c.Step(), R::Failed);
    EXPECT_EQ(c.Step(), R::Continue) << c.GetErrorText();
    EXPECT_EQ(c.Step(), R::Finished) << c.GetErrorText();
    EXPECT_EQ(c.GetTotalBytes(), 1000);
    server.join();
    // Log: the request, seven failed transmissions, block 1 sent by the next step, then block 2.
    ASSERT_EQ(server.log.size(), 10u);
    EXPECT_EQ(server.log[8].bytes, data(1, slice(content, 0, 512)));
    EXPECT_EQ(server.log[9].bytes, data(2, slice(content, 512, 488)));
}

TEST_F(TftpClient, FollowsTheServerToTheTransferPortItAnswersFrom) {
    const Bytes content = pattern(100);
    UdpPeer transfer;
    Bytes atTransferPort;
    server.run([&](ScriptedServer& s) {
        const auto request = s.next();
        if (!request) return;
        // ACK 0 comes from a second socket on another port. The client must send its data there.
        transfer.reply(*request, ack(0));
        if (const auto d = transfer.receive()) {
            atTransferPort = d->bytes;
            transfer.reply(*d, ack(1));
        }
    });
    CTFTPClient c(kAnsweredWaitMs);
    ASSERT_EQ(start(c, content), R::Started) << c.GetErrorText();
    EXPECT_EQ(c.Step(), R::Finished) << c.GetErrorText();
    server.join();
    EXPECT_EQ(atTransferPort, data(1, content));
    // Nothing reaches the request socket after the request itself.
    EXPECT_FALSE(server.socket.receive(100ms)) << "data went to the request port";
}

TEST_F(TftpClient, AnotherHostCannotTakeTheTransferOver) {
    const Bytes content = pattern(100);
    UdpPeer intruder("127.0.0.2"); // 127.0.0.2
    server.run([&](ScriptedServer& s) {
        const auto request = s.next();
        if (!request) return;
        s.socket.reply(*request, ack(0));
        const auto block = s.next();
        if (!block) return;
        // Sent to the client's port from another address on loopback.
        intruder.reply(*block, ack(1)); // not the server: no ACK, the block goes again
        s.answer(ack(1));
    });
    CTFTPClient c(kAnsweredWaitMs);
    ASSERT_EQ(start(c, content), R::Started) << c.GetErrorText();
    EXPECT_EQ(c.Step(), R::Finished) << c.GetErrorText();
    server.join();
    // Log: the request, block 1, and the resend caused by the other host's datagram.
    ASSERT_EQ(server.log.size(), 3u);
    EXPECT_EQ(server.log[2].bytes, data(1, content));
    // The client never sent to the other host's address.
    EXPECT_FALSE(intruder.receive(100ms)) << "data went to the other host";
}

// What StartPut sends for the names and sizes at the edges of what it takes.
struct Accepted {
    const char* name;
    friend void PrintTo(const Accepted& c, std::ostream* os) { *os << c.name; }
    std::string remote;
    std::uintmax_t fileSize;
};

class TftpClientStartAccepts : public TftpClient, public ::testing::WithParamInterface<Accepted> {};

// resize_file sets the size without writing content. Only StartPut runs, so the script just
// answers the request.
TEST_P(TftpClientStartAccepts, SendsTheRequest) {
    server.run([](ScriptedServer& s) { s.answer(ack(0)); });
    const auto file = dir.write("local", {});
    std::filesystem::resize_file(file, GetParam().fileSize);
    CTFTPClient c(kAnsweredWaitMs);
    EXPECT_EQ(
        c.StartPut(file.c_str(), GetParam().remote.c_str(), "127.0.0.1", server.socket.port()),
        R::Started)
        << c.GetErrorText();
    // After the start, the block number is the first block to send.
    EXPECT_EQ(c.GetBlockNumber(), 1);
    server.join();
    ASSERT_EQ(server.log.size(), 1u);
    EXPECT_EQ(server.log[0].bytes, writeRequest(GetParam().remote));
}

// The empty name and a 512-character name are accepted, and 513 is refused below. 65535 * 512 - 1
// bytes gives 65535 blocks, the last one short.
INSTANTIATE_TEST_SUITE_P(Edges, TftpClientStartAccepts,
                         ::testing::Values(Accepted{"UpdatersEmptyName", "", 10},
                                           Accepted{"NameOf512", std::string(512, 'n'), 10},
                                           Accepted{"LargestFile", "f", 65535ull * 512 - 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The TFTP write-request layout: a two-byte opcode 2, the empty name's terminating zero, a
// five-byte mode string and its zero.
TEST(TftpPacket, UpdatersEmptyNameMakesTheNineByteRequest) {
    CTFTPClient::CPacket p;
    ASSERT_TRUE(p.MakeWriteRequest(""));
    const Bytes expected{0x00, 0x02, 0x00, 0x6F, 0x63, 0x74, 0x65, 0x74, 0x00};
    EXPECT_EQ(Bytes(p.bytes().begin(), p.bytes().end()), expected);
}

// Refusals that come before anything is sent.
struct Refused {
    const char* name;
    friend void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }
    std::optional<std::uintmax_t> fileSize; // none: no such file
    std::string remote;
    std::string host;
    std::string text;
};

class TftpClientStartRefuses : public TftpClient, public ::testing::WithParamInterface<Refused> {};

// With no size given, the path is a file never created. No script runs; the socket only checks
// that nothing arrives.
TEST_P(TftpClientStartRefuses, WithoutSending) {
    const auto& p = GetParam();
    auto file = dir.path() / "missing";
    if (p.fileSize) {
        file = dir.write("local", {});
        std::filesystem::resize_file(file, *p.fileSize);
    }
    CTFTPClient c(kAnsweredWaitMs);
    EXPECT_EQ(c.StartPut(file.c_str(), p.remote.c_str(), p.host.c_str(), server.socket.port()),
              R::Failed);
    EXPECT_EQ(c.GetErrorText(), p.text);
    EXPECT_FALSE(server.socket.receive(100ms));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TftpClientStartRefuses,
    ::testing::Values(
        Refused{"MissingFile", std::nullopt, "f", "127.0.0.1", "Can't open Firmware file."},
        Refused{"NameOf513", 10, std::string(513, 'n'), "127.0.0.1", "Can't create write req."},
        // 65535 full blocks would need a 65536th, empty one, whose ACK cannot be told apart.
        Refused{"FileOf65535Blocks", 65535ull * 512, "f", "127.0.0.1", kTooLarge},
        Refused{"HostNotAnAddress", 10, "f", "127.0.0.x", "Invalid host address."}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that grows after the start is stopped at the block number limit at once, instead of
// sending an unacknowledgeable block 65536 seven times.
TEST_F(TftpClient, FileGrowingPastTheBlockLimitFailsAtOnce) {
    // Acknowledges everything. A datagram whose second byte is 2 (the request) gets ACK 0; a data
    // block gets the ACK of the block number in bytes 2 and 3, high byte first.
    server.run([](ScriptedServer& s) {
        while (const auto d = s.socket.receive(1000ms)) {
            const auto& b = d->bytes;
            if (b.size() >= 4) s.socket.reply(*d, ack(b[1] == 2 ? 0 : b[2] << 8 | b[3]));
        }
    });
    CTFTPClient c(kSilentWaitMs);
    ASSERT_EQ(start(c, {}), R::Started) << c.GetErrorText();
    // The empty file passed StartPut's size check and now grows to 65536 full blocks.
    std::filesystem::resize_file(dir.path() / "local", 65536ull * 512);
    R r;
    // Steps until a step does something other than Continue.
    while ((r = c.Step()) == R::Continue) {
    }
    EXPECT_EQ(r, R::Failed);
    EXPECT_STREQ(c.GetErrorText(), kTooLarge);
    // All 65535 full blocks were acknowledged before the step that hit the limit failed.
    EXPECT_EQ(c.GetTotalBytes(), 65535 * 512);
}

} // namespace
