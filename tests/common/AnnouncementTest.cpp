/*
 * Checks how Announcement::parse splits a text datagram into a MAC and an address.
 */
#include "Announcement.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace amp {
namespace {

std::vector<std::uint8_t> datagram(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(Announcement, CutsMacAndAddressOutOfTheText) {
    struct Case {
        std::string text;
        Announcement want;
    };
    // The MAC is the first 17 characters. The blank or comma after it is skipped, and the address
    // keeps only the leading digits and dots that follow, so a short or malformed text leaves a
    // field cut or empty.
    const Case cases[] = {
        {"0A.53.49.4D.00.01 127.0.0.2\r\n", {"0A.53.49.4D.00.01", "127.0.0.2"}},
        {"0A.53.49.4D.00.01,10.1.2.3xx", {"0A.53.49.4D.00.01", "10.1.2.3"}},
        {"0A.53.49.4D.00.01 1\r\n", {"0A.53.49.4D.00.01", "1"}},
        {"0A.53.49.4D.00.01 \r\n", {"0A.53.49.4D.00.01", ""}}, // 20 characters
        {"0A.53.49.4D.00.01 x", {"0A.53.49.4D.00.01", ""}},    // 19 characters
        {"0A.53.49", {"0A.53.49", ""}},
        {"", {"", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Announcement::parse(datagram(c.text)), c.want) << c.text;
}

} // namespace
} // namespace amp
