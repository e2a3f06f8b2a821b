/*
 * Tests for the typed views over a memory record's channel blocks. Each view writes its fields
 * little-endian at fixed offsets inside the record it was made from, and leaves the spare bytes
 * alone. Output block n starts at byte 320 + 150 * n and is 150 bytes long. The last tests pin
 * down which byte values read as on, enabled, bypassed or preset-locked, and check that the PEQ
 * bypass lives in byte 7 of band 0.
 */
#include "ChannelBlocks.h"

#include "HexBytes.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace amp {
namespace {

using test::hex;

// Every setter of an output block, on a block whose bytes were all AA: the fields land at
// their offsets little-endian and every spare byte keeps its AA.
TEST(OutputChannelBlock, SettersWriteTheirFieldsAndLeaveSpareBytes) {
    MemoryImage m;
    // AA marks every byte no setter should touch.
    m.bytes.fill(0xAA);
    OutputChannelBlock out = outputChannel(m, 3);
    // Stored low byte first, this becomes A0 05 01 00.
    out.setDelay(0x000105A0);
    out.setDelayFlag(3);
    // -123 is 0xFF85 in two's complement, stored as 85 FF.
    out.setLevel(-123);
    out.setPolarityInverted(true);
    out.setFilterFrequency(CrossoverFilter::LowPass, 20000);
    out.setFilterType(CrossoverFilter::LowPass, 2);
    out.setFilterSlope(CrossoverFilter::LowPass, 4);
    // Disabling a filter writes 03, the same value the limiter gets for false, and that value
    // reads back as off.
    out.setFilterEnabled(CrossoverFilter::LowPass, false);
    out.setFilterFrequency(CrossoverFilter::HighPass, 80);
    out.setFilterType(CrossoverFilter::HighPass, 1);
    out.setFilterSlope(CrossoverFilter::HighPass, 3);
    out.setFilterEnabled(CrossoverFilter::HighPass, true);
    // Each of the eight bands takes eight bytes; in band 0 the spare byte 7 holds the PEQ bypass,
    // which is why only band 0 has 01 there.
    for (int i = 0; i < kEqBands; ++i) {
        out.band(i).setGain(static_cast<std::int16_t>(-10 * i));
        out.band(i).setFrequency(static_cast<std::uint16_t>(100 + i));
        out.band(i).setQ(static_cast<std::uint16_t>(2000 - i));
        out.band(i).setType(static_cast<std::uint8_t>(i));
    }
    out.setEqBypass(true);
    out.setLimiterThreshold(-1010);
    out.setLimiterAttack(1);
    out.setLimiterRelease(10000);
    out.setLimiterEnabled(false);
    for (int d = 0; d < kDynEqBands; ++d) {
        DynEqBand band = out.dynEqBand(d);
        band.setHighLevel(120);
        band.setLowLevel(-700);
        band.setHighThreshold(static_cast<std::int16_t>(d));
        band.setLowThreshold(-1010);
        // 24000 is 0x5DC0, stored as C0 5D.
        band.setFrequency(24000);
        band.setQ(1);
    }
    // The name ends with one zero byte, and the rest of its 16-byte field keeps AA.
    out.setPresetName("Top 12");
    out.setImpedance(4);
    // Marker 0 leaves the preset locked, as presetLocked confirms below.
    out.setPresetLockMarker(0);
    out.setDynEqBypass(true);

    const auto expected = hex("A0 05 01 00 03 AA | 85 FF 01 AA"
                              "20 4E 02 04 03 AA | 50 00 01 03 01 AA"
                              "00 00 64 00 D0 07 00 01 | F6 FF 65 00 CF 07 01 AA"
                              "EC FF 66 00 CE 07 02 AA | E2 FF 67 00 CD 07 03 AA"
                              "D8 FF 68 00 CC 07 04 AA | CE FF 69 00 CB 07 05 AA"
                              "C4 FF 6A 00 CA 07 06 AA | BA FF 6B 00 C9 07 07 AA"
                              "0E FC 01 00 10 27 AA 03"
                              "78 00 44 FD 00 00 0E FC C0 5D 01 00"
                              "78 00 44 FD 01 00 0E FC C0 5D 01 00"
                              "78 00 44 FD 02 00 0E FC C0 5D 01 00"
                              "54 6F 70 20 31 32 00 AA AA AA AA AA AA AA AA AA"
                              "04 00 01 AA");
    ASSERT_EQ(expected.size(), OutputChannelBlock::kSize);
    // Block 3 covers bytes 770 to 919, since 320 + 3 * 150 = 770.
    const auto block = m.outputBlock(3);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), expected.begin()));
    // Nothing outside the block moved.
    EXPECT_TRUE(
        std::all_of(m.bytes.begin(), m.bytes.begin() + 770, [](auto b) { return b == 0xAA; }));
    EXPECT_TRUE(
        std::all_of(m.bytes.begin() + 920, m.bytes.end(), [](auto b) { return b == 0xAA; }));

    EXPECT_EQ(out.presetName(), "Top 12");
    EXPECT_TRUE(out.presetLocked());
    EXPECT_EQ(out.band(6).gain(), -60);
    EXPECT_EQ(out.dynEqBand(2).highThreshold(), 2);
}

