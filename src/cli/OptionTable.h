#pragma once
// One command-line parser for every program: a table of options (flags and options with a
// value, given as "--opt VALUE" or "--opt=VALUE") and of positional arguments, each with the
// function that takes its value into the program's own settings. The same table gives the
// synopsis and the option lines of --help, so the text and the parser cannot drift apart.
//
// A usage error is one line that names the option or argument it is about; every character
// below a blank in it is shown as \xNN, so no value can break the line.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace amp::cli {

// Takes an option's or argument's value (empty for a flag). Returns what is wrong with it, or
// an empty text when it was taken. The parser puts the option's name in front of the problem.
using Take = std::function<std::string(const std::string& value)>;

struct Option {
    std::string name;  // "--host-address"
    std::string alias; // "-h", or empty
    // The value's name in the help ("ADDR"); empty: a flag, which refuses "--flag=VALUE".
    std::string valueName;
    // The help text; '\n' starts a continuation line under the first.
    std::string help;
    Take take;
    // The option's part of the synopsis: nullopt gives "[NAME VALUE]", an empty text leaves
    // the option out (another option's part names it, as in "[--lock P | --unlock]").
    std::optional<std::string> usage = std::nullopt;
    // Ends the parse: the words after it are not read (--help, --version).
    bool stop = false;
};

struct Positional {
    std::string name; // "FILE"
    std::string help; // empty: not listed among the options
    Take take;
    bool required = true;
    // Counts only as the very first word; a later word is not this argument (an access code
    // that opens a mode only when it comes first).
    bool firstOnly = false;
};

struct Table {
    std::vector<Option> options = {};
    std::vector<Positional> positionals = {};
};

// Reads args (the words after the program name) through the table, in order. Returns an empty
// text when every word was taken, else the one-line problem of the first word that was not:
//   "unknown option --x", "--x needs a value", "--flag takes no value",
//   "unexpected argument W", "missing FILE" or "NAME: <what the option's Take said>".
// The parse stops at the first problem; the takes before it have run.
std::string parse(const Table& table, std::span<const std::string> args);

// "[--host-address ADDR] [--no-splash] ..." after `lead` ("usage: ampdesk"), wrapped before
// column 80 with the continuation lines indented under the first option.
std::string synopsis(const Table& table, std::string_view lead);

// The option lines of the help: "  NAME VALUE  help", the help texts in one column.
std::string optionLines(const Table& table);

// A dotted IPv4 address: four decimal numbers 0..255 without leading zeros, signs, blanks or
// anything else.
std::optional<std::uint32_t> parseIpv4(std::string_view text);
// A UDP port: a decimal number 1..65535, nothing else.
std::optional<std::uint16_t> parsePort(std::string_view text);

// Takes that check and store the common kinds of value.
Take ipv4Into(std::string& text); // keeps the text of a valid address
Take portInto(int& port);         // 1..65535
Take textInto(std::string& text); // any text
Take flagInto(bool& flag);        // sets the flag

// The text with every character below a blank (and DEL) shown as \xNN: one line whatever the
// words given.
std::string oneLine(std::string_view text);

} // namespace amp::cli
