/*
 * Runs command-line words through a table of options and positional arguments, each with a Take
 * that stores its value, and builds the help's synopsis and option lines from the same table.
 * parse finds an option by name or alias, takes its value from "=..." or the next word, and
 * returns the first problem through oneLine so it stays on one line. The Take factories capture
 * their targets by reference, so those variables must outlive every use of the table.
 */
#include "OptionTable.h"

#include <algorithm>
#include <charconv>

namespace amp::cli {

namespace {

constexpr std::size_t kWidth = 80;

const Option* find(const Table& table, std::string_view name) {
    for (const Option& o : table.options)
        if (o.name == name || (!o.alias.empty() && o.alias == name)) return &o;
    return nullptr;
}

// A value as a problem shows it: an empty one as "".
std::string shown(std::string_view value) {
    return value.empty() ? std::string("\"\"") : std::string(value);
}

std::string left(const Option& o) {
    return o.valueName.empty() ? o.name : o.name + ' ' + o.valueName;
}

// A number of at most `digits` decimal digits and nothing else.
std::optional<unsigned> decimal(std::string_view text, std::size_t digits) {
    // The length limit comes before conversion: three digits for an address part, five for a port.
    // from_chars on an unsigned value accepts no sign or blank, and the end check refuses trailing
    // characters, so "12a" fails.
    if (text.empty() || text.size() > digits) return std::nullopt;
    unsigned v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

} // namespace

std::string oneLine(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass through unchanged, so UTF-8 text stays readable; a newline
        // becomes \x0A.
        if (u < 0x20 || u == 0x7F) {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string parse(const Table& table, std::span<const std::string> args) {
    std::size_t positional = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // A lone "-" is not an option but a positional word.
        if (word.size() > 1 && word[0] == '-') {
            // Only the first '=' splits, so "--pin=a=b" gives the value "a=b" and "--pin=" gives
            // an empty value.
            const auto eq = word.find('=');
            const std::string name = word.substr(0, eq);
            const Option* o = find(table, name);
            if (!o) return oneLine("unknown option " + name);
            std::string value;
            if (o->valueName.empty()) {
                if (eq != std::string::npos) return oneLine(name + " takes no value");
            } else if (eq != std::string::npos) {
                value = word.substr(eq + 1);
            } else if (i + 1 < args.size()) {
                // The next word is taken as the value even when it starts with '-': "--port -1"
                // hands "-1" to the port's Take.
                value = args[++i];
            } else {
                return oneLine(name + " needs a value");
            }
            // A flag's Take is called with an empty value.
            if (std::string problem = o->take(value); !problem.empty())
                return oneLine(name + ": " + problem);
            // A stop option ends the parse with success, skipping the later words and the check
            // for required positionals.
            if (o->stop) return {};
            continue;
        }
        // A first-only argument is passed over once the first word has gone by.
        while (positional < table.positionals.size() && table.positionals[positional].firstOnly &&
               i > 0)
            ++positional;
        if (positional == table.positionals.size()) return oneLine("unexpected argument " + word);
        const Positional& p = table.positionals[positional++];
        if (std::string problem = p.take(word); !problem.empty())
            return oneLine(p.name + ": " + problem);
    }
    // Positionals never reached are checked here, and the first required one is reported by name.
    for (; positional < table.positionals.size(); ++positional)
        if (table.positionals[positional].required)
            return "missing " + table.positionals[positional].name;
    return {};
}

std::string synopsis(const Table& table, std::string_view lead) {
    std::vector<std::string> parts;
    for (const Positional& p : table.positionals)
        parts.push_back(p.required ? p.name : '[' + p.name + ']');
    for (const Option& o : table.options) {
        if (!o.usage)
            parts.push_back('[' + left(o) + ']');
        else if (!o.usage->empty())
            parts.push_back(*o.usage);
    }
    std::string out(lead);
    const std::string indent(lead.size() + 1, ' ');
    std::size_t column = out.size();
    for (const std::string& part : parts) {
        // Since column starts one below the indent's width, the first part always stays after the
        // lead. With the lead "usage: ampdesk", 14 characters, continuation lines start with 15
        // spaces.
        if (column + 1 + part.size() >= kWidth && column > indent.size()) {
            out += '\n' + indent + part;
            column = indent.size() + part.size();
        } else {
            out += ' ' + part;
            column += 1 + part.size();
        }
    }
    return out;
}

std::string optionLines(const Table& table) {
    struct Row {
        std::string left, help;
    };
    std::vector<Row> rows;
    for (const Positional& p : table.positionals)
        if (!p.help.empty()) rows.push_back({p.name, p.help});
    for (const Option& o : table.options)
        rows.push_back({left(o), o.help});
    std::size_t width = 0;
    for (const Row& r : rows)
        width = std::max(width, r.left.size());
    std::string out;
    for (const Row& r : rows) {
        // With a widest left side of 8 characters the help starts at column 12, and continuation
        // lines get the same 12 spaces.
        std::string line = "  " + r.left + std::string(width - r.left.size() + 2, ' ');
        for (const char c : r.help) {
            if (c == '\n') {
                out += line + '\n';
                line = std::string(width + 4, ' ');
            } else {
                line += c;
            }
        }
        out += line + '\n';
    }
    return out;
}

std::optional<std::uint32_t> parseIpv4(std::string_view text) {
    std::uint32_t address = 0;
    for (int part = 0; part < 4; ++part) {
        // The first three parts end at a dot and the fourth takes the rest; "1.2.3" fails because
        // the third part finds no dot.
        const auto dot = part < 3 ? text.find('.') : text.size();
        if (dot == std::string_view::npos) return std::nullopt;
        const std::string_view digits = text.substr(0, dot);
        const auto v = decimal(digits, 3);
        // A leading zero is refused except for a lone "0", so "01" fails.
        if (!v || *v > 255 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
        address = address << 8 | *v;
        // The min keeps remove_prefix within the text for the last part, where dot equals the
        // text's size.
        text.remove_prefix(std::min(text.size(), dot + 1));
    }
    return address;
}

std::optional<std::uint16_t> parsePort(std::string_view text) {
    const auto v = decimal(text, 5);
    // Five digits allow up to 99999, so the range check still has to reject 0 and everything from
    // 65536 up.
    if (!v || *v < 1 || *v > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(*v);
}

Take ipv4Into(std::string& text) {
    return [&text](const std::string& value) -> std::string {
        if (!parseIpv4(value)) return shown(value) + " is not an IPv4 address";
        // The text is kept as given, not the parsed number.
        text = value;
        return {};
    };
}

Take portInto(int& port) {
    return [&port](const std::string& value) -> std::string {
        const auto p = parsePort(value);
        if (!p) return shown(value) + " is not a port 1..65535";
        port = *p;
        return {};
    };
}

Take textInto(std::string& text) {
    return [&text](const std::string& value) {
        text = value;
        return std::string();
    };
}

Take flagInto(bool& flag) {
    return [&flag](const std::string&) {
        flag = true;
        return std::string();
    };
}

} // namespace amp::cli
