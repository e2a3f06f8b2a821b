// The input editor's core: each field with accepted, boundary, refused and unparsable entries,
// the messages that follow, and the test generator's fields and message values.

#include "InputEditorCore.h"

#include "ChannelBlocks.h"
#include "DefaultRecord.h"
#include "HexBytes.h"

#include <gtest/gtest.h>

using namespace amp;
using amp::test::hex;

namespace {

// Every case edits input channel 2.
constexpr int kIn = 2;

// One typed entry and what it should produce: the result, the refresh, the messages and the text
// put back into the field. The stored field holds the hex bytes expected at recordOffset
// afterwards. Every other byte must stay at its default value.
struct InCase {
    const char* name;
    InFieldRef field;
    const char* text;
    EntryResult result;
    std::size_t recordOffset;
    const char* stored; // bytes there afterwards
    const char* restore;
    InRefresh refresh;
    std::vector<ChannelMessage> messages;
    DelayUnit unit = DelayUnit::Milliseconds;
};

// Makes gtest print only the case name when a parameter is reported.
void PrintTo(const InCase& c, std::ostream* os) {
    *os << c.name;
}

using F = InField;
using R = EntryResult;
using P = ParameterCode;
// The level message names channel 0 and index 0 whichever input was edited, so one message stands
// for all the input levels.
const ChannelMessage kLevels{P::SetInputLevels, 0, 0};
// Band 3 of input 2 is at 40 + 128 + 24 = 192. The level is at 984 + 4, two bytes per input. The
// delay is at 296 + 12, six bytes per input, and the cases check its first five bytes.
constexpr std::size_t kBand3 = 40 + 64 * kIn + 8 * 3;
constexpr std::size_t kLevel = 984 + 2 * kIn;
constexpr std::size_t kDelay = 296 + 6 * kIn;

// Refused and unparsable entries leave the default bytes and usually name a restore text. A level
// out of range still sends the level message. An unparsable delay returns no restore text, still
// asks for a full refresh and sends nothing. A decimal frequency is unparsable, not rounded.
const InCase kCases[] = {
    {"gain",
     {F::BandGain, 3},
     "-24",
     R::Stored,
     kBand3,
     "10 FF",
     nullptr,
     InRefresh::Input,
     {{P::SetInputEqBand, kIn, 3}}},
    {"gain_refused",
     {F::BandGain, 3},
     "15.5",
     R::OutOfRange,
     kBand3,
     "00 00",
     "0.0",
     InRefresh::None,
     {}},
    {"gain_top",
     {F::BandGain, 3},
     "15",
     R::Stored,
     kBand3,
     "96 00",
     nullptr,
     InRefresh::Input,
     {{P::SetInputEqBand, kIn, 3}}},
    {"gain_text",
     {F::BandGain, 3},
     "+",
     R::Unparsable,
     kBand3,
     "00 00",
     "0.0",
     InRefresh::None,
     {}},
    {"frequency",
     {F::BandFrequency, 3},
     "24000",
     R::Stored,
     kBand3 + 2,
     "C0 5D",
     nullptr,
     InRefresh::Input,
     {{P::SetInputEqBand, kIn, 3}}},
    {"frequency_decimal",
     {F::BandFrequency, 3},
     "440.5",
     R::Unparsable,
     kBand3 + 2,
     "F4 01",
     "500",
     InRefresh::None,
     {}},
    {"frequency_refused",
     {F::BandFrequency, 3},
     "9",
     R::OutOfRange,
     kBand3 + 2,
     "F4 01",
     "500",
     InRefresh::None,
     {}},
    {"q_top",
     {F::BandQ, 3},
     "20",
     R::Stored,
     kBand3 + 4,
     "D0 07",
     nullptr,
     InRefresh::Input,
     {{P::SetInputEqBand, kIn, 3}}},
    {"q_refused",
     {F::BandQ, 3},
     "20.01",
     R::OutOfRange,
     kBand3 + 4,
     "46 00",
     "0.7",
     InRefresh::None,
     {}},
    {"q_text",
     {F::BandQ, 3},
     "wide",
     R::Unparsable,
     kBand3 + 4,
     "46 00",
     "0.7",
     InRefresh::None,
     {}},
    {"q",
     {F::BandQ, 3},
     "0.01",
     R::Stored,
     kBand3 + 4,
     "01 00",
     nullptr,
     InRefresh::Input,
     {{P::SetInputEqBand, kIn, 3}}},
    {"level_top", {F::Level}, "0", R::Stored, kLevel, "00 00", nullptr, InRefresh::Full, {kLevels}},
    {"level_bottom",
     {F::Level},
     "-70",
     R::Stored,
     kLevel,
     "44 FD",
     nullptr,
     InRefresh::Full,
     {kLevels}},
    {"level_refused_still_sent",
     {F::Level},
     "0.1",
     R::OutOfRange,
     kLevel,
     "00 00",
     "0.0",
     InRefresh::None,
     {kLevels}},
    {"level_below_bottom",
     {F::Level},
     "-70.1",
     R::OutOfRange,
     kLevel,
     "00 00",
     "0.0",
     InRefresh::None,
     {kLevels}},
    {"level_text", {F::Level}, "x", R::Unparsable, kLevel, "00 00", "0.0", InRefresh::None, {}},
    {"delay_ms_limited",
     {F::Delay},
     "300",
     R::Stored,
     kDelay,
     "502E0000 03",
     nullptr,
     InRefresh::Full,
     {{P::SetInputDelay, kIn, 0}}},
    {"delay_samples",
     {F::Delay},
     "500",
     R::Stored,
     kDelay,
     "F4010000 03",
     nullptr,
     InRefresh::Full,
     {{P::SetInputDelay, kIn, 0}},
     DelayUnit::Samples},
    {"delay_text",
     {F::Delay},
     "?",
     R::Unparsable,
     kDelay,
     "00000000 03",
     nullptr,
     InRefresh::Full,
     {}},
};

class InputEntry : public testing::TestWithParam<InCase> {};

TEST_P(InputEntry, StoresAndSaysWhatFollows) {
    const InCase& c = GetParam();
    MemoryImage record = defaultRecord();
    // The context brace holds the record, the channel, the decimal separator and the delay unit.
    // The entry writes straight into record.
    const InReaction r = enterInputField({record, kIn, '.', c.unit}, c.field, c.text);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.refresh, c.refresh);
    EXPECT_EQ(r.messages, c.messages);
    // A null restore in the case means no restore text is expected.
    EXPECT_EQ(r.restoreText, c.restore ? std::optional<std::string>(c.restore) : std::nullopt);
    // The expected record is the default with only the case's bytes overwritten, so any write
    // outside them fails the comparison.
    MemoryImage expected = defaultRecord();
    const auto bytes = hex(c.stored);
    std::copy(bytes.begin(), bytes.end(), expected.bytes.begin() + c.recordOffset);
    EXPECT_EQ(record, expected);
}

