// Feeds argument vectors (words separated by NUL bytes) to the command-line parser, through a
// table with every kind of option and argument and through ampflash's own table, and the raw
// text to the address and port readers. Checks: a problem is one line that starts with the
// option or argument it names (or says what kind of word was wrong), the same words give the
// same result, whatever was taken is valid, and an address or port read back from its own
// text is the same value, an address's text being exactly the one read.
#include "FlashCommandLine.h"
#include "OptionTable.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace amp;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

struct Got {
    std::string code, file, host, name;
    int port = 69;
    bool flag = false, help = false;
    bool operator==(const Got&) const = default;
};

cli::Table table(Got& g) {
    return {
        {
            {"--host", "", "ADDR", "", cli::ipv4Into(g.host)},
            {"--port", "-p", "P", "", cli::portInto(g.port)},
            {"--name", "", "TEXT", "", cli::textInto(g.name)},
            {"--flag", "-f", "", "", cli::flagInto(g.flag)},
            {"--help", "-h", "", "", cli::flagInto(g.help), std::nullopt, true},
        },
        {
            {"CODE", "", cli::textInto(g.code), false, true},
            {"FILE", "", cli::textInto(g.file)},
        },
    };
}

std::string dotted(std::uint32_t a) {
    return std::to_string(a >> 24) + '.' + std::to_string(a >> 16 & 255) + '.' +
           std::to_string(a >> 8 & 255) + '.' + std::to_string(a & 255);
}

// One line, and it begins with what it is about.
void oneNamedLine(const std::string& error, const cli::Table& t) {
    for (const char c : error)
        check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    bool named = error.starts_with("unknown option -") ||
                 error.starts_with("unexpected argument ") || error.starts_with("missing ");
    for (const cli::Option& o : t.options)
        for (const std::string& n : {o.name, o.alias})
            named = named ||
                    (!n.empty() && (error.starts_with(n + ": ") || error == n + " needs a value" ||
                                    error == n + " takes no value"));
    for (const cli::Positional& p : t.positionals)
        named = named || error.starts_with(p.name + ": ");
    check(named);
}

void tableParse(const std::vector<std::string>& args) {
    Got a, b;
    const std::string error = cli::parse(table(a), args);
    check(cli::parse(table(b), args) == error && a == b);
    if (!error.empty()) {
        oneNamedLine(error, table(a));
        return;
    }
    check(a.host.empty() || dotted(*cli::parseIpv4(a.host)) == a.host);
    check(a.port >= 1 && a.port <= 65535);
}

void flashParse(const std::vector<std::string>& args) {
    const FlashOptions o = parseFlashCommandLine(args);
    check(parseFlashCommandLine(args) == o);
    for (const char c : o.error)
        check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    if (!o.error.empty()) return;
    check(o.bootPort >= 1 && o.bootPort <= 65535);
    for (const std::string* a : {&o.hostAddress, &o.bootAddress})
        check(a->empty() || cli::parseIpv4(*a));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto a = cli::parseIpv4(text)) check(dotted(*a) == text);
    if (const auto p = cli::parsePort(text)) check(cli::parsePort(std::to_string(*p)) == p);

    std::vector<std::string> args;
    std::string word;
    for (const char c : text) {
        if (c == '\0') {
            args.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!text.empty()) args.push_back(word);
    tableParse(args);
    flashParse(args);
    return 0;
}
