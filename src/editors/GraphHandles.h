#pragma once
// The handles on the response graph, without any window: where a band or a crossover filter
// sits on the graph's logarithmic frequency axis and dB scale, and what dragging, the wheel, the
// arrow keys and a double-click on a handle do to the selected channel of a record. Every value
// a handle sets is one its field could hold (whole hertz, tenths of dB, hundredths of Q) and
// lies within the field's accepted range; each edit names the one message that carries it.

#include "ChannelMessage.h"
#include "MemoryImage.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace amp {

// The graph's axes (pixels of the 697 x 353 image): 20 Hz at x = 22, one decade per 226
// pixels; 0 dB at y = 154, 7.3 pixels per dB, y growing downwards.
namespace graph_axis {
double xOfFrequency(double hz);
double frequencyAtX(double x);
double yOfGain(double db);
double gainAtY(double y);
} // namespace graph_axis

enum class EqSide : std::uint8_t { Output, Input };

// The channel whose equaliser the handles edit.
struct EqTarget {
    EqSide side = EqSide::Output;
    int channel = 0;
    friend bool operator==(const EqTarget&, const EqTarget&) = default;
};

enum class HandleKind : std::uint8_t { Band, HighPass, LowPass };

struct HandleId {
    HandleKind kind = HandleKind::Band;
    int band = 0; // for a band handle, 0..7
    friend bool operator==(const HandleId&, const HandleId&) = default;
};

struct HandleSpot {
    HandleId id;
    double x = 0;
    double y = 0;
    bool active = true;     // a band of a type other than "Bypass"; a filter switched on
    bool movesGain = false; // dragging up and down changes the gain (types that use one)
    bool takesQ = false;    // the wheel changes the Q (the Q field is editable)
    friend bool operator==(const HandleSpot&, const HandleSpot&) = default;
};

// The colour (ARGB) of band b's handle and of its column's number in the editors.
std::uint32_t bandColour(int band);
inline constexpr std::uint32_t kCrossoverHandleColour = 0xFFFFFFFF;

// Where the crossover handles sit on the dB scale: about where a filter's curve passes its
// corner frequency.
inline constexpr double kCrossoverHandleDb = -3.0;

// The handles of the target channel: one per band (a bypassed band inactive, so a double-click
// can enable it again), then, for an output whose crossover is shown, the high-pass and the
// low-pass filter.
std::vector<HandleSpot> handleSpots(const MemoryImage& record, EqTarget target, bool showCrossover);

// The edits. Each changes the record and returns the message that carries the change, or
// nothing when no stored byte changed (a value already at its limit, a gain on a type that
// takes none). An id that names no handle of the target changes nothing.

// The handle dragged to (x, y): frequency from x, and the gain from y where the band uses one.
std::optional<ChannelMessage> dragHandle(MemoryImage& record, EqTarget target, HandleId id,
                                         double x, double y);
// Wheel notches over a band (positive: up): the Q grows by about a tenth per notch, or by one
// hundredth when fine.
std::optional<ChannelMessage> wheelHandle(MemoryImage& record, EqTarget target, HandleId id,
                                          int notches, bool fine);
enum class HandleStep : std::uint8_t { Left, Right, Up, Down };
// Arrow keys on a focused handle: left and right a semitone lower or higher (fine: 1 Hz), up
// and down half a dB (fine: a tenth) where the band uses a gain.
std::optional<ChannelMessage> stepHandle(MemoryImage& record, EqTarget target, HandleId id,
                                         HandleStep step, bool fine);
// Double-click: a band in use becomes "Bypass"; a bypassed band takes `restoreType` (the type
// it had before it was bypassed; "PEQ" for a code that is no band type in use). A filter is
// switched off or on.
std::optional<ChannelMessage> toggleHandle(MemoryImage& record, EqTarget target, HandleId id,
                                           std::uint8_t restoreType);

} // namespace amp
