#pragma once
// The input editor without its window: entries, the band type selectors and the PEQ bypass of
// the selected input, the messages that follow, and the texts of the input refresh. The test
// generator's fields are read here too; their settings are not part of the record.

#include "AmpSlot.h"
#include "ChannelMessage.h"
#include "Commands.h"
#include "Delay.h"
#include "MemoryImage.h"
#include "OutputEditorCore.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace amp {

enum class InField : std::uint8_t { BandGain, BandFrequency, BandQ, Level, Delay };

struct InFieldRef {
    InField field = InField::Level;
    int band = 0;
    friend bool operator==(const InFieldRef&, const InFieldRef&) = default;
};

// The input editor redraws itself alone, or every editor through the output editor's refresh
// (which ends with the input editor's).
enum class InRefresh : std::uint8_t { None, Input, Full };

struct InReaction {
    EntryResult result = EntryResult::Stored;
    std::optional<std::string> restoreText; // a refused entry's field text, when not refreshed
    InRefresh refresh = InRefresh::None;
    std::vector<ChannelMessage> messages;
    friend bool operator==(const InReaction&, const InReaction&) = default;
};

struct InContext {
    MemoryImage& record;
    int input = 0;
    char decimalSeparator = '.';
    DelayUnit delayUnit = DelayUnit::Milliseconds;
};

// Bands as in the output editor; the level accepts -70.0 ... 0.0 and a refused level still
// sends SetInputLevels; the delay takes any number, limited to 11856 samples.
InReaction enterInputField(const InContext& at, InFieldRef field, std::string_view text);
std::string inputFieldText(const MemoryImage& record, int input, InFieldRef field,
                           char decimalSeparator, DelayUnit delayUnit);
InReaction chooseInputBandType(const InContext& at, int band, int index);
InReaction clickInputEqBypass(const InContext& at, bool on);

struct InputView {
    std::string caption; // 8-bit
    bool fourChannels = true;
    std::string delay;
    bool peqBypass = false;
    std::array<BandView, kEqBands> bands{};
    std::string level;
    friend bool operator==(const InputView&, const InputView&) = default;
};
InputView inputView(const MemoryImage& record, int input, const AmpSlot& slot,
                    char decimalSeparator, DelayUnit delayUnit);

// The generator fields' texts for the settings: the sine in whole hertz, the level in dB with
// one decimal. Read back with testGeneratorSettings they give the same settings.
std::string generatorSineText(const TestGeneratorSettings& settings);
std::string generatorLevelText(const TestGeneratorSettings& settings, char decimalSeparator);
// The settings the generator's controls hold, read at the moment of sending: the sine text as
// whole hertz, the level text in tenths truncated toward zero, each outside its range replaced
// as its Enter replaces it (1000 Hz, -100.0 dB). Nothing when a text is no number or the
// signal names no item.
std::optional<TestGeneratorSettings> testGeneratorSettings(bool on, int signal,
                                                           std::string_view sineText,
                                                           std::string_view levelText,
                                                           char decimalSeparator);

// Enter in a generator field: the text the field shows afterwards and whether the message goes.
struct GeneratorEntry {
    std::string text;
    bool send = false;
    friend bool operator==(const GeneratorEntry&, const GeneratorEntry&) = default;
};
// -120.0 ... -20.0 dB; refused: "-100.0" and sent; no number: "-100.0", nothing sent.
GeneratorEntry enterGeneratorLevel(std::string_view text, char decimalSeparator);
// 10 ... 24000 Hz; refused: "1000" and sent; no number: "1000", nothing sent. A number with
// decimals within the range is taken as its whole hertz (the message carries whole hertz).
GeneratorEntry enterGeneratorSine(std::string_view text, char decimalSeparator);

} // namespace amp
