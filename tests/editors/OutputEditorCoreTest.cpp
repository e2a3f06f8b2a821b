// The output editor's core: every number field with accepted, boundary, refused and unparsable
// entries (the bytes stored and the messages that follow), the switches and selectors, the
// texts of a refresh and the power estimate.

#include "OutputEditorCore.h"

#include "DefaultRecord.h"
#include "HexBytes.h"

#include <gtest/gtest.h>

using namespace amp;
using amp::test::hex;

namespace {

constexpr int kOut = 1; // every case edits output 1, so a wrong channel shows
// Byte index where output 1's block starts in the record: the output area's start plus one block
// size. Every blockOffset in the tables below is added to it.
constexpr std::size_t kBlock = MemoryImage::kOutput + MemoryImage::kOutputSize * kOut;

// Builds a message naming output kOut; the index defaults to 0 for messages that carry no band or
// limiter value.
ChannelMessage msg(ParameterCode code, int index = 0) {
    return {code, kOut, index};
}
// Shared by the level entries and the polarity click, which also answers with the level message.
const ChannelMessage kLevelMsg = msg(ParameterCode::SetOutputLevel);

// One typed entry and everything expected from it: the result, the bytes left at one block offset,
// the text put back into the field and the messages to send.
struct EntryCase {
    const char* name;
    OutFieldRef field;
    const char* text;
    EntryResult result;
    std::size_t blockOffset; // where the stored bytes lie in the block
    const char* stored;      // the bytes there afterwards (hex); refused entries keep defaults
    const char* restore;     // nullptr: the field is not put back by the core
    std::vector<ChannelMessage> messages;
    // Only the delay field reads the unit; every case but one keeps milliseconds.
    DelayUnit unit = DelayUnit::Milliseconds;
};

using F = OutField;
using R = EntryResult;
using P = ParameterCode;
// A limiter message's index tells which of its values it carries, so these enum values are passed
// as message indices.
constexpr int kThr = static_cast<int>(LimiterValue::Threshold);
constexpr int kAtt = static_cast<int>(LimiterValue::Attack);
constexpr int kRel = static_cast<int>(LimiterValue::Release);

// Numbers are stored little-endian in tenths (level, gain, thresholds, attack, release),
// hundredths (Q) or whole hertz. For example, level "-70" gives -700, which is 0xFD44, stored as
// 44 FD. Threshold "-80" gives (-80 - 21) × 10 = -1010 = 0xFC0E. The default threshold 9E FF (-98)
// reads back as 11.2 dBu. An EQ band holds gain at +0, frequency at +2, Q at +4 and type at +6. A
// dynamic band holds high level at +0, low level at +2, high threshold at +4, low threshold at +6,
// frequency at +8 and Q at +10. For example, band 2's frequency lies at 94 + 24 + 8 = 126.
const EntryCase kEntries[] = {
    // Level: -70.0 ... +12.0; a refused level still sends the unchanged value.
    {"level_12", {F::Level}, "12", R::Stored, 6, "78 00", nullptr, {kLevelMsg}},
    {"level_truncates", {F::Level}, "11.97", R::Stored, 6, "77 00", nullptr, {kLevelMsg}},
    {"level_low_end", {F::Level}, "-70", R::Stored, 6, "44 FD", nullptr, {kLevelMsg}},
    {"level_too_high", {F::Level}, "12.1", R::OutOfRange, 6, "00 00", "0.0", {kLevelMsg}},
    {"level_text", {F::Level}, "loud", R::Unparsable, 6, "00 00", "0.0", {}},
    {"level_other_separator", {F::Level}, "1,5", R::Unparsable, 6, "00 00", "0.0", {}},
    // Limiter threshold in dBu, stored as tenths of (dBu - 21).
    {"threshold_low_end",
     {F::Threshold},
     "-80",
     R::Stored,
     86,
     "0E FC",
     nullptr,
     {msg(P::SetLimiter, kThr)}},
    {"threshold_high_end",
     {F::Threshold},
     "22",
     R::Stored,
     86,
     "0A 00",
     nullptr,
     {msg(P::SetLimiter, kThr)}},
    {"threshold_too_high", {F::Threshold}, "22.1", R::OutOfRange, 86, "9E FF", "11.2", {}},
    {"threshold_text", {F::Threshold}, "-", R::Unparsable, 86, "9E FF", "11.2", {}},
    // Attack 0.1 ... 100.0 ms; after a parse error it is put back with two decimals.
    {"attack_low_end",
     {F::Attack},
     "0.1",
     R::Stored,
     88,
     "01 00",
     nullptr,
     {msg(P::SetLimiter, kAtt)}},
    {"attack_high_end",
     {F::Attack},
     "100",
     R::Stored,
     88,
     "E8 03",
     nullptr,
     {msg(P::SetLimiter, kAtt)}},
    {"attack_too_short", {F::Attack}, "0.05", R::OutOfRange, 88, "2C 01", "30.0", {}},
    {"attack_text", {F::Attack}, "fast", R::Unparsable, 88, "2C 01", "30.00", {}},
    // Release 1.0 ... 1000 ms.
    {"release_high_end",
     {F::Release},
     "1000",
     R::Stored,
     90,
     "10 27",
     nullptr,
     {msg(P::SetLimiter, kRel)}},
    {"release_too_short", {F::Release}, "0.9", R::OutOfRange, 90, "B8 0B", "300.0", {}},
    // Crossover frequencies: integers 10 ... 24000, checked on the number as typed.
    {"hp_high_end",
     {F::HighPassFrequency},
     "24000",
     R::Stored,
     16,
     "C0 5D",
     nullptr,
     {msg(P::SetCrossover, 0)}},
    {"hp_low_end",
     {F::HighPassFrequency},
     "10",
     R::Stored,
     16,
     "0A 00",
     nullptr,
     {msg(P::SetCrossover, 0)}},
    {"hp_too_high", {F::HighPassFrequency}, "24001", R::OutOfRange, 16, "14 00", "20", {}},
    {"hp_not_wrapped", {F::HighPassFrequency}, "65546", R::OutOfRange, 16, "14 00", "20", {}},
    {"hp_decimal", {F::HighPassFrequency}, "99.5", R::Unparsable, 16, "14 00", "20", {}},
    {"lp_1000",
     {F::LowPassFrequency},
     "1000",
     R::Stored,
     10,
     "E8 03",
     nullptr,
     {msg(P::SetCrossover, 1)}},
    // Equaliser bands: band b lies at 22 + 8 b.
    {"gain_high_end",
     {F::BandGain, 3},
     "15",
     R::Stored,
     46,
     "96 00",
     nullptr,
     {msg(P::SetOutputEqBand, 3)}},
    {"gain_low_end",
     {F::BandGain, 3},
     "-24",
     R::Stored,
     46,
     "10 FF",
     nullptr,
     {msg(P::SetOutputEqBand, 3)}},
    {"gain_too_high", {F::BandGain, 3}, "15.1", R::OutOfRange, 46, "00 00", "0.0", {}},
    {"gain_text", {F::BandGain, 3}, "x", R::Unparsable, 46, "00 00", "0.0", {}},
    {"band_frequency",
     {F::BandFrequency, 7},
     "24000",
     R::Stored,
     80,
     "C0 5D",
     nullptr,
     {msg(P::SetOutputEqBand, 7)}},
    {"band_frequency_low", {F::BandFrequency, 7}, "9", R::OutOfRange, 80, "40 1F", "8000", {}},
    {"q_without_lost_unit",
     {F::BandQ, 0},
     "0.29",
     R::Stored,
     26,
     "1D 00",
     nullptr,
     {msg(P::SetOutputEqBand, 0)}},
    {"q_high_end",
     {F::BandQ, 0},
     "20",
     R::Stored,
     26,
     "D0 07",
     nullptr,
     {msg(P::SetOutputEqBand, 0)}},
    {"q_too_small", {F::BandQ, 0}, "0.009", R::OutOfRange, 26, "46 00", "0.7", {}},
    // Delay: any number, limited to 0 ... 1440 samples; a bad text is put back by the refresh.
    {"delay_ms", {F::Delay}, "10", R::Stored, 0, "E0 01 00 00", nullptr, {msg(P::SetOutputDelay)}},
    {"delay_beyond_max",
     {F::Delay},
     "31",
     R::Stored,
     0,
     "A0 05 00 00",
     nullptr,
     {msg(P::SetOutputDelay)}},
    {"delay_negative_samples",
     {F::Delay},
     "-1",
     R::Stored,
     0,
     "A0 05 00 00",
     nullptr,
     {msg(P::SetOutputDelay)},
     DelayUnit::Samples},
    {"delay_text", {F::Delay}, "soon", R::Unparsable, 0, "00 00 00 00", nullptr, {}},
    // Dynamic EQ band d lies at 94 + 12 d: levels, thresholds, frequency, Q.
    {"dyn_frequency",
     {F::DynFrequency, 2},
     "100",
     R::Stored,
     126,
     "64 00",
     nullptr,
     {msg(P::SetDynEqBand, 2)}},
    {"dyn_frequency_not_wrapped",
     {F::DynFrequency, 2},
     "65546",
     R::OutOfRange,
     126,
     "A0 0F",
     "4000",
     {}},
    {"dyn_q_low_end",
     {F::DynQ, 1},
     "0.01",
     R::Stored,
     116,
     "01 00",
     nullptr,
     {msg(P::SetDynEqBand, 1)}},
    {"dyn_q_too_high", {F::DynQ, 1}, "20.5", R::OutOfRange, 116, "F4 01", "5.0", {}},
    {"dyn_hi_thr_low_end",
     {F::DynHighThreshold, 0},
     "-80",
     R::Stored,
     98,
     "0E FC",
     nullptr,
     {msg(P::SetDynEqBand, 0)}},
    {"dyn_hi_thr_refused_sends",
     {F::DynHighThreshold, 0},
     "22.1",
     R::OutOfRange,
     98,
     "0A 00",
     "22.0",
     {msg(P::SetDynEqBand, 0)}},
    {"dyn_hi_thr_text", {F::DynHighThreshold, 0}, "hot", R::Unparsable, 98, "0A 00", "22.0", {}},
    {"dyn_lo_thr_low_end",
     {F::DynLowThreshold, 2},
     "-80",
     R::Stored,
     124,
     "0E FC",
     nullptr,
     {msg(P::SetDynEqBand, 2)}},
    {"dyn_lo_thr_refused_sends",
     {F::DynLowThreshold, 2},
     "22.1",
     R::OutOfRange,
     124,
     "0A 00",
     "22.0",
     {msg(P::SetDynEqBand, 2)}},
    {"dyn_hi_level",
     {F::DynHighLevel, 1},
     "12",
     R::Stored,
     106,
     "78 00",
     nullptr,
     {msg(P::SetDynEqBand, 1)}},
    {"dyn_hi_level_refused_sends",
     {F::DynHighLevel, 1},
     "-70.1",
     R::OutOfRange,
     106,
     "00 00",
     "0.0",
     {msg(P::SetDynEqBand, 1)}},
    {"dyn_lo_level",
     {F::DynLowLevel, 2},
     "-70",
     R::Stored,
     120,
     "44 FD",
     nullptr,
     {msg(P::SetDynEqBand, 2)}},
};

// Googletest finds this overload for the parameter type, so a failing case is reported by its
// name.
void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.name;
}

