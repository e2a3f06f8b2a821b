// Start time and idle CPU of the simulator with every amplifier streaming.
//
// Starts ampsim a few times to time "ready", then once more: subscribes a client to every
// amplifier's status stream, lets it run, and reads the simulator's CPU time from /proc.
// Run it inside a private network namespace (the amplifier ports are fixed):
//   scripts/in-netns.sh build/bench/ampsim/bench_ampsim_idle [--amps 32] [--seconds 20]

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    int out = -1;
};

// Forks the simulator with its stdout sent into a pipe and returns its pid and the pipe's read
// end. The child execs AMPSIM_PATH with "--amps N" and exits with 127 if exec returns. If the pipe
// cannot be made, the result keeps pid -1 and out -1.
Child startAmpsim(int amps) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        const std::string n = std::to_string(amps);
        execl(AMPSIM_PATH, AMPSIM_PATH, "--amps", n.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent closes the write end so that read returns 0 once the child exits, instead of
    // waiting on a writer that is still open.
    close(fds[1]);
    return {pid, fds[0]};
}

// Reads stdout until the "ready" line; returns the addresses, empty on failure.
std::vector<std::string> waitReady(const Child& c) {
    std::string text;
    char buf[4096];
    pollfd p{c.out, POLLIN, 0};
    // Reads until the first newline has arrived, 5 s pass with no data, or the pipe ends or fails.
    // Bytes after that newline are dropped.
    while (text.find('\n') == std::string::npos && poll(&p, 1, 5000) > 0) {
        const ssize_t n = read(c.out, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    // Only the first line is parsed. For "ready A B" the result is {"A", "B"}.
    std::istringstream words(text.substr(0, text.find('\n')));
    std::string word;
    std::vector<std::string> addresses;
    // The result is empty if the first word is not "ready", and also when "ready" comes with no
    // addresses. main treats both as failure.
    if (!(words >> word) || word != "ready") return {};
    while (words >> word)
        addresses.push_back(word);
    return addresses;
}

// Sends SIGTERM, then waitpid reaps the child before its pipe is closed.
void stop(const Child& c) {
    kill(c.pid, SIGTERM);
    waitpid(c.pid, nullptr, 0);
    close(c.out);
}

double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // In /proc/PID/stat the command name sits in parentheses and may hold spaces. Parsing
    // therefore starts two characters past the last ')', at field 3.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string f;
    unsigned long utime = 0, stime = 0;
    // Fields 14 and 15 are user and system time in clock ticks. For example, 250 ticks at 100
    // ticks per second gives 2.5 s.
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stoul(f);
        if (i == 15) stime = std::stoul(f);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void sendTo(int fd, const std::string& address, std::uint16_t port,
            const std::vector<std::uint8_t>& b) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    // The return values of inet_pton and sendto are not checked, so a failed send goes unnoticed.
    sendto(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
}

std::vector<std::uint8_t> command(std::uint8_t code, std::uint8_t arg) {
    // A 64-byte zeroed frame with only bytes 0, 2 and 3 set.
    std::vector<std::uint8_t> f(64);
    f[0] = 4;
    f[2] = code;
    f[3] = arg;
    return f;
}

} // namespace

int main(int argc, char** argv) {
    int amps = 32, seconds = 20, starts = 5;
    // Options are read as name and value pairs. Unknown names are skipped, and a last name with no
    // value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--amps")
            amps = std::atoi(argv[i + 1]);
        else if (opt == "--seconds")
            seconds = std::atoi(argv[i + 1]);
        else if (opt == "--starts")
            starts = std::atoi(argv[i + 1]);
    }

    std::vector<double> startMs;
    for (int i = 0; i < starts; ++i) {
        // Each sample covers fork, exec and waiting for "ready", but not stopping.
        const auto t0 = Clock::now();
        const Child c = startAmpsim(amps);
        const bool ready = !waitReady(c).empty();
        startMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        stop(c);
        if (!ready) {
            std::fprintf(stderr, "ampsim did not get ready (inside a network namespace?)\n");
            return 1;
        }
    }
    // After sorting, the median is element size/2. With the default 5 starts, that is element 2.
    std::sort(startMs.begin(), startMs.end());
    std::printf("start of %d amplifiers to \"ready\": min %.1f ms, median %.1f ms, max %.1f ms\n",
                amps, startMs.front(), startMs[startMs.size() / 2], startMs.back());

    const Child c = startAmpsim(amps);
    const auto addresses = waitReady(c);
    const int client = socket(AF_INET, SOCK_DGRAM, 0);
    // Each address gets a zeroed datagram on port 2862 and two command frames on 2861. The first
    // command carries the address's index as its argument.
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        sendTo(client, addresses[i], 2862, std::vector<std::uint8_t>(64));
        sendTo(client, addresses[i], 2861, command(13, static_cast<std::uint8_t>(i)));
        sendTo(client, addresses[i], 2861, command(34, 1));
    }
    std::vector<long> perAmp(addresses.size());
    // CPU is sampled after the requests have been sent, so the figure covers only the streaming
    // window.
    const double cpu0 = cpuSeconds(c.pid);
    const auto t0 = Clock::now();
    const auto end = t0 + std::chrono::seconds(seconds);
    std::uint8_t buf[128];
    while (Clock::now() < end) {
        pollfd p{client, POLLIN, 0};
        // The 100 ms timeout lets the loop check the deadline even when nothing arrives.
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = recv(client, buf, sizeof buf, 0);
        // Only 50-byte datagrams count. Byte 49 is used as the amplifier index and must be below
        // the number of addresses.
        if (n == 50 && buf[49] < perAmp.size()) ++perAmp[buf[49]];
    }
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    // CPU seconds divided by wall seconds give the share of one core. For example, 0.4 s over 20 s
    // is 2 %.
    const double cpu = cpuSeconds(c.pid) - cpu0;
    stop(c);
    close(client);

    long total = 0;
    for (long n : perAmp)
        total += n;
    // The slowest amplifier's count gives the per-amplifier rate that every amplifier reached.
    const long fewest = *std::min_element(perAmp.begin(), perAmp.end());
    std::printf("status records received: %.1f per second in all, at least %.1f per second from "
                "each amplifier\n",
                static_cast<double>(total) / wall, static_cast<double>(fewest) / wall);
    std::printf("ampsim CPU over %.1f s with %d amplifiers streaming: %.2f %% of one core\n", wall,
                amps, 100.0 * cpu / wall);
    return 0;
}
