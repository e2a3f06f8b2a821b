/*
 * Parses the remote page's request bodies and quotes text for its replies. A Reader walks a
 * string_view once with a single cursor; each helper either takes what it matches and moves the
 * cursor on, or returns none. Any none is passed straight up, so parseJsonObject yields the whole
 * object or nothing. object() drives the walk through key strings and values, which are scalars or
 * flat arrays of scalars, and end() then checks that only whitespace remains. jsonQuote goes the
 * other way, turning UTF-8 text into a JSON string literal.
 */
#include "RemoteJson.h"

#include <cstdio>

namespace amp::remote {

namespace {

class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    // A key seen twice refuses the whole object rather than keeping either value, e.g.
    // {"op":"mute","op":"on"} gives none. After each member only '}' or ',' may follow, and a
    // trailing comma fails because the next turn of the loop expects a key string.
    std::optional<JsonObject> object() {
        JsonObject out;
        space();
        if (!take('{')) return std::nullopt;
        space();
        if (take('}')) return end(std::move(out));
        for (;;) {
            space();
            std::optional<std::string> key = string();
            if (!key) return std::nullopt;
            space();
            if (!take(':')) return std::nullopt;
            space();
            std::optional<JsonValue> v = value();
            if (!v || out.contains(*key)) return std::nullopt;
            out.emplace(std::move(*key), std::move(*v));
            space();
            if (take('}')) return end(std::move(out));
            if (!take(',')) return std::nullopt;
        }
    }

private:
    // Called once the closing brace is taken; anything but whitespace after it, such as a second
    // object, makes the whole parse fail.
    std::optional<JsonObject> end(JsonObject out) {
        space();
        if (i_ != s_.size()) return std::nullopt;
        return out;
    }

    bool take(char c) {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    // Matches a literal only at the cursor; substr clamps at the end, so a short tail simply fails
    // to compare. No boundary is checked after the word; the caller's next expected character does
    // that.
    bool word(std::string_view w) {
        if (s_.substr(i_, w.size()) != w) return false;
        i_ += w.size();
        return true;
    }
    void space() {
        while (i_ < s_.size() &&
               (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
            ++i_;
    }

    // Arrays hold scalars only, so a '[' or '{' inside one reaches scalar() and fails. The size
    // check comes before push_back, so 64 items are taken and a 65th refuses the body.
    std::optional<JsonValue> value() {
        if (!take('[')) {
            std::optional<JsonScalar> v = scalar();
            if (!v) return std::nullopt;
            return JsonValue{std::move(*v)};
        }
        std::vector<JsonScalar> items;
        space();
        if (take(']')) return JsonValue{std::move(items)};
        for (;;) {
            space();
            std::optional<JsonScalar> v = scalar();
            if (!v || items.size() == kMaxArray) return std::nullopt;
            items.push_back(std::move(*v));
            space();
            if (take(']')) return JsonValue{std::move(items)};
            if (!take(',')) return std::nullopt;
        }
    }

    std::optional<JsonScalar> scalar() {
        if (i_ >= s_.size()) return std::nullopt;
        const char c = s_[i_];
        if (c == '"') {
            std::optional<std::string> v = string();
            if (!v) return std::nullopt;
            return JsonScalar{std::move(*v)};
        }
        if (word("true")) return JsonScalar{true};
        if (word("false")) return JsonScalar{false};
        if (word("null")) return JsonScalar{nullptr};
        if (c == '-' || (c >= '0' && c <= '9')) return number();
        return std::nullopt;
    }

    // Whole numbers only, without leading zeros (as JSON writes them).
    std::optional<JsonScalar> number() {
        // A lone '-' gives zero digits and is refused; "-0" reads as 0.
        const bool negative = take('-');
        const std::size_t first = i_;
        std::int64_t v = 0;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') {
            // The check runs before the digit is added, so at most 15 digits are kept;
            // 999999999999999 is far below the int64 limit, so v * 10 cannot overflow.
            if (i_ - first == kMaxDigits) return std::nullopt;
            v = v * 10 + (s_[i_] - '0');
            ++i_;
        }
        const std::size_t digits = i_ - first;
        if (digits == 0 || (digits > 1 && s_[first] == '0')) return std::nullopt;
        // A fraction or exponent refuses the number rather than letting 1.5 read as 1.
        if (i_ < s_.size() && (s_[i_] == '.' || s_[i_] == 'e' || s_[i_] == 'E'))
            return std::nullopt;
        return JsonScalar{negative ? -v : v};
    }

    // Takes exactly four hex digits. A bad digit fails after the cursor has moved, which is
    // harmless because the failure ends the parse.
    std::optional<unsigned> hex4() {
        if (s_.size() - i_ < 4) return std::nullopt;
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s_[i_++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<unsigned>(c - 'A' + 10);
            else
                return std::nullopt;
        }
        return v;
    }

    // Encodes one code point as 1 to 4 UTF-8 bytes, e.g. U+00E9 gives 0xC3 0xA9 (0xC0|0x3,
    // 0x80|0x29). Code points come only from hex4 or a joined surrogate pair, so they never exceed
    // 0x10FFFF.
    static void utf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Raw bytes are passed through (the text conversion later turns malformed UTF-8 into '?');
    // escapes must be whole, and a surrogate must come in its pair.
    std::optional<std::string> string() {
        if (!take('"')) return std::nullopt;
        std::string out;
        while (i_ < s_.size()) {
            const char c = s_[i_++];
            if (c == '"') return out;
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= s_.size()) return std::nullopt;
            const char e = s_[i_++];
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                std::optional<unsigned> cp = hex4();
                if (!cp) return std::nullopt;
                if (*cp >= 0xDC00 && *cp <= 0xDFFF) return std::nullopt;
                if (*cp >= 0xD800 && *cp <= 0xDBFF) {
                    if (!word("\\u")) return std::nullopt;
                    std::optional<unsigned> low = hex4();
                    if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
                    *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
                }
                utf8(out, *cp);
                break;
            }
            default:
                return std::nullopt;
            }
        }
        // The input ran out before a closing quote.
        return std::nullopt;
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

} // namespace

std::optional<JsonObject> parseJsonObject(std::string_view text) {
    return Reader(text).object();
}

std::string jsonQuote(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"')
            out += "\\\"";
        else if (c == '\\')
            out += "\\\\";
        else if (u < 0x20 || c == '<' || c == '>' || c == '&') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else
            out += c;
    }
    return out + '"';
}

} // namespace amp::remote
