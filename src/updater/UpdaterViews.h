#pragma once
// What the updater window shows from each reply, decided without any widget: the identity
// (model, firmware, verdict, date, revisions), the lock state, the temperature sensors, the
// status display and the taken announcement. The window only copies these into its controls.

#include "Replies.h"
#include "StatusRecord.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace amp {

// Colours the updater paints with (ARGB).
namespace colour {
inline constexpr std::uint32_t kLime = 0xFF00FF00;
inline constexpr std::uint32_t kGreen = 0xFF008000;
inline constexpr std::uint32_t kGrey = 0xFF808080;
inline constexpr std::uint32_t kBlack = 0xFF000000;
inline constexpr std::uint32_t kGold = 0xFFFFD700;
inline constexpr std::uint32_t kDarkGoldenrod = 0xFFB8860B;
inline constexpr std::uint32_t kRed = 0xFFFF0000;
inline constexpr std::uint32_t kMaroon = 0xFF800000;
inline constexpr std::uint32_t kAqua = 0xFF00FFFF;
inline constexpr std::uint32_t kBlue = 0xFF0000FF;
inline constexpr std::uint32_t kWhite = 0xFFFFFFFF;
} // namespace colour

// The firmware these files and this program carry: "240" names the files; its tenths (24)
// are what the identity reply is compared with.
inline constexpr const char* kCurrentFirmware = "240";

// A filled shape's two colours.
struct Paint {
    std::uint32_t fill = colour::kGrey;
    std::uint32_t stroke = colour::kBlack;
    friend bool operator==(const Paint&, const Paint&) = default;
};

struct IdentityView {
    std::string model;    // "Tavik DSP", "Quenz DSP", "Ulmor DSP"; "--" for model byte 0
    std::string firmware; // "2,4" in the locale's separator; "1,4" for byte 0
    bool current = false; // the amplifier runs the current firmware
    std::string verdict;
    std::uint32_t verdictColour = colour::kWhite;
    std::string date;                     // "1/7/2016" or "--/--/----"
    std::array<std::string, 4> revisions; // AUX PSU, MAIN PSU, AMPLIFIER, DSP; "--" without date
    friend bool operator==(const IdentityView&, const IdentityView&) = default;
};
IdentityView identityView(std::span<const std::uint8_t> reply, char decimalSeparator);

struct LockView {
    static constexpr const char* kDefaultPassword = "90417263";
    bool locked = false;
    std::string password8; // the amplifier's password when locked, else the default one
    friend bool operator==(const LockView&, const LockView&) = default;
};
LockView lockView(std::span<const std::uint8_t> reply);

// Sensor k (0..3) is present when byte 3 - k is non-zero; missing bytes read as absent.
struct SensorView {
    std::array<bool, 4> present{};
    static std::string label(bool present) { return present ? "OK" : "NC"; }
    static std::uint32_t fill(bool present) { return present ? colour::kGreen : colour::kRed; }
    friend bool operator==(const SensorView&, const SensorView&) = default;
};
SensorView sensorView(std::span<const std::uint8_t> reply);

// The status display for one status block. Channels count from 0.
struct StatusView {
    std::array<Paint, 4> vu;
    std::array<Paint, 4> limiter;
    std::array<Paint, 4> sd;
    std::array<std::string, 4> temperature; // "--" at 200 and above
    std::array<std::string, 4> current;     // "--" while the amplifier is inactive
    Paint ledon;
    friend bool operator==(const StatusView&, const StatusView&) = default;
};
StatusView statusView(const StatusRecord& block);
// What the display shows when the stream is off: grey circles and "--".
StatusView statusViewOff();

// The announcement the updater takes: MAC text, the serial text (MAC characters 9..16), the
// IP text written in the announcement, and the sender, which becomes the amplifier address.
struct TakenAnnouncement {
    std::string mac;
    std::string serial;
    std::string ipText;
    std::string address;
    friend bool operator==(const TakenAnnouncement&, const TakenAnnouncement&) = default;
};

// The local address among the host's IPv4 addresses (dotted texts, in the system's order): the
// first whose first 10 characters are "192.168.0."; nothing when none is.
std::optional<std::string> findLocalAdapter(std::span<const std::string> addresses);

} // namespace amp