class Entry : public testing::TestWithParam<EntryCase> {};

TEST_P(Entry, StoresAndSaysWhatFollows) {
    const EntryCase& c = GetParam();
    MemoryImage record = defaultRecord();
    // The context passes '.' as the decimal separator, so "1,5" cannot parse here, and it passes
    // the case's delay unit.
    const OutReaction r = enterField({record, kOut, '.', c.unit}, c.field, c.text);

    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.messages, c.messages);
    // A null restore in the table means the reaction must hold no restore text at all, not an
    // empty one.
    EXPECT_EQ(r.restoreText, c.restore ? std::optional<std::string>(c.restore) : std::nullopt);
    // A stored value asks for a redraw before the messages go out. The delay field asks for one
    // even when refused or unparsable, because that redraw is what puts its text back.
    const bool refreshes = c.result == R::Stored || c.field.field == F::Delay;
    EXPECT_EQ(r.refresh, refreshes ? OutRefresh::BeforeSending : OutRefresh::None);

    // Only the field's own bytes may differ from the default record.
    MemoryImage expected = defaultRecord();
    // The expected record is the default one with only this field's bytes overwritten, so a write
    // anywhere else, including another channel's block, fails the comparison. For refused entries
    // the table's bytes are the defaults, so the record must stay untouched.
    const auto bytes = hex(c.stored);
    std::copy(bytes.begin(), bytes.end(), expected.bytes.begin() + kBlock + c.blockOffset);
    EXPECT_EQ(record, expected);
}

