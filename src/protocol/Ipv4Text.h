#pragma once
// Dotted IPv4 texts as the sockets read them: blanks around the text are ignored, then four
// decimal numbers 0..255. Two texts name the same address when their parsed values are equal,
// whatever blanks an announcement carried.

#include <cstdint>
#include <optional>
#include <string_view>

namespace amp {

std::optional<std::uint32_t> parseIpv4(std::string_view text);

} // namespace amp
