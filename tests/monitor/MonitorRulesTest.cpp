/*
 * Checks the monitor's display and command rules against fixed inputs and expected values, mostly
 * in table-driven loops. Covered: routing crosspoints kept as bits of a 32-bit word and sent in
 * the input-levels frame, meter and limiter looks by level, mixer layout by model, system-info
 * texts, and label or preset-name writes that fill a MemoryImage record and a CommandFrame
 * together. frameBytes cuts frame slices for byte-exact comparisons.
 */
#include "HexBytes.h"
#include "InfoRules.h"
#include "MixerRules.h"
#include "ParameterChange.h"

#include <gtest/gtest.h>
#include <vector>

namespace amp {
namespace {

using test::hex;

// Copies the half-open range [from, to) of the frame's bytes, so `to` must not pass the frame's
// size.
std::vector<std::uint8_t> frameBytes(const CommandFrame& f, std::size_t from, std::size_t to) {
    return {f.bytes.begin() + static_cast<std::ptrdiff_t>(from),
            f.bytes.begin() + static_cast<std::ptrdiff_t>(to)};
}

TEST(Routing, DefaultCrosspointsAndAClick) {
    std::vector<int> lit;
    for (int n = 0; n < kCrosspoints; ++n)
        if (crosspointSet(MemoryImage::kDefaultRouting, n)) lit.push_back(n);
    // The default word lights one crosspoint per input. The cases fit n = input*4 + output, so
    // C->4 is 2*4+3 = 11.
    EXPECT_EQ(lit, (std::vector<int>{0, 5, 10, 15})); // A->1, B->2, C->3, D->4

    // C -> 4 is crosspoint 11; the frame carries the word as stored.
    MemoryImage record;
    record.setRouting(MemoryImage::kDefaultRouting);
    record.setRouting(toggledRouting(record.routing(), 11));
    // Default 0x8421 (bits 0, 5, 10, 15) plus bit 11 (0x0800) gives 0x8C21.
    EXPECT_EQ(record.routing(), 0x8C21u);
    CommandFrame frame;
    buildSetInputLevels(frame, record);
    // Bytes 5..8 carry the word low byte first: 0x8C21 becomes 21 8C 00 00.
    EXPECT_EQ(frameBytes(frame, 5, 9), hex("21 8C 00 00"));
}

TEST(Routing, ToggleTable) {
    struct Case {
        std::uint32_t before;
        int n;
        std::uint32_t after;
    };
    // Toggling flips bit n, clears bits 24..31 and keeps bits 16..23. For example, 0xFFFFFFFF with
    // n = 3 becomes 0x00FFFFF7.
    const Case cases[] = {
        {0x00008421, 0, 0x00008420},  // off again
        {0xAB008421, 1, 0x00008423},  // bits 24..31 go on the first click
        {0x00FF0000, 15, 0x00FF8000}, // bits 16..23 stay
        {0xFFFFFFFF, 3, 0x00FFFFF7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toggledRouting(c.before, c.n), c.after) << std::hex << c.before << " " << c.n;
    EXPECT_EQ(crosspointInput(0), 'A');
    EXPECT_EQ(crosspointInput(11), 'C');
    EXPECT_EQ(crosspointOffset(11), (BoxPoint{50, 90}));
}

TEST(Meters, TextsAndColours) {
    struct Case {
        float level;
        int value;
        const char* text;
        std::uint32_t colour;
    };
    // In these cases the value is level+22 rounded up: -78.9 gives -56 and -8.5 gives 14. Levels
    // at or below -79 show dashes. Values up to 14 are lime, 15..19 orange and 20 or more red.
    const Case cases[] = {
        {-79.0f, -57, "---,-dBu", colour::Lime},  {-78.9f, -56, "-56,0dBu", colour::Lime},
        {-120.0f, -98, "---,-dBu", colour::Lime}, {-30.5f, -8, "-8,0dBu", colour::Lime},
        {-22.0f, 0, "0,0dBu", colour::Lime},      {-8.5f, 14, "14,0dBu", colour::Lime},
        {-7.0f, 15, "15,0dBu", colour::Orange},   {-3.5f, 19, "19,0dBu", colour::Orange},
        {-2.0f, 20, "20,0dBu", colour::Red},      {10.0f, 32, "32,0dBu", colour::Red},
    };
    for (const Case& c : cases) {
        const MeterLook look = meterLook(c.level, ',');
        EXPECT_EQ(look.value, c.value) << c.level;
        EXPECT_EQ(look.text, c.text) << c.level;
        EXPECT_EQ(look.colour, c.colour) << c.level;
    }
    // The second argument is the decimal separator used in the text.
    EXPECT_EQ(meterLook(-8.0f, '.').text, "14.0dBu");
}

TEST(Meters, LimiterBarsAndLights) {
    struct Case {
        float reduction;
        double x, width;
        bool lit;
    };
    // Width is 6.8 per dB, capped at 136 at 20 dB, and x = 610 - width. So 10 dB gives 68 wide at
    // 542. The light turns on from 2 dB, while 1.9 stays off.
    const Case cases[] = {
        {25.0f, 474.0, 136.0, true},
        {20.0f, 474.0, 136.0, true},
        {10.0f, 542.0, 68.0, true},
        {1.9f, 610.0 - 6.8 * 1.9f, 6.8 * 1.9f, false},
        {2.0f, 596.4, 13.6, true},
        {0.0f, 610.0, 0.0, false},
        {-5.0f, 610.0, 0.0, false}, // never a negative width
        {std::numeric_limits<float>::quiet_NaN(), 610.0, 0.0, false},
    };
    for (const Case& c : cases) {
        const LimiterBar bar = limiterBar(c.reduction);
        EXPECT_NEAR(bar.x, c.x, 1e-9) << c.reduction;
        EXPECT_NEAR(bar.width, c.width, 1e-9) << c.reduction;
        EXPECT_EQ(limiterLight(c.reduction), c.lit ? kLimiterOn : kLightOff) << c.reduction;
    }
}

TEST(Mixer, LayoutByModel) {
    // Model 0 is taller than models 1 and 2.
    EXPECT_EQ(mixerHeight(0), 250);
    EXPECT_EQ(mixerHeight(1), 190);
    EXPECT_EQ(mixerHeight(2), 190);
    EXPECT_TRUE(mixerChannelShown(0, 3));
    EXPECT_TRUE(mixerChannelShown(2, 1));
    EXPECT_FALSE(mixerChannelShown(1, 2));
}

TEST(SystemInfo, TextsBeforeAndAfterTheIdentityReport) {
    AmpSlot slot = AmpSlot::defaults(2, "2.2");
    // Before the identity report, placeholders fill the date and revisions.
    SystemTexts texts = systemTexts(slot);
    EXPECT_EQ(texts.date, "--/--/----");
    EXPECT_EQ(texts.auxPsu, "Rev --");
    EXPECT_EQ(texts.dsp, "Rev --");
    // After the report, the serial is the last three MAC octets, as the second check shows with
    // 4D.00.07.
    EXPECT_EQ(texts.serial, "00.F1.03");

    slot.macAddress = "0A.53.49.4D.00.07";
    slot.modelIndex = 1;
    slot.manufactureDate = "3/11/2025";
    slot.auxPsuRevision = "1";
    slot.mainPsuRevision = "2";
    slot.amplifierRevision = "3";
    slot.dspRevision = "4";
    texts = systemTexts(slot);
    const std::string text = clipboardText("127.0.0.2", texts);
    // The clipboard text has one CRLF-ended line per field, with the model line taken from
    // modelIndex.
    EXPECT_EQ(text, "IP: 127.0.0.2\r\n"
                    "Model: Quenz DSP\r\n"
                    "Firmware: 2.2\r\n"
                    "MAC: 0A.53.49.4D.00.07\r\n"
                    "Serial: 4D.00.07\r\n"
                    "Manufactured: 3/11/2025\r\n"
                    "AUX PSU: Rev 1\r\n"
                    "MAIN PSU: Rev 2\r\n"
                    "AMPLIFIER: Rev 3\r\n"
                    "DSP: Rev 4\r\n");
}

TEST(SystemInfo, LabelsAndPresetNamesInRecordAndFrame) {
    MemoryImage record;
    record.bytes.fill(0xCC);
    CommandFrame frame;
    frame.bytes.fill(0xEE);

    // 20 characters: the first 16 bytes, no terminator, the next label untouched.
    applyOutputLabel(record, frame, 1, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(frameBytes(frame, 0, 21),
              hex("04 00 2B 01 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 EE"));
    EXPECT_EQ(record.label(1), "ABCDEFGHIJKLMNOP");
    // Byte 952 lies past label 1's field and must stay unwritten.
    EXPECT_EQ(record.bytes[952], 0xCC);

    // A short name with a character beyond ASCII: 8-bit text, zero-terminated; the frame's
    // field is zero-filled, the record keeps the bytes after the terminator.
    applyPresetName(record, frame, 3, "Bühne");
    EXPECT_EQ(frameBytes(frame, 0, 21),
              hex("04 00 1D 03 42 FC 68 6E 65 00 00 00 00 00 00 00 00 00 00 00 EE"));
    EXPECT_EQ(record.bytes[900], 'B');
    EXPECT_EQ(record.bytes[901], 0xFC);
    // In the record only the name and one zero byte are written, at 900..905.
    EXPECT_EQ(record.bytes[905], 0);
    EXPECT_EQ(record.bytes[906], 0xCC);
    EXPECT_EQ(record.bytes[916], 0xCC); // the preset lock marker after the name

    // Any nonzero lock value clears to 0, and 0 sets 64.
    EXPECT_EQ(toggledPresetLock(1), 0);
    EXPECT_EQ(toggledPresetLock(0), 64);
    EXPECT_EQ(toggledPresetLock(64), 0);
}

} // namespace
} // namespace amp