// Case names become test names, so each must be unique and usable as an identifier.
INSTANTIATE_TEST_SUITE_P(OutputEditor, Entry, testing::ValuesIn(kEntries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutputEditorEntry, TakesTheLocaleSeparator) {
    MemoryImage record = defaultRecord();
    // With ',' as the separator, "1,5" parses as 1.5 and is stored as 15 tenths. The same
    // separator is used when the text is read back.
    const OutReaction r = enterField({record, kOut, ','}, {F::Level}, "1,5");
    EXPECT_EQ(r.result, R::Stored);
    EXPECT_EQ(outputChannel(record, kOut).level(), 15);
    EXPECT_EQ(fieldText(record, kOut, {F::Level}, ',', DelayUnit::Milliseconds), "1,5");
}

// Switches and selectors: the byte changed, the messages, and when the window redraws.
struct ClickCase {
    const char* name;
    // The editor call under test; each lambda in the table binds the extra arguments.
    OutReaction (*act)(const OutContext&);
    std::size_t blockOffset;
    int stored; // -1: the record stays as it was
    OutRefresh refresh;
    std::vector<ChannelMessage> messages;
};

const CrossoverFilter HP = CrossoverFilter::HighPass;
const CrossoverFilter LP = CrossoverFilter::LowPass;

// The PEQ bypass switch touches every band, so it must answer with one message per band, in band
// order.
std::vector<ChannelMessage> allBands() {
    std::vector<ChannelMessage> out;
    for (int i = 0; i < kEqBands; ++i)
        out.push_back(msg(P::SetOutputEqBand, i));
    return out;
}

// Offsets in the crossover area: low pass frequency at 10, type at 12 and switch at 14; high pass
// frequency at 16, slope at 19 and switch at 20. A selector index past the last item (slope 5,
// impedance 5, band type 9) or -1 for no choice leaves the record as it was and asks for no
// message or redraw. Polarity answers with the level message and the limiter switch with the
// threshold message.
const ClickCase kClicks[] = {
    {"polarity_on",
     [](const OutContext& c) { return clickPolarity(c, true); },
     8,
     1,
     OutRefresh::None,
     {kLevelMsg}},
    {"hp_on",
     [](const OutContext& c) { return clickFilterEnable(c, HP, true); },
     20,
     1,
     OutRefresh::AfterSending,
     {msg(P::SetCrossover, 0)}},
    {"lp_off",
     [](const OutContext& c) { return clickFilterEnable(c, LP, false); },
     14,
     3,
     OutRefresh::AfterSending,
     {msg(P::SetCrossover, 1)}},
    {"lp_type_bessel",
     [](const OutContext& c) { return chooseFilterType(c, LP, 2); },
     12,
     2,
     OutRefresh::BeforeSending,
     {msg(P::SetCrossover, 1)}},
    {"hp_slope_48",
     [](const OutContext& c) { return chooseFilterSlope(c, HP, 4); },
     19,
     4,
     OutRefresh::BeforeSending,
     {msg(P::SetCrossover, 0)}},
    {"hp_slope_no_item",
     [](const OutContext& c) { return chooseFilterSlope(c, HP, 5); },
     19,
     -1,
     OutRefresh::None,
     {}},
    {"lp_type_nothing_chosen",
     [](const OutContext& c) { return chooseFilterType(c, LP, -1); },
     12,
     -1,
     OutRefresh::None,
     {}},
    {"limiter_off",
     [](const OutContext& c) { return clickLimiter(c, false); },
     93,
     3,
     OutRefresh::None,
     {msg(P::SetLimiter, kThr)}},
    {"impedance_16",
     [](const OutContext& c) { return chooseImpedance(c, 4); },
     146,
     4,
     OutRefresh::AfterSending,
     {msg(P::SetImpedance)}},
    {"impedance_no_item",
     [](const OutContext& c) { return chooseImpedance(c, 5); },
     146,
     -1,
     OutRefresh::None,
     {}},
    {"band_type_high_pass",
     [](const OutContext& c) { return chooseBandType(c, 2, 5); },
     44,
     5,
     OutRefresh::BeforeSending,
     {msg(P::SetOutputEqBand, 2)}},
    {"band_type_no_item",
     [](const OutContext& c) { return chooseBandType(c, 2, 9); },
     44,
     -1,
     OutRefresh::None,
     {}},
    {"peq_bypass_all_bands", [](const OutContext& c) { return clickEqBypass(c, true); }, 29, 1,
     OutRefresh::BeforeSending, allBands()},
    {"dyn_bypass",
     [](const OutContext& c) { return clickDynEqBypass(c, true); },
     148,
     1,
     OutRefresh::None,
     {msg(P::SetDynEqBypass)}},
};

void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.name;
}

