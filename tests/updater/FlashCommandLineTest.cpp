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
    EXPECT_FALSE(parse({"qwxzb7391kbnpa"}).factoryMode) << "case-sensitive";
    EXPECT_FALSE(parse({"QWXZB7391kbnp"}).factoryMode);
    EXPECT_TRUE(parse({"wrong"}).error.empty()) << "a wrong code is ignored";
    EXPECT_FALSE(parse({"--host-address", "127.0.0.1", "QWXZB7391kbnpa"}).error.empty())
        << "the code counts only first";
    EXPECT_EQ(parse({"--host-address"}).error, "--host-address needs a value");
    EXPECT_EQ(parse({"--start", "demo"}).error, "unknown option --start");
    EXPECT_EQ(parse({"--boot-port", "6969"}).bootPort, 6969);
    EXPECT_EQ(parse({}).bootPort, 69);
    for (const char* bad : {"0", "65536", "69x", ""})
        EXPECT_FALSE(parse({"--boot-port", bad}).error.empty()) << bad;
}

} // namespace
} // namespace amp
