/*
 * Builds the default memory record byte by byte and copies it into every memory of every bank. The
 * record is zeroed and stamped with its signature and default routing. Then each channel's input
 * and output blocks are written, and after them the record name, preset names and labels.
 * fillWithDefaults builds the record once and copies it, rather than building each record again.
 */
#include "DefaultRecord.h"

#include "Bytes.h"
#include "ChannelBlocks.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace amp {

namespace {

// "default" and eight spaces; the writers add the zero byte.
constexpr std::string_view kDefaultText = "default        ";

// Band i of every default EQ gets frequency i, from 50 up to 8000.
constexpr std::array<std::uint16_t, kEqBands> kBandFrequencies{50,   100,  250,  500,
                                                               1000, 2000, 4000, 8000};
constexpr std::uint16_t kBandQ = 70;
constexpr std::array<std::uint16_t, kDynEqBands> kDynEqFrequencies{500, 1000, 4000};
constexpr std::uint16_t kDynEqQ = 500;
constexpr std::int16_t kDynEqThreshold = 10;    // 22.0 dBu
constexpr std::int16_t kLimiterThreshold = -98; // 11.2 dBu
constexpr std::int16_t kLimiterAttack = 300;    // 30.0 ms
constexpr std::int16_t kLimiterRelease = 3000;  // 300.0 ms
constexpr std::uint16_t kLowPassFrequency = 20000;
constexpr std::uint16_t kHighPassFrequency = 20;
constexpr std::uint8_t kSlope12dB = 1;
// Written to both the input and the output delay flag bytes.
constexpr std::uint8_t kDelayFlag = 3;
// Spare bytes that a default block nonetheless carries.
constexpr std::uint8_t kSpareAfterPolarity = 1;
constexpr std::uint8_t kSpareBeforeLimiterEnable = 30;

// eq must hold kEqBands consecutive bands; band i starts at i x EqBand::kSize. Every band becomes
// type Bypass with gain 0 and Q 70.
void writeDefaultBands(std::span<std::uint8_t> eq) {
    for (int i = 0; i < kEqBands; ++i) {
        EqBand band(
            std::span<std::uint8_t, EqBand::kSize>(eq.data() + EqBand::kSize * i, EqBand::kSize));
        band.setGain(0);
        band.setFrequency(kBandFrequencies[static_cast<std::size_t>(i)]);
        band.setQ(kBandQ);
        band.setType(static_cast<std::uint8_t>(BandType::Bypass));
        band.setBypass(false);
    }
}

void writeInputDefaults(MemoryImage& m, int input) {
    // Input bands go into the input EQ block. Delay is 0 with its flag, and the input level is 0.
    writeDefaultBands(inputEq(m, input).bytes());
    InputDelayEntry delay = inputDelay(m, input);
    delay.setDelay(0);
    delay.setFlag(kDelayFlag);
    m.setInputLevel(input, 0);
}

// Both crossover filters start disabled with type 0 and the 12 dB slope code; only the frequency
// differs.
void writeCrossoverDefaults(OutputChannelBlock out, CrossoverFilter f, std::uint16_t hz) {
    out.setFilterFrequency(f, hz);
    out.setFilterType(f, 0);
    out.setFilterSlope(f, kSlope12dB);
    out.setFilterEnabled(f, false);
}

void writeOutputDefaults(MemoryImage& m, int output) {
    OutputChannelBlock out = outputChannel(m, output);
    out.setDelay(0);
    out.setDelayFlag(kDelayFlag);
    out.setLevel(0);
    out.setPolarityInverted(false);
    // This spare byte is written by its offset through bytes().
    out.bytes()[OutputChannelBlock::kSpareAfterPolarity] = kSpareAfterPolarity;
    writeCrossoverDefaults(out, CrossoverFilter::LowPass, kLowPassFrequency);
    writeCrossoverDefaults(out, CrossoverFilter::HighPass, kHighPassFrequency);
    // The output EQ bands start at offset kEq of the output block.
    writeDefaultBands(out.bytes().subspan(OutputChannelBlock::kEq));
    out.setLimiterThreshold(kLimiterThreshold);
    out.setLimiterAttack(kLimiterAttack);
    out.setLimiterRelease(kLimiterRelease);
    out.bytes()[OutputChannelBlock::kSpareBeforeLimiterEnable] = kSpareBeforeLimiterEnable;
    // The limiter starts enabled, whereas the crossover filters above start disabled.
    out.setLimiterEnabled(true);
    // Each dynamic EQ band gets equal high and low thresholds, and its own frequency from
    // kDynEqFrequencies.
    for (int d = 0; d < kDynEqBands; ++d) {
        DynEqBand band = out.dynEqBand(d);
        band.setHighThreshold(kDynEqThreshold);
        band.setLowThreshold(kDynEqThreshold);
        band.setFrequency(kDynEqFrequencies[static_cast<std::size_t>(d)]);
        band.setQ(kDynEqQ);
    }
    out.setDynEqBypass(false);
}

void writeOutputNames(MemoryImage& m, int output) {
    OutputChannelBlock out = outputChannel(m, output);
    // Impedance code 0 is the first selector entry, "4 Ohm".
    out.setImpedance(0);
    out.setPresetName(kDefaultText);
    out.setPresetLockMarker(kPresetUnlocked);
    m.setLabel(output, kDefaultText);
}

} // namespace

void buildDefaultRecord(MemoryImage& record) {
    // Zeroing first leaves every byte that is not written below at zero.
    record.bytes.fill(0);
    putU16(record.bytes, MemoryImage::kSignature, MemoryImage::kSignatureValue);
    record.setRouting(MemoryImage::kDefaultRouting);
    // One loop writes input c and then output c for each channel.
    for (int c = 0; c < kChannels; ++c) {
        writeInputDefaults(record, c);
        writeOutputDefaults(record, c);
    }
    record.setEarthLift(false);
    record.setName(kDefaultText);
    for (int o = 0; o < kChannels; ++o)
        writeOutputNames(record, o);
}

MemoryImage defaultRecord() {
    MemoryImage m;
    buildDefaultRecord(m);
    return m;
}

void fillWithDefaults(std::span<MemoryBank> banks) {
    // With an empty span there is no first bank to build into or copy from.
    if (banks.empty()) return;
    MemoryBank& first = banks.front();
    buildDefaultRecord(first.record(0));
    // Memory 0 is copied to memories 1..end of the first bank. The whole first bank is then copied
    // to every other bank.
    std::fill(first.records.begin() + 1, first.records.end(), first.record(0));
    std::fill(banks.begin() + 1, banks.end(), first);
}

} // namespace amp