// Each test instance is named after its case, which is why the case names use only underscores and
// letters.
INSTANTIATE_TEST_SUITE_P(InputEditor, InputEntry, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InputEditor, DelayShownInTheUnit) {
    MemoryImage record = defaultRecord();
    enterInputField({record, kIn}, {F::Delay}, "300");
    const AmpSlot slot = AmpSlot::defaults(0, "2.2");
    // 300 ms was limited when stored and shows as 247.00 ms. The same delay shows as 11856
    // samples, which is 247 * 48, so the samples view counts 48 per millisecond.
    EXPECT_EQ(inputView(record, kIn, slot, '.', DelayUnit::Milliseconds).delay, "247.00");
    EXPECT_EQ(inputView(record, kIn, slot, '.', DelayUnit::Samples).delay, "11856");
    const InputView v = inputView(record, kIn, slot, '.', DelayUnit::Milliseconds);
    EXPECT_TRUE(v.caption.ends_with(" > INPUT")) << v.caption;
    EXPECT_TRUE(v.caption.starts_with("Model: ")) << v.caption;
    // A two-channel model hides INPUT C and D.
    EXPECT_TRUE(v.fourChannels);
    AmpSlot quenz = slot;
    quenz.modelIndex = 1;
    // Model index 1 is a two-channel model, so fourChannels is false and INPUT C and D are hidden.
    EXPECT_FALSE(inputView(record, kIn, quenz, '.', DelayUnit::Milliseconds).fourChannels);
}

TEST(InputEditor, BypassSendsAllBandsAndTypeNeedsAnItem) {
    MemoryImage record = defaultRecord();
    // Switching the bypass returns one message for each of the eight bands, ending with band 7.
    const InReaction r = clickInputEqBypass({record, kIn}, true);
    EXPECT_TRUE(inputEq(record, kIn).bypass());
    ASSERT_EQ(r.messages.size(), 8u);
    EXPECT_EQ(r.messages[7], (ChannelMessage{P::SetInputEqBand, kIn, 7}));
    const MemoryImage before = record;
    // Type 9 is not an item in the list: nothing is stored and no message is returned. Type 2 is
    // accepted, stored and sent.
    EXPECT_TRUE(chooseInputBandType({record, kIn}, 1, 9).messages.empty());
    EXPECT_EQ(record, before);
    EXPECT_EQ(chooseInputBandType({record, kIn}, 1, 2).messages.size(), 1u);
    EXPECT_EQ(inputEq(record, kIn).band(1).type(), 2);
}

