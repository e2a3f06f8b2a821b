/*
 * Pure rules for the mixer window. They cover the crosspoint bits of a routing word and where each
 * crosspoint sits, the meter's value, text and colour from a signal level, and the limiter bar and
 * light from a gain reduction.
 */
#include "MixerRules.h"

#include "NumberText.h"
#include "StatusRecord.h"

#include <cmath>

namespace amp {

namespace {
constexpr double kBarRight = 610.0;
constexpr double kBarWidth = 136.0;
constexpr double kPixelsPerDb = 6.8;
constexpr double kFullScaleDb = 20.0;
constexpr int kLevelOffsetDbu = 22;
constexpr int kLowestShownDbu = -56;
} // namespace

bool crosspointSet(std::uint32_t routing, int n) {
    return n >= 0 && n < kCrosspoints && ((routing >> n) & 1u) != 0;
}

std::uint32_t toggledRouting(std::uint32_t routing, int n) {
    if (n >= 0 && n < kCrosspoints) routing ^= 1u << n;
    // Bits 24..31 are cleared on every call, even for an n out of range: 0xFF000001 with n = 0
    // gives 0.
    return routing & 0x00FFFFFFu;
}

char crosspointInput(int n) {
    // For n = 9, 9 / 4 = 2, so the input is 'C'.
    return static_cast<char>('A' + (n / 4) % 4);
}

BoxPoint crosspointOffset(int n) {
    return {25 * (n / 4), 30 * (n % 4)};
}

bool mixerChannelShown(std::uint8_t modelIndex, int k) {
    return channelShown(modelIndex, k);
}

int mixerHeight(std::uint8_t modelIndex) {
    return modelIndex != 0 ? 190 : 250;
}

MeterLook meterLook(float signalLevel, char decimalSeparator) {
    MeterLook look;
    look.value = truncateReading(signalLevel) + kLevelOffsetDbu;
    if (look.value >= kLowestShownDbu)
        look.text = formatNumber(look.value, "##0.0", decimalSeparator) + "dBu";
    else
        look.text = std::string("---") + decimalSeparator + "-dBu";
    // 20 dBu and up is Red, 15 to 19 is Orange, and anything lower is Lime.
    if (look.value >= 20)
        look.colour = colour::Red;
    else if (look.value >= 15)
        look.colour = colour::Orange;
    else
        look.colour = colour::Lime;
    return look;
}

LimiterBar limiterBar(float reduction) {
    LimiterBar bar;
    // The negated comparison also sends a NaN reduction to the empty bar at x = 610.
    if (!(reduction > 0.0f)) return bar;
    // 5 dB gives width 34 and x 576; at 20 dB the product already equals the full 136.
    bar.width = reduction > kFullScaleDb ? kBarWidth : kPixelsPerDb * reduction;
    bar.x = kBarRight - bar.width;
    return bar;
}

LightLook limiterLight(float reduction) {
    return truncateReading(reduction) >= 2 ? kLimiterOn : kLightOff;
}

LightLook muteLook(bool muted) {
    return muted ? LightLook{colour::Red, colour::Maroon} : LightLook{colour::Gray, kSilver};
}

} // namespace amp
