#pragma once
// The amplifier simulator as a child process for end-to-end tests: started with its options
// plus a record and a state folder in a temporary folder of its own, ready once it printed
// "ready"; its record and state dumps read back, and a barrier that proves every datagram sent
// to it before has been taken.

#include "SimRecord.h"
#include "TempDir.h"
#include "UdpPeer.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace amp::test {

class SimProcess {
public:
    // Starts ampsim with `args`, adding --record and --state-dir into its own folder unless
    // `args` name them, and waits up to 5 s for "ready"; ready() tells whether it came.
    explicit SimProcess(std::vector<std::string> args);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool ready() const { return !addresses_.empty(); }
    // The amplifiers' addresses from the "ready" line, in amplifier order.
    const std::vector<std::string>& addresses() const { return addresses_; }
    // The next stdout line, or nullopt after `timeout`.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Sends SIGUSR1 and waits for the "dumped" line.
    bool dumpState();
    // SIGTERM, then the exit code (or -1).
    int stop();
    // The simulator's process id (to stop and continue it with SIGSTOP / SIGCONT).
    pid_t pid() const { return pid_; }

    const std::string& recordPath() const { return record_; }
    const std::string& stateDir() const { return stateDir_; }
    // A file of the state dump: "amp01.json", "amp01.lbr", ...
    std::string stateFile(const std::string& name) const { return stateDir_ + "/" + name; }
    // The state dump file of amplifier n with this extension ("json", "lbr", "flash.bin").
    std::string ampFile(int amp, const std::string& extension) const;

    // Every datagram recorded so far, in order, without the barrier's markers.
    std::vector<Recorded> received() const;
    // Sends a marker to every amplifier's command port and waits (up to `deadline`) until the
    // record shows them all. Datagrams sent to an amplifier's command port before the call are
    // then in the record and have been handled. False when a marker did not show in time.
    bool barrier(std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // Waits (up to `deadline`) until a datagram after the first `from` ones matches `match`.
    bool waitForRecord(std::size_t from, const std::function<bool(const Recorded&)>& match,
                       std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;

private:
    TempDir dir_;
    std::string record_;
    std::string stateDir_;
    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_;
    std::vector<std::string> addresses_;
    UdpPeer marker_;
};

} // namespace amp::test
