#pragma once
// The small part of JSON the remote page sends: one object whose values are strings, whole
// numbers, true/false/null or arrays of those. Anything else (nested objects, fractions,
// exponents, duplicate keys, trailing bytes, invalid UTF-8 escapes) is refused, so a request
// either reads completely or not at all.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace amp::remote {

struct JsonScalar {
    std::variant<std::nullptr_t, bool, std::int64_t, std::string> value;
    friend bool operator==(const JsonScalar&, const JsonScalar&) = default;
};
struct JsonValue {
    std::variant<JsonScalar, std::vector<JsonScalar>> value;
    friend bool operator==(const JsonValue&, const JsonValue&) = default;
};
using JsonObject = std::map<std::string, JsonValue, std::less<>>;

// Numbers hold at most this many digits; arrays at most kMaxArray items.
inline constexpr std::size_t kMaxDigits = 15;
inline constexpr std::size_t kMaxArray = 64;

// None when `text` is not exactly one such object (whitespace around it allowed).
std::optional<JsonObject> parseJsonObject(std::string_view text);

// `text` (UTF-8) as a quoted JSON string; control characters, quotes, backslashes and '<'
// escaped, so the result is safe inside a page too.
std::string jsonQuote(std::string_view text);

} // namespace amp::remote
