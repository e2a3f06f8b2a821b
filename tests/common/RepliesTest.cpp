/*
 * Checks how reply datagrams decode into typed replies. Each decode reads fixed byte positions and
 * treats bytes past the end of a short datagram as zero, so even an empty datagram decodes to a
 * reply of zeros.
 */
#include "Replies.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace amp;
using namespace std::literals;

namespace {

std::vector<std::uint8_t> datagram(std::initializer_list<int> bytes) {
    std::vector<std::uint8_t> d;
    for (const int b : bytes)
        d.push_back(static_cast<std::uint8_t>(b));
    return d;
}

std::vector<std::uint8_t> text(std::string_view s) {
    return {s.begin(), s.end()};
}

TEST(Replies, StatusReplyFields) {
    // Byte 0 is the current memory and byte 1 the lock state: 64 reads as locked and 255 does not.
    // Bytes 2 to 9 are the eight password characters, and the trailing 0xAA is ignored.
    const auto d = datagram({5, 64, '9', '0', '4', '1', '7', '2', '6', '3', 0xAA});
    const StatusReply r = StatusReply::decode(d);
    EXPECT_EQ(r.currentMemory, 5);
    EXPECT_TRUE(r.locked());
    EXPECT_EQ(r.passwordText(), "90417263");
    EXPECT_FALSE(StatusReply::decode(datagram({0, 255})).locked());
}

TEST(Replies, IdentityReplySkipsByteFive) {
    // Byte 5 (99) is skipped, so the nine fields come from bytes 0 to 4 and 6 to 9.
    const auto d = datagram({7, 23, 5, 3, 17, 99, 1, 2, 3, 4});
    EXPECT_EQ(IdentityReply::decode(d), (IdentityReply{7, 23, 5, 3, 17, 1, 2, 3, 4}));
    EXPECT_FALSE(IdentityReply::decode(datagram({7, 0, 255})).hasDate());
}

TEST(Replies, ShortDatagramsReadMissingBytesAsZero) {
    EXPECT_EQ(IdentityReply::decode(datagram({6, 14, 9})),
              (IdentityReply{6, 14, 9, 0, 0, 0, 0, 0, 0}));
    // The password keeps all eight characters, padded with NUL bytes rather than cut at the first
    // one.
    EXPECT_EQ(StatusReply::decode(datagram({12, 64, 'a'})).passwordText(),
              std::string("a\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(StatusReply::decode({}), StatusReply{});
    EXPECT_EQ(Acknowledge::decode(datagram({1})), (Acknowledge{1, 0}));
    EXPECT_TRUE(Acknowledge::decode({}).bothZero());
    EXPECT_EQ(DeviceNameReply::decode({}).name, "");
    EXPECT_EQ(MemoryNamesReply::decode(text("only first")), (MemoryNamesReply{"only first", ""}));
}

TEST(Replies, DeviceNameIsAtMostTwentyThreeCharacters) {
    struct Case {
        std::vector<std::uint8_t> d;
        std::string name;
    };
    // The name ends at the first NUL or after 23 characters, even when the datagram is longer than
    // kMaxDatagram.
    const Case cases[] = {
        {std::vector<std::uint8_t>(40, 'x'), std::string(23, 'x')},
        {text("Front fill\0garbage"sv), "Front fill"},
        {text("\0abc"sv), ""},
        {std::vector<std::uint8_t>(kMaxDatagram + 100, 0xE9), std::string(23, '\xE9')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceNameReply::decode(c.d).name, c.name);
}

TEST(Replies, MemoryNamesIgnoreBytes31And63) {
    // The reply holds two 32-byte fields. Bytes 0 to 30 and 32 to 62 are read, and the last byte
    // of each field is dropped.
    std::vector<std::uint8_t> d(64, 'a');
    std::fill(d.begin() + 32, d.end(), 'b');
    const MemoryNamesReply r = MemoryNamesReply::decode(d);
    EXPECT_EQ(r.first, std::string(31, 'a'));
    EXPECT_EQ(r.second, std::string(31, 'b'));

    // A NUL cuts each name on its own: a NUL at byte 5 leaves five a's, and one at byte 40 leaves
    // the eight b's at bytes 32 to 39.
    d[5] = 0;
    d[40] = 0;
    EXPECT_EQ(MemoryNamesReply::decode(d), (MemoryNamesReply{"aaaaa", "bbbbbbbb"}));
}

TEST(Replies, ClipDatagramCutsAtTheReceiveBuffer) {
    const std::vector<std::uint8_t> big(kMaxDatagram + 1);
    EXPECT_EQ(clipDatagram(big).size(), kMaxDatagram);
    // A 1026-byte datagram, the size of a memory image with its CRC, passes through unchanged.
    EXPECT_EQ(clipDatagram(std::span(big).first(1026)).size(), 1026u);
}

} // namespace
