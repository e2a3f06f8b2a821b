// ampctl response run as a program on memory files written here.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ResponseCommand : public ::testing::Test {
protected:
    // The folder name carries the process id and the test name, so runs of different tests or
    // processes do not share files. TearDown removes the folder.
    fs::path dir = fs::temp_directory_path() /
                   ("ampctl-response-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());

    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    fs::path writeFile(const std::string& name, const std::vector<unsigned char>& bytes) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }

    Result run(const std::string& args) {
        const fs::path out = dir / "stdout", err = dir / "stderr";
        const std::string cmd =
            std::string(AMPCTL) + " response " + args + " >" + out.string() + " 2>" + err.string();
        const int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
    }
};

// A record with a +15 dB peak at 1 kHz (Q 1.00) in band 0 of output 1 and a 24 dB
// high-pass at 500 Hz, switched on.
std::vector<unsigned char> peakRecord() {
    // 1024 zero bytes is the exact size the command accepts. Two-byte values are stored low byte
    // first.
    std::vector<unsigned char> m(1024, 0);
    const std::size_t o1 = 320 + 150, band0 = o1 + 22;
    m[band0] = 150; // gain 150 tenths
    m[band0 + 2] = 1000 & 0xFF, m[band0 + 3] = 1000 >> 8;
    m[band0 + 4] = 100; // Q 1.00
    m[band0 + 6] = 1;   // "PEQ"
    m[o1 + 16] = 500 & 0xFF, m[o1 + 17] = 500 >> 8;
    m[o1 + 18] = 1, m[o1 + 19] = 3, m[o1 + 20] = 1;
    return m;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// The row must start with the exact frequency text followed by a comma. A missing row records a
// failure and returns 0 without stopping the test.
double gainAt(const std::vector<std::string>& rows, const std::string& frequency) {
    for (const auto& r : rows)
        if (r.rfind(frequency + ",", 0) == 0) return std::stod(r.substr(frequency.size() + 1));
    ADD_FAILURE() << "no row for " << frequency;
    return 0;
}

} // namespace

TEST_F(ResponseCommand, PrintsTheCurveAsCsv) {
    const fs::path mem = writeFile("peak.mem", peakRecord());
    const Result r = run(mem.string() + " --output 1");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto rows = lines(r.out);
    // The header line plus 678 frequency rows.
    ASSERT_EQ(rows.size(), 679u);
    EXPECT_EQ(rows[0], "frequency_hz,gain_db");
    EXPECT_EQ(rows[1].substr(0, 7), "20.000,");
    // With the crossover applied, 20 Hz lies far below 0 dB.
    EXPECT_LT(gainAt(rows, "20.000"), -60); // the high-pass

    const Result noCrossover = run(mem.string() + " --output 1 --no-crossover");
    // Without the crossover only the peak remains: +15 dB at the 1000.334 row and flat at 20 Hz.
    EXPECT_NEAR(gainAt(lines(noCrossover.out), "1000.334"), 15.0, 0.01);
    EXPECT_NEAR(gainAt(lines(noCrossover.out), "20.000"), 0.0, 0.01);
    const Result otherChannel = run(mem.string() + " --input 1");
    // The record sets nothing for input 1, so its curve is 0 dB throughout, including row 400.
    EXPECT_EQ(lines(otherChannel.out)[400], "1165.512,0.0000");
    // Every option takes its value after "=" too.
    EXPECT_EQ(run(mem.string() + " --output=1").out, r.out);
    EXPECT_EQ(run("--input=1 " + mem.string()).out, otherChannel.out);
}

TEST_F(ResponseCommand, WritesTheGraphAsPng) {
    const fs::path mem = writeFile("peak.mem", peakRecord());
    const fs::path png = dir / "graph.png";
    const Result r = run(mem.string() + " --output 1 --png " + png.string() + " --all-channels");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string data = slurp(png);
    // More than 24 bytes, so both 32-bit reads at offsets 16 and 20 stay within the data.
    ASSERT_GT(data.size(), 24u);
    EXPECT_EQ(data.substr(1, 3), "PNG");
    // PNG stores integers big-endian. Width and height are the first two fields of IHDR, at
    // offsets 16 and 20.
    auto be32 = [&](std::size_t at) {
        return (unsigned char)data[at] << 24 | (unsigned char)data[at + 1] << 16 |
               (unsigned char)data[at + 2] << 8 | (unsigned char)data[at + 3];
    };
    EXPECT_EQ(be32(16), 697u); // IHDR width and height
    EXPECT_EQ(be32(20), 353u);
}

TEST_F(ResponseCommand, RefusesBadInput) {
    // Files one byte short of, exactly at, and one byte over the 1024-byte size.
    const fs::path shortFile = writeFile("short.mem", std::vector<unsigned char>(1023, 0));
    const fs::path good = writeFile("good.mem", std::vector<unsigned char>(1024, 0));
    const fs::path longFile = writeFile("long.mem", std::vector<unsigned char>(1025, 0));
    struct Case {
        std::string args;
        std::string message;
    };
    // The short file's message states its length, while longer inputs get a fixed message. The
    // command reads at most 1025 bytes, so it can make that claim even about /dev/zero.
    const Case cases[] = {
        {shortFile.string() + " --output 0", "is 1023 bytes; a memory file is exactly 1024 bytes"},
        {longFile.string() + " --output 0", "longer than 1024 bytes"},
        // An endless source: refused after 1025 bytes, not read to its end.
        {"/dev/zero --output 0", "longer than 1024 bytes"},
        {(dir / "missing.mem").string() + " --output 0", "cannot open"},
        {good.string() + " --output 4", "channel must be"},
        {good.string() + " --input -1", "channel must be"},
        {good.string(), "--output N or --input N"},
        {good.string() + " --input 0 --png x.png --all-channels", "--all-channels"},
        {good.string() + " --output=9", "channel must be"},
        {good.string() + " --output 0 --no-crossover=1", "--no-crossover takes no value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = run(c.args);
        // Only a nonzero exit is required here. Output must stay empty, so a refused input writes
        // nothing to stdout.
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}
