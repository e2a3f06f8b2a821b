#pragma once
// The key with which a microcontroller image is scrambled before it travels to the amplifier's
// boot loader, and with which the boot loader undoes it: byte i of the image is XORed with key
// character i mod 168. It is a device secret shared by the updater and the amplifier; the
// amplifier simulator includes this header too, so both sides always agree. Only the key is
// shared: each side applies it with its own code.
//
// The key is one 84-character sequence of printable characters written twice.

#include <cstddef>
#include <string_view>

namespace amp {

inline constexpr std::string_view kScrambleKey =
    "<RHtUVQcD|M;pg0TM}<kxpdzPaEMM1ZA7>}_V0Fh.HVJWDB)t2}h{WdQ&ZUm{14Qho-<x}h_{LPA&bQ*cEFU"
    "<RHtUVQcD|M;pg0TM}<kxpdzPaEMM1ZA7>}_V0Fh.HVJWDB)t2}h{WdQ&ZUm{14Qho-<x}h_{LPA&bQ*cEFU";

inline constexpr std::size_t kScrambleKeySize = 168;
static_assert(kScrambleKey.size() == kScrambleKeySize);
static_assert(kScrambleKey.substr(0, 84) == kScrambleKey.substr(84));

} // namespace amp
