// The status stream: subscription, index, and levels that follow what the amplifier is told.

#include "RawFrames.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace simtest;
using namespace std::chrono_literals;

namespace {

struct Status {
    float level[4], limiter[4];
    std::uint16_t current[4];
    std::uint8_t protection[4], temperature[4], standby, index;
};

// Expects at least 50 bytes. Bytes 0-15 hold four little-endian floats (levels) and 16-31 four
// more (limiter), 32-39 four big-endian 16-bit currents, 40-43 protection, 44-47 temperature, 48
// standby and 49 the index.
Status decode(const Bytes& b) {
    Status s{};
    for (int c = 0; c < 4; ++c) {
        std::uint32_t bits = 0;
        // Taking bytes 3 down to 0 makes byte 3 the most significant, so bytes 00 00 F0 C1 give
        // 0xC1F00000, which is -30.0f.
        for (int i = 3; i >= 0; --i)
            bits = bits << 8 | b[4 * c + i];
        // memcpy reinterprets the bits as a float without breaking aliasing rules.
        std::memcpy(&s.level[c], &bits, 4);
        bits = 0;
        for (int i = 3; i >= 0; --i)
            bits = bits << 8 | b[16 + 4 * c + i];
        std::memcpy(&s.limiter[c], &bits, 4);
        // Bytes 0x02 0x53 give 0x0253 = 595.
        s.current[c] = static_cast<std::uint16_t>(b[32 + 2 * c] << 8 | b[33 + 2 * c]); // big-endian
        s.protection[c] = b[40 + c];
        s.temperature[c] = b[44 + c];
    }
    s.standby = b[48];
    s.index = b[49];
    return s;
}

class Metering : public ::testing::Test {
protected:
    // Extra options go after the defaults. ASSERT_TRUE returns only from start, so a test still
    // runs on after a failed start.
    void start(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--amps", "1", "--announce-interval", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        sim = std::make_unique<SimProcess>(args);
        ASSERT_TRUE(sim->ready());
    }
    void send(const Bytes& f) { commands.send("127.0.0.2", kCommandPort, f); }
    // The 64-byte datagram from the meter socket makes it the subscriber. Command 13 sets the
    // index (7 shows up in byte 49), and command 34 with 1 switches metering on.
    void subscribe() {
        meter.send("127.0.0.2", kMeterPort, Bytes(64));
        send(command(13, {7}));
        send(command(34, {1}));
    }
    // The first record streamed after the simulator took the settings just sent.
    Status settle() {
        EXPECT_TRUE(sim->barrier());
        meter.flush();
        const auto d = meter.receive(1000ms);
        EXPECT_TRUE(d);
        return d ? decode(d->bytes) : Status{};
    }

    std::unique_ptr<SimProcess> sim;
    // Commands and the stream use separate sockets, so stream records arrive only on meter.
    UdpPeer commands, meter;
};

} // namespace

TEST_F(Metering, StreamsAliveRecordsToTheSubscriberAfterMeteringIsOn) {
    start();
    meter.send("127.0.0.2", kMeterPort, Bytes(64));
    // The subscription alone streams nothing.
    EXPECT_FALSE(meter.receive(300ms)) << "nothing streams before metering is switched on";
    send(command(34, {1}));
    const auto first = meter.receive(1000ms);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->fromAddress, "127.0.0.2");
    EXPECT_EQ(first->fromPort, kMeterPort);
    // 50 bytes, exactly the range decode reads.
    EXPECT_EQ(first->bytes.size(), 50u);
    // Byte 49 reads 255 until command 13 sets an index.
    EXPECT_EQ(first->bytes[49], 255) << "no index given yet";

    send(command(13, {7}));
    // Drops records from before the index was set, so every collected record must show index 7.
    meter.flush();
    std::vector<Status> records;
    // Up to 3 s to collect 8 records, each receive waiting at most 500 ms.
    const auto end = std::chrono::steady_clock::now() + 3000ms;
    while (records.size() < 8 && std::chrono::steady_clock::now() < end)
        if (auto d = meter.receive(500ms)) records.push_back(decode(d->bytes));
    ASSERT_EQ(records.size(), 8u);
    bool moving = false;
    for (const auto& s : records) {
        EXPECT_EQ(s.index, 7);
        EXPECT_EQ(s.standby, 0);
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(c);
            // Every input feeds its own output by default: programme on all four channels.
            EXPECT_GT(s.level[c], -60.0f);
            EXPECT_LT(s.level[c], 0.0f);
            EXPECT_GE(s.limiter[c], 0.0f);
            EXPECT_GT(s.current[c], 595) << "raw 595 is no current";
            EXPECT_EQ(s.protection[c], 0);
            EXPECT_GE(s.temperature[c], 20);
            EXPECT_LE(s.temperature[c], 70);
        }
        // Only channel 0 is compared with the first record; any difference counts.
        moving = moving || s.level[0] != records[0].level[0];
    }
    EXPECT_TRUE(moving) << "the levels should change";

    send(command(34, {0}));
    ASSERT_TRUE(sim->barrier());
    meter.flush();
    // After the barrier and flush, silence means the off command took effect.
    EXPECT_FALSE(meter.receive(300ms)) << "metering off stops the stream";
}

