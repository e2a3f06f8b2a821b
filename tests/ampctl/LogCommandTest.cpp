// ampctl log run as a program on an event log file written by the log's own writer: each
// filter alone and together, text and CSV, and the errors.

#include "EventFile.h"
#include "TempDir.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using amp::eventlog::Event;
using amp::eventlog::Severity;

// exitCode stays -1 when the program did not exit normally. stdout is split into lines and stderr
// is kept whole.
struct Result {
    int exitCode = -1;
    std::vector<std::string> out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, not as an error.
std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// getline drops only the "\n", so lines that end in "\r\n" keep their "\r". The CSV test relies on
// this.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

class LogCommand : public ::testing::Test {
protected:
    amp::test::TempDir dir;
    std::string file;

    // Three amplifiers' events on 2026-12-13 between 15:30 and 15:32 UTC, written as ampdesk
    // writes them, plus a line cut short by a crash.
    void SetUp() override {
        // The writer puts each event in a per-day file under Logs. The test opens that file by the
        // day of t0.
        amp::eventlog::DiskSink disk;
        amp::eventlog::EventFileWriter writer(disk, dir.file("Logs"));
        const std::int64_t t0 = 1'797'175'800'000; // 2026-12-13T15:30:00Z
        // Each amplifier's name contains a comma, which the CSV test needs quoted. Name, MAC and
        // IP follow the slot: slot 1 gives "Amp, 2", a MAC ending ".02" and 127.0.0.3.
        auto event = [&](std::int64_t dt, int slot, const char* kind, Severity s,
                         const char* detail) {
            Event e;
            e.epochMs = t0 + dt;
            e.slot = slot;
            e.name = "Amp, " + std::to_string(slot + 1);
            e.mac = "0A.53.49.4D.00.0" + std::to_string(slot + 1);
            e.ip = "127.0.0." + std::to_string(slot + 2);
            e.kind = kind;
            e.severity = s;
            e.detail = detail;
            // A false result from write() counts as success here. An ASSERT inside the lambda only
            // returns from the lambda, so SetUp carries on after a failure.
            ASSERT_FALSE(writer.write(e));
        };
        event(0, 0, "clip", Severity::Warning, "output 1 on");
        event(1'000, 1, "protect", Severity::Alarm, "output 2 on");
        event(60'000, 0, "clip", Severity::Info, "output 1 off after 60.0 s");
        event(120'000, 2, "offline", Severity::Alarm, "no status records");
        file = dir.file("Logs/2026-12-13.jsonl");
        // Appends an unterminated JSON line. Every run must report it as "1 line(s) that are not
        // events" and still succeed.
        std::ofstream(file, std::ios::app) << R"({"time":"2026-12-13T15:3)";
    }

    Result run(const std::string& args) {
        const std::string out = dir.file("stdout"), err = dir.file("stderr");
        // Output goes to files through shell redirection. The exit status comes from system() and
        // is decoded with WIFEXITED/WEXITSTATUS.
        const std::string cmd = std::string(AMPCTL) + " log " + args + " >" + out + " 2>" + err;
        const int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, lines(slurp(out)), slurp(err)};
    }
};

TEST_F(LogCommand, FiltersByAmplifierKindSeverityAndTime) {
    struct Case {
        std::string args;
        std::vector<std::string> details;
    };
    // --amp matches a MAC in lower case, so the match ignores case. --since 15:31:00Z keeps the
    // event at exactly t0+60 s, so the bound is inclusive, while 15:31:00.001 drops it. An option
    // that matches nothing still exits 0 with no lines.
    const Case cases[] = {
        {"", {"output 1 on", "output 2 on", "output 1 off after 60.0 s", "no status records"}},
        {"--amp 0a.53.49.4d.00.01", {"output 1 on", "output 1 off after 60.0 s"}},
        {"--kind protect", {"output 2 on"}},
        {"--severity alarm", {"output 2 on", "no status records"}},
        {"--since 2026-12-13T15:31:00Z", {"output 1 off after 60.0 s", "no status records"}},
        {"--since=2026-12-13T15:31:00.001+00:00", {"no status records"}},
        {"--amp 0A.53.49.4D.00.01 --kind clip --since 2026-12-13T15:30:30Z",
         {"output 1 off after 60.0 s"}},
        {"--kind nothing", {}},
    };
    for (const Case& c : cases) {
        const Result r = run(file + ' ' + c.args);
        ASSERT_EQ(r.exitCode, 0) << c.args << r.err;
        EXPECT_NE(r.err.find("1 line(s) that are not events"), std::string::npos) << r.err;
        ASSERT_EQ(r.out.size(), c.details.size()) << c.args;
        for (std::size_t i = 0; i < c.details.size(); ++i)
            EXPECT_TRUE(r.out[i].ends_with("  " + c.details[i])) << c.args << ": " << r.out[i];
    }
}

TEST_F(LogCommand, PrintsCsv) {
    // Options may come before the file.
    const Result r = run("--csv --kind protect " + file);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.out.size(), 2u);
    EXPECT_EQ(r.out[0], "time,slot,name,mac,ip,kind,severity,detail\r");
    // The slot column prints 2 for the event written with slot 1. The name is quoted because of
    // its comma.
    EXPECT_EQ(r.out[1], "2026-12-13T15:30:01.000+00:00,2,\"Amp, 2\",0A.53.49.4D.00.02,127.0.0.3,"
                        "protect,alarm,output 2 on\r");
}

TEST_F(LogCommand, RefusesBadArguments) {
    struct Case {
        std::string args;
        int exitCode;
        std::string message;
    };
    // Usage errors exit with 2 and an unreadable file exits with 1. None of them print to stdout.
    const Case cases[] = {
        {"", 2, "missing FILE"},
        {file + " --since yesterday", 2, "--since: not a time: yesterday"},
        {file + " --severity loud", 2, "--severity: must be info, warning or alarm"},
        {file + " --kind", 2, "--kind needs a value"},
        {dir.file("none.jsonl"), 1, "cannot open"},
    };
    for (const Case& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args;
    }
}

} // namespace
