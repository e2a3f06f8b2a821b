// ampctl response: the frequency response of one channel of a memory file, as CSV and,
// on request, as the graph the channel editor draws.

#include "ChannelParams.h"
#include "Command.h"
#include "MemoryImage.h"
#include "OptionTable.h"
#include "ResponseCsv.h"
#include "ResponseCurve.h"
#include "ResponseGraph.h"

#include <QGuiApplication>
#include <QString>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace cli = amp::cli;

struct Options {
    std::string file;
    bool output = true;
    int channel = -1;
    bool showCrossover = true;
    std::string png;
    bool allChannels = false;
};

std::optional<int> channelNumber(const std::string& s) {
    if (s.size() != 1 || s[0] < '0' || s[0] > '3') return std::nullopt;
    return s[0] - '0';
}

cli::Table table(Options& o, bool& help) {
    auto channel = [&o](bool output) {
        return [&o, output](const std::string& v) -> std::string {
            if (o.channel >= 0) return "give one of --output and --input";
            const auto n = channelNumber(v);
            if (!n) return "channel must be 0, 1, 2 or 3";
            o.output = output;
            o.channel = *n;
            return {};
        };
    };
    return {
        {
            {"--output", "", "N", "output channel N (0..3)", channel(true),
             "(--output N | --input N)"},
            {"--input", "", "N", "input channel N (0..3)", channel(false), ""},
            {"--no-crossover", "", "", "output curves without the crossover filters",
             [&o](const std::string&) {
                 o.showCrossover = false;
                 return std::string();
             }},
            {"--png", "", "OUT.png", "also draw the editor's graph into OUT.png",
             cli::textInto(o.png), "[--png OUT.png [--all-channels]]"},
            {"--all-channels", "", "", "the graph shows the other outputs too",
             cli::flagInto(o.allChannels), ""},
            {"--help", "-h", "", "this text", cli::flagInto(help), "", true},
        },
        {{"FILE.mem", "", cli::textInto(o.file)}},
    };
}

// The synopsis after "usage: ampctl ", the same in ampctl --help and ampctl response --help.
std::string synopsis() {
    Options o;
    bool help = false;
    return cli::synopsis(table(o, help), "usage: ampctl response").substr(14);
}

// Fills o from args; returns an empty text or the one-line problem.
std::string parse(const std::vector<std::string>& args, Options& o, bool& help) {
    if (auto problem = cli::parse(table(o, help), args); !problem.empty() || help) return problem;
    if (o.channel < 0) return "give --output N or --input N";
    if (o.allChannels && (o.png.empty() || !o.output))
        return "--all-channels needs --png and --output";
    return {};
}

// A memory file is exactly one record; anything else is refused rather than half-read. At
// most one byte past the record is read, so a huge file or a device is refused at once.
bool readMemory(const std::string& path, amp::MemoryImage& m) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "ampctl response: cannot open %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    std::array<char, amp::MemoryImage::kSize + 1> data{};
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    const auto size = static_cast<std::size_t>(in.gcount());
    if (size != amp::MemoryImage::kSize) {
        if (size > amp::MemoryImage::kSize)
            std::fprintf(stderr,
                         "ampctl response: %s is longer than %zu bytes; a memory file is "
                         "exactly %zu bytes\n",
                         path.c_str(), amp::MemoryImage::kSize, amp::MemoryImage::kSize);
        else
            std::fprintf(stderr,
                         "ampctl response: %s is %zu bytes; a memory file is exactly %zu bytes\n",
                         path.c_str(), size, amp::MemoryImage::kSize);
        return false;
    }
    std::memcpy(m.bytes.data(), data.data(), size);
    return true;
}

bool writePng(const Options& o, const amp::MemoryImage& m) {
    // Text needs a font database, which needs an application; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "ampctl";
    static char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    amp::ResponseGraph graph;
    if (o.output)
        graph.drawOutput(amp::outputChannels(m), o.channel, o.allChannels, o.showCrossover);
    else
        graph.drawInput(amp::inputChannelParams(m, o.channel), o.channel);
    if (!graph.image().save(QString::fromLocal8Bit(o.png.c_str()), "PNG")) {
        std::fprintf(stderr, "ampctl response: cannot write %s\n", o.png.c_str());
        return false;
    }
    return true;
}

int run(const std::vector<std::string>& args) {
    Options o;
    bool help = false;
    if (const auto problem = parse(args, o, help); !problem.empty()) {
        std::fprintf(stderr, "ampctl response: %s (see ampctl response --help)\n", problem.c_str());
        return 2;
    }
    if (help) {
        Options scratch;
        std::printf("usage: ampctl %s\n"
                    "Prints the magnitude response of output or input channel N (0..3) of a\n"
                    "1024-byte memory file as CSV (frequency_hz,gain_db, 678 rows). Output\n"
                    "curves include enabled crossover filters unless --no-crossover is given.\n"
                    "--png also draws the editor's graph; --all-channels adds the other outputs.\n"
                    "\n%s",
                    synopsis().c_str(), cli::optionLines(table(scratch, help)).c_str());
        return 0;
    }
    amp::MemoryImage m;
    if (!readMemory(o.file, m)) return 1;

    const amp::FrequencyGrid grid;
    amp::ResponseCurve curve{};
    if (o.output)
        amp::computeOutputCurve(grid, amp::outputChannelParams(m, o.channel), o.showCrossover,
                                curve);
    else
        amp::computeInputCurve(grid, amp::inputChannelParams(m, o.channel), curve);
    // Every row printed is a number: a record whose settings drive the curve out of the range
    // of doubles is refused rather than printed as "inf" or "nan" rows.
    for (const double gain : curve) {
        if (!std::isfinite(gain)) {
            std::fprintf(stderr,
                         "ampctl response: %s: the %s channel %d settings give a response "
                         "beyond any number (a gain far outside the amplifier's range)\n",
                         o.file.c_str(), o.output ? "output" : "input", o.channel);
            return 1;
        }
    }
    const std::string csv = amp::responseCsv(grid, curve);
    std::fwrite(csv.data(), 1, csv.size(), stdout);
    std::fflush(stdout);

    if (!o.png.empty() && !writePng(o, m)) return 1;
    return 0;
}

const ampctl::Registrar registrar{
    {"response", synopsis(), "frequency response of a channel of a memory file (CSV, PNG)", run}};

} // namespace
