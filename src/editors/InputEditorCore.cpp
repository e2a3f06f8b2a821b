/*
 * Turns entries, band type choices and bypass clicks on the selected input into changes of the
 * memory record. Each one returns an InReaction that tells the window what to redraw, which field
 * text to put back and which channel messages to send. store parses and range-checks one field and
 * writes it only when accepted, and enterInputField turns its three-way result into the reaction.
 * inputFieldText and inputView read the record back into the texts the window shows. The generator
 * functions only read and normalise field texts and never touch the record.
 */
#include "InputEditorCore.h"

#include "ChannelBlocks.h"
#include "ChannelCodes.h"
#include "Encoding.h"
#include "Entry.h"
#include "NumberText.h"

#include <cmath>

namespace amp {

namespace {

// Both the generator's Enter handlers and testGeneratorSettings check against these ranges, so a
// text sent without Enter is judged as Enter would judge it.
constexpr EntryRange kGeneratorLevelRange{-120.0, -20.0};
constexpr EntryRange kSineRange{10.0, 24000.0};
// What the level field falls back to after an entry outside its range or no number at all.
constexpr double kGeneratorLevelRefusedDb = -100.0;

// Band fields address one of kEqBands bands through InFieldRef::band, and the level and delay
// fields ignore it.
bool isBand(InField f) {
    return f == InField::BandGain || f == InField::BandFrequency || f == InField::BandQ;
}

// The level goes as SetInputLevels with both indexes zero, whatever the input. The delay names the
// input. Every band field falls through to SetInputEqBand for the input and the ref's band.
ChannelMessage messageFor(InFieldRef r, int input) {
    switch (r.field) {
    case InField::Level:
        return {ParameterCode::SetInputLevels, 0, 0};
    case InField::Delay:
        return {ParameterCode::SetInputDelay, input, 0};
    default:
        break;
    }
    return {ParameterCode::SetInputEqBand, input, r.band};
}

// Stores the entry; nothing when it is no number, false when out of range.
std::optional<bool> store(const InContext& at, InFieldRef r, std::string_view text) {
    // The frequency is read as a whole number with no decimal separator, unlike every other field.
    if (r.field == InField::BandFrequency) {
        const auto hz = parseInteger(text);
        if (!hz) return std::nullopt;
        const auto v = acceptFrequency(*hz);
        if (v) inputEq(at.record, at.input).band(r.band).setFrequency(*v);
        return v.has_value();
    }
    const auto number = parseDecimal(text, at.decimalSeparator);
    if (!number) return std::nullopt;
    switch (r.field) {
    case InField::BandGain: {
        const auto v = acceptTenths(*number, kEqGainRange);
        if (v) inputEq(at.record, at.input).band(r.band).setGain(*v);
        return v.has_value();
    }
    case InField::BandQ: {
        const auto v = acceptQ(*number);
        if (v) inputEq(at.record, at.input).band(r.band).setQ(*v);
        return v.has_value();
    }
    case InField::Level: {
        const auto v = acceptTenths(*number, kInputLevelRange);
        if (v) at.record.setInputLevel(at.input, *v);
        return v.has_value();
    }
    // The delay never refuses. delaySamples turns the number, in the chosen unit, into samples
    // limited to kInputDelayMax, so a large entry is stored clamped and reported as stored.
    case InField::Delay:
        inputDelay(at.record, at.input)
            .setDelay(delaySamples(*number, at.delayUnit, kInputDelayMax));
        return true;
    // BandFrequency was handled above. The nullopt below only keeps every path returning a value.
    case InField::BandFrequency:
        break;
    }
    return std::nullopt;
}

// One SetInputEqBand message for each band from 0 to kEqBands-1. It serves the bypass, which
// affects all bands at once.
std::vector<ChannelMessage> allBands(int input) {
    std::vector<ChannelMessage> out;
    for (int b = 0; b < kEqBands; ++b)
        out.push_back({ParameterCode::SetInputEqBand, input, b});
    return out;
}

} // namespace

// Formats the field as the record stores it: gain and level from tenths with one decimal,
// frequency as whole hertz, Q with one or two decimals, and the delay in the chosen unit.
std::string inputFieldText(const MemoryImage& record, int input, InFieldRef r, char sep,
                           DelayUnit unit) {
    const ConstInputEqBlock eq = inputEq(record, input);
    switch (r.field) {
    case InField::BandGain:
        return formatNumber(tenthsValue(eq.band(r.band).gain()), "##0.0", sep);
    case InField::BandFrequency:
        return std::to_string(eq.band(r.band).frequency());
    case InField::BandQ:
        return formatNumber(qValue(eq.band(r.band).q()), "#0.0#", sep);
    case InField::Level:
        return formatNumber(tenthsValue(record.inputLevel(input)), "##0.0", sep);
    case InField::Delay:
        return delayText(inputDelay(record, input).delay(), unit, sep);
    }
    return {};
}

// An input that is no channel, or a band index outside 0 ... kEqBands-1, gives Unparsable with
// nothing stored, redrawn or sent.
InReaction enterInputField(const InContext& at, InFieldRef r, std::string_view text) {
    InReaction out;
    if (!isChannel(at.input) || (isBand(r.field) && (r.band < 0 || r.band >= kEqBands))) {
        out.result = EntryResult::Unparsable;
        return out;
    }
    const bool bandField = isBand(r.field);
    const auto stored = store(at, r, text);
    if (stored && *stored) {
        // A stored band change redraws only the input editor. Level and delay take the full
        // refresh.
        out.refresh = bandField ? InRefresh::Input : InRefresh::Full;
        out.messages.push_back(messageFor(r, at.input));
        return out;
    }
    // A present but false result means the number was out of range, and no value means the text
    // was no number.
    out.result = stored ? EntryResult::OutOfRange : EntryResult::Unparsable;
    if (r.field == InField::Delay) {
        out.refresh = InRefresh::Full; // the refresh puts the stored delay back
        return out;
    }
    // Other refused entries get the stored text put back. A refused level still sends
    // SetInputLevels when it was a number. A level that is no number sends nothing.
    out.restoreText = inputFieldText(at.record, at.input, r, at.decimalSeparator, at.delayUnit);
    if (stored && r.field == InField::Level) out.messages.push_back(messageFor(r, at.input));
    return out;
}

// A bad band or type index returns an empty reaction: Stored, with nothing refreshed or sent. The
// input is not checked here.
InReaction chooseInputBandType(const InContext& at, int band, int index) {
    InReaction out;
    if (band < 0 || band >= kEqBands || index < 0 ||
        index >= static_cast<int>(kBandTypeTexts.size()))
        return out;
    inputEq(at.record, at.input).band(band).setType(static_cast<std::uint8_t>(index));
    out.refresh = InRefresh::Input;
    out.messages.push_back({ParameterCode::SetInputEqBand, at.input, band});
    return out;
}

// The bypass is one flag of the input's EQ block, yet a message goes for every band.
InReaction clickInputEqBypass(const InContext& at, bool on) {
    inputEq(at.record, at.input).setBypass(on);
    InReaction out;
    out.refresh = InRefresh::Input;
    out.messages = allBands(at.input);
    return out;
}

InputView inputView(const MemoryImage& record, int input, const AmpSlot& slot, char sep,
                    DelayUnit unit) {
    InputView v;
    std::string caption = outputCaption(slot, record);
    // The output editor's caption, with a trailing stretch of the length of OUTPUT replaced by
    // INPUT.
    caption.replace(caption.size() - std::string_view("OUTPUT").size(), std::string::npos, "INPUT");
    v.caption = caption;
    // Only fourChannels is taken from the view of output 0.
    v.fourChannels = outputView(record, 0, slot, sep, unit).fourChannels;
    v.delay = inputFieldText(record, input, {InField::Delay}, sep, unit);
    const ConstInputEqBlock eq = inputEq(record, input);
    v.peqBypass = eq.bypass();
    for (int i = 0; i < kEqBands; ++i) {
        BandView& b = v.bands[std::size_t(i)];
        const std::uint8_t type = eq.band(i).type();
        // A stored type beyond the selector's texts shows no selection (-1) instead of an index
        // the combo lacks.
        b.typeIndex = type < kBandTypeTexts.size() ? type : -1;
        b.gain = inputFieldText(record, input, {InField::BandGain, i}, sep, unit);
        b.frequency = inputFieldText(record, input, {InField::BandFrequency, i}, sep, unit);
        b.q = inputFieldText(record, input, {InField::BandQ, i}, sep, unit);
        b.gainEnabled = bandUsesGain(type);
        // Q is disabled only for the two shelf types, while gain follows bandUsesGain.
        b.qEnabled = type != static_cast<std::uint8_t>(BandType::LowShelf) &&
                     type != static_cast<std::uint8_t>(BandType::HighShelf);
    }
    v.level = inputFieldText(record, input, {InField::Level}, sep, unit);
    return v;
}

std::string generatorSineText(const TestGeneratorSettings& settings) {
    return std::to_string(settings.hz);
}

std::string generatorLevelText(const TestGeneratorSettings& settings, char sep) {
    // For example, levelTenths -455 shows as -45.5.
    return formatNumber(settings.levelTenths / 10.0, "##0.0", sep);
}

std::optional<TestGeneratorSettings> testGeneratorSettings(bool on, int signal,
                                                           std::string_view sineText,
                                                           std::string_view levelText, char sep) {
    const auto hz = parseInteger(sineText);
    auto db = parseDecimal(levelText, sep);
    // The signal index must be 0, 1 or 2.
    if (!hz || !db || signal < 0 || signal > 2) return std::nullopt;
    // A text typed without Enter goes out as Enter would have made it: a level the generator
    // may not play goes out as the refused level, never louder, and a sine it cannot play as
    // the default one, never as the low bits of the number typed.
    if (!kGeneratorLevelRange.contains(*db)) db = kGeneratorLevelRefusedDb;
    const std::uint16_t sine = kSineRange.contains(static_cast<double>(*hz))
                                   ? static_cast<std::uint16_t>(*hz)
                                   : TestGeneratorSettings{}.hz;
    // Truncation is toward zero: both -45.56 dB and -45.54 dB become -455 tenths.
    return TestGeneratorSettings{on, static_cast<std::uint8_t>(signal), sine,
                                 static_cast<std::int16_t>(std::trunc(*db * 10.0))};
}

GeneratorEntry enterGeneratorLevel(std::string_view text, char sep) {
    const auto db = parseDecimal(text, sep);
    // On refusal the field shows -100.0 with the current separator.
    const std::string reset = formatNumber(kGeneratorLevelRefusedDb, "###0.0", sep);
    if (!db) return {reset, false};
    // An out-of-range number still sends, since testGeneratorSettings will read the reset text.
    // Only text that is no number sends nothing.
    if (!kGeneratorLevelRange.contains(*db)) return {reset, true};
    // An accepted level keeps its text as typed, without reformatting.
    return {std::string(text), true};
}

GeneratorEntry enterGeneratorSine(std::string_view text, char sep) {
    // The sine is parsed as a decimal here, but testGeneratorSettings reads it with parseInteger.
    // Returning the whole-hertz text keeps the two in step; for example, 440.7 becomes "440".
    const auto hz = parseDecimal(text, sep);
    const std::string reset = formatNumber(TestGeneratorSettings{}.hz, "###00", sep);
    if (!hz) return {reset, false};
    if (!kSineRange.contains(*hz)) return {reset, true};
    return {std::to_string(static_cast<long long>(std::trunc(*hz))), true};
}

} // namespace amp
