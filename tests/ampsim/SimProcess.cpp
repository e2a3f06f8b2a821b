/*
 * Runs the simulator as a child process with its stdout piped back, and reads that pipe line by
 * line with timeouts, keeping partial reads in pending_. The constructor consumes the first line
 * and takes the addresses after "ready"; ready() depends only on those. Later readLine and
 * dumpState calls continue from what is left in pending_. stop() sends SIGTERM and reaps the
 * child, and the destructor calls it. TempDir and the two file helpers are independent of the
 * process.
 */
#include "SimProcess.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace simtest {

SimProcess::SimProcess(std::vector<std::string> args) {
    int pipeFds[2];
    // On a pipe failure nothing starts, and with no addresses ready() reports false.
    if (pipe(pipeFds) != 0) return;
    // AMPSIM_PATH serves both as the executable path for execv and as argv[0].
    args.insert(args.begin(), AMPSIM_PATH);
    pid_ = fork();
    if (pid_ == 0) {
        // In the child, stdout is redirected into the pipe and both original descriptors are
        // closed.
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // _exit skips the parent's atexit handlers and stream flushing in the child when exec
        // fails.
        _exit(127);
    }
    // The parent closes the write end, so read() returns 0 once the child exits.
    close(pipeFds[1]);
    out_ = pipeFds[0];
    if (const auto line = readLine(std::chrono::seconds(5)); line && line->rfind("ready", 0) == 0) {
        std::istringstream words(line->substr(5));
        for (std::string a; words >> a;)
            addresses_.push_back(a);
    }
}

SimProcess::~SimProcess() {
    stop();
    if (out_ >= 0) close(out_);
}

// Lines already buffered are returned without waiting. The deadline is fixed once, so several
// partial reads together wait at most `timeout`. A trailing piece with no newline stays in
// pending_.
std::optional<std::string> SimProcess::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (const auto nl = pending_.find('\n'); nl != std::string::npos) {
            std::string line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{out_, POLLIN, 0};
        // A poll timeout or a poll error ends the wait.
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return std::nullopt;
        char buf[4096];
        const ssize_t n = read(out_, buf, sizeof buf);
        // Zero means end of file (the child closed stdout); below zero is a read error.
        if (n <= 0) return std::nullopt;
        pending_.append(buf, static_cast<std::size_t>(n));
    }
}

// Lines other than "dumped" are discarded, and each readLine waits a fresh 5 s.
bool SimProcess::dumpState() {
    if (pid_ <= 0) return false;
    kill(pid_, SIGUSR1);
    while (const auto line = readLine(std::chrono::seconds(5)))
        if (line->rfind("dumped", 0) == 0) return true;
    return false;
}

// waitpid blocks until the child ends. Setting pid_ to -1 makes a second call return -1 at once,
// and a child killed by a signal also gives -1.
int SimProcess::stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// mkdtemp replaces the trailing XXXXXX in place; on failure path stays empty.
TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base ? base : "/tmp") + "/ampsim-test-XXXXXX";
    if (mkdtemp(pattern.data())) path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload does not throw from the destructor.
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

// A missing or unreadable file yields an empty vector.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, and write failures go unreported.
void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

} // namespace simtest
