// ampctl tftp-put: uploads a file with the updater's TFTP client, the way the updater hands the
// microcontroller image to the boot loader, and shows the updater's progress line.

#include "CTFTPClient.h"
#include "Command.h"

#include <arpa/inet.h>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

namespace {

using amp::CTFTPClient;

constexpr const char* kSynopsis = "tftp-put FILE HOST [--port P] [--name REMOTE]";

struct Options {
    std::string file;
    std::string host;
    std::string name; // the updater sends an empty remote name
    int port = 69;
};

int usage(const std::string& problem) {
    std::fprintf(stderr, "ampctl tftp-put: %s\nusage: ampctl %s\n", problem.c_str(), kSynopsis);
    return 2;
}

void printHelp() {
    std::printf("usage: ampctl %s\n\n"
                "Writes FILE to the TFTP server at HOST (dotted IPv4) in octet mode, showing\n"
                "\"Packets: N , Bytes: N\" as it goes.\n\n"
                "  --port P       server port (default 69)\n"
                "  --name REMOTE  remote file name (default empty, as the updater sends)\n\n"
                "Exit status: 0 transferred, 1 transfer failed, 2 usage error.\n",
                kSynopsis);
}

std::optional<int> parsePort(const std::string& text) {
    int port = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, port);
    if (ec != std::errc{} || ptr != end || port < 1 || port > 65535) return std::nullopt;
    return port;
}

// Fills options from args; returns an empty text or what is wrong with them.
std::string parse(const std::vector<std::string>& args, Options& options) {
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string word = args[i];
        std::optional<std::string> value;
        if (const auto eq = word.find('='); word.starts_with("--") && eq != std::string::npos) {
            value = word.substr(eq + 1);
            word.resize(eq);
        }
        if (word != "--port" && word != "--name") {
            if (word.starts_with("--") && word.size() > 2) return "unknown option " + word;
            positional.push_back(args[i]);
            continue;
        }
        if (!value) {
            if (i + 1 == args.size()) return word + " needs a value";
            value = args[++i];
        }
        if (word == "--name") {
            options.name = *value;
        } else if (const auto port = parsePort(*value)) {
            options.port = *port;
        } else {
            return "port must be a number from 1 to 65535, not '" + *value + "'";
        }
    }
    if (positional.size() != 2) return "expected FILE and HOST";
    options.file = positional[0];
    options.host = positional[1];
    in_addr address{};
    if (inet_pton(AF_INET, options.host.c_str(), &address) != 1)
        return "HOST must be a dotted IPv4 address, not '" + options.host + "'";
    return {};
}

void showProgress(const CTFTPClient& client) {
    std::printf("\rPackets: %i , Bytes: %i", client.GetBlockNumber(), client.GetTotalBytes());
    std::fflush(stdout);
}

int upload(const Options& o) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kRefresh = std::chrono::milliseconds(100);
    CTFTPClient client;
    auto result = client.StartPut(o.file.c_str(), o.name.c_str(), o.host.c_str(), o.port);
    if (result == CTFTPClient::Result::Started) {
        auto nextShow = Clock::now();
        while (result == CTFTPClient::Result::Continue) {
            result = client.Step();
            if (const auto now = Clock::now(); now >= nextShow) {
                showProgress(client);
                nextShow = now + kRefresh;
            }
        }
        showProgress(client);
        std::printf("\n");
    }
    if (result == CTFTPClient::Result::Finished) {
        std::printf("Ok.File transfered\n");
        return 0;
    }
    std::fflush(stdout);
    std::fprintf(stderr, "Error:%s\n", client.GetErrorText());
    return 1;
}

int run(const std::vector<std::string>& args) {
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            printHelp();
            return 0;
        }
    }
    Options options;
    if (const auto problem = parse(args, options); !problem.empty()) return usage(problem);
    return upload(options);
}

const ampctl::Registrar registrar{{
    "tftp-put",
    kSynopsis,
    "upload FILE to a TFTP server as the updater sends the MCU firmware",
    run,
}};

} // namespace
