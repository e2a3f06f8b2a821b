// Announcements: the text datagram each amplifier sends, from its own address.

#include "RawFrames.h"

#include <gtest/gtest.h>
#include <map>
#include <regex>

using namespace simtest;
using namespace std::chrono_literals;

namespace {

// Listens until every address was heard or the time is up; returns the texts by source.
std::map<std::string, std::string> listen(UdpPeer& port, std::size_t wanted,
                                          std::chrono::milliseconds span) {
    // Texts are keyed by source address, so repeated announcements overwrite each other. The size
    // counts distinct amplifiers heard.
    std::map<std::string, std::string> heard;
    const auto end = std::chrono::steady_clock::now() + span;
    // Each receive() waits at most 100 ms, so the deadline is checked often even when nothing
    // arrives.
    while (heard.size() < wanted && std::chrono::steady_clock::now() < end) {
        if (auto d = port.receive(100ms))
            heard[d->fromAddress] = std::string(d->bytes.begin(), d->bytes.end());
    }
    return heard;
}

} // namespace

TEST(Announce, EachAmplifierAnnouncesItsMacAndAddressFromThatAddress) {
    // The discovery port is bound before the simulator starts, so the first announcements can
    // already be received.
    UdpPeer discovery("127.0.0.1", 1110);
    ASSERT_TRUE(discovery.ok());
    SimProcess sim(
        {"--amps", "3", "--announce-interval", "100", "--amp", "3:mac=00.11.22.33.44.55"});
    ASSERT_TRUE(sim.ready());
    ASSERT_EQ(sim.addresses(), (std::vector<std::string>{"127.0.0.2", "127.0.0.3", "127.0.0.4"}));

    const auto heard = listen(discovery, 3, 3s);
    ASSERT_EQ(heard.size(), 3u);
    const std::regex mac("[0-9A-F]{2}(\\.[0-9A-F]{2}){5}");
    std::set<std::string> macs;
    for (const auto& [source, text] : heard) {
        SCOPED_TRACE(text);
        // MAC (17 characters), one separator, the address, two characters the reader ignores.
        ASSERT_GE(text.size(), 20u);
        EXPECT_TRUE(std::regex_match(text.substr(0, 17), mac));
        // Skips the 17-character MAC and the one separator, and drops the two trailing characters;
        // what remains must equal the sender's address.
        EXPECT_EQ(text.substr(18, text.size() - 20), source);
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        macs.insert(text.substr(0, 17));
    }
    // Three distinct MACs means no two amplifiers announce the same one.
    EXPECT_EQ(macs.size(), 3u);
    EXPECT_EQ(heard.at("127.0.0.4").substr(0, 17), "00.11.22.33.44.55");
}

TEST(Announce, GoesWhereToldAndNotFromAnAmplifierThatMayNotAnnounce) {
    UdpPeer listener("127.0.0.1", 41110);
    ASSERT_TRUE(listener.ok());
    // The fault targets amplifier 2, whose address is 127.0.1.11. Announcements go to the given
    // port instead of 1110.
    SimProcess sim({"--amps", "3", "--announce-interval", "50", "--announce-to", "127.0.0.1:41110",
                    "--first-address", "127.0.1.10", "--fault", "2:no-announce"});
    ASSERT_TRUE(sim.ready());
    ASSERT_EQ(sim.addresses(),
              (std::vector<std::string>{"127.0.1.10", "127.0.1.11", "127.0.1.12"}));
    const auto heard = listen(listener, 3, 800ms);
    // The third source never arrives, so listen() uses its whole 800 ms, many 50 ms intervals,
    // before the count is checked.
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_TRUE(heard.count("127.0.1.10"));
    EXPECT_FALSE(heard.count("127.0.1.11"));
    EXPECT_TRUE(heard.count("127.0.1.12"));
}
