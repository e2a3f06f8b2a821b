#pragma once
// ampctl's sub-commands register themselves here, so each lives in its own source file and
// main() only dispatches.

#include <functional>
#include <string>
#include <vector>

namespace ampctl {

struct Command {
    std::string name;     // the word after "ampctl"
    std::string synopsis; // one line for --help, e.g. "response FILE.mem (--output N | --input N)"
    std::string summary;  // what it does, one line
    // Arguments after the command name; returns the process exit code.
    std::function<int(const std::vector<std::string>& args)> run;
};

std::vector<Command>& commands();

struct Registrar {
    explicit Registrar(Command c) { commands().push_back(std::move(c)); }
};

} // namespace ampctl
