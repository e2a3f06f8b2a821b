/*
 * Checks the command-line parser against the settings of a small program. table binds each option
 * and positional to a take that writes into a Got held by reference. run parses an argument vector
 * into a fresh Outcome, and the main test compares both the settings and the single error string
 * with what each case expects. Further tests pin down the IPv4 and port value parsers, and the
 * help text that synopsis and optionLines build from the same table.
 */
#include "OptionTable.h"

#include <gtest/gtest.h>
#include <ostream>

namespace amp::cli {
namespace {

// What a small program takes from its command line.
struct Got {
    // These defaults are also the expected value of any field a case leaves unchanged; port starts
    // at 69, as the --port help text says. The defaulted equality compares all seven fields, and
    // the stream operator lets a failed EXPECT_EQ print them.
    bool code = false;
    std::string file, host, name;
    int port = 69;
    bool quiet = false, help = false;

    friend bool operator==(const Got&, const Got&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Got& g) {
        return out << "code " << g.code << " file '" << g.file << "' host '" << g.host << "' name '"
                   << g.name << "' port " << g.port << " quiet " << g.quiet << " help " << g.help;
    }
};

// Every take captures g by reference, so the returned table must not outlive g. CODE is listed
// first among the positionals and appears bracketed in the synopsis. FILE is required, which is
// why an empty vector fails with missing FILE.
Table table(Got& g) {
    return {
        {
            {"--host", "", "ADDR", "the host", ipv4Into(g.host)},
            {"--port", "", "P", "the port\n(default 69)", portInto(g.port)},
            {"--name", "", "TEXT", "a name", textInto(g.name)},
            {"--quiet", "-q", "", "say less", flagInto(g.quiet)},
            {"--help", "-h", "", "this text", flagInto(g.help), std::nullopt, true},
        },
        {
            {"CODE", "",
             [&g](const std::string& v) {
                 // Any first word is consumed as CODE, but only the exact word open sets code; the
                 // empty string returned reports no problem.
                 g.code = v == "open";
                 return std::string();
             },
             false, true},
            {"FILE", "the file", textInto(g.file)},
        },
    };
}

struct Outcome {
    Got got;
    std::string error;
};

Outcome run(const std::vector<std::string>& args) {
    // The table is built over o.got itself, so takes that ran before a failing argument stay
    // visible in the result.
    Outcome o;
    o.error = parse(table(o.got), args);
    return o;
}

TEST(OptionTable, ArgumentVectorsGiveSettingsOrOneNamedProblem) {
    // Starts from a default Got, applies change, and pairs the result with the expected error,
    // which is empty when the parse succeeds.
    auto with = [](std::string error, auto change) {
        Outcome o{{}, std::move(error)};
        change(o.got);
        return o;
    };
    auto file = [](Got& g) { g.file = "f"; };
    struct Case {
        std::vector<std::string> args;
        Outcome want;
    };
    const Case cases[] = {
        {{}, with("missing FILE", [](Got&) {})},
        // The first word is the code, whatever it says; no later word is.
        {{"open", "f"}, with("", [&](Got& g) { g.code = true, file(g); })},
        {{"x", "f"}, with("", file)},
        {{"x", "f", "open"}, with("unexpected argument open", file)},
        {{"-q", "open"}, with("", [](Got& g) { g.quiet = true, g.file = "open"; })},
        {{"-q", "-"}, with("", [](Got& g) { g.quiet = true, g.file = "-"; })},
        // Values after a blank or after '=', flags by name or alias.
        {{"--host", "10.0.0.1", "--port=6969", "f", "-q"},
         with("", [&](Got& g) { g.host = "10.0.0.1", g.port = 6969, g.quiet = true, file(g); })},
        {{"--name=", "f", "--name=a=b"}, with("", [&](Got& g) { g.name = "a=b", file(g); })},
        {{"--name", "--quiet", "f"}, with("", [&](Got& g) { g.name = "--quiet", file(g); })},
        // Problems name the option; the takes before the problem have run.
        {{"-q", "--host", "192.168.0.300"},
         with("--host: 192.168.0.300 is not an IPv4 address", [](Got& g) { g.quiet = true; })},
        {{"--port", "0", "f"}, with("--port: 0 is not a port 1..65535", [](Got&) {})},
        {{"--name=n", "--port="},
         with("--port: \"\" is not a port 1..65535", [](Got& g) { g.name = "n"; })},
        {{"--name=n", "--host"}, with("--host needs a value", [](Got& g) { g.name = "n"; })},
        {{"--quiet=yes"}, with("--quiet takes no value", [](Got&) {})},
        {{"--bogus=1", "f"}, with("unknown option --bogus", [](Got&) {})},
        {{"-x"}, with("unknown option -x", [](Got&) {})},
        // A value cannot break the line.
        {{"--host", "1.2.3.4\nfake: line"},
         with("--host: 1.2.3.4\\x0Afake: line is not an IPv4 address", [](Got&) {})},
        {{"--bogus\r"}, with("unknown option --bogus\\x0D", [](Got&) {})},
        // --help ends the parse: what follows is not read.
        {{"-h", "--bogus"}, with("", [](Got& g) { g.help = true; })},
    };
    // line joins the arguments with blanks only to label failures, so a trailing blank does no
    // harm.
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args)
            line += a + ' ';
        const Outcome got = run(c.args);
        EXPECT_EQ(got.error, c.want.error) << line;
        EXPECT_EQ(got.got, c.want.got) << line;
    }
}