TEST(InputChannel, SettersWriteTheirFieldsAndLeaveSpareBytes) {
    MemoryImage m;
    m.bytes.fill(0xAA);
    InputEqBlock eq = inputEq(m, 1);
    eq.band(0).setGain(-240);
    eq.band(0).setFrequency(10);
    // The input band uses the same eight-byte layout: gain -240 becomes 10 FF, followed by
    // frequency, Q, type and, in byte 7 of band 0, the bypass.
    eq.band(0).setQ(70);
    eq.band(0).setType(5);
    eq.setBypass(true);
    // Band 7 of input 1 starts at 104 + 7 * 8 = 160; only its gain is set, so the rest of the band
    // keeps AA.
    eq.band(7).setGain(150);
    InputDelayEntry delay = inputDelay(m, 2);
    // 11856 is 0x2E50, which delay entry 2 stores at byte 308 as 50 2E 00 00, with the flag after
    // it.
    delay.setDelay(11856);
    delay.setFlag(3);

    EXPECT_TRUE(std::equal(m.bytes.begin() + 104, m.bytes.begin() + 112,
                           hex("10 FF 0A 00 46 00 05 01").begin()));
    EXPECT_TRUE(std::equal(m.bytes.begin() + 160, m.bytes.begin() + 168,
                           hex("96 00 AA AA AA AA AA AA").begin()));
    EXPECT_TRUE(
        std::equal(m.bytes.begin() + 308, m.bytes.begin() + 314, hex("50 2E 00 00 03 AA").begin()));
    EXPECT_EQ(m.bytes[103], 0xAA);
    EXPECT_EQ(m.bytes[168], 0xAA);
    EXPECT_EQ(m.bytes[307], 0xAA);
}

TEST(ChannelBlocks, OnlyOneIsAnOnEnableByteAndOnlyOneASetFlag) {
    MemoryImage m;
    // A const view over m reads its bytes at each call, so every write below is seen by the
    // checks.
    const auto out = outputChannel(std::as_const(m), 0);
    struct Case {
        std::uint8_t byte;
        bool on;
    };
    // Only the byte value 1 reads as on; 0, 2 and 3 all read as off.
    for (const Case c : {Case{1, true}, Case{3, false}, Case{0, false}, Case{2, false}}) {
        SCOPED_TRACE(int(c.byte));
        m.bytes[320 + 20] = c.byte;  // high-pass enable
        m.bytes[320 + 93] = c.byte;  // limiter enable
        m.bytes[320 + 29] = c.byte;  // PEQ bypass, byte 7 of band 0
        m.bytes[320 + 148] = c.byte; // dynamic EQ bypass
        EXPECT_EQ(out.filterEnabled(CrossoverFilter::HighPass), c.on);
        EXPECT_EQ(out.limiterEnabled(), c.on);
        EXPECT_EQ(out.eqBypass(), c.on);
        EXPECT_EQ(out.dynEqBypass(), c.on);
    }
}

TEST(ChannelBlocks, PresetLockedUnlessMarkerIs64) {
    MemoryImage m;
    const auto out = outputChannel(std::as_const(m), 1);
    for (const std::uint8_t marker : {0, 1, 63, 65, 255}) {
        // Byte 147 of output block 1 is the preset lock marker; any value other than 64 reads as
        // locked.
        m.bytes[320 + 150 + 147] = marker;
        EXPECT_TRUE(out.presetLocked()) << int(marker);
    }
    m.bytes[320 + 150 + 147] = 64;
    EXPECT_FALSE(out.presetLocked());
}

TEST(ChannelBlocks, CopyingBandZeroCarriesThePeqBypass) {
    MemoryImage from;
    MemoryImage to;
    outputChannel(from, 0).setEqBypass(true);
    const auto src = outputChannel(std::as_const(from), 0).band(0).bytes();
    // Copying all eight bytes of band 0 carries byte 7, so the bypass moves along with the band.
    std::copy(src.begin(), src.end(), inputEq(to, 2).band(0).bytes().begin());
    EXPECT_TRUE(inputEq(std::as_const(to), 2).bypass());
}

} // namespace
} // namespace amp
