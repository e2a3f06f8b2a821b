/*
 * Checks parseCommandLine against a table of argument lists by comparing whole StartOptions
 * values, so every field must match, not just the one a case names. The second group checks
 * prepareDocumentsFolder: it creates an ampdesk folder with four subfolders, returns the same path
 * on later calls while keeping existing files, and reports a file standing where the folder should
 * be.
 */
#include "CommandLine.h"

#include "TempDir.h"

#include <gtest/gtest.h>
#include <vector>

namespace amp {
namespace {

StartOptions parse(std::vector<std::string> args) {
    return parseCommandLine(args);
}

TEST(CommandLine, Table) {
    struct Case {
        std::vector<std::string> args;
        StartOptions expected;
    };
    // Starts from a default StartOptions and applies one change, so each case lists only the
    // fields that differ from the defaults.
    auto with = [](auto change) {
        StartOptions o;
        change(o);
        return o;
    };
    const Case cases[] = {
        {{}, {}},
        {{"QWXZB7391kbnpa"}, with([](StartOptions& o) { o.factoryMode = true; })},
        // The code counts only exactly, and only as the first argument.
        {{"qwxzb7391kbnpa"}, {}},
        {{"something"}, {}},
        {{"--no-splash", "QWXZB7391kbnpa"}, with([](StartOptions& o) {
             // --no-splash is still set beside the error, so fields parsed before a bad argument
             // are kept; the code also gives no factory mode when it is not the first argument.
             o.noSplash = true;
             o.error = "unexpected argument QWXZB7391kbnpa";
         })},
        {{"QWXZB7391kbnpa", "--host-address", "127.0.0.1", "--start", "demo", "--no-splash"},
         with([](StartOptions& o) {
             o.factoryMode = true;
             o.hostAddress = "127.0.0.1";
             o.start = StartChoice::Demo;
             o.noSplash = true;
         })},
        {{"--start=new"}, with([](StartOptions& o) { o.start = StartChoice::NewScene; })},
        {{"--start", "scene=/tmp/a b.scn"}, with([](StartOptions& o) {
             o.start = StartChoice::Scene;
             o.sceneFile = "/tmp/a b.scn";
         })},
        {{"--start", "scene="}, with([](StartOptions& o) {
             // An empty file name after "scene=" is rejected as a whole value.
             o.error = "--start: \"scene=\" is not new, demo or scene=FILE";
         })},
        {{"--start"}, with([](StartOptions& o) { o.error = "--start needs a value"; })},
        {{"--host-address"},
         with([](StartOptions& o) { o.error = "--host-address needs a value"; })},
        // An address that cannot be one is a usage error, not a start without address.
        {{"--host-address", "192.168.0.300"}, with([](StartOptions& o) {
             // 300 is out of range for an octet.
             o.error = "--host-address: 192.168.0.300 is not an IPv4 address";
         })},
        {{"--host-address=192.168.0", "--no-splash"}, with([](StartOptions& o) {
             // Three parts are too few for an IPv4 address.
             o.error = "--host-address: 192.168.0 is not an IPv4 address";
         })},
        // Blanks and leading zeros (octal to some readers) make no address either.
        {{"--host-address", " 10.0.0.7"}, with([](StartOptions& o) {
             // The message holds two spaces because the rejected value keeps its leading blank.
             o.error = "--host-address:  10.0.0.7 is not an IPv4 address";
         })},
        {{"--host-address", "010.0.0.7"}, with([](StartOptions& o) {
             o.error = "--host-address: 010.0.0.7 is not an IPv4 address";
         })},
        {{"--no-splash=yes"},
         with([](StartOptions& o) { o.error = "--no-splash takes no value"; })},
        {{"--host-address=10.0.0.7"}, with([](StartOptions& o) { o.hostAddress = "10.0.0.7"; })},
        {{"--bogus"}, with([](StartOptions& o) { o.error = "unknown option --bogus"; })},
        {{"--help"}, with([](StartOptions& o) { o.help = true; })},
        {{"--version"}, with([](StartOptions& o) { o.version = true; })},
        {{"--documents", "--no-splash"}, with([](StartOptions& o) {
             o.documents = true;
             o.noSplash = true;
         })},
        {{"--start", "new", "--fast-scan"}, with([](StartOptions& o) {
             o.start = StartChoice::NewScene;
             o.fastScan = true;
         })},
        {{"--web-remote", "8080"}, with([](StartOptions& o) { o.webRemotePort = 8080; })},
        {{"--web-remote=127.0.0.5:9000", "--web-pin", "00123456", "--web-remote-readonly"},
         with([](StartOptions& o) {
             // An "address:port" value is split into the two fields.
             o.webRemoteAddress = "127.0.0.5";
             o.webRemotePort = 9000;
             // The PIN is kept as a string, so its leading zeros survive.
             o.webPin = "00123456";
             o.webRemoteReadOnly = true;
         })},
        {{"--web-remote", "0"},
         with([](StartOptions& o) { o.error = "--web-remote: \"0\" is not a port 1..65535"; })},
        {{"--web-remote", "localhost:80"}, with([](StartOptions& o) {
             // Only a dotted IPv4 address is accepted before the colon, not a host name.
             o.error = "--web-remote: \"localhost\" is not an IPv4 address";
         })},
        {{"--web-pin", "12345"},
         with([](StartOptions& o) { o.error = "--web-pin: the PIN must be at least 6 digits"; })},
    };
    // The joined arguments label each failure; the trailing space is harmless.
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args)
            line += a + ' ';
        EXPECT_EQ(parse(c.args), c.expected) << line;
    }
}

TEST(DocumentsFolder, CreatedWithItsFileFoldersOnFirstUseAndKeptAfterwards) {
    test::TempDir docs;
    std::string error;
    const auto folder = prepareDocumentsFolder(docs.path() / "Documents", error);
    ASSERT_EQ(folder, docs.path() / "Documents" / "ampdesk") << error;
    for (const char* sub : {"Memories", "Presets", "Libraries", "Scenes"})
        EXPECT_TRUE(std::filesystem::is_directory(folder / sub)) << sub;

    // Survives a second call unchanged: the folder is reused, not recreated.
    const auto kept = docs.write("Documents/ampdesk/Scenes/show.scn", {1, 2, 3});
    EXPECT_EQ(prepareDocumentsFolder(docs.path() / "Documents", error), folder);
    EXPECT_EQ(test::readFile(kept), (test::Bytes{1, 2, 3}));
}

TEST(DocumentsFolder, AFileInTheWayIsReportedNotTakenForTheFolder) {
    test::TempDir docs;
    // A file named ampdesk directly under the given path blocks the folder; the result is an empty
    // path and an error that names it.
    docs.write("ampdesk", {0});
    std::string error;
    EXPECT_TRUE(prepareDocumentsFolder(docs.path(), error).empty());
    EXPECT_NE(error.find("ampdesk"), std::string::npos) << error;
}

} // namespace
} // namespace amp
