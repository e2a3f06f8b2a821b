/*
 * Turns amplifier replies into plain view values that the window copies into its controls.
 * identityView, lockView and sensorView each decode a reply span, statusView reads one
 * StatusRecord, and statusViewOff gives the display used while the stream is off. Each function
 * builds a fresh value and shares no state with the others, so they may be called in any order.
 */
#include "UpdaterViews.h"

#include "ExchangeAction.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

namespace amp {

namespace {

// A lockState equal to this reads as locked; every other value reads as unlocked.
constexpr std::uint8_t kLocked = 0x40;
constexpr std::size_t kPasswordSize = 8;
// The current shown is the distance from this reading, divided by 10: 655 and 535 both show 6.
constexpr int kCurrentZero = 595;
constexpr int kNoTemperature = 200;

// Every code other than 0, 5 and 6 maps to the last name, unknown codes included.
std::string modelName(std::uint8_t code) {
    switch (code) {
    case 0:
        return "--"; // no model recorded: no name to show
    case 5:
        return "Ulmor DSP";
    case 6:
        return "Quenz DSP";
    default:
        return "Tavik DSP";
    }
}

// Off gives the default Paint, grey fill with a black stroke.
Paint lit(bool on, Paint onPaint) {
    return on ? onPaint : Paint{};
}

} // namespace

IdentityView identityView(std::span<const std::uint8_t> reply, char decimalSeparator) {
    const IdentityReply r = IdentityReply::decode(reply);
    const IdentityTexts texts = identityTexts(r, decimalSeparator);
    IdentityView v;
    v.model = modelName(r.modelCode);
    v.firmware = texts.firmware;
    // atoi("240") is 240, so the reply must hold 24; a reply of 23 gives the red "Obsolete"
    // verdict.
    v.current = r.firmwareTimes10 == std::atoi(kCurrentFirmware) / 10;
    v.verdict = v.current ? "Last version detected. No need to update !"
                          : "Obsolete version detected. Click WRITE to update";
    v.verdictColour = v.current ? colour::kWhite : colour::kRed;
    v.date = texts.manufactureDate;
    v.revisions = texts.revisions;
    return v;
}

LockView lockView(std::span<const std::uint8_t> reply) {
    const StatusReply r = StatusReply::decode(reply);
    LockView v;
    v.locked = r.lockState == kLocked;
    if (!v.locked) {
        v.password8 = LockView::kDefaultPassword;
        return v;
    }
    const std::string all = r.passwordText();
    // find returns npos when there is no NUL, so min caps the text at 8 characters; "1234\0…"
    // gives "1234".
    v.password8 = all.substr(0, std::min(all.find('\0'), kPasswordSize));
    return v;
}

SensorView sensorView(std::span<const std::uint8_t> reply) {
    SensorView v;
    for (std::size_t k = 0; k < 4; ++k) {
        // Sensors read the bytes in reverse order; with a 2-byte reply, sensors 2 and 3 read bytes
        // 1 and 0, and sensors 0 and 1 are absent.
        const std::size_t at = 3 - k;
        v.present[k] = at < reply.size() && reply[at] != 0;
    }
    return v;
}

StatusView statusView(const StatusRecord& block) {
    StatusView v;
    // While the standby byte is 1, currents show "--" and the LED stays grey.
    const bool inactive = block.bytes[StatusRecord::kStandby] == 1;
    for (int ch = 0; ch < 4; ++ch) {
        const auto k = static_cast<std::size_t>(ch);
        v.vu[k] =
            lit(truncateReading(block.signalLevel(ch)) > -45, {colour::kLime, colour::kGreen});
        v.limiter[k] = lit(truncateReading(block.limiterReduction(ch)) > 1,
                           {colour::kGold, colour::kDarkGoldenrod});
        v.sd[k] =
            lit(block.bytes[StatusRecord::kProtection + k] == 1, {colour::kRed, colour::kMaroon});
        // Byte 44 holds channel 4, byte 47 channel 1.
        const int t = block.bytes[StatusRecord::kTemperatures + 3 - k];
        v.temperature[k] = t >= kNoTemperature ? "--" : std::to_string(t);
        v.current[k] =
            inactive ? "--" : std::to_string(std::abs(block.current(ch) - kCurrentZero) / 10);
    }
    v.ledon = lit(!inactive, {colour::kAqua, colour::kBlue});
    return v;
}

StatusView statusViewOff() {
    StatusView v;
    v.temperature.fill("--");
    v.current.fill("--");
    return v;
}

// Returns the first match in the given order; an address shorter than 10 characters can never
// match the prefix.
std::optional<std::string> findLocalAdapter(std::span<const std::string> addresses) {
    for (const std::string& a : addresses)
        if (std::string_view(a).substr(0, 10) == "192.168.0.") return a;
    return std::nullopt;
}

} // namespace amp
