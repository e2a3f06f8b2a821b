// Requests and replies on the command port, and the settings commands they report.

#include "RawFrames.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace simtest;
using namespace std::chrono_literals;

namespace {

// Returns the first n bytes of b, or all of b when it is shorter, so a short reply fails the
// comparison instead of reading past its end.
Bytes head(const Bytes& b, std::size_t n) {
    return Bytes(b.begin(), b.begin() + static_cast<long>(std::min(n, b.size())));
}
// a is taken by value, so the caller's vector is left unchanged.
Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Commands : public ::testing::Test {
protected:
    std::optional<Datagram> ask(const std::string& amp, const Bytes& f) {
        return peer.ask(amp, kCommandPort, f);
    }
    // Like ask, but it also checks that the reply came from the addressed amplifier and its
    // command port. When nothing arrives it records a failure and returns empty bytes.
    Bytes reply(const std::string& amp, const Bytes& f) {
        const auto d = ask(amp, f);
        EXPECT_TRUE(d) << "no reply";
        if (!d) return {};
        EXPECT_EQ(d->fromAddress, amp);
        EXPECT_EQ(d->fromPort, kCommandPort);
        return d->bytes;
    }
    UdpPeer peer{"127.0.0.1", 30305};
};

} // namespace

TEST_F(Commands, IdentityStatusNameAndMemoryNamesHaveTheirLayouts) {
    TempDir dir;
    const std::string log = dir.file("rx.log");
    SimProcess sim({"--amps", "2", "--models", "6,5", "--announce-interval", "0", "--record", log,
                    "--amp", "2:factory=none,firmware=0,name=ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"});
    ASSERT_TRUE(sim.ready());

    Bytes identity1 = reply("127.0.0.2", command(12));
    ASSERT_EQ(identity1.size(), 64u);
    // The identity reply opens with the model from --models (6 here, 5 for amplifier 2); byte 1 is
    // the firmware, which is 0 for amplifier 2.
    EXPECT_EQ(head(identity1, 10), (Bytes{6, 24, 17, 5, 16, 0, 2, 3, 4, 5}));
    Bytes identity2 = reply("127.0.0.3", command(12));
    ASSERT_EQ(identity2.size(), 64u);
    EXPECT_EQ(head(identity2, 3), (Bytes{5, 0, 255}));

    // In the status reply, byte 0 is the current memory (see the activation checks below),
    // followed by one byte and an 8-byte text.
    EXPECT_EQ(reply("127.0.0.2", command(6)), cat({0, 255}, text("90417263", 8)));
    EXPECT_EQ(head(reply("127.0.0.2", command(28)), 23), text("Sim amplifier 1", 23));
    // A 32-byte name comes back whole; the reader keeps 23 bytes of it.
    EXPECT_EQ(head(reply("127.0.0.3", command(28)), 32),
              text("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 32));

    const Bytes defaultName = text("default        ", 32);
    // Command 39 with index i returns two 32-byte names; here both names, for 62 and 63, are the
    // default.
    EXPECT_EQ(reply("127.0.0.2", command(39, {62})), cat(defaultName, defaultName));

    // The record shows each datagram received, byte for byte, with its sender.
    std::ifstream in(log);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    // The line is: count 1, receiving address and port, sender, length 64, then hex. That is 04 00
    // 0c plus 61 zero bytes, so 6 + 122 = 128 hex digits for 64 bytes.
    const std::string expected =
        " 1 127.0.0.2 2861 127.0.0.1:30305 64 04000c" + std::string(122, '0');
    EXPECT_NE(line.find(expected), std::string::npos) << line;
}

TEST_F(Commands, SettingsReachWhatTheRequestsReport) {
    TempDir dir;
    SimProcess sim({"--amps", "1", "--announce-interval", "0", "--state-dir", dir.path().string(),
                    "--amp", "1:sensors=1010"});
    ASSERT_TRUE(sim.ready());
    const std::string amp = "127.0.0.2";

    // These settings are sent without waiting for any reply; the requests that follow check their
    // effects.
    peer.send(amp, kCommandPort, command(41, cat({64}, text("ABCDEFGH", 8))));
    peer.send(amp, kCommandPort, command(27, text("Stage left", 32)));
    peer.send(amp, kCommandPort, command(35, {1, 7, 21, 0, 9, 8, 7, 6}));
    EXPECT_EQ(reply(amp, command(6)), cat({0, 64}, text("ABCDEFGH", 8)));
    EXPECT_EQ(head(reply(amp, command(28)), 11), text("Stage left", 11));
    // The identity bytes after byte 2 are the eight bytes sent with command 35.
    EXPECT_EQ(head(reply(amp, command(12)), 10), (Bytes{7, 24, 1, 7, 21, 0, 9, 8, 7, 6}));
    // Sensor k is reported in byte 4 - k.
    EXPECT_EQ(reply(amp, command(42)), (Bytes{0, 1, 0, 1}));

    // Activation changes the current memory; an index past 63 is refused and changes nothing.
    EXPECT_EQ(reply(amp, command(5, {5})), (Bytes{0, 0}));
    // 0xEE 0x03 is the same refusal that a memory write to index 64 gets.
    EXPECT_EQ(reply(amp, command(5, {64})), (Bytes{0xEE, 0x03}));
    EXPECT_EQ(reply(amp, command(6))[0], 5);

    // The memory name goes to the current memory; saving copies the current memory.
    peer.send(amp, kCommandPort, command(38, text("Front fills", 32)));
    // Save to 9 while 5 is current. names4 holds memories 4 and 5, and names8 holds 8 and 9, so
    // both end with the copied name.
    EXPECT_EQ(reply(amp, command(32, {9})), (Bytes{0, 0}));
    const Bytes names4 = reply(amp, command(39, {4}));
    const Bytes names8 = reply(amp, command(39, {8}));
    EXPECT_EQ(Bytes(names4.begin() + 32, names4.end()), text("Front fills", 32));
    EXPECT_EQ(Bytes(names8.begin() + 32, names8.end()), text("Front fills", 32));
    EXPECT_EQ(head(names4, 32), text("default        ", 32));

    // Power limiter values live outside the memories.
    peer.send(amp, kCommandPort, command(7, {10, 0, 0, 90, 0}));
    peer.send(amp, kCommandPort, command(7, {18, 0, 6, 0xE8, 0x03}));
    // A reply that arrives after the two unanswered sends shows they were handled before the state
    // is dumped.
    ASSERT_EQ(reply(amp, command(6)).size(), 10u); // the two changes have been handled
    // dumpState writes the state files into --state-dir; amp01.json belongs to amplifier 1.
    ASSERT_TRUE(sim.dumpState());
    const auto json = readFile(dir.file("amp01.json"));
    const std::string settings(json.begin(), json.end());
    // Threshold 90 comes from the first command 7. Release 1000 is 0xE8 0x03 read low byte first:
    // 0x03E8 = 1000.
    EXPECT_NE(settings.find(R"("powerPeakLimiter": {"threshold": 90, "attack": 0, "release": 0})"),
              std::string::npos)
        << settings;
    EXPECT_NE(settings.find(R"("powerRmsLimiter": {"threshold": 0, "attack": 0, "release": 1000})"),
              std::string::npos);
    EXPECT_NE(settings.find(R"("name": "Stage left")"), std::string::npos);
    // The message says stop() ends the process with SIGTERM, and the exit code must then be 0.
    EXPECT_EQ(sim.stop(), 0) << "SIGTERM ends it cleanly";
}

TEST_F(Commands, ThirtyTwoAmplifiersEachAnswerOnTheirOwnAddress) {
    SimProcess sim({"--amps", "32", "--announce-interval", "0"});
    ASSERT_TRUE(sim.ready());
    ASSERT_EQ(sim.addresses().size(), 32u);
    EXPECT_EQ(sim.addresses().back(), "127.0.0.33");
    for (const auto& amp : sim.addresses()) {
        SCOPED_TRACE(amp);
        EXPECT_EQ(reply(amp, command(12)).size(), 64u);
    }
}

TEST_F(Commands, PaddedRepliesAreTheRepliesFollowedByZerosAndMemoryDataStaysWhole) {
    // Amplifier 1 pads to 64 bytes, amplifier 2 answers the same requests at their own length.
    SimProcess sim({"--amps", "2", "--announce-interval", "0", "--amp", "all:name=Rack", "--amp",
                    "1:reply-size=64"});
    ASSERT_TRUE(sim.ready());
    const Bytes requests[] = {command(6),      command(28),      command(12), command(39, {0}),
                              command(5, {0}), command(32, {3}), command(42)};
    // Amplifier 1's reply must equal amplifier 2's reply extended with zeros to 64 bytes.
    for (const Bytes& request : requests) {
        const Bytes padded = reply("127.0.0.2", request);
        Bytes own = reply("127.0.0.3", request);
        // This check makes sure resize only pads and never cuts a longer reply.
        ASSERT_LE(own.size(), 64u) << int(request[2]);
        own.resize(64, 0);
        EXPECT_EQ(padded, own) << "command " << int(request[2]);
    }
    // A memory read is 1024 record bytes plus 2 CRC bytes, and reply-size=64 neither pads nor cuts
    // it.
    const Bytes data = reply("127.0.0.2", frame(16, {0}));
    EXPECT_EQ(data, reply("127.0.0.3", frame(16, {0})));
    EXPECT_EQ(data.size(), 1026u);
}