TEST_F(Metering, LevelsFollowGeneratorMutesGainLimiterAndStandby) {
    start({"--amp", "1:sensors=1100"});
    subscribe();
    // Sine at -30.0 dB on every input; output 2 muted; output 3 raised by 25 dB, which puts
    // it 5 dB above the default limiter threshold of 11.2 dBu (levels read dB + 22 in dBu).
    send(command(36, {1, 2, 0xE8, 0x03, 0xD4, 0xFE}));
    send(command(37, {0, 1}));
    // 0xFA,0x00 is 250 read low byte first, consistent with 25.0 dB in tenths; likewise 0xE8,0x03
    // is 1000 and 0xD4,0xFE is -300, -30.0 dB.
    send(command(7, {8, 2, 0xFA, 0x00, 0, 1}));
    const Status s = settle();
    EXPECT_NEAR(s.level[0], -30.0f, 0.01f);
    EXPECT_FLOAT_EQ(s.limiter[0], 0.0f);
    // -120 is the level for no signal, as for the muted output here and standby below.
    EXPECT_FLOAT_EQ(s.level[1], -120.0f);
    EXPECT_EQ(s.current[1], 595);
    // -30 + 25 = -5 dB, which is 17 dBu; 17 - 11.2 = 5.8 dB held back by the limiter.
    EXPECT_NEAR(s.limiter[2], 5.8f, 0.01f);
    // The output is the raised input less the limiter's reduction: -5 - 5.8 = -10.8.
    EXPECT_NEAR(s.level[2], -10.8f, 0.01f);
    // The current rises with the louder output.
    EXPECT_GT(s.current[2], s.current[0]);
    // Sensors 3 and 4 are absent: no reading in bytes 44 and 45.
    EXPECT_EQ(s.temperature[0], 0);
    EXPECT_EQ(s.temperature[1], 0);
    for (int k : {2, 3}) {
        EXPECT_GE(s.temperature[k], 6);
        EXPECT_LE(s.temperature[k], 149);
    }

    send(command(2, {1}));
    // settle waits for the standby command before it reads.
    const Status standby = settle();
    EXPECT_EQ(standby.standby, 1);
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(standby.level[c], -120.0f);
}

TEST_F(Metering, TwoChannelModelsShowNothingOnChannelsThreeAndFour) {
    start({"--models", "5"});
    subscribe();
    const Status s = settle();
    EXPECT_GT(s.level[0], -60.0f);
    EXPECT_GT(s.level[1], -60.0f);
    // Channels a two-channel model lacks read the no-signal floor.
    EXPECT_FLOAT_EQ(s.level[2], -120.0f);
    EXPECT_FLOAT_EQ(s.level[3], -120.0f);
}

TEST_F(Metering, FaultsRaiseClipLimiterProtectionAndTemperaturePerOutput) {
    start({"--fault", "1:clip=2,limiter=all,protect=4,temperature=97"});
    subscribe();
    const Status s = settle();
    for (int c = 0; c < 4; ++c) {
        // clip=2 is output 2, index 1: only that level reaches 0 dB or above.
        EXPECT_EQ(s.level[c] >= 0.0f, c == 1) << "output " << c + 1;
        EXPECT_FLOAT_EQ(s.limiter[c], 6.0f);
        // protect=4 sets only index 3.
        EXPECT_EQ(s.protection[c], c == 3 ? 1 : 0);
        EXPECT_EQ(s.temperature[c], 97);
    }
}