class Click : public testing::TestWithParam<ClickCase> {};

TEST_P(Click, StoresAndSaysWhatFollows) {
    const ClickCase& c = GetParam();
    MemoryImage record = defaultRecord();
    // The context gives no separator or unit; the switches and selectors under test do not take
    // them here.
    const OutReaction r = c.act({record, kOut});
    EXPECT_EQ(r.refresh, c.refresh);
    EXPECT_EQ(r.messages, c.messages);
    MemoryImage expected = defaultRecord();
    // A stored value of -1 leaves the expected record at the defaults, so the click must write
    // nothing.
    if (c.stored >= 0) expected.bytes[kBlock + c.blockOffset] = static_cast<std::uint8_t>(c.stored);
    EXPECT_EQ(record, expected);
}

INSTANTIATE_TEST_SUITE_P(OutputEditor, Click, testing::ValuesIn(kClicks),
                         [](const auto& info) { return std::string(info.param.name); });

// Every message the editor names is built by its builder from the record as it stands.
TEST(OutputEditorMessages, BuildFromTheRecordAtSendingTime) {
    MemoryImage record = defaultRecord();
    const ChannelMessage band = msg(P::SetOutputEqBand, 5);
    // The reaction names the band message only; the frame is built later from whatever the record
    // then holds.
    OutReaction r = enterField({record, kOut}, {F::BandGain, 5}, "6");
    ASSERT_EQ(r.messages, std::vector<ChannelMessage>{band});
    // A later change before the message goes is carried by it.
    enterField({record, kOut}, {F::BandFrequency, 5}, "1234");
    CommandFrame frame;
    buildChannelMessage(frame, record, band);
    EXPECT_EQ(std::vector<std::uint8_t>(frame.bytes.begin(), frame.bytes.begin() + 14),
              hex("04 00 07 04 01 05 3C 00 D2 04 46 00 00 00"));

    // Each message code paired with its dedicated builder; the editor's generic builder must give
    // the identical frame for each.
    const std::pair<ChannelMessage, void (*)(CommandFrame&, const MemoryImage&)> direct[] = {
        {msg(P::SetOutputDelay),
         [](CommandFrame& f, const MemoryImage& m) { buildSetOutputDelay(f, m, kOut); }},
        {msg(P::SetCrossover, 1),
         [](CommandFrame& f, const MemoryImage& m) { buildSetCrossover(f, m, kOut, LP); }},
        {msg(P::SetLimiter, kRel),
         [](CommandFrame& f, const MemoryImage& m) {
             buildSetLimiter(f, m, kOut, LimiterValue::Release);
         }},
        {kLevelMsg, [](CommandFrame& f, const MemoryImage& m) { buildSetOutputLevel(f, m, kOut); }},
        {msg(P::SetDynEqBypass),
         [](CommandFrame& f, const MemoryImage& m) { buildSetDynEqBypass(f, m, kOut); }},
        {msg(P::SetDynEqBand, 2),
         [](CommandFrame& f, const MemoryImage& m) { buildSetDynEqBand(f, m, kOut, 2); }},
        {msg(P::SetImpedance),
         [](CommandFrame& f, const MemoryImage& m) { buildSetImpedance(f, m, kOut); }},
    };
    for (const auto& [m, build] : direct) {
        CommandFrame viaEditor, viaBuilder;
        buildChannelMessage(viaEditor, record, m);
        build(viaBuilder, record);
        // The code is printed on failure so that the disagreeing message can be told apart.
        EXPECT_EQ(viaEditor, viaBuilder) << static_cast<int>(m.code);
    }
}

