/*
 * Formats and reads event log entries. Instants are turned into local civil time by whole-day
 * arithmetic on milliseconds, and parseTime runs the same conversion backwards. toJsonLine writes
 * a fixed-order JSON object, and fromJsonLine reads it back through a small flat-object Reader
 * that keeps every member as text. CSV rows and terminal lines share the same time text and
 * severity names.
 */
#include "Event.h"

#include <array>
#include <cstdio>
#include <map>

namespace amp::eventlog {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counts years from March, so a leap day falls at the end of the counted year and month
    // lengths follow one fixed pattern.
    y -= m <= 2;
    // Floors to a 400-year era (146097 days, 400·365 plus 97 leap days), also for negative years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: March gives doy = d - 1, and January (month index 10) gives
    // (1530 + 2) / 5 = 306 plus d - 1.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

Civil civilFromDays(std::int64_t z) {
    z += 719468;
    // Subtracting 146096 first makes the division round down for negative day counts, so doe stays
    // within 0..146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Removes the leap days within the era before dividing by 365, so the last day of a leap year
    // is not taken for the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    // Rounds toward negative infinity: floorDiv(-1, 86400000) is -1 where plain division gives 0,
    // so an instant just before the epoch falls on the previous day.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

void appendJsonString(std::string& out, std::string_view s) {
    out += '"';
    for (const char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                std::array<char, 8> buf{};
                std::snprintf(buf.data(), buf.size(), "\\u%04x", static_cast<unsigned>(c));
                out += buf.data();
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Encodes a code point in one to four bytes: U+FFFD becomes EF BF BD.
void appendUtf8(std::string& out, std::uint32_t cp) {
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

// A small reader of one flat JSON object whose members are strings or numbers.
class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    // Every member is stored as text: strings unescaped, numbers and literals as written, arrays
    // and objects as an empty string. A repeated key keeps its last value. Text after the closing
    // brace other than blanks fails the whole object.
    bool object(std::map<std::string, std::string, std::less<>>& members) {
        blanks();
        if (!take('{')) return false;
        blanks();
        if (take('}')) return end();
        for (;;) {
            std::string key;
            std::string value;
            blanks();
            if (!string(key)) return false;
            blanks();
            if (!take(':')) return false;
            blanks();
            if (peek() == '"') {
                if (!string(value)) return false;
            } else if (peek() == '[' || peek() == '{') {
                if (!nested()) return false;
            } else if (!scalar(value)) {
                return false;
            }
            members[key] = value;
            blanks();
            if (take('}')) return end();
            if (!take(',')) return false;
        }
    }

private:
    // Returns a zero character at the end, so take() fails there instead of reading past the text.
    char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
    bool take(char c) {
        if (peek() != c || i_ >= s_.size()) return false;
        ++i_;
        return true;
    }
    void blanks() {
        while (i_ < s_.size() &&
               (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n'))
            ++i_;
    }
    bool end() {
        blanks();
        return i_ == s_.size();
    }
    // Needs exactly four hex digits of either case and moves past them; any other character fails.
    bool hex4(std::uint32_t& v) {
        if (i_ + 4 > s_.size()) return false;
        v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s_[i_++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<std::uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }
    bool string(std::string& out) {
        if (!take('"')) return false;
        while (i_ < s_.size()) {
            const char c = s_[i_++];
            if (c == '"') return true;
            // A raw control byte inside a string fails it, as JSON requires such bytes to be
            // escaped.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= s_.size()) return false;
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
                std::uint32_t cp = 0;
                if (!hex4(cp)) return false;
                if (cp >= 0xD800 && cp < 0xDC00 && i_ + 1 < s_.size() && s_[i_] == '\\' &&
                    s_[i_ + 1] == 'u') {
                    i_ += 2;
                    std::uint32_t low = 0;
                    if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xD800 && cp <= 0xDFFF) {
                    cp = 0xFFFD; // a lone surrogate has no character
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }
    // An array or object member (not one of ours): passed over whole.
    bool nested() {
        // Counts open and close brackets of either kind until the depth returns to zero. Strings
        // are skipped through string(), so brackets inside them do not count.
        int depth = 0;
        while (i_ < s_.size()) {
            const char c = peek();
            if (c == '"') {
                std::string ignored;
                if (!string(ignored)) return false;
                continue;
            }
            ++i_;
            if (c == '[' || c == '{') ++depth;
            if ((c == ']' || c == '}') && --depth == 0) return true;
        }
        return false;
    }
    // A number, true, false or null, kept as its text.
    bool scalar(std::string& out) {
        const std::size_t from = i_;
        // Takes the text up to the next comma, brace or blank without checking that it is a
        // number; an empty run fails.
        while (i_ < s_.size() && s_[i_] != ',' && s_[i_] != '}' && s_[i_] != ' ' &&
               s_[i_] != '\t' && s_[i_] != '\r' && s_[i_] != '\n')
            ++i_;
        out.assign(s_.substr(from, i_ - from));
        return !out.empty();
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

// Reads exactly n decimal digits at a fixed position, with no sign: "0830" read 4 wide gives 830.
bool digits(std::string_view s, std::size_t at, std::size_t n, int& v) {
    if (at + n > s.size()) return false;
    v = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const char c = s[at + k];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    return true;
}

void appendCsvField(std::string& out, std::string_view s) {
    // Quotes a field only when it holds a comma, quote, CR or LF, and doubles each quote inside:
    // a"b is written as "a""b".
    if (s.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += s;
        return;
    }
    out += '"';
    for (const char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

} // namespace

std::string_view severityName(Severity s) {
    switch (s) {
    case Severity::Info:
        return "info";
    case Severity::Warning:
        return "warning";
    case Severity::Alarm:
        return "alarm";
    }
    return "info";
}

// Exact and case-sensitive: "Alarm" gives nothing.
std::optional<Severity> severityFromName(std::string_view name) {
    for (const Severity s : {Severity::Info, Severity::Warning, Severity::Alarm})
        if (severityName(s) == name) return s;
    return std::nullopt;
}

std::string localTimeText(std::int64_t epochMs, int utcOffsetMinutes) {
    // The offset is added first, so the date and clock are local. floorDiv keeps msOfDay within
    // 0..86,399,999 even for a negative result. Example: epochMs 0 with offset 60 gives
    // 01:00:00.000+01:00, and offset -90 prints as -01:30.
    const std::int64_t local = epochMs + std::int64_t{utcOffsetMinutes} * 60'000;
    const std::int64_t days = floorDiv(local, kMsPerDay);
    const std::int64_t msOfDay = local - days * kMsPerDay;
    const Civil c = civilFromDays(days);
    const int off = utcOffsetMinutes < 0 ? -utcOffsetMinutes : utcOffsetMinutes;
    std::array<char, 96> buf{};
    std::snprintf(buf.data(), buf.size(), "%04lld-%02u-%02uT%02d:%02d:%02d.%03d%c%02d:%02d",
                  static_cast<long long>(c.year), c.month, c.day,
                  static_cast<int>(msOfDay / 3'600'000), static_cast<int>(msOfDay / 60'000 % 60),
                  static_cast<int>(msOfDay / 1000 % 60), static_cast<int>(msOfDay % 1000),
                  utcOffsetMinutes < 0 ? '-' : '+', off / 60, off % 60);
    return buf.data();
}

std::string localDateText(std::int64_t epochMs, int utcOffsetMinutes) {
    // The first ten characters, the date part of the time text.
    return localTimeText(epochMs, utcOffsetMinutes).substr(0, 10);
}

std::optional<ParsedTime> parseTime(std::string_view t) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    // Fields sit at fixed positions, and the date and clock may be split by 'T' or a space.
    // digits() does its own bounds check, so a short text fails safely.
    if (!digits(t, 0, 4, y) || t.size() < 19 || t[4] != '-' || !digits(t, 5, 2, mo) ||
        t[7] != '-' || !digits(t, 8, 2, d) || (t[10] != 'T' && t[10] != ' ') ||
        !digits(t, 11, 2, h) || t[13] != ':' || !digits(t, 14, 2, mi) || t[16] != ':' ||
        !digits(t, 17, 2, s))
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
    std::size_t at = 19;
    // The fraction, when present, must have exactly three digits.
    if (at < t.size() && t[at] == '.') {
        if (!digits(t, at + 1, 3, ms)) return std::nullopt;
        at += 4;
    }
    int offset = 0;
    if (at < t.size()) {
        // "Z" must end the text; otherwise the offset must be ±HH:MM ending the text. With no
        // suffix the offset stays 0, so the time is read as UTC.
        if (t[at] == 'Z' && at + 1 == t.size()) {
            offset = 0;
        } else {
            int oh = 0, om = 0;
            if ((t[at] != '+' && t[at] != '-') || t.size() != at + 6 || !digits(t, at + 1, 2, oh) ||
                t[at + 3] != ':' || !digits(t, at + 4, 2, om) || oh > 23 || om > 59)
                return std::nullopt;
            offset = (oh * 60 + om) * (t[at] == '-' ? -1 : 1);
        }
    }
    const std::int64_t local =
        daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * kMsPerDay +
        ((h * 60 + mi) * 60 + s) * std::int64_t{1000} + ms;
    // The fields give the local time, and subtracting the offset gives the instant: 12:00:00+01:00
    // becomes 11:00 UTC with the offset kept as 60.
    return ParsedTime{local - std::int64_t{offset} * 60'000, offset};
}

std::string toJsonLine(const Event& e) {
    std::string out = "{\"time\":";
    appendJsonString(out, localTimeText(e.epochMs, e.utcOffsetMinutes));
    // The slot is written 0-based as a bare number; -1 stands for none.
    out += ",\"slot\":" + std::to_string(e.slot);
    out += ",\"name\":";
    appendJsonString(out, e.name);
    out += ",\"mac\":";
    appendJsonString(out, e.mac);
    out += ",\"ip\":";
    appendJsonString(out, e.ip);
    out += ",\"kind\":";
    appendJsonString(out, e.kind);
    out += ",\"severity\":";
    appendJsonString(out, severityName(e.severity));
    out += ",\"detail\":";
    appendJsonString(out, e.detail);
    out += '}';
    return out;
}

std::optional<Event> fromJsonLine(std::string_view line) {
    std::map<std::string, std::string, std::less<>> m;
    if (!Reader(line).object(m)) return std::nullopt;
    const auto time = m.find("time");
    const auto kind = m.find("kind");
    // Only time and kind are required; the other members fall back to empty text, Info or slot -1.
    if (time == m.end() || kind == m.end()) return std::nullopt;
    const auto parsed = parseTime(time->second);
    if (!parsed) return std::nullopt;
    Event e;
    e.epochMs = parsed->epochMs;
    e.utcOffsetMinutes = parsed->utcOffsetMinutes;
    e.kind = kind->second;
    auto text = [&m](std::string_view key) {
        const auto it = m.find(key);
        return it == m.end() ? std::string() : it->second;
    };
    e.name = text("name");
    e.mac = text("mac");
    e.ip = text("ip");
    e.detail = text("detail");
    e.severity = severityFromName(text("severity")).value_or(Severity::Info);
    const std::string slot = text("slot");
    int n = -1;
    // A slot must be one to three plain digits below 32. "2" gives 2, while "-1", "32" and "2.0"
    // all give -1.
    if (!slot.empty() && slot.size() <= 3) {
        bool ok = true;
        int v = 0;
        const bool negative = slot[0] == '-';
        for (std::size_t k = negative ? 1 : 0; k < slot.size(); ++k) {
            if (slot[k] < '0' || slot[k] > '9')
                ok = false;
            else
                v = v * 10 + (slot[k] - '0');
        }
        if (ok && !negative && v < 32) n = v;
    }
    e.slot = n;
    return e;
}

std::string csvHeader() {
    return "time,slot,name,mac,ip,kind,severity,detail";
}

std::string toCsvRow(const Event& e) {
    std::string out = localTimeText(e.epochMs, e.utcOffsetMinutes);
    out += ',';
    // Shown from 1 and left empty for -1, matching the box numbering.
    if (e.slot >= 0) out += std::to_string(e.slot + 1);
    for (const std::string_view field :
         {std::string_view(e.name), std::string_view(e.mac), std::string_view(e.ip),
          std::string_view(e.kind), severityName(e.severity), std::string_view(e.detail)}) {
        out += ',';
        appendCsvField(out, field);
    }
    return out;
}

std::string toTextLine(const Event& e) {
    std::string out = localTimeText(e.epochMs, e.utcOffsetMinutes);
    out += "  ";
    std::string sev(severityName(e.severity));
    // Padded to 7, the length of "warning", so the columns after it line up.
    sev.resize(7, ' ');
    out += sev;
    out += "  " + e.kind;
    // The amplifier part appears only with a slot. The parentheses appear when either the MAC or
    // the IP is known, and the unknown one is left blank.
    if (e.slot >= 0) {
        out += "  #" + std::to_string(e.slot + 1);
        if (!e.name.empty()) out += ' ' + e.name;
        if (!e.mac.empty() || !e.ip.empty()) out += " (" + e.mac + ", " + e.ip + ')';
    }
    if (!e.detail.empty()) out += "  " + e.detail;
    return out;
}

} // namespace amp::eventlog
