/*
 * Tests that each parameter-change builder copies the right bytes of a memory record into a
 * 64-byte command frame, after a fixed header, the channel and any selector, and writes nothing
 * past them. A sample record with distinctive bytes at known offsets is built once. Every case
 * starts from a frame full of 0xEE and compares all 64 bytes. A last test shows which band's byte
 * supplies the EQ bypass.
 */
#include "ParameterChange.h"

#include "HexBytes.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>

namespace amp {
namespace {

using test::hex;

// A record with distinctive bytes, poked at their record offsets by hand.
MemoryImage sampleRecord() {
    MemoryImage m;
    // Copies the parsed bytes to an absolute record offset. The offsets are the record layout's
    // own: input levels at 984, input 1's EQ at 104, its delay at 302, and output 2's block at
    // 620.
    auto poke = [&m](std::size_t at, std::string_view bytes) {
        const auto b = hex(bytes);
        std::copy(b.begin(), b.end(), m.bytes.begin() + static_cast<std::ptrdiff_t>(at));
    };
    poke(2, "21 43 00 80");               // routing word
    poke(6, "01");                        // earth lift
    poke(984, "44 FD FB FF 00 00 88 FF"); // input levels -700, -5, 0, -120
    // Input 1: band 0 bypass set, band 7 = +15.0 dB, 24000 Hz, Q 0.01, all-pass.
    poke(104 + 7, "01");
    // Band 7 sits 56 bytes (7 x 8) into input 1's EQ. Its eighth byte, 55, does not appear in the
    // SetInputEqBand frame.
    poke(104 + 56, "96 00 C0 5D 01 00 08 55");
    poke(302, "50 2E 00 00 03 55"); // delay 11856, flag 3, spare
    // Output 2 (block at 620).
    poke(620, "A0 05 00 00 03 77 | 85 FF 01 77"); // delay 1440, flag, spare, level -12.3, inverted
    poke(630, "20 4E 02 04 01 77 | 50 00 01 03 03 77");    // low-pass, high-pass
    poke(642 + 7, "01");                                   // PEQ bypass
    poke(642 + 24, "DD FF D2 04 8D 00 01 77");             // band 3
    poke(706, "0E FC 01 00 10 27 77 03");                  // limiter
    poke(714 + 12, "78 00 44 FD 0A 00 0E FC E8 03 D0 07"); // dynamic EQ band 1
    poke(766, "04 77 01");                                 // impedance, lock, dyn bypass
    return m;
}

// build fills the frame from the record; expected holds only the frame's defined prefix in hex,
// which the test pads to 64 bytes before comparing.
struct FrameCase {
    const char* name;
    std::function<void(CommandFrame&, const MemoryImage&)> build;
    const char* expected; // the defined bytes; every later byte keeps what the buffer held
};

TEST(ParameterChange, FramesCarryTheRecordBytesAndLeaveTheRestOfTheBuffer) {
    // Every frame opens with 04 00 07, a command code and the channel. The cases also show the
    // selectors: 00 high-pass and 01 low-pass for the crossover, and 00 threshold, 05 attack and
    // 06 release for the limiter.
    const FrameCase cases[] = {
        {"SetInputLevels", [](CommandFrame& f, const MemoryImage& m) { buildSetInputLevels(f, m); },
         "04 00 07 01 00 | 21 43 00 80 | 44 FD FB FF 00 00 88 FF"},
        {"SetOutputEqBand",
         [](CommandFrame& f, const MemoryImage& m) { buildSetOutputEqBand(f, m, 2, 3); },
         "04 00 07 04 02 | 03 DD FF D2 04 8D 00 01 | 01"},
        {"SetOutputDelay",
         [](CommandFrame& f, const MemoryImage& m) { buildSetOutputDelay(f, m, 2); },
         "04 00 07 05 02 | A0 05 00 00 03"},
        {"SetCrossover high-pass",
         [](CommandFrame& f, const MemoryImage& m) {
             buildSetCrossover(f, m, 2, CrossoverFilter::HighPass);
         },
         "04 00 07 06 02 | 00 50 00 01 03 03"},
        {"SetCrossover low-pass",
         [](CommandFrame& f, const MemoryImage& m) {
             buildSetCrossover(f, m, 2, CrossoverFilter::LowPass);
         },
         "04 00 07 06 02 | 01 20 4E 02 04 01"},
        {"SetLimiter threshold",
         [](CommandFrame& f, const MemoryImage& m) {
             buildSetLimiter(f, m, 2, LimiterValue::Threshold);
         },
         "04 00 07 07 02 | 00 0E FC 03"},
        {"SetLimiter attack",
         [](CommandFrame& f, const MemoryImage& m) {
             buildSetLimiter(f, m, 2, LimiterValue::Attack);
         },
         "04 00 07 07 02 | 05 01 00 03"},
        {"SetLimiter release",
         [](CommandFrame& f, const MemoryImage& m) {
             buildSetLimiter(f, m, 2, LimiterValue::Release);
         },
         "04 00 07 07 02 | 06 10 27 03"},
        {"SetOutputLevel",
         [](CommandFrame& f, const MemoryImage& m) { buildSetOutputLevel(f, m, 2); },
         "04 00 07 08 02 | 85 FF 01 01"},
        {"SetEarth", [](CommandFrame& f, const MemoryImage& m) { buildSetEarth(f, m); },
         "04 00 07 09 01"},
        {"SetPowerPeakLimiter",
         [](CommandFrame& f, const MemoryImage&) {
             // The power limiters take their value as an argument instead of reading the record,
             // so the record goes unused. The value is written little-endian: 10 becomes 0A 00,
             // and -150 becomes 6A FF.
             buildSetPowerPeakLimiter(f, LimiterValue::Attack, 10);
         },
         "04 00 07 0A 00 | 05 0A 00"},
        {"SetDynEqBypass",
         [](CommandFrame& f, const MemoryImage& m) { buildSetDynEqBypass(f, m, 2); },
         "04 00 07 0D 02 | 01"},
        {"SetInputEqBand",
         [](CommandFrame& f, const MemoryImage& m) { buildSetInputEqBand(f, m, 1, 7); },
         "04 00 07 0E 01 | 07 96 00 C0 5D 01 00 08 | 01"},
        {"SetDynEqBand",
         [](CommandFrame& f, const MemoryImage& m) { buildSetDynEqBand(f, m, 2, 1); },
         "04 00 07 0F 02 | 01 78 00 44 FD 0A 00 0E FC E8 03 D0 07"},
        {"SetImpedance", [](CommandFrame& f, const MemoryImage& m) { buildSetImpedance(f, m, 2); },
         "04 00 07 10 02 | 04"},
        {"SetInputDelay",
         [](CommandFrame& f, const MemoryImage& m) { buildSetInputDelay(f, m, 1); },
         "04 00 07 11 01 | 50 2E 00 00 03"},
        {"SetPowerRmsLimiter",
         [](CommandFrame& f, const MemoryImage&) {
             buildSetPowerRmsLimiter(f, LimiterValue::Threshold, -150);
         },
         "04 00 07 12 00 | 00 6A FF"},
    };
    const MemoryImage record = sampleRecord();
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        CommandFrame frame;
        // 0xEE stands for an earlier command's bytes. Padding expected with the same value means
        // any byte the builder writes beyond its prefix shows as a mismatch.
        frame.bytes.fill(0xEE); // left over from an earlier command
        c.build(frame, record);
        std::array<std::uint8_t, 64> expected;
        expected.fill(0xEE);
        const auto defined = hex(c.expected);
        std::copy(defined.begin(), defined.end(), expected.begin());
        EXPECT_EQ(frame.bytes, expected);
    }
}

// The PEQ bypass rides in every band message of the channel, read from band 0.
TEST(ParameterChange, EveryBandMessageCarriesTheBypassOfBandZero) {
    MemoryImage m;
    // Output 0's block begins at 320 and its PEQ 22 bytes later. Band 5's byte 7 is set opposite
    // to band 0's each time, so frame byte 13 (5 header bytes, the band index and 7 band bytes)
    // must follow band 0.
    m.bytes[320 + 22 + 7] = 1;         // output 0, band 0 byte 7
    m.bytes[320 + 22 + 5 * 8 + 7] = 0; // band 5's own byte 7 is spare
    CommandFrame frame;
    buildSetOutputEqBand(frame, m, 0, 5);
    EXPECT_EQ(frame.bytes[13], 1);
    m.bytes[320 + 22 + 7] = 0;
    m.bytes[320 + 22 + 5 * 8 + 7] = 1;
    buildSetOutputEqBand(frame, m, 0, 5);
    EXPECT_EQ(frame.bytes[13], 0);
}

} // namespace
} // namespace amp
