#pragma once
// What the mixer window shows and changes, decided without any window: the routing crosspoints,
// the meter texts and colours, the limiter bars and lights, and the 2-/4-channel layout.

#include "BoxRules.h"

#include <cstdint>
#include <string>

namespace amp {

inline constexpr std::uint32_t kSilver = 0xFFC0C0C0;

// Crosspoint n (0..15) feeds input n / 4 (A..D) to output n % 4; it is bit n of the routing.
inline constexpr int kCrosspoints = 16;
bool crosspointSet(std::uint32_t routing, int n);
// The routing after a click on crosspoint n: bit n toggled, bits 24..31 cleared, bits 16..23
// kept.
std::uint32_t toggledRouting(std::uint32_t routing, int n);
// "A".."D": the input of crosspoint n.
char crosspointInput(int n);
// Where crosspoint n stands, relative to the template circle: columns per input 25 apart, rows
// per output 30 apart.
BoxPoint crosspointOffset(int n);

// Whether the mixer shows output row k (0..3) and input column k: 2-channel models show 0, 1.
bool mixerChannelShown(std::uint8_t modelIndex, int k);
// The window height: 190 for a 2-channel model, 250 for a 4-channel one.
int mixerHeight(std::uint8_t modelIndex);

// One output level meter, from the status record's signal level (dB).
struct MeterLook {
    int value = 0;    // trunc(level) + 22, dBu; the bar's value
    std::string text; // "-8.0dBu", or "---.-dBu" below -56 dBu
    std::uint32_t colour = colour::Lime;
    friend bool operator==(const MeterLook&, const MeterLook&) = default;
};
MeterLook meterLook(float signalLevel, char decimalSeparator);

// The limiter's red bar: grows leftwards from x = 610, 6.8 pixels per dB of gain reduction, at
// most the 136-pixel width of its background. No reduction (zero, negative or not a number)
// draws nothing.
struct LimiterBar {
    double x = 610.0;
    double width = 0.0;
    friend bool operator==(const LimiterBar&, const LimiterBar&) = default;
};
LimiterBar limiterBar(float reduction);
// The limiter light: lit from 2 dB of reduction on (whole dB).
LightLook limiterLight(float reduction);

// The mute circle of an output: Red with a Maroon stroke when muted, Gray with Silver when not.
LightLook muteLook(bool muted);

} // namespace amp
