/*
 * Turns the output editor's entries and clicks into changes of one output channel of a memory
 * record, and decides what follows each change. Every handler writes through the channel block and
 * returns an OutReaction: the result of a typed entry, the text to put back, when to refresh
 * relative to sending, and the channel messages to send. Typed text goes through storeField, where
 * a missing number counts as unparsable and a refused number as out of range, and messageFor maps
 * each field to its message. fieldText formats one stored field, and outputView gathers every
 * field, list index and the estimated limiter power into the view the window draws.
 */
#include "OutputEditorCore.h"

#include "AmpModel.h"
#include "Encoding.h"
#include "Entry.h"
#include "NumberText.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <limits>

namespace amp {

namespace {

// Number patterns given to formatNumber: tenths for most fields, two decimals for an attack put
// back after an unparsable entry, a wider integer part for release, and one or two decimals for Q.
constexpr std::string_view kTenthsPattern = "##0.0";
constexpr std::string_view kAttackAfterErrorPattern = "##0.00";
constexpr std::string_view kReleasePattern = "###0.0";
constexpr std::string_view kQPattern = "#0.0#";

// Frequencies are shown as plain integers, so the decimal separator never appears in them.
std::string unsignedText(std::uint16_t v) {
    return std::to_string(v);
}

// Converts a stored value with tenthsValue and formats it with the caller's decimal separator; the
// pattern argument lets release and the attack after an error use their wider forms.
std::string tenthsText(std::int16_t stored, char sep, std::string_view pattern = kTenthsPattern) {
    return formatNumber(tenthsValue(stored), pattern, sep);
}

std::string thresholdText(std::int16_t stored, char sep) {
    return formatNumber(thresholdDbu(stored), kTenthsPattern, sep);
}

std::string qText(std::uint16_t stored, char sep) {
    return formatNumber(qValue(stored), kQPattern, sep);
}

bool isBandField(OutField f) {
    return f == OutField::BandGain || f == OutField::BandFrequency || f == OutField::BandQ;
}

// Relies on the dynamic-band fields coming last in OutField's order: every value from DynFrequency
// on counts as a dynamic field.
bool isDynField(OutField f) {
    return f >= OutField::DynFrequency;
}

bool isThresholdOrLevel(OutField f) {
    return f == OutField::DynHighThreshold || f == OutField::DynLowThreshold ||
           f == OutField::DynHighLevel || f == OutField::DynLowLevel;
}

// A band index is checked only for fields that use one: equaliser fields against kEqBands, dynamic
// fields against kDynEqBands; every other field accepts any band value.
bool validBand(OutFieldRef r) {
    if (isBandField(r.field)) return r.band >= 0 && r.band < kEqBands;
    if (isDynField(r.field)) return r.band >= 0 && r.band < kDynEqBands;
    return true;
}

// The message a stored field sends.
ChannelMessage messageFor(OutFieldRef r, int output) {
    // Threshold, attack and release name their value inside the limiter message, and the two
    // crossover frequencies name their filter; gain, frequency and Q of a band all send the same
    // band message.
    switch (r.field) {
    case OutField::Level:
        return {ParameterCode::SetOutputLevel, output, 0};
    case OutField::Threshold:
        return {ParameterCode::SetLimiter, output, static_cast<int>(LimiterValue::Threshold)};
    case OutField::Attack:
        return {ParameterCode::SetLimiter, output, static_cast<int>(LimiterValue::Attack)};
    case OutField::Release:
        return {ParameterCode::SetLimiter, output, static_cast<int>(LimiterValue::Release)};
    case OutField::HighPassFrequency:
        return {ParameterCode::SetCrossover, output, static_cast<int>(CrossoverFilter::HighPass)};
    case OutField::LowPassFrequency:
        return {ParameterCode::SetCrossover, output, static_cast<int>(CrossoverFilter::LowPass)};
    case OutField::BandGain:
    case OutField::BandFrequency:
    case OutField::BandQ:
        return {ParameterCode::SetOutputEqBand, output, r.band};
    case OutField::Delay:
        return {ParameterCode::SetOutputDelay, output, 0};
    case OutField::DynFrequency:
    case OutField::DynQ:
    case OutField::DynHighThreshold:
    case OutField::DynHighLevel:
    case OutField::DynLowThreshold:
    case OutField::DynLowLevel:
        // The dynamic fields leave the switch here, so they get the dynamic-band message for
        // r.band.
        break;
    }
    return {ParameterCode::SetDynEqBand, output, r.band};
}

// Parses and stores one field; false when the number lies outside the field's range.
// Frequencies are plain integers (a decimal text is no frequency).
enum class Parsed : std::uint8_t { Stored, OutOfRange, Unparsable };

// Checks in this order: no number gives Unparsable, a number the range check refused gives
// OutOfRange, and only then is the value written through put.
template <typename T>
Parsed store(std::optional<double> number, std::optional<T> accepted, auto&& put) {
    if (!number) return Parsed::Unparsable;
    if (!accepted) return Parsed::OutOfRange;
    put(*accepted);
    return Parsed::Stored;
}

// Frequencies skip parseDecimal and are read from the raw text as integers; a failed integer parse
// is Unparsable, and a frequency acceptFrequency refuses is OutOfRange.
Parsed storeFrequency(std::string_view text, auto&& put) {
    const auto hz = parseInteger(text);
    if (!hz) return Parsed::Unparsable;
    const auto accepted = acceptFrequency(*hz);
    if (!accepted) return Parsed::OutOfRange;
    put(*accepted);
    return Parsed::Stored;
}

Parsed storeField(const OutContext& at, OutFieldRef r, std::string_view text) {
    // The setters below write through this block into the selected output's part of at.record.
    OutputChannelBlock block = outputChannel(at.record, at.output);
    const auto number = parseDecimal(text, at.decimalSeparator);
    // The range helpers return nothing when no number was parsed, so store still sees the empty
    // number first and reports Unparsable rather than OutOfRange.
    const auto tenths = [&](EntryRange range) {
        return number ? acceptTenths(*number, range) : std::nullopt;
    };
    const auto threshold = [&] { return number ? acceptThreshold(*number) : std::nullopt; };
    const auto q = [&] { return number ? acceptQ(*number) : std::nullopt; };
    switch (r.field) {
    case OutField::Level:
        return store(number, tenths(kOutputLevelRange), [&](auto v) { block.setLevel(v); });
    case OutField::Threshold:
        return store(number, threshold(), [&](auto v) { block.setLimiterThreshold(v); });
    case OutField::Attack:
        return store(number, tenths(kAttackRange), [&](auto v) { block.setLimiterAttack(v); });
    case OutField::Release:
        return store(number, tenths(kReleaseRange), [&](auto v) { block.setLimiterRelease(v); });
    case OutField::HighPassFrequency:
        return storeFrequency(
            text, [&](auto v) { block.setFilterFrequency(CrossoverFilter::HighPass, v); });
    case OutField::LowPassFrequency:
        return storeFrequency(
            text, [&](auto v) { block.setFilterFrequency(CrossoverFilter::LowPass, v); });
    case OutField::BandGain:
        return store(number, tenths(kEqGainRange), [&](auto v) { block.band(r.band).setGain(v); });
    case OutField::BandFrequency:
        return storeFrequency(text, [&](auto v) { block.band(r.band).setFrequency(v); });
    case OutField::BandQ:
        return store(number, q(), [&](auto v) { block.band(r.band).setQ(v); });
    // The delay has no range refusal here: any parsed number goes through delaySamples with
    // kOutputDelayMax and is stored, so only text that does not parse fails.
    case OutField::Delay:
        if (!number) return Parsed::Unparsable;
        block.setDelay(delaySamples(*number, at.delayUnit, kOutputDelayMax));
        return Parsed::Stored;
    case OutField::DynFrequency:
        return storeFrequency(text, [&](auto v) { block.dynEqBand(r.band).setFrequency(v); });
    case OutField::DynQ:
        return store(number, q(), [&](auto v) { block.dynEqBand(r.band).setQ(v); });
    case OutField::DynHighThreshold:
        return store(number, threshold(),
                     [&](auto v) { block.dynEqBand(r.band).setHighThreshold(v); });
    case OutField::DynLowThreshold:
        return store(number, threshold(),
                     [&](auto v) { block.dynEqBand(r.band).setLowThreshold(v); });
    case OutField::DynHighLevel:
        return store(number, tenths(kOutputLevelRange),
                     [&](auto v) { block.dynEqBand(r.band).setHighLevel(v); });
    case OutField::DynLowLevel:
        return store(number, tenths(kOutputLevelRange),
                     [&](auto v) { block.dynEqBand(r.band).setLowLevel(v); });
    }
    // Reached only for an OutField value outside the listed cases.
    return Parsed::Unparsable;
}

// Fills only the refresh timing and the messages, leaving the entry result and the restore text at
// their defaults.
OutReaction sending(OutRefresh refresh, std::vector<ChannelMessage> messages) {
    OutReaction r;
    r.refresh = refresh;
    r.messages = std::move(messages);
    return r;
}

bool validIndex(int index, std::size_t count) {
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

// A stored code at or past the list's count becomes -1; for example code 7 with five items gives
// -1, and code 2 gives 2.
int itemIndex(std::uint8_t code, std::size_t count) {
    return code < count ? code : -1;
}

ChannelMessage crossover(int output, CrossoverFilter f) {
    return {ParameterCode::SetCrossover, output, static_cast<int>(f)};
}

} // namespace

// Formats one stored field of an output for its text box with the given decimal separator; only
// the delay depends on the unit, and frequencies ignore sep.
std::string fieldText(const MemoryImage& record, int output, OutFieldRef r, char sep,
                      DelayUnit unit) {
    const ConstOutputChannelBlock block = outputChannel(record, output);
    switch (r.field) {
    case OutField::Level:
        return tenthsText(block.level(), sep);
    case OutField::Threshold:
        return thresholdText(block.limiterThreshold(), sep);
    case OutField::Attack:
        return tenthsText(block.limiterAttack(), sep);
    case OutField::Release:
        return tenthsText(block.limiterRelease(), sep, kReleasePattern);
    case OutField::HighPassFrequency:
        return unsignedText(block.filterFrequency(CrossoverFilter::HighPass));
    case OutField::LowPassFrequency:
        return unsignedText(block.filterFrequency(CrossoverFilter::LowPass));
    case OutField::BandGain:
        return tenthsText(block.band(r.band).gain(), sep);
    case OutField::BandFrequency:
        return unsignedText(block.band(r.band).frequency());
    case OutField::BandQ:
        return qText(block.band(r.band).q(), sep);
    case OutField::Delay:
        return delayText(block.delay(), unit, sep);
    case OutField::DynFrequency:
        return unsignedText(block.dynEqBand(r.band).frequency());
    case OutField::DynQ:
        return qText(block.dynEqBand(r.band).q(), sep);
    case OutField::DynHighThreshold:
        return thresholdText(block.dynEqBand(r.band).highThreshold(), sep);
    case OutField::DynLowThreshold:
        return thresholdText(block.dynEqBand(r.band).lowThreshold(), sep);
    case OutField::DynHighLevel:
        return tenthsText(block.dynEqBand(r.band).highLevel(), sep);
    case OutField::DynLowLevel:
        return tenthsText(block.dynEqBand(r.band).lowLevel(), sep);
    }
    return {};
}

// Handles Enter in a number field. A valid output and band let storeField try the text, and a
// stored value asks for a refresh before its one message is sent. A failed entry puts the record's
// current text back.
OutReaction enterField(const OutContext& at, OutFieldRef field, std::string_view text) {
    OutReaction r;
    // A bad output or band index is treated as unparsable, with nothing stored, restored or sent.
    if (!isChannel(at.output) || !validBand(field)) {
        r.result = EntryResult::Unparsable;
        return r;
    }
    const Parsed parsed = storeField(at, field, text);
    const ChannelMessage message = messageFor(field, at.output);
    if (parsed == Parsed::Stored) return sending(OutRefresh::BeforeSending, {message});

    if (field.field == OutField::Delay) {
        // The delay field takes its text back from the refresh.
        r.result = EntryResult::Unparsable;
        r.refresh = OutRefresh::BeforeSending;
        return r;
    }
    // Failures other than the delay's land here, and the record still holds the value from before
    // the entry.
    const bool unparsable = parsed == Parsed::Unparsable;
    r.result = unparsable ? EntryResult::Unparsable : EntryResult::OutOfRange;
    // The text is formatted from the record, which storeField left unchanged on failure, so the
    // field shows the last stored value again.
    r.restoreText = fieldText(at.record, at.output, field, at.decimalSeparator, at.delayUnit);
    // An unparsable attack is put back with two decimals: a stored attack of 12.5 shows as 12.50
    // here, while fieldText would give 12.5.
    if (unparsable && field.field == OutField::Attack)
        r.restoreText = tenthsText(outputChannel(at.record, at.output).limiterAttack(),
                                   at.decimalSeparator, kAttackAfterErrorPattern);
    // An out-of-range level, dynamic threshold or dynamic level still sends its message with the
    // unchanged record value. The other fields send nothing on a refused number, and no unparsable
    // entry sends anything.
    if (!unparsable && (field.field == OutField::Level || isThresholdOrLevel(field.field)))
        r.messages.push_back(message);
    return r;
}

// Polarity has no message of its own here: it goes out with the output-level message, and the
// window asks for no redraw.
OutReaction clickPolarity(const OutContext& at, bool on) {
    outputChannel(at.record, at.output).setPolarityInverted(on);
    return sending(OutRefresh::None, {{ParameterCode::SetOutputLevel, at.output, 0}});
}

// Stores the switch, then asks for the refresh only after the crossover message for that filter is
// sent.
OutReaction clickFilterEnable(const OutContext& at, CrossoverFilter filter, bool on) {
    outputChannel(at.record, at.output).setFilterEnabled(filter, on);
    return sending(OutRefresh::AfterSending, {crossover(at.output, filter)});
}

// An index outside the type list stores nothing, refreshes nothing and sends nothing; a valid one
// is stored as its position in kFilterTypeTexts.
OutReaction chooseFilterType(const OutContext& at, CrossoverFilter filter, int index) {
    if (!validIndex(index, kFilterTypeTexts.size())) return sending(OutRefresh::None, {});
    outputChannel(at.record, at.output).setFilterType(filter, static_cast<std::uint8_t>(index));
    return sending(OutRefresh::BeforeSending, {crossover(at.output, filter)});
}

OutReaction chooseFilterSlope(const OutContext& at, CrossoverFilter filter, int index) {
    if (!validIndex(index, kFilterSlopeTexts.size())) return sending(OutRefresh::None, {});
    outputChannel(at.record, at.output).setFilterSlope(filter, static_cast<std::uint8_t>(index));
    return sending(OutRefresh::BeforeSending, {crossover(at.output, filter)});
}

// The limiter switch goes out with the limiter message naming Threshold, and nothing is redrawn.
OutReaction clickLimiter(const OutContext& at, bool on) {
    outputChannel(at.record, at.output).setLimiterEnabled(on);
    return sending(OutRefresh::None, {{ParameterCode::SetLimiter, at.output,
                                       static_cast<int>(LimiterValue::Threshold)}});
}

// Refreshes after sending; the refresh also recomputes the power estimate, which outputView takes
// from the stored impedance.
OutReaction chooseImpedance(const OutContext& at, int index) {
    if (!validIndex(index, kImpedanceTexts.size())) return sending(OutRefresh::None, {});
    outputChannel(at.record, at.output).setImpedance(static_cast<std::uint8_t>(index));
    return sending(OutRefresh::AfterSending, {{ParameterCode::SetImpedance, at.output, 0}});
}

OutReaction chooseBandType(const OutContext& at, int band, int index) {
    if (band < 0 || band >= kEqBands || !validIndex(index, kBandTypeTexts.size()))
        return sending(OutRefresh::None, {});
    outputChannel(at.record, at.output).band(band).setType(static_cast<std::uint8_t>(index));
    return sending(OutRefresh::BeforeSending, {{ParameterCode::SetOutputEqBand, at.output, band}});
}

// Bypass touches every band, so one band message goes out for each band from 0 to kEqBands - 1,
// after the refresh.
OutReaction clickEqBypass(const OutContext& at, bool on) {
    outputChannel(at.record, at.output).setEqBypass(on);
    std::vector<ChannelMessage> bands;
    for (int i = 0; i < kEqBands; ++i)
        bands.push_back({ParameterCode::SetOutputEqBand, at.output, i});
    return sending(OutRefresh::BeforeSending, std::move(bands));
}

OutReaction clickDynEqBypass(const OutContext& at, bool on) {
    outputChannel(at.record, at.output).setDynEqBypass(on);
    return sending(OutRefresh::None, {{ParameterCode::SetDynEqBypass, at.output, 0}});
}

// Picks the limit table by the model's index (index 1 selects the second table) and the entry by
// impedance code; a code of 5 or more has no entry and gives 0.
int powerLimitWatts(std::uint8_t modelIndex, std::uint8_t impedance) {
    static constexpr std::array<int, 5> kTavikUlmor{2203, 1610, 1294, 903, 726};
    static constexpr std::array<int, 5> kQuenz{3200, 2336, 1878, 1311, 1054};
    if (impedance >= kTavikUlmor.size()) return 0;
    return modelFor(modelIndex).index == 1 ? kQuenz[impedance] : kTavikUlmor[impedance];
}

// Estimates limiter power from the threshold as shown, not as stored, plus the output level, at
// the load the impedance code selects in kOhms. An unparsable threshold or a code past the table
// gives no estimate.
PowerEstimate estimatePower(std::string_view thresholdShown, char sep, std::int16_t level,
                            std::uint8_t impedance, std::uint8_t modelIndex) {
    static constexpr std::array<double, 5> kOhms{4, 6, 8, 12, 16};
    const auto threshold = parseDecimal(thresholdShown, sep);
    if (!threshold || impedance >= kOhms.size()) return {};
    const double t = *threshold + tenthsValue(level);
    // Worked example: threshold 0.0 and level 0.0 give t = 0 and v = 1 * 0.97 * 33 = 32.01; at
    // impedance code 0 (4 ohms), p = 32.01 * 32.01 / 4 ≈ 256.2, which the cast below truncates to
    // 256 W.
    const double v = std::pow(10.0, t * 0.05) * 0.97 * 33;
    const double p = v * v / kOhms[impedance];
    // Only a corrupt record reaches beyond this; the text stays a number.
    constexpr double kMostWatts = 1e12;
    const long long watts =
        static_cast<long long>(std::isfinite(p) ? std::min(p, kMostWatts) : kMostWatts);
    // overLimit is set only when the computed watts exceed the model's limit for that impedance.
    return {watts, powerLimitWatts(modelIndex, impedance) < watts};
}

// Builds the window caption; the memory is numbered from 1 and zero-padded to two digits, so
// currentMemory 4 shows as 05.
std::string outputCaption(const AmpSlot& slot, const MemoryImage& record) {
    char memory[8];
    std::snprintf(memory, sizeof memory, "%02d", slot.currentMemory + 1);
    return "Model: " + std::string(modelFor(slot.modelIndex).name) + "  >  IP: " + slot.ipAddress +
           "  >  Name: " + slot.deviceName + "  >  Memory: " + memory + "  " + record.name() +
           " > OUTPUT";
}

// Gathers what the window shows for one output: texts through fieldText, list indices through
// itemIndex (-1 for a stored code outside its list), switch states, and the power estimate.
OutputView outputView(const MemoryImage& record, int output, const AmpSlot& slot, char sep,
                      DelayUnit unit) {
    const ConstOutputChannelBlock block = outputChannel(record, output);
    const auto text = [&](OutField f, int band = 0) {
        return fieldText(record, output, {f, band}, sep, unit);
    };
    OutputView v;
    v.coverShown = block.presetLocked();
    v.caption = outputCaption(slot, record);
    // fourChannels is true only when the model's output count equals kChannels.
    v.fourChannels = modelFor(slot.modelIndex).outputChannels == kChannels;
    v.impedanceIndex = itemIndex(block.impedance(), kImpedanceTexts.size());
    v.delay = text(OutField::Delay);
    v.polarity = block.polarityInverted();
    v.level = text(OutField::Level);
    for (const auto f : {CrossoverFilter::HighPass, CrossoverFilter::LowPass}) {
        FilterView& fv = f == CrossoverFilter::HighPass ? v.highPass : v.lowPass;
        fv.on = block.filterEnabled(f);
        fv.typeIndex = itemIndex(block.filterType(f), kFilterTypeTexts.size());
        fv.slopeIndex = itemIndex(block.filterSlope(f), kFilterSlopeTexts.size());
        fv.frequency = unsignedText(block.filterFrequency(f));
    }
    v.peqBypass = block.eqBypass();
    for (int i = 0; i < kEqBands; ++i) {
        BandView& b = v.bands[static_cast<std::size_t>(i)];
        const std::uint8_t type = block.band(i).type();
        b.typeIndex = itemIndex(type, kBandTypeTexts.size());
        b.gain = text(OutField::BandGain, i);
        b.frequency = text(OutField::BandFrequency, i);
        b.q = text(OutField::BandQ, i);
        b.gainEnabled = bandUsesGain(type);
        // Only the shelves have no Q; bypass keeps it editable.
        b.qEnabled = type != static_cast<std::uint8_t>(BandType::LowShelf) &&
                     type != static_cast<std::uint8_t>(BandType::HighShelf);
    }
    for (int d = 0; d < kDynEqBands; ++d) {
        DynBandView& b = v.dynBands[static_cast<std::size_t>(d)];
        b.frequency = text(OutField::DynFrequency, d);
        b.q = text(OutField::DynQ, d);
        b.highThreshold = text(OutField::DynHighThreshold, d);
        b.highLevel = text(OutField::DynHighLevel, d);
        b.lowThreshold = text(OutField::DynLowThreshold, d);
        b.lowLevel = text(OutField::DynLowLevel, d);
    }
    v.dynEqBypass = block.dynEqBypass();
    v.limiterOn = block.limiterEnabled();
    v.threshold = text(OutField::Threshold);
    v.attack = text(OutField::Attack);
    v.release = text(OutField::Release);
    // The estimate parses v.threshold, the text just formatted, so it works from the same rounded
    // value the window shows.
    const PowerEstimate power =
        estimatePower(v.threshold, sep, block.level(), block.impedance(), slot.modelIndex);
    // When there is no estimate the power field is left empty.
    v.power = power.watts ? std::to_string(*power.watts) : std::string();
    v.thresholdRed = power.overLimit;
    return v;
}

} // namespace amp
