#pragma once
// 8-bit text as records, frames and files hold it: Windows-1252. The user interface works in
// UTF-8; these convert at the edges.

#include <string>
#include <string_view>

namespace amp {

// UTF-8 to Windows-1252. A character the code page cannot represent becomes one '?', and so
// does every byte that is not part of a well-formed UTF-8 sequence (overlong forms, surrogates
// and values above U+10FFFF included).
std::string toText8(std::string_view utf8);

// Windows-1252 to UTF-8. Total: the five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) become the control characters of the same number, and convert back to the
// same bytes, so any 8-bit text survives a round trip.
std::string fromText8(std::string_view text8);

} // namespace amp
