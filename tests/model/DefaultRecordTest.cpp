/*
 * Checks the default memory record three ways against a copy assembled by hand from labelled byte
 * groups. It compares byte for byte after buildDefaultRecord and defaultRecord, field by field
 * through the output and input views, and in every record after fillWithDefaults. The helpers lay
 * out 1024 bytes in this order: an 8-byte header, a name, 16 zero bytes, four input EQs, four
 * input delays, four 150-byte output blocks, four labels, and 40 bytes of input levels and
 * reserved space.
 */
#include "DefaultRecord.h"

#include "ChannelBlocks.h"
#include "Encoding.h"
#include "HexBytes.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace amp {
namespace {

using test::append;
using test::hex;
using test::text;

// Eight bypassed bands at 50 ... 8000 Hz, Q 0.70, gain 0.
std::vector<std::uint8_t> defaultBands() {
    // Each band takes eight bytes, so the table is 64 bytes long. The same table fills every input
    // EQ and every output block, which is why the view tests expect the same frequencies and Q 70
    // on each channel.
    return hex("00 00 32 00 46 00 00 00"
               "00 00 64 00 46 00 00 00"
               "00 00 FA 00 46 00 00 00"
               "00 00 F4 01 46 00 00 00"
               "00 00 E8 03 46 00 00 00"
               "00 00 D0 07 46 00 00 00"
               "00 00 A0 0F 46 00 00 00"
               "00 00 40 1F 46 00 00 00");
}

// Sixteen bytes: the padded text and a final zero. presetName() stops at that zero, so the view
// test reads back the padded name without it.
std::vector<std::uint8_t> defaultText16() {
    auto t = text("default        ");
    t.push_back(0);
    return t;
}

// The parts in record order are 22 bytes of delay, level and crossover, 64 of PEQ, 8 of limiter,
// 36 of dynamic EQ (three 12-byte bands), 16 of name and 4 flag bytes, 150 in all. The preset name
// therefore starts at offset 130 of the block.
std::vector<std::uint8_t> defaultOutputBlock() {
    auto b = hex("00 00 00 00 03 00" // delay 0, delay flag 3, spare
                 "00 00 00 01"       // level 0, polarity off, spare 1
                 "20 4E 00 01 03 00" // low-pass 20000 Hz, Butterworth, 12 dB, off
                 "14 00 00 01 03 00" // high-pass 20 Hz, Butterworth, 12 dB, off
    );
    append(b, defaultBands());
    append(b, hex("9E FF 2C 01 B8 0B 1E 01"));             // limiter -98, 300, 3000, spare 30, on
    append(b, hex("00 00 00 00 0A 00 0A 00 F4 01 F4 01"    // dynamic EQ 500 Hz
                  "00 00 00 00 0A 00 0A 00 E8 03 F4 01"    // 1000 Hz
                  "00 00 00 00 0A 00 0A 00 A0 0F F4 01")); // 4000 Hz, Q 5.00, 22.0 dBu
    append(b, defaultText16());
    append(b, hex("00 40 00 00")); // 4 Ohm, unlocked, dynamic EQ not bypassed, spare
    return b;
}

// The offsets follow from the sizes: input EQs at 40, input delays at 296, output blocks at 320,
// 470, 620 and 770, labels at 920, and input levels at 984, ending at 1024.
MemoryImage handWrittenDefault() {
    auto r = hex("BA AB 21 84 00 00 00 00");
    append(r, defaultText16());
    append(r, std::vector<std::uint8_t>(16, 0));
    for (int i = 0; i < 4; ++i)
        append(r, defaultBands());
    for (int i = 0; i < 4; ++i)
        append(r, hex("00 00 00 00 03 00"));
    for (int o = 0; o < 4; ++o)
        append(r, defaultOutputBlock());
    for (int o = 0; o < 4; ++o)
        append(r, defaultText16());
    append(r, std::vector<std::uint8_t>(8 + 32, 0)); // input levels, reserved
    // This check is non-fatal, so a miscounted part is reported while the test goes on.
    EXPECT_EQ(r.size(), MemoryImage::kSize);
    MemoryImage m;
    // Copies no more than the image holds, even if the assembled vector came out too long.
    std::copy_n(r.begin(), std::min(r.size(), m.bytes.size()), m.bytes.begin());
    return m;
}

// Filling with 0xFF first shows that buildDefaultRecord writes every byte itself, spare and
// reserved ones included. ASSERT_EQ stops at the first differing offset and names it.
TEST(DefaultRecord, MatchesHandWrittenBytesWhateverTheBufferHeld) {
    MemoryImage m;
    m.bytes.fill(0xFF);
    buildDefaultRecord(m);
    const MemoryImage expected = handWrittenDefault();
    for (std::size_t i = 0; i < MemoryImage::kSize; ++i)
        ASSERT_EQ(m.bytes[i], expected.bytes[i]) << "at offset " << i;
    EXPECT_EQ(defaultRecord(), expected);
}

// Reads the hand-written default through the views, field by field.
TEST(DefaultRecord, ViewsReadEveryOutputDefault) {
    const MemoryImage m = handWrittenDefault();
    for (int o = 0; o < kChannels; ++o) {
        SCOPED_TRACE(o);
        const auto out = outputChannel(m, o);
        EXPECT_EQ(out.delay(), 0u);
        EXPECT_EQ(out.delayFlag(), 3);
        EXPECT_EQ(out.level(), 0);
        EXPECT_FALSE(out.polarityInverted());
        EXPECT_EQ(out.filterFrequency(CrossoverFilter::HighPass), 20);
        EXPECT_EQ(out.filterFrequency(CrossoverFilter::LowPass), 20000);
        for (auto f : {CrossoverFilter::HighPass, CrossoverFilter::LowPass}) {
            EXPECT_EQ(out.filterType(f), 0);
            EXPECT_EQ(out.filterSlope(f), 1);
            EXPECT_FALSE(out.filterEnabled(f));
        }
        const std::uint16_t freqs[] = {50, 100, 250, 500, 1000, 2000, 4000, 8000};
        for (int i = 0; i < kEqBands; ++i) {
            EXPECT_EQ(out.band(i).frequency(), freqs[i]);
            EXPECT_EQ(out.band(i).q(), 70);
            EXPECT_EQ(out.band(i).type(), 0);
            EXPECT_EQ(out.band(i).gain(), 0);
        }
        EXPECT_FALSE(out.eqBypass());
        EXPECT_TRUE(out.limiterEnabled());
        // The limiter threshold is stored as -98, in tenths above 21 dBu: 21 + (-98 / 10) = 11.2.
        EXPECT_DOUBLE_EQ(thresholdDbu(out.limiterThreshold()), 11.2);
        EXPECT_EQ(out.limiterAttack(), 300);
        EXPECT_EQ(out.limiterRelease(), 3000);
        const std::uint16_t dynFreqs[] = {500, 1000, 4000};
        for (int d = 0; d < kDynEqBands; ++d) {
            EXPECT_EQ(out.dynEqBand(d).frequency(), dynFreqs[d]);
            EXPECT_EQ(out.dynEqBand(d).q(), 500);
            EXPECT_DOUBLE_EQ(thresholdDbu(out.dynEqBand(d).highThreshold()), 22.0);
            EXPECT_DOUBLE_EQ(thresholdDbu(out.dynEqBand(d).lowThreshold()), 22.0);
            EXPECT_EQ(out.dynEqBand(d).highLevel(), 0);
            EXPECT_EQ(out.dynEqBand(d).lowLevel(), 0);
        }
        EXPECT_FALSE(out.dynEqBypass());
        EXPECT_EQ(out.impedance(), 0);
        EXPECT_FALSE(out.presetLocked());
        EXPECT_EQ(out.presetName(), "default        ");
    }
}

TEST(DefaultRecord, ViewsReadEveryInputDefault) {
    const MemoryImage m = handWrittenDefault();
    for (int i = 0; i < kChannels; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(inputEq(m, i).band(0).frequency(), 50);
        EXPECT_EQ(inputEq(m, i).band(7).frequency(), 8000);
        EXPECT_EQ(inputEq(m, i).band(7).q(), 70);
        EXPECT_FALSE(inputEq(m, i).bypass());
        EXPECT_EQ(inputDelay(m, i).delay(), 0u);
        EXPECT_EQ(inputDelay(m, i).flag(), 3);
        EXPECT_EQ(m.inputLevel(i), 0);
    }
}

// Record 63 of the third bank is dirtied first, so the test shows that fillWithDefaults overwrites
// existing contents too.
TEST(DefaultRecord, FillPutsTheDefaultInEveryMemoryOfEveryBank) {
    std::vector<MemoryBank> banks(3);
    banks[2].record(63).bytes.fill(0x5A);
    fillWithDefaults(banks);
    const MemoryImage expected = handWrittenDefault();
    for (const MemoryBank& bank : banks)
        for (const MemoryImage& record : bank.records)
            ASSERT_EQ(record, expected);
}

} // namespace
} // namespace amp
