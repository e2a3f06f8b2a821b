// The command line is a contract: help lists the options, mistakes stop the start.

#include "TempDir.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// Exit code and the combined stdout and stderr of one ampsim run.
struct Outcome {
    int code;
    std::string output;
};

// Runs AMPSIM_PATH through the shell with stderr merged into stdout by 2>&1, and reads until end
// of file. A failed popen, or any end other than a normal exit, gives code -1, so neither can pass
// as 0 or 2.
Outcome runAmpsim(const std::string& args) {
    std::FILE* p = popen((std::string(AMPSIM_PATH) + " " + args + " 2>&1").c_str(), "r");
    std::string out;
    char buf[512];
    // fgets reads at most 511 characters per call, so a long line arrives in pieces that are
    // joined here.
    while (p && std::fgets(buf, sizeof buf, p))
        out += buf;
    const int status = p ? pclose(p) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

} // namespace

// Help must exit with 0 and mention every option and fault name; a missing word is reported by
// name through the trailing stream.
TEST(CommandLine, HelpNamesEveryOptionAndFault) {
    const Outcome r = runAmpsim("--help");
    EXPECT_EQ(r.code, 0);
    for (const char* word : {"--amps",
                             "--first-address",
                             "--announce-to",
                             "--announce-interval",
                             "--models",
                             "--library",
                             "--record",
                             "--state-dir",
                             "--boot-port",
                             "--fault",
                             "--amp",
                             "silent",
                             "lose-replies",
                             "lose-fraction",
                             "bad-crc-reads",
                             "error-writes",
                             "late-replies",
                             "duplicate-replies",
                             "foreign-replies",
                             "tftp-error",
                             "tftp-lose-acks",
                             "lose-write-acks",
                             "bad-crc-memory",
                             "error-saves",
                             "error-activations",
                             "lose-activation-acks"})
        EXPECT_NE(r.output.find(word), std::string::npos) << word;
    // This fault is checked in its "=N" form, so the help must show that it takes a number.
    EXPECT_NE(r.output.find("lose-flash-ack=N"), std::string::npos);
}

TEST(CommandLine, MistakesAreRefusedBeforeAnythingIsBound) {
    // Counts out of range, addresses the simulator does not accept, a fault aimed at an amplifier
    // beyond --amps, fault values out of range or unknown, bad per-amplifier settings, a
    // non-number in the model list and an unknown option.
    const char* const bad[] = {
        "--amps 33",
        "--amps 0",
        "--first-address 192.168.0.10",
        "--announce-to 10.0.0.1:1110",
        "--amps 2 --fault 3:silent",
        "--fault 1:lose-fraction=1.5",
        "--fault 1:no-such-fault",
        "--fault 1:bad-crc-memory=65",
        "--fault 1:lose-flash-ack=0",
        "--amp 1:mac=short",
        "--amp 1:library=/nonexistent/file.lbr",
        "--models 7,x",
        "--frobnicate 1",
    };
    for (const char* args : bad) {
        SCOPED_TRACE(args);
        const Outcome r = runAmpsim(args);
        EXPECT_EQ(r.code, 2);
        // rfind with position 0 is a starts-with test: the output must begin with "ampsim: ".
        EXPECT_EQ(r.output.rfind("ampsim: ", 0), 0u) << r.output;
    }
}

// A usage error is one line that names the option, whichever form its value came in.
TEST(CommandLine, AUsageErrorIsOneLineNamingTheOption) {
    // Both the "--opt=value" and "--opt value" forms are covered, as well as a missing value and a
    // value given to a flag.
    const std::pair<const char*, const char*> cases[] = {
        {"--amps=40", "--amps: \"40\" is not a number 1..32"},
        {"--first-address 127.0.0.300", "--first-address: bad value \"127.0.0.300\""},
        {"--boot-port=0", "--boot-port: \"0\" is not a number 1..65535"},
        {"--amps 2 --seed", "--seed needs a value"},
        {"--version=1", "--version takes no value"},
    };
    for (const auto& [args, why] : cases) {
        SCOPED_TRACE(args);
        const Outcome r = runAmpsim(args);
        EXPECT_EQ(r.code, 2);
        // The whole output is compared, so the message must be exactly one line with a single
        // trailing newline.
        EXPECT_EQ(r.output, "ampsim: " + std::string(why) + " (see ampsim --help)\n");
    }
}

// A library is read only from a regular file and only up to its 64 records: a device, a pipe
// or a folder is refused at once, and so is a file one byte too long (never read whole).
TEST(CommandLine, ALibraryIsARegularFileOfAtMost64Records) {
    // The file is 64 * 1024 + 1 zero bytes, one byte over the limit.
    amp::test::TempDir dir;
    dir.write("long.lbr", amp::test::Bytes(64 * 1024 + 1, 0));
    std::filesystem::create_directory(dir.path() / "folder.lbr");
    // A named pipe with no writer would block a reader, so the simulator has to refuse it by its
    // file type instead of reading it.
    ASSERT_EQ(::mkfifo(dir.file("pipe.lbr").c_str(), 0600), 0);
    const std::pair<std::string, const char*> cases[] = {
        {"/dev/zero", "is not a regular file"},
        {dir.file("pipe.lbr"), "is not a regular file"},
        {dir.file("folder.lbr"), "is not a regular file"},
        {dir.file("long.lbr"), "is larger than 64 x 1024 bytes"},
    };
    for (const auto& [file, why] : cases) {
        // Each file is tried both as a per-amplifier library and as the global --library.
        for (const std::string& args : {"--amp 1:library=" + file, "--library " + file}) {
            SCOPED_TRACE(args);
            const Outcome r = runAmpsim(args);
            EXPECT_EQ(r.code, 2);
            EXPECT_EQ(r.output.rfind("ampsim: ", 0), 0u) << r.output;
            // The reason may appear anywhere in the output, after the "ampsim: " prefix.
            EXPECT_NE(r.output.find(why), std::string::npos) << r.output;
        }
    }
}
