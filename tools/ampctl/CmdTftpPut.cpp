// ampctl tftp-put: uploads a file with the updater's TFTP client, the way the updater hands the
// microcontroller image to the boot loader, and shows the updater's progress line.

#include "CTFTPClient.h"
#include "Command.h"
#include "OptionTable.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using amp::CTFTPClient;
namespace cli = amp::cli;

// The settings filled by the option table; the port starts at 69 unless --port replaces it.
struct Options {
    std::string file;
    std::string host;
    std::string name; // the updater sends an empty remote name
    int port = 69;
};

// Each entry writes straight into o or help through the cli setters, so both must outlive any
// parse of the returned table; HOST is accepted only as dotted IPv4.
cli::Table table(Options& o, bool& help) {
    return {
        {
            {"--port", "", "P", "server port (default 69)", cli::portInto(o.port)},
            {"--name", "", "REMOTE", "remote file name (default empty, as the updater sends)",
             cli::textInto(o.name)},
            {"--help", "-h", "", "this text", cli::flagInto(help), "", true},
        },
        {
            {"FILE", "", cli::textInto(o.file)},
            {"HOST", "", cli::ipv4Into(o.host)},
        },
    };
}

// The synopsis after "usage: ampctl ", the same in ampctl --help and ampctl tftp-put --help.
std::string synopsis() {
    Options o;
    bool help = false;
    // Drops the 14 characters of "usage: ampctl " so the synopsis starts at "tftp-put"; the prefix
    // passed must begin with exactly those characters.
    return cli::synopsis(table(o, help), "usage: ampctl tftp-put").substr(14);
}

void printHelp() {
    // A throwaway Options and help flag exist only so a table can be built for the option lines.
    Options o;
    bool help = false;
    std::printf("usage: ampctl %s\n\n"
                "Writes FILE to the TFTP server at HOST (dotted IPv4) in octet mode, showing\n"
                "\"Packets: N , Bytes: N\" as it goes.\n\n"
                "%s\n"
                "Exit status: 0 transferred, 1 transfer failed, 2 usage error.\n",
                synopsis().c_str(), cli::optionLines(table(o, help)).c_str());
}

void showProgress(const CTFTPClient& client) {
    // The leading carriage return rewrites the same terminal line on each call, and the flush is
    // needed because the line never ends with a newline.
    std::printf("\rPackets: %i , Bytes: %i", client.GetBlockNumber(), client.GetTotalBytes());
    std::fflush(stdout);
}

int upload(const Options& o) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kRefresh = std::chrono::milliseconds(100);
    CTFTPClient client;
    // The remote name is empty unless --name was given, and the C strings point into o, which
    // outlives the client.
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
        // One more refresh after the loop, then a newline, so the final counts stay on screen.
        showProgress(client);
        std::printf("\n");
    }
    // Any result other than Finished counts as a failure and exits with 1.
    if (result == CTFTPClient::Result::Finished) {
        std::printf("Ok.File transfered\n");
        return 0;
    }
    // Flushing stdout first keeps the progress line ahead of the error on a terminal shared by
    // both streams.
    std::fflush(stdout);
    std::fprintf(stderr, "Error:%s\n", client.GetErrorText());
    return 1;
}

int run(const std::vector<std::string>& args) {
    Options options;
    bool help = false;
    // A parse problem exits with 2 before help or any transfer is looked at.
    if (const auto problem = cli::parse(table(options, help), args); !problem.empty()) {
        std::fprintf(stderr, "ampctl tftp-put: %s (see ampctl tftp-put --help)\n", problem.c_str());
        return 2;
    }
    if (help) {
        printHelp();
        return 0;
    }
    return upload(options);
}

// Constructed during static initialization, it pushes the command into ampctl::commands() so main
// can dispatch to it; synopsis() runs at that time too.
const ampctl::Registrar registrar{{
    "tftp-put",
    synopsis(),
    "upload FILE to a TFTP server as the updater sends the MCU firmware",
    run,
}};

} // namespace
