#pragma once
// Starts ampsim as a child process, waits for its "ready" line and stops it at the end.

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace simtest {

class SimProcess {
public:
    // Starts ampsim with `args` and waits up to 5 s for "ready"; ready() tells whether it came.
    explicit SimProcess(std::vector<std::string> args);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool ready() const { return !addresses_.empty(); }
    const std::vector<std::string>& addresses() const { return addresses_; }
    // The next stdout line, or nullopt after `timeout`.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Sends SIGUSR1 and waits for the "dumped" line.
    bool dumpState();
    // SIGTERM, then the exit code (or -1).
    int stop();

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_;
    std::vector<std::string> addresses_;
};

// A fresh empty folder, removed with everything in it at the end of its scope.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;
};
std::vector<unsigned char> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<unsigned char>& bytes);

} // namespace simtest