// The power estimate: threshold as shown plus level, into the shown impedance.
struct PowerCase {
    // The threshold as the field shows it, before parsing.
    const char* threshold;
    // Level in tenths of a dB; 60 adds 6.0 dB to the threshold.
    std::int16_t level;
    // Impedance selector index: index 2 gives half the watts of index 0 (1688 against 3376 for
    // 11.2 dBu).
    std::uint8_t impedance;
    std::uint8_t model;
    std::optional<long long> watts;
    bool red;
};

TEST(OutputEditorPower, Table) {
    // Worked case: 0.0 dBu plus a 6.0 dB level gives 1019 W, about 256 W × 10^0.6. Whether an
    // estimate is over the limit depends on the model: 1688 W is over model 0's 1294 W into 8 Ohm
    // but under model 1's 1878 W. An impedance index with no item or an empty threshold gives no
    // estimate.
    const PowerCase cases[] = {
        {"0.0", 0, 0, 0, 256, false},
        {"11.2", 0, 2, 0, 1688, true},  // Tavik: 1294 W into 8 Ohm
        {"11.2", 0, 2, 1, 1688, false}, // Quenz: 1878 W
        {"11.2", 0, 2, 2, 1688, true},  // Ulmor as Tavik
        {"0.0", 60, 0, 0, 1019, false}, // the level adds to the threshold
        {"22.0", 120, 4, 0, 160861, true},
        {"0.0", 0, 5, 0, std::nullopt, false}, // no such impedance: no estimate, no division
        {"", 0, 0, 0, std::nullopt, false},
    };
    for (const PowerCase& c : cases) {
        const PowerEstimate p = estimatePower(c.threshold, '.', c.level, c.impedance, c.model);
        EXPECT_EQ(p.watts, c.watts) << c.threshold << " " << c.level << " " << int(c.impedance);
        EXPECT_EQ(p.overLimit, c.red) << c.threshold << " " << c.level << " " << int(c.impedance);
    }
    // A corrupt threshold far beyond the range still gives a finite number.
    EXPECT_EQ(estimatePower("3297.7", '.', 32767, 0, 0).watts, 1000000000000LL);
}

