/*
 * These tests parse the flash tool's arguments into FlashOptions and compare whole results or the
 * error text. A factory code counts only as the exact first argument. Options take their value
 * either as the next argument or after "=", and are checked the same way in both forms.
 */
#include "FlashCommandLine.h"

#include <gtest/gtest.h>
#include <vector>

namespace amp {
namespace {

FlashOptions parse(std::vector<std::string> args) {
    return parseFlashCommandLine(args);
}

TEST(FlashCommandLine, CodeFirstThenOptions) {
    FlashOptions want;
    want.factoryMode = true;
    want.hostAddress = "127.0.0.1";
    want.bootAddress = "127.0.0.2";
    EXPECT_EQ(parse({"QWXZB7391kbnpa", "--host-address", "127.0.0.1", "--boot-address=127.0.0.2"}),
              want);
    // The code must match exactly, case included; a different first word is not an error, it just
    // leaves factory mode off.
    EXPECT_FALSE(parse({"qwxzb7391kbnpa"}).factoryMode) << "case-sensitive";
    EXPECT_FALSE(parse({"QWXZB7391kbnp"}).factoryMode);
    EXPECT_TRUE(parse({"wrong"}).error.empty()) << "a wrong code is ignored";
    // Placed after an option, the code becomes an unexpected argument and sets an error.
    EXPECT_FALSE(parse({"--host-address", "127.0.0.1", "QWXZB7391kbnpa"}).error.empty())
        << "the code counts only first";
    EXPECT_EQ(parse({"--host-address"}).error, "--host-address needs a value");
    EXPECT_EQ(parse({"--start", "demo"}).error, "unknown option --start");
    EXPECT_EQ(parse({"--boot-port", "6969"}).bootPort, 6969);
    // With no --boot-port, the port is 69.
    EXPECT_EQ(parse({}).bootPort, 69);
    // Zero, above 65535, trailing characters and empty are each refused.
    for (const char* bad : {"0", "65536", "69x", ""})
        EXPECT_FALSE(parse({"--boot-port", bad}).error.empty()) << bad;
}

TEST(FlashCommandLine, AddressesAndPortAreCheckedInEitherForm) {
    // Each error names the option and the refused value; --help refuses any value given with "=".
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--host-address", "192.168.0.300"},
         "--host-address: 192.168.0.300 is not an IPv4 address"},
        {{"--boot-address=127.0.0"}, "--boot-address: 127.0.0 is not an IPv4 address"},
        {{"--boot-port=70000"}, "--boot-port: 70000 is not a port 1..65535"},
        {{"--help=me"}, "--help takes no value"},
    };
    for (const auto& [args, error] : cases)
        EXPECT_EQ(parse(args).error, error) << args[0];
    FlashOptions want;
    want.hostAddress = "127.0.0.1";
    want.bootPort = 6969;
    // The "=" form alone gives the same options as the two-argument form.
    EXPECT_EQ(parse({"--host-address=127.0.0.1", "--boot-port=6969"}), want);
}

} // namespace
} // namespace amp
