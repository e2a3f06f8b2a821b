// The TFTP client against Debian's tftpd-hpa, an independent server, on loopback.

#include "CTFTPClient.h"
#include "TftpTestSupport.h"

#include <gtest/gtest.h>

using amp::CTFTPClient;
using R = CTFTPClient::Result;
using namespace tftptest;

namespace {

struct Upload {
    const char* name;
    friend void PrintTo(const Upload& c, std::ostream* os) { *os << c.name; }
    std::size_t size;
    int lastBlockNumber; // the next block number once the transfer has finished
};

class TftpClientAgainstTftpd : public ::testing::TestWithParam<Upload> {};

TEST_P(TftpClientAgainstTftpd, FileArrivesByteForByte) {
    // Skips, with the reason, when tftpd-hpa cannot be run here.
    if (const auto why = TftpdHpa::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    TftpdHpa server;
    ASSERT_TRUE(server.running()) << "tftpd-hpa did not start";
    TempDir local;
    const Bytes content = pattern(GetParam().size);
    const auto file = local.write("image", content);

    // Default wait, since tftpd answers promptly.
    CTFTPClient c;
    ASSERT_EQ(c.StartPut(file.c_str(), "image.bin", "127.0.0.1", server.port()), R::Started)
        << c.GetErrorText();
    // Starts at 1 because the final block's acknowledgement returns Finished, not Continue.
    int acknowledged = 1; // blocks, counting the one that ends the transfer
    R r;
    while ((r = c.Step()) == R::Continue)
        ++acknowledged;
    ASSERT_EQ(r, R::Finished) << c.GetErrorText();
    // For example, 1000 bytes gives block 1 (Continue) and block 2 (Finished): 2 acknowledged,
    // next block 3. 65536 bytes is 128 full blocks plus an empty 129th, so 130.
    EXPECT_EQ(acknowledged, GetParam().lastBlockNumber - 1);
    EXPECT_EQ(c.GetBlockNumber(), GetParam().lastBlockNumber);
    EXPECT_EQ(c.GetTotalBytes(), static_cast<int>(GetParam().size));
    // The server's stored copy must equal the local file exactly.
    EXPECT_EQ(readFile(server.root() / "image.bin"), content);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TftpClientAgainstTftpd,
                         ::testing::Values(Upload{"Empty", 0, 2}, Upload{"OneFullBlock", 512, 3},
                                           Upload{"Bytes1000", 1000, 3},
                                           Upload{"KiB64", 65536, 130},
                                           Upload{"MiB1", 1048576, 2050}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
