// Memory transfers with their CRC, and parameter changes landing at their record offsets.

#include "RawFrames.h"

#include <gtest/gtest.h>
#include <random>

using namespace simtest;
using namespace std::chrono_literals;

namespace {

const std::string kAmp = "127.0.0.2";

class Memory : public ::testing::Test {
protected:
    // Starts one amplifier plus `extra`. An ASSERT failure here returns only from start, not from
    // the calling test.
    void start(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--amps", "1", "--announce-interval", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        sim = std::make_unique<SimProcess>(args);
        ASSERT_TRUE(sim->ready());
    }
    // The raw reply to a read of memory m.
    Bytes read(int m) {
        // Frame kind 16 with the memory index in byte 3.
        const auto d = peer.ask(kAmp, kCommandPort, frame(16, {static_cast<std::uint8_t>(m)}));
        return d ? d->bytes : Bytes{};
    }
    // Only a 1026-byte reply can match: the CRC of the first 1024 bytes, stored low byte at 1024
    // and high byte at 1025.
    static bool crcMatches(const Bytes& data) {
        if (data.size() != 1026) return false;
        const std::uint16_t crc = crc16(data.data(), 1024);
        return data[1024] == (crc & 0xFF) && data[1025] == (crc >> 8);
    }
    // A CRC mismatch is recorded as a failure, but up to 1024 bytes are still returned for
    // comparison.
    Bytes readRecord(int m) {
        const Bytes data = read(m);
        EXPECT_TRUE(crcMatches(data));
        return Bytes(data.begin(),
                     data.begin() + std::min<long>(1024, static_cast<long>(data.size())));
    }
    // Announces a write of memory m and sends `data`; returns the acknowledge pair.
    Bytes write(int m, const Bytes& data) {
        // Frame 8 announces the write and gets no wait. Only the data datagram that follows it is
        // answered, with the acknowledgement.
        peer.send(kAmp, kCommandPort, frame(8, {static_cast<std::uint8_t>(m)}));
        const auto d = peer.ask(kAmp, kCommandPort, data);
        return d ? d->bytes : Bytes{};
    }
    static Bytes randomRecord(unsigned seed) {
        std::mt19937 gen(seed);
        Bytes r(1024);
        for (auto& b : r)
            b = static_cast<std::uint8_t>(gen());
        return r;
    }

    // The same fixed peer address as the Commands fixture.
    UdpPeer peer{"127.0.0.1", 30305};
    std::unique_ptr<SimProcess> sim;
};

} // namespace

TEST_F(Memory, DefaultRecordTravelsWithItsCrcLowByteFirst) {
    const Bytes check{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // Checking the routine on a fixed input first means a CRC mismatch later points at the
    // simulator.
    ASSERT_EQ(crc16(check.data(), check.size()), 0x29B1); // the test's own CRC is the right one
    start();
    const Bytes data = read(0);
    ASSERT_EQ(data.size(), 1026u);
    EXPECT_TRUE(crcMatches(data));
    // The record starts with four fixed bytes and four zeros. Then comes a 15-byte name, "default"
    // plus 8 spaces, in bytes 8–22, with a zero at byte 23.
    const Bytes prefix{0xBA, 0xAB, 0x21, 0x84, 0,   0,   0,   0,   'd', 'e', 'f', 'a',
                       'u',  'l',  't',  ' ',  ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0};
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 24), prefix);
}

TEST_F(Memory, WrittenRecordReadsBackEqual) {
    start();
    const Bytes record = randomRecord(5);
    // memoryData's result holds the CRC at bytes 1024–1025, which is what the swap case below
    // relies on.
    EXPECT_EQ(write(5, memoryData(record)), (Bytes{0, 0}));
    EXPECT_EQ(readRecord(5), record);
    // Memory 4 differs, so the write went only to memory 5.
    EXPECT_NE(readRecord(4), record);
}

