#pragma once
// The output editor without its window: what an entry, a switch or a selector does to the
// selected output of a record, which ParameterChange messages follow, and every text and state
// the window shows after a refresh. The window only moves texts and clicks between its widgets
// and these functions, then builds and sends the messages one by one.

#include "AmpSlot.h"
#include "ChannelBlocks.h"
#include "ChannelCodes.h"
#include "ChannelMessage.h"
#include "CommandFrame.h"
#include "Delay.h"
#include "MemoryImage.h"
#include "ParameterChange.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace amp {

// The number fields of the output editor and of its dynamic equaliser.
enum class OutField : std::uint8_t {
    Level,             // MaskEditlevel
    Threshold,         // MaskEdittreshold (limiter)
    Attack,            // Editattack
    Release,           // Editrelease
    HighPassFrequency, // EditHPfrec
    LowPassFrequency,  // EditLPfrec
    BandGain,          // eqeditgNN
    BandFrequency,     // eqeditfrecNN
    BandQ,             // eqeditqNN
    Delay,             // MaskEditdelay, in the unit of Combodelay
    DynFrequency,      // Editdyn{1,2,3}f
    DynQ,              // Editdyn{1,2,3}q
    DynHighThreshold,  // Editdyn{1,2,3}ht
    DynHighLevel,      // Editdyn{1,2,3}hl
    DynLowThreshold,   // Editdyn{1,2,3}lt
    DynLowLevel,       // Editdyn{1,2,3}ll
};

// A field and, for the band fields, its band (equaliser 0..7, dynamic equaliser 0..2).
struct OutFieldRef {
    OutField field = OutField::Level;
    int band = 0;
    friend bool operator==(const OutFieldRef&, const OutFieldRef&) = default;
};

enum class EntryResult : std::uint8_t { Stored, OutOfRange, Unparsable };

// When the window redraws from the record relative to sending the messages.
enum class OutRefresh : std::uint8_t { None, BeforeSending, AfterSending };

struct OutReaction {
    EntryResult result = EntryResult::Stored;
    // For a refused entry: the stored value in the field's pattern, to put back into the field.
    // Empty when the refresh puts it back instead (the delay field).
    std::optional<std::string> restoreText;
    OutRefresh refresh = OutRefresh::None;
    std::vector<ChannelMessage> messages;
    friend bool operator==(const OutReaction&, const OutReaction&) = default;
};

// Where the editor works: the selected output of a record, and how numbers are written.
struct OutContext {
    MemoryImage& record;
    int output = 0;
    char decimalSeparator = '.';
    DelayUnit delayUnit = DelayUnit::Milliseconds;
};

// Enter in a number field: parse the text, check its range (ends included), store it by the
// field's encoding (truncated toward zero), and say what follows. A text that is no number puts
// the stored value back and sends nothing; an out-of-range number puts it back and, for the
// level and the dynamic equaliser's thresholds and levels, still sends their message.
OutReaction enterField(const OutContext& at, OutFieldRef field, std::string_view text);

// The stored value of a field as the field shows it.
std::string fieldText(const MemoryImage& record, int output, OutFieldRef field,
                      char decimalSeparator, DelayUnit delayUnit);

// Switches (on = checked) and selectors (the chosen item's index). A selector index that names
// no item (a list closed with nothing chosen) changes nothing and sends nothing.
OutReaction clickPolarity(const OutContext& at, bool on);
OutReaction clickFilterEnable(const OutContext& at, CrossoverFilter filter, bool on);
OutReaction chooseFilterType(const OutContext& at, CrossoverFilter filter, int index);
OutReaction chooseFilterSlope(const OutContext& at, CrossoverFilter filter, int index);
OutReaction clickLimiter(const OutContext& at, bool on);
OutReaction chooseImpedance(const OutContext& at, int index);
OutReaction chooseBandType(const OutContext& at, int band, int index);
// The PEQ bypass rides in every band message: all eight bands are sent, in band order.
OutReaction clickEqBypass(const OutContext& at, bool on);
OutReaction clickDynEqBypass(const OutContext& at, bool on);

// The power the limiter lets through into the shown impedance. thresholdText is the threshold
// field's text as shown; nothing when the impedance code names no impedance or the text is no
// number. overLimit: the model cannot deliver that much into that impedance.
struct PowerEstimate {
    std::optional<long long> watts;
    bool overLimit = false;
    friend bool operator==(const PowerEstimate&, const PowerEstimate&) = default;
};
PowerEstimate estimatePower(std::string_view thresholdText, char decimalSeparator,
                            std::int16_t level, std::uint8_t impedance, std::uint8_t modelIndex);
// Watts the model can deliver into impedance code 0..4 ("4 Ohm" ... "16 Ohm"); 0 for other
// codes.
int powerLimitWatts(std::uint8_t modelIndex, std::uint8_t impedance);

struct BandView {
    int typeIndex = 0; // -1: the stored code names no type
    std::string gain, frequency, q;
    bool gainEnabled = false;
    bool qEnabled = true;
    friend bool operator==(const BandView&, const BandView&) = default;
};

struct DynBandView {
    std::string frequency, q, highThreshold, highLevel, lowThreshold, lowLevel;
    friend bool operator==(const DynBandView&, const DynBandView&) = default;
};

struct FilterView {
    bool on = false;
    int typeIndex = 0;  // -1: no item
    int slopeIndex = 0; // -1: no item
    std::string frequency;
    friend bool operator==(const FilterView&, const FilterView&) = default;
};

// Everything the window shows of the selected output after a refresh. Selector indexes are -1
// when the stored code names no item, so a corrupt byte shows an empty selector.
struct OutputView {
    bool coverShown = false; // the preset of this output is locked
    std::string caption;     // 8-bit text
    bool fourChannels = true;
    int impedanceIndex = 0;
    std::string delay;
    bool polarity = false;
    std::string level;
    FilterView highPass, lowPass;
    bool peqBypass = false;
    std::array<BandView, kEqBands> bands{};
    std::array<DynBandView, kDynEqBands> dynBands{};
    bool dynEqBypass = false;
    bool limiterOn = false;
    std::string threshold, attack, release;
    std::string power; // whole watts, empty without an estimate
    bool thresholdRed = false;
    friend bool operator==(const OutputView&, const OutputView&) = default;
};

OutputView outputView(const MemoryImage& record, int output, const AmpSlot& slot,
                      char decimalSeparator, DelayUnit delayUnit);

// "Model: M  >  IP: A  >  Name: N  >  Memory: 07  memory name > OUTPUT" (8-bit).
std::string outputCaption(const AmpSlot& slot, const MemoryImage& record);

} // namespace amp