AmpSlot tavik() {
    // currentMemory is counted from zero; the caption shows 6 as "07".
    AmpSlot s = AmpSlot::defaults(2, "2.2");
    s.modelIndex = 0;
    s.ipAddress = "127.0.0.4";
    s.deviceName = "Stage left";
    s.currentMemory = 6;
    return s;
}

TEST(OutputEditorView, DefaultRecord) {
    const MemoryImage record = defaultRecord();
    // Context for the default record: output 1 of a model-0 slot, '.' separator and delay shown in
    // milliseconds.
    const OutputView v = outputView(record, kOut, tavik(), '.', DelayUnit::Milliseconds);
    EXPECT_FALSE(v.coverShown);
    EXPECT_TRUE(v.fourChannels);
    EXPECT_EQ(v.caption,
              "Model: Tavik DSP  >  IP: 127.0.0.4  >  Name: Stage left  >  Memory: 07  " +
                  record.name() + " > OUTPUT");
    EXPECT_EQ(v.impedanceIndex, 0);
    EXPECT_EQ(v.delay, "0.00");
    EXPECT_EQ(v.level, "0.0");
    EXPECT_EQ(v.highPass, (FilterView{false, 0, 1, "20"}));
    EXPECT_EQ(v.lowPass, (FilterView{false, 0, 1, "20000"}));
    const char* freqs[] = {"50", "100", "250", "500", "1000", "2000", "4000", "8000"};
    for (int i = 0; i < kEqBands; ++i)
        EXPECT_EQ(v.bands[std::size_t(i)], (BandView{0, "0.0", freqs[i], "0.7", false, true}));
    const char* dynFreqs[] = {"500", "1000", "4000"};
    for (int d = 0; d < kDynEqBands; ++d)
        EXPECT_EQ(v.dynBands[std::size_t(d)],
                  (DynBandView{dynFreqs[d], "5.0", "22.0", "0.0", "22.0", "0.0"}));
    EXPECT_FALSE(v.dynEqBypass);
    EXPECT_TRUE(v.limiterOn);
    EXPECT_EQ(v.threshold, "11.2");
    EXPECT_EQ(v.attack, "30.0");
    EXPECT_EQ(v.release, "300.0");
    EXPECT_EQ(v.power, "3376"); // 11.2 dBu into 4 Ohm: beyond the 2203 W a Tavik delivers
    EXPECT_TRUE(v.thresholdRed);
}

