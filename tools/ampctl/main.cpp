/*
 * Hands the first argument to the sub-command registered under that name and returns its exit
 * code; only help, version and unknown or missing words are handled here. Commands reach the
 * shared list from their own source files before main runs, so adding one needs no change to this
 * file.
 */
#include "AmpVersion.h"
#include "Command.h"

#include <algorithm>
#include <cstdio>

namespace ampctl {
// The function-local static is built on first call, so it already exists when any Registrar in
// another source file pushes into it, whatever order static objects are initialized in.
std::vector<Command>& commands() {
    static std::vector<Command> all;
    return all;
}
} // namespace ampctl

static void printHelp(std::FILE* to) {
    std::fprintf(to, "usage: ampctl <command> [arguments]\n"
                     "       ampctl --help | --version\n\ncommands:\n");
    // A copy, so sorting by name for display leaves the registry's own order untouched.
    auto list = ampctl::commands();
    std::sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.name < b.name; });
    for (const auto& c : list)
        std::fprintf(to, "  ampctl %s\n      %s\n", c.synopsis.c_str(), c.summary.c_str());
    std::fprintf(to, "\nampctl <command> --help shows the command's own help.\n");
}

int main(int argc, char** argv) {
    // No command word is a usage error: help goes to stderr and the exit status is 2.
    if (argc < 2) {
        printHelp(stderr);
        return 2;
    }
    const std::string word = argv[1];
    if (word == "--help" || word == "-h" || word == "help") {
        printHelp(stdout);
        return 0;
    }
    if (word == "--version") {
        std::printf("ampctl %.*s\n", static_cast<int>(amp::kVersionText.size()),
                    amp::kVersionText.data());
        return 0;
    }
    for (const auto& c : ampctl::commands()) {
        // The first command with a matching name wins, and it receives only the words after its
        // name.
        if (c.name == word) return c.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "ampctl: unknown command '%s' (see ampctl --help)\n", word.c_str());
    return 2;
}
