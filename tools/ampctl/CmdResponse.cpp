// ampctl response: the frequency response of one channel of a memory file, as CSV and,
// on request, as the graph the channel editor draws.

#include "ChannelParams.h"
#include "Command.h"
#include "MemoryImage.h"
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

constexpr const char* kSynopsis =
    "response FILE.mem (--output N | --input N) [--no-crossover] [--png OUT.png "
    "[--all-channels]]";

struct Options {
    std::string file;
    bool output = true;
    int channel = -1;
    bool showCrossover = true;
    std::string png;
    bool allChannels = false;
};

int usage(const char* problem) {
    std::fprintf(stderr, "ampctl response: %s\nusage: ampctl %s\n", problem, kSynopsis);
    return 2;
}

std::optional<int> channelNumber(const std::string& s) {
    if (s.size() != 1 || s[0] < '0' || s[0] > '3') return std::nullopt;
    return s[0] - '0';
}

// Returns an exit code when the arguments are not usable.
std::optional<int> parse(const std::vector<std::string>& args, Options& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        // --option=VALUE is --option VALUE.
        std::string a = args[i];
        std::optional<std::string> attached;
        if (const auto eq = a.find('='); a.starts_with("--") && eq != std::string::npos) {
            attached = a.substr(eq + 1);
            a.resize(eq);
        }
        const bool hasValue = attached || i + 1 < args.size();
        auto value = [&] { return attached ? *attached : args[++i]; };
        if (attached && (a == "--no-crossover" || a == "--all-channels"))
            return usage((a + " takes no value").c_str());
        if (a == "--output" || a == "--input") {
            if (o.channel >= 0) return usage("give one of --output and --input");
            if (!hasValue) return usage("missing channel number");
            const auto n = channelNumber(value());
            if (!n) return usage("channel must be 0, 1, 2 or 3");
            o.output = a == "--output";
            o.channel = *n;
        } else if (a == "--no-crossover") {
            o.showCrossover = false;
        } else if (a == "--png") {
            if (!hasValue) return usage("missing file name after --png");
            o.png = value();
        } else if (a == "--all-channels") {
            o.allChannels = true;
        } else if (!a.empty() && a[0] == '-') {
            return usage(("unknown option " + args[i]).c_str());
        } else if (o.file.empty()) {
            o.file = a;
        } else {
            return usage("more than one memory file given");
        }
    }
    if (o.file.empty()) return usage("missing memory file");
    if (o.channel < 0) return usage("give --output N or --input N");
    if (o.allChannels && (o.png.empty() || !o.output))
        return usage("--all-channels needs --png and --output");
    return std::nullopt;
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
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::printf("usage: ampctl %s\n"
                    "Prints the magnitude response of output or input channel N (0..3) of a\n"
                    "1024-byte memory file as CSV (frequency_hz,gain_db, 678 rows). Output\n"
                    "curves include enabled crossover filters unless --no-crossover is given.\n"
                    "--png also draws the editor's graph; --all-channels adds the other outputs.\n",
                    kSynopsis);
        return 0;
    }
    Options o;
    if (const auto rc = parse(args, o)) return *rc;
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
    {"response", kSynopsis, "frequency response of a channel of a memory file (CSV, PNG)", run}};

} // namespace