TEST(OutputEditorView, FollowsTheRecord) {
    MemoryImage record = defaultRecord();
    // The setters below change the record itself, as the view built afterwards shows.
    OutputChannelBlock block = outputChannel(record, kOut);
    block.band(1).setType(2); // Low Shelv: gain, no Q
    block.band(2).setType(9); // no such type: an empty selector
    block.band(3).setType(7); // Notch: Q, no gain
    block.setImpedance(9);    // no such impedance: no estimate
    block.setPresetLockMarker(0);
    block.setFilterType(HP, 3);
    block.setFilterSlope(LP, 200);
    block.setEqBypass(true);
    block.setDelay(480);
    AmpSlot quenz = tavik();
    quenz.modelIndex = 1;

    const OutputView v = outputView(record, kOut, quenz, '.', DelayUnit::Meters);
    // Type 2 enables the gain but not the Q; type 7 enables the Q but not the gain; type 9 has no
    // selector item, so the index is -1 and the gain is disabled.
    EXPECT_EQ(v.bands[1], (BandView{2, "0.0", "100", "0.7", true, false}));
    EXPECT_EQ(v.bands[2].typeIndex, -1);
    EXPECT_FALSE(v.bands[2].gainEnabled);
    EXPECT_EQ(v.bands[3], (BandView{7, "0.0", "500", "0.7", false, true}));
    // Impedance 9 has no item, so there is no estimate: the power text is empty and the threshold
    // is not marked.
    EXPECT_EQ(v.impedanceIndex, -1);
    EXPECT_EQ(v.power, "");
    EXPECT_FALSE(v.thresholdRed);
    EXPECT_TRUE(v.coverShown);
    EXPECT_FALSE(v.fourChannels);
    EXPECT_EQ(v.highPass.typeIndex, -1);
    EXPECT_EQ(v.lowPass.slopeIndex, -1);
    EXPECT_TRUE(v.peqBypass);
    // 480 samples is 10 ms; at 343 m/s that gives 3.43 m, and 3.43 m × 3.2808 gives 11.253 ft.
    EXPECT_EQ(v.delay, "3.43");
    // The unit changes the text only.
    EXPECT_EQ(outputView(record, kOut, quenz, '.', DelayUnit::Feet).delay, "11.253");
    EXPECT_EQ(outputView(record, kOut, quenz, '.', DelayUnit::Samples).delay, "480");
    // Building views in any unit leaves the stored delay at 480 samples.
    EXPECT_EQ(outputChannel(record, kOut).delay(), 480u);
}

} // namespace