TEST_F(Memory, FaultyWritesAreRefusedAndStoreNothing) {
    start();
    const Bytes before = readRecord(7);
    const Bytes good = memoryData(randomRecord(7));
    Bytes swapped = good;
    std::swap(swapped[1024], swapped[1025]);
    Bytes flipped = good;
    flipped[100] ^= 0x01;
    const Bytes shortened(good.begin(), good.end() - 1);
    struct Case {
        const char* name;
        int memory;
        Bytes data;
        Bytes ack;
    };
    // 0xEE 0x01 means a bad CRC, 0x02 a wrong length, and 0x03 a memory past 63.
    const Case cases[] = {
        {"CRC bytes swapped", 7, swapped, {0xEE, 0x01}},
        {"one bit changed", 7, flipped, {0xEE, 0x01}},
        {"one byte short", 7, shortened, {0xEE, 0x02}},
        {"memory 64", 64, good, {0xEE, 0x03}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(write(c.memory, c.data), c.ack);
        // Memory 7 must be unchanged after every refused case.
        EXPECT_EQ(readRecord(7), before);
    }
}

TEST_F(Memory, InjectedCrcAndWriteFaultsStrikeOnlyTheFirstTimes) {
    // The first two reads get a bad CRC and the first write is refused.
    start({"--fault", "1:bad-crc-reads=2,error-writes=1"});
    EXPECT_FALSE(crcMatches(read(0)));
    EXPECT_FALSE(crcMatches(read(0)));
    EXPECT_TRUE(crcMatches(read(0)));

    const Bytes record = randomRecord(3);
    const Bytes before = readRecord(3);
    // The injected write error looks the same as a CRC refusal, 0xEE 0x01.
    EXPECT_EQ(write(3, memoryData(record)), (Bytes{0xEE, 0x01}));
    EXPECT_EQ(readRecord(3), before);
    EXPECT_EQ(write(3, memoryData(record)), (Bytes{0, 0}));
    EXPECT_EQ(readRecord(3), record);
}

TEST_F(Memory, LostWriteAcksRefusedSavesAndAMarkedMemoryFailingItsFirstRead) {
    start({"--fault", "1:lose-write-acks=1,bad-crc-memory=5,error-saves=1"});
    EXPECT_TRUE(crcMatches(read(3)));
    // Only the first read of the marked memory fails; the second read is good.
    EXPECT_FALSE(crcMatches(read(4))); // memory 5 counts from 1
    EXPECT_TRUE(crcMatches(read(4)));

    const Bytes first = randomRecord(5), second = randomRecord(6);
    // With the acknowledgement lost, ask times out and returns empty bytes, yet the record is
    // stored.
    EXPECT_EQ(write(3, memoryData(first)), Bytes{}); // stored, not acknowledged
    EXPECT_EQ(readRecord(3), first);
    EXPECT_EQ(write(3, memoryData(second)), (Bytes{0, 0}));
    EXPECT_EQ(readRecord(3), second);

    // The current memory (0) saved as memory 4: refused once, then done.
    const auto save = [&] {
        // Frame 4 with 32 is a save, and 3 is the target index; counting from 1, that is memory 4.
        const auto d = peer.ask(kAmp, kCommandPort, frame(4, {32, 3}));
        return d ? d->bytes : Bytes{};
    };
    // error-saves=1 refuses the first save with 0xEE 0x04 and leaves memory 3 as it was.
    EXPECT_EQ(save(), (Bytes{0xEE, 0x04}));
    EXPECT_EQ(readRecord(3), second);
    EXPECT_EQ(save(), (Bytes{0, 0}));
    EXPECT_EQ(readRecord(3), readRecord(0));
}

TEST_F(Memory, RefusedActivationLeavesTheCurrentMemory) {
    start({"--fault", "1:error-activations=1"});
    const auto ask = [&](const Bytes& f) {
        const auto d = peer.ask(kAmp, kCommandPort, f);
        return d ? d->bytes : Bytes{};
    };
    // Frame 4 with 5 activates memory 7 and is refused once. Frame 4 with 6 is the status, whose
    // byte 0 is the current memory.
    EXPECT_EQ(ask(frame(4, {5, 7})), (Bytes{0xEE, 0x04}));
    EXPECT_EQ(ask(frame(4, {6})).at(0), 0); // the status: still memory 1
    EXPECT_EQ(ask(frame(4, {5, 7})), (Bytes{0, 0}));
    EXPECT_EQ(ask(frame(4, {6})).at(0), 7);
}

// Each change, sent while memory 3 is current, must change exactly these record bytes.
struct Change {
    const char* name;
    // The selector and its arguments: for example, 5 is the delay and 1 is output 2.
    Bytes args; // from byte 3 of the frame
    // Where `stored` must appear in the 1024-byte record.
    std::size_t offset;
    Bytes stored;
    // An empty stored2 copies nothing, so offset 0 is harmless when there is no second place.
    std::size_t offset2 = 0; // a second place, for fields that ride along
    Bytes stored2 = {};
};

TEST_F(Memory, EveryParameterChangeLandsAtItsRecordOffset) {
    const Change changes[] = {
        {"input levels and routing",
         {1, 0, 0x48, 0x12, 0, 0, 0x9C, 0xFF, 0, 0, 0xF6, 0xFF, 0x01, 0},
         2,
         {0x48, 0x12, 0, 0},
         984,
         {0x9C, 0xFF, 0, 0, 0xF6, 0xFF, 0x01, 0}},
        {"output 3 eq band 4",
         {4, 2, 3, 0xDD, 0xFF, 0xD2, 0x04, 0xFA, 0, 1, 1},
         666,
         {0xDD, 0xFF, 0xD2, 0x04, 0xFA, 0, 1},
         649,
         {1}},
        {"output 2 delay", {5, 1, 0xE8, 0x03, 0, 0, 3}, 470, {0xE8, 0x03, 0, 0, 3}},
        {"output 1 high-pass", {6, 0, 0, 80, 0, 1, 3, 1}, 336, {80, 0, 1, 3, 1}},
        {"output 4 low-pass", {6, 3, 1, 0x10, 0x27, 2, 4, 1}, 780, {0x10, 0x27, 2, 4, 1}},
        {"output 2 limiter threshold", {7, 1, 0, 0x38, 0xFF, 3}, 556, {0x38, 0xFF}, 563, {3}},
        {"output 2 limiter attack", {7, 1, 5, 0x64, 0, 1}, 558, {0x64, 0}, 563, {1}},
        {"output 4 level and polarity", {8, 3, 0xC4, 0xFF, 1, 1}, 776, {0xC4, 0xFF, 1}},
        {"earth lift", {9, 1}, 6, {1}},
        {"output 3 dynamic eq bypass", {13, 2, 1}, 768, {1}},
        {"input B eq band 8",
         {14, 1, 7, 0x1E, 0, 0x40, 0x1F, 0x2C, 0x01, 3, 1},
         160,
         {0x1E, 0, 0x40, 0x1F, 0x2C, 0x01, 3},
         111,
         {1}},
        {"output 1 dynamic eq band 3",
         {15, 0, 2, 1, 0, 2, 0, 3, 0, 4, 0, 0xB8, 0x0B, 0x2C, 0x01},
         438,
         {1, 0, 2, 0, 3, 0, 4, 0, 0xB8, 0x0B, 0x2C, 0x01}},
        {"output 4 impedance", {16, 3, 2}, 916, {2}},
        {"input C delay", {17, 2, 0x10, 0x2E, 0, 0, 3}, 308, {0x10, 0x2E, 0, 0, 3}},
    };
    start();
    // Activate memory 3 and wait for its reply, so the changes that follow land in memory 3.
    peer.ask(kAmp, kCommandPort, command(5, {3}));
    // `expected` collects every change made so far, because the changes are not undone between
    // cases.
    Bytes expected = readRecord(3);
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        peer.send(kAmp, kCommandPort, command(7, c.args));
        // For example, "output 2 delay" puts E8 03 00 00 03 at bytes 470–474. Both limiter cases
        // write byte 563 (3, then 1), and the later one wins.
        std::copy(c.stored.begin(), c.stored.end(), expected.begin() + static_cast<long>(c.offset));
        std::copy(c.stored2.begin(), c.stored2.end(),
                  expected.begin() + static_cast<long>(c.offset2));
        // The whole record is compared, so a byte changed outside the listed offsets fails the
        // case.
        EXPECT_EQ(readRecord(3), expected);
    }
    // Preset names and labels are separate commands with the output in byte 3.
    peer.send(kAmp, kCommandPort, command(29, {1, 'M', 'a', 'i', 'n', 0}));
    const Bytes main = text("Main", 16), sub = text("Sub", 16);
    std::copy(main.begin(), main.end(), expected.begin() + 600);
    peer.send(kAmp, kCommandPort, command(43, {2, 'S', 'u', 'b', 0}));
    std::copy(sub.begin(), sub.end(), expected.begin() + 952);
    EXPECT_EQ(readRecord(3), expected);
    // Memories 0 and 1 are still equal to each other, so no change reached them.
    EXPECT_EQ(readRecord(0), readRecord(1)); // other memories untouched
}
