// ampctl log: the events of an event log file, filtered like the event window filters them,
// printed as text or CSV.

#include "Command.h"
#include "EventFilter.h"
#include "OptionTable.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace cli = amp::cli;
namespace lg = amp::eventlog;

// Each option's handler fills its part of the filter; a filter field stays empty, and so does not
// filter, when its option is not given.
struct Options {
    std::string file;
    lg::EventFilter filter;
    std::string since;
    bool csv = false;
};

// The local offset from UTC now, in minutes: how a --since without an offset is read.
int localOffsetMinutes() {
    // --since takes the offset that applies at the moment the command runs.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is in seconds east of UTC, so UTC+2 gives 7200 / 60 = 120.
    return static_cast<int>(local.tm_gmtoff / 60);
}

// Each handler returns an empty text on success or the problem to report. The handlers capture o
// by reference, so o must outlive any parse that uses this table.
cli::Table table(Options& o, bool& help) {
    return {
        {
            {"--amp", "", "MAC", "only the amplifier with this MAC (0A.53.49.4D.00.02)",
             [&o](const std::string& v) -> std::string {
                 if (v.empty()) return "needs a MAC address";
                 o.filter.mac = v;
                 return {};
             }},
            {"--kind", "", "K", "only events of this kind (clip, protect, offline, ...)",
             [&o](const std::string& v) -> std::string {
                 if (v.empty()) return "needs a kind";
                 o.filter.kind = v;
                 return {};
             }},
            {"--severity", "", "S", "only events of this severity (info, warning, alarm)",
             [&o](const std::string& v) -> std::string {
                 // An unknown name gives an empty optional, which is refused here and leaves the
                 // filter unchanged.
                 const auto s = lg::severityFromName(v);
                 if (!s) return "must be info, warning or alarm";
                 o.filter.severity = s;
                 return {};
             }},
            {"--since", "", "TIME",
             "only events at or after TIME: YYYY-MM-DD[THH:MM[:SS]] local time,\n"
             "or a time as the log writes it",
             [&o](const std::string& v) -> std::string {
                 // An empty result from parseSince means the text is not a time; oneLine keeps the
                 // quoted input on one line in the message.
                 o.filter.sinceMs = lg::parseSince(v, localOffsetMinutes());
                 if (!o.filter.sinceMs) return "not a time: " + cli::oneLine(v);
                 return {};
             }},
            {"--csv", "", "", "print CSV (time,slot,name,mac,ip,kind,severity,detail)",
             cli::flagInto(o.csv)},
            {"--help", "-h", "", "this text", cli::flagInto(help), "", true},
        },
        {{"FILE", "", cli::textInto(o.file)}},
    };
}

// The table is built on throwaway options only to produce text. substr(14) drops the 14 characters
// of "usage: ampctl ", leaving "log ..." for the command list.
std::string synopsis() {
    Options o;
    bool help = false;
    return cli::synopsis(table(o, help), "usage: ampctl log").substr(14);
}

int run(const std::vector<std::string>& args) {
    Options o;
    bool help = false;
    // A usage problem exits with 2, before any file is opened.
    if (const auto problem = cli::parse(table(o, help), args); !problem.empty()) {
        std::fprintf(stderr, "ampctl log: %s (see ampctl log --help)\n", problem.c_str());
        return 2;
    }
    if (help) {
        // The help text is built from a fresh table, so options parsed along with --help do not
        // affect it.
        Options scratch;
        std::printf("usage: ampctl %s\n"
                    "Prints the events of an event log file (Logs/YYYY-MM-DD.jsonl in ampdesk's\n"
                    "working folder) that pass every filter given, oldest first. Lines that are\n"
                    "not events (a line cut short by a crash) are counted on stderr.\n\n%s",
                    synopsis().c_str(), cli::optionLines(table(scratch, help)).c_str());
        return 0;
    }
    // The file is opened in binary mode, so readEvents gets the bytes without newline translation.
    std::ifstream in(o.file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "ampctl log: cannot open %s: %s\n", o.file.c_str(),
                     std::strerror(errno));
        return 1;
    }
    const lg::ReadResult read = lg::readEvents(in);
    // bad() signals a read error, as opposed to the normal end of file; in that case nothing is
    // printed and the exit code is 1.
    if (in.bad()) {
        std::fprintf(stderr, "ampctl log: cannot read %s\n", o.file.c_str());
        return 1;
    }
    // All the output is built first and then written with a single fwrite.
    std::string out;
    // CSV rows end in CRLF, while text lines end in LF.
    if (o.csv) out = lg::csvHeader() + "\r\n";
    for (const lg::Event& e : read.events) {
        if (!o.filter.matches(e)) continue;
        out += o.csv ? lg::toCsvRow(e) + "\r\n" : lg::toTextLine(e) + '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    // Skipped lines are reported on stderr after the output and do not change the exit code, which
    // stays 0.
    if (read.skipped > 0)
        std::fprintf(stderr, "ampctl log: %s: %zu line(s) that are not events were skipped\n",
                     o.file.c_str(), read.skipped);
    return 0;
}

// Built during static initialisation, so the "log" command and its synopsis are registered before
// run can be called.
const ampctl::Registrar registrar{
    {"log", synopsis(), "events of an event log file, filtered, as text or CSV", run}};

} // namespace