TEST(OptionTable, Ipv4IsFourDecimalPartsWithNothingElse) {
    // The first part lands in the highest byte: 192, 168, 0 and 10 are 0xC0, 0xA8, 0x00 and 0x0A.
    EXPECT_EQ(parseIpv4("192.168.0.10"), 0xC0A8000Au);
    EXPECT_EQ(parseIpv4("0.0.0.0"), 0u);
    EXPECT_EQ(parseIpv4("255.255.255.255"), 0xFFFFFFFFu);
    // Only bare decimal parts from 0 to 255 pass; signs, blanks, a hex prefix, a leading zero, an
    // empty part and a single 32-bit number are all rejected.
    for (const char* bad : {"", "192.168.0.300", "192.168.0", "1.2.3.4.5", "1.2.3.", ".1.2.3",
                            " 1.2.3.4", "1.2.3.4 ", "1.2.3.+4", "1.2.3.-4", "01.2.3.4", "1..2.3",
                            "0x1.2.3.4", "1.2.3.4a", "1000.2.3.4", "16909060"})
        EXPECT_FALSE(parseIpv4(bad)) << bad;
}

TEST(OptionTable, PortIsADecimalOneTo65535) {
    EXPECT_EQ(parsePort("1"), 1);
    EXPECT_EQ(parsePort("65535"), 65535);
    // A leading zero is accepted here, though not in an IPv4 part. 4294967365 is 2^32 + 69, so a
    // value that merely wrapped at 32 bits would look like 69.
    EXPECT_EQ(parsePort("069"), 69);
    for (const char* bad : {"", "0", "65536", "4294967365", "69x", " 69", "+69", "-1", "6 9"})
        EXPECT_FALSE(parsePort(bad)) << bad;
}

TEST(OptionTable, HelpIsGeneratedFromTheTable) {
    Got g;
    Table t = table(g);
    // options[2] is --name and options[3] is --quiet. A custom usage replaces the synopsis part
    // for --name, and an empty one drops --quiet from the synopsis while optionLines still lists
    // it. CODE has no help text and is left out of optionLines. Help columns align after the
    // widest entry, and a line break inside a help text continues at that column.
    t.options[2].usage = "[--name TEXT | -q]";
    t.options[3].usage = "";
    EXPECT_EQ(synopsis(t, "usage: prog"),
              "usage: prog [CODE] FILE [--host ADDR] [--port P] [--name TEXT | -q] [--help]");
    EXPECT_EQ(optionLines(t), "  FILE         the file\n"
                              "  --host ADDR  the host\n"
                              "  --port P     the port\n"
                              "               (default 69)\n"
                              "  --name TEXT  a name\n"
                              "  --quiet      say less\n"
                              "  --help       this text\n");
    // A long synopsis wraps before column 80, continuing under the first part.
    const std::string wrapped = synopsis(t, "usage: a-program-with-a-long-name-that-takes-room");
    const auto newline = wrapped.find('\n');
    ASSERT_NE(newline, std::string::npos);
    EXPECT_LT(newline, 80u);
    // The prefix is 49 characters long, so with the blank after it the continuation is indented 50
    // spaces and begins with the next bracketed part.
    EXPECT_EQ(wrapped.substr(newline + 1, 51), std::string(50, ' ') + '[');
}

} // namespace
} // namespace amp::cli