TEST(TestGenerator, FieldsAndMessageValues) {
    // Level: -120.0 ... -20.0.
    EXPECT_EQ(enterGeneratorLevel("-30", '.'), (GeneratorEntry{"-30", true}));
    EXPECT_EQ(enterGeneratorLevel("-10", '.'), (GeneratorEntry{"-100.0", true}));
    EXPECT_EQ(enterGeneratorLevel("loud", '.'), (GeneratorEntry{"-100.0", false}));
    // Sine: 10 ... 24000 Hz; decimals are whole hertz.
    EXPECT_EQ(enterGeneratorSine("440", '.'), (GeneratorEntry{"440", true}));
    // A decimal sine is cut to whole hertz, so 440.7 becomes 440. A sine out of range, such as 9,
    // is replaced by "1000".
    EXPECT_EQ(enterGeneratorSine("440.7", '.'), (GeneratorEntry{"440", true}));
    EXPECT_EQ(enterGeneratorSine("9", '.'), (GeneratorEntry{"1000", true}));
    EXPECT_EQ(enterGeneratorSine("hz", '.'), (GeneratorEntry{"1000", false}));

    // The settings hold the level in tenths, so "-100.0" becomes -1000. With ',' as the separator,
    // "-20,5" reads as -205.
    EXPECT_EQ(testGeneratorSettings(true, 2, "440", "-100.0", '.'),
              (TestGeneratorSettings{true, 2, 440, -1000}));
    EXPECT_EQ(testGeneratorSettings(false, 0, "1000", "-20.0", '.'),
              (TestGeneratorSettings{false, 0, 1000, -200}));
    EXPECT_EQ(testGeneratorSettings(false, 0, "1000", "-20,5", ','),
              (TestGeneratorSettings{false, 0, 1000, -205}));
    // Unlike the sine field, these settings refuse a decimal sine and return nothing.
    EXPECT_EQ(testGeneratorSettings(true, 2, "440.5", "-20.0", '.'), std::nullopt);
    EXPECT_EQ(testGeneratorSettings(true, 2, "440", "x", '.'), std::nullopt);
    // Typed without Enter and sent with the switch: out of range goes out as Enter makes it
    // (never louder than -20 dB, never a sine that is only the low bits of the number typed).
    struct Typed {
        std::string sine, level;
        TestGeneratorSettings sent;
    };
    // A typed level that is out of range goes out as -1000, and a typed sine that is out of range
    // goes out as 1000. Both ends of each range, 10 and 24000 Hz and -120 and -20 dB, pass
    // unchanged.
    const Typed typed[] = {
        {"440", "-10", {true, 2, 440, -1000}}, // louder than the generator may play
        {"440", "6", {true, 2, 440, -1000}},   // louder still
        {"440", "-120.5", {true, 2, 440, -1000}},
        {"70000", "-30", {true, 2, 1000, -300}}, // 70000 & 0xFFFF would be 4464 Hz
        {"9", "-30", {true, 2, 1000, -300}},
        {"-440", "-30", {true, 2, 1000, -300}},
        {"24000", "-20", {true, 2, 24000, -200}}, // the ends are in range
        {"10", "-120", {true, 2, 10, -1200}},
    };
    for (const Typed& t : typed)
        EXPECT_EQ(testGeneratorSettings(true, 2, t.sine, t.level, '.'), t.sent)
            << t.sine << " Hz, " << t.level << " dB";
}

// The fields show the settings the main window holds; sending reads them back, so what the
// fields show must read back as exactly those settings, whatever the separator.
TEST(TestGenerator, FieldsShowTheSettingsAndReadBackUnchanged) {
    struct Case {
        TestGeneratorSettings settings;
        char separator;
        std::string sine, level;
    };
    // The sine shows as whole hertz. The level shows with one decimal and the given separator. The
    // default settings read "1000" and "-120.0".
    const Case cases[] = {
        {{}, '.', "1000", "-120.0"}, // what every run starts with
        {{true, 2, 440, -355}, ',', "440", "-35,5"},
        {{false, 1, 24000, -200}, '.', "24000", "-20.0"},
        {{true, 0, 10, -1195}, '.', "10", "-119.5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(generatorSineText(c.settings), c.sine);
        EXPECT_EQ(generatorLevelText(c.settings, c.separator), c.level);
        EXPECT_EQ(
            testGeneratorSettings(c.settings.on, c.settings.signal, c.sine, c.level, c.separator),
            c.settings);
    }
    // Every level the generator may play survives its text.
    for (int tenths = -1200; tenths <= -200; ++tenths) {
        const TestGeneratorSettings s{false, 0, 1000, static_cast<std::int16_t>(tenths)};
        const auto back = testGeneratorSettings(false, 0, "1000", generatorLevelText(s, ','), ',');
        ASSERT_TRUE(back.has_value()) << tenths;
        ASSERT_EQ(back->levelTenths, tenths);
    }
}

} // namespace
