#pragma once
// What an amplifier box shows, decided without any window: where box i stands, which colours a
// light takes from a status value, which label shows which temperature sensor, and what a
// 2-channel model hides. The box widget only applies these.

#include "StatusRecord.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace amp {

// Named colours, ARGB.
namespace colour {
inline constexpr std::uint32_t Gray = 0xFF808080;
inline constexpr std::uint32_t DimGray = 0xFF696969;
inline constexpr std::uint32_t Black = 0xFF000000;
inline constexpr std::uint32_t White = 0xFFFFFFFF;
inline constexpr std::uint32_t DeepSkyBlue = 0xFF00BFFF;
inline constexpr std::uint32_t Blue = 0xFF0000FF;
inline constexpr std::uint32_t Aqua = 0xFF00FFFF;
inline constexpr std::uint32_t Lime = 0xFF00FF00;
inline constexpr std::uint32_t Green = 0xFF008000;
inline constexpr std::uint32_t Red = 0xFFFF0000;
inline constexpr std::uint32_t Maroon = 0xFF800000;
inline constexpr std::uint32_t Gold = 0xFFFFD700;
inline constexpr std::uint32_t DarkGoldenrod = 0xFFB8860B;
inline constexpr std::uint32_t Navy = 0xFF000080;
inline constexpr std::uint32_t Orange = 0xFFFFA500;
// The splash's version text: a deeper orange than the offline mark and the meters' warning.
inline constexpr std::uint32_t DarkOrange = 0xFFFF8C00;
inline constexpr std::uint32_t Chocolate = 0xFFD2691E;
} // namespace colour

struct LightLook {
    std::uint32_t fill = colour::Gray;
    std::uint32_t stroke = colour::Black;
    friend bool operator==(const LightLook&, const LightLook&) = default;
};

inline constexpr LightLook kLightOff{colour::Gray, colour::Black};
inline constexpr LightLook kSignalOn{colour::Lime, colour::Green};
inline constexpr LightLook kLimiterOn{colour::Gold, colour::DarkGoldenrod};
inline constexpr LightLook kProtectionOn{colour::Red, colour::Maroon};
inline constexpr LightLook kClipOn{colour::Red, colour::Maroon};
inline constexpr LightLook kSelectedOn{colour::DeepSkyBlue, colour::Blue};
// The body of a box, and the background of an overview row, of an amplifier in the group the
// group actions work on: a dark blue that the white texts and the lights stay readable on.
inline constexpr std::uint32_t kGroupSelectedFill = 0xFF123A66;

struct BoxPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const BoxPoint&, const BoxPoint&) = default;
};

inline constexpr int kBoxWidth = 324;
inline constexpr int kBoxHeight = 272;

// Grid place of box i: four columns 330 apart from x = 20; rows 270 apart from y = 80, or from
// y = 480 below the boxes of a loaded scene.
BoxPoint gridPosition(int index, bool sceneLoaded);

// The largest box coordinate a scene may place a box at; the box area grows to it at most.
inline constexpr int kBoxAreaLimit = 8000;

// Where box i goes: the scene's position for the boxes the scene recorded, else the grid. A
// scene position is held to 0..kBoxAreaLimit on each axis, so that every box can be scrolled
// to and its far edge stays far from the 32-bit limits.
BoxPoint boxPosition(int index, bool sceneLoaded, int sceneCount, BoxPoint scenePosition);

// Model colour by model index: 0 Gray, 1 Aqua, 2 Lime.
std::uint32_t modelColour(std::uint8_t modelIndex);

// Whether channel (or temperature sensor label) k is shown for the model: 2-channel models
// show 0 and 1 only.
bool channelShown(std::uint8_t modelIndex, int channel);

// x of the "ºC" label: after two temperatures on 2-channel models, after four otherwise.
int celsiusLabelX(std::uint8_t modelIndex);

// The temperature label (Labtemp0..3) that shows the sensor byte at 44 + k.
inline constexpr std::array<int, 4> kTemperatureLabelOfSensor{3, 1, 0, 2};

// Everything the status refresh puts on one box.
struct BoxStatusLook {
    std::array<LightLook, 4> signal{};
    std::array<LightLook, 4> limiter{};
    std::array<LightLook, 4> protection{};
    // Per label Labtemp0..3: the text to show, or nothing to leave the label as it is.
    std::array<std::optional<std::string>, 4> temperature{};
    bool standby = true;
    friend bool operator==(const BoxStatusLook&, const BoxStatusLook&) = default;
};

LightLook signalLook(float level);  // on from -44 dB (truncated toward zero)
LightLook limiterLook(float value); // on from 2 (truncated toward zero)
LightLook protectionLook(bool active);
// The clip light of an output: its level at full scale, from 0 dB (truncated toward zero, as
// the signal light reads it); a reading of 1000 dB or more, or none (NaN), is no clip. The
// boxes have no clip light; the overview, the remote page and the event log share this rule.
LightLook clipLook(float level);
// The text of a temperature byte: its value when 5 < value < 150, else nothing.
std::optional<std::string> temperatureText(std::uint8_t value);

// The look of a box from its amplifier's status record. In demo mode the temperature labels
// read "--". An offline amplifier's last record is old news: every light is off (grey) and every
// temperature reads "--"; only its last standby state is kept.
BoxStatusLook boxStatusLook(const StatusRecord& status, bool demo, bool offline = false);

// The one state a box is in; a box never shows two of them at once.
enum class BoxState : std::uint8_t {
    Live,     // a read amplifier (or a demo one) whose status comes in
    Reading,  // still being read at start-up: grey "Reading...", unusable
    NotFound, // a scene slot nobody answered for: "Not Found", dimmed, unusable
    NotRead,  // heard but never reported its state: "Not Read", dimmed, unusable, not metered
    Offline,  // read, but its status stream has stopped: "OFFLINE", dimmed, still usable
};

// Reading wins over everything, then absence, then a missing report, then a silent stream.
// Demo amplifiers are always live.
BoxState boxState(bool demo, bool present, bool statusRead, bool reading, bool offline);

// How a box paints its state: the mark over its body (empty: none), the mark's colour, the
// body's opacity and whether the box can be used.
struct BoxStateLook {
    std::string mark;
    std::uint32_t markColour = 0;
    double opacity = 1.0;
    bool enabled = true;
    friend bool operator==(const BoxStateLook&, const BoxStateLook&) = default;
};
BoxStateLook boxStateLook(BoxState state);

// Standby display: "OFF" on DimGray in standby, "ON" on Green when playing.
struct StandbyLook {
    std::uint32_t fill;
    const char* text;
};
StandbyLook standbyLook(bool standby);

} // namespace amp
