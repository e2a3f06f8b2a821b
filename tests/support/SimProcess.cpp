/*
 * Runs the simulator as a child process whose stdout comes back through a pipe, read line by line
 * with partial lines kept in pending_ between calls. The constructor reads until the "ready" line,
 * which gives the amplifier addresses; dumpState and stop drive the child with signals. received,
 * barrier and waitForRecord reread the whole record file on each call, telling the barrier's
 * markers apart by their sender, the marker_ socket's own port.
 */
#include "SimProcess.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace amp::test {
namespace {

// A byte no frame starts with: the simulator records it and does nothing else.
const Bytes kMarker{0xB5};

// Gives the word after `name`, or an empty string when `name` is absent or is the last word.
std::string optionValue(const std::vector<std::string>& args, const std::string& name) {
    const auto it = std::find(args.begin(), args.end(), name);
    return it != args.end() && it + 1 != args.end() ? *(it + 1) : std::string();
}

} // namespace

SimProcess::SimProcess(std::vector<std::string> args) {
    record_ = optionValue(args, "--record");
    // Options added here go after the caller's, and the child is always given a record and a state
    // folder.
    if (record_.empty()) {
        record_ = dir_.file("rx.log");
        args.insert(args.end(), {"--record", record_});
    }
    stateDir_ = optionValue(args, "--state-dir");
    if (stateDir_.empty()) {
        stateDir_ = dir_.path().string();
        args.insert(args.end(), {"--state-dir", stateDir_});
    }
    int pipeFds[2];
    // On a failed pipe pid_ and out_ stay -1, so ready() is false and stop() returns -1.
    if (pipe(pipeFds) != 0) return;
    args.insert(args.begin(), AMPSIM_PATH);
    pid_ = fork();
    // In the child only stdout points at the pipe; the child's copies of both pipe ends are
    // closed.
    if (pid_ == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // A failed exec ends the child with 127, which stop() then returns.
        _exit(127);
    }
    // The parent must drop its write end, or read() would never see end of file once the child
    // exits.
    close(pipeFds[1]);
    out_ = pipeFds[0];
    if (pid_ < 0) return;
    while (const auto line = readLine(std::chrono::seconds(5))) {
        if (line->rfind("ready", 0) != 0) continue;
        std::istringstream words(line->substr(5));
        for (std::string a; words >> a;)
            addresses_.push_back(a);
        break;
    }
}

SimProcess::~SimProcess() {
    stop();
    if (out_ >= 0) close(out_);
}

std::optional<std::string> SimProcess::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // A line already buffered is returned before anything more is read; the newline is
        // dropped.
        if (const auto nl = pending_.find('\n'); nl != std::string::npos) {
            std::string line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{out_, POLLIN, 0};
        if (out_ < 0 || left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return std::nullopt;
        char buf[4096];
        const ssize_t n = read(out_, buf, sizeof buf);
        // Zero bytes means the child closed its stdout, so no further line can come.
        if (n <= 0) return std::nullopt;
        pending_.append(buf, static_cast<std::size_t>(n));
    }
}

bool SimProcess::dumpState() {
    if (pid_ <= 0) return false;
    // Lines printed before "dumped" are read and discarded.
    kill(pid_, SIGUSR1);
    while (const auto line = readLine(std::chrono::seconds(5)))
        if (line->rfind("dumped", 0) == 0) return true;
    return false;
}

int SimProcess::stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    // pid_ = -1 makes a second stop() and the destructor's call return -1 at once; a child killed
    // by a signal also gives -1.
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string SimProcess::ampFile(int amp, const std::string& extension) const {
    char name[32];
    // Amplifier 3 with "json" gives stateDir_ + "/amp03.json".
    std::snprintf(name, sizeof name, "amp%02d.", amp);
    return stateFile(name + extension);
}

std::vector<Recorded> SimProcess::received() const {
    std::vector<Recorded> all = readRecord(record_);
    // Only 0xB5 datagrams from marker_'s own port are dropped; a test's 0xB5 from another socket
    // stays.
    const std::string markerSender = "127.0.0.1:" + std::to_string(marker_.port());
    std::erase_if(
        all, [&](const Recorded& r) { return r.sender == markerSender && r.bytes == kMarker; });
    return all;
}

bool SimProcess::barrier(std::chrono::milliseconds deadline) {
    const std::string markerSender = "127.0.0.1:" + std::to_string(marker_.port());
    const auto count = [&] {
        std::size_t n = 0;
        for (const Recorded& r : readRecord(record_))
            n += r.sender == markerSender && r.bytes == kMarker;
        return n;
    };
    // Earlier barriers' markers are counted first, so with two amplifiers and two old markers the
    // loop waits for four.
    const std::size_t before = count();
    for (const std::string& a : addresses_)
        marker_.send(a, 2861, kMarker);
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (count() < before + addresses_.size()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool SimProcess::waitForRecord(std::size_t from, const std::function<bool(const Recorded&)>& match,
                               std::chrono::milliseconds deadline) const {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        const std::vector<Recorded> all = received();
        // `from` is clamped to the record's size, so a `from` past the end searches nothing.
        if (std::any_of(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())),
                        all.end(), match))
            return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace amp::test
