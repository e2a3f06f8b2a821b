#include "Metering.h"

#include "AmpRegistry.h"
#include "StatusRecord.h"

#include <gtest/gtest.h>

namespace amp {
namespace {

std::vector<std::uint8_t> record(std::size_t size, std::uint8_t index, std::uint8_t fill = 0x11) {
    std::vector<std::uint8_t> b(size, fill);
    if (size > StatusRecord::kIndex) b[StatusRecord::kIndex] = index;
    return b;
}

TEST(Metering, ByteFortyNineNamesTheSlot) {
    struct Case {
        std::size_t size;
        std::uint8_t index;
        std::optional<int> updated;
    };
    const Case cases[] = {
        {50, 3, 3},
        {50, 0, 0},
        {50, 31, 31},
        {80, 5, 5},
        {50, 255, std::nullopt},
        {50, 32, std::nullopt},
        {50, 200, std::nullopt},
        {49, 3, std::nullopt},
        {0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        AmpRegistry r;
        const AmpRegistry before;
        const auto bytes = record(c.size, c.index);
        EXPECT_EQ(receiveStatus(r, bytes), c.updated) << c.size << " " << int(c.index);
        for (int s = 0; s < AmpRegistry::kSlots; ++s) {
            if (c.updated && s == *c.updated) {
                EXPECT_TRUE(std::equal(r.slot(s).status.bytes.begin(), r.slot(s).status.bytes.end(),
                                       bytes.begin()));
            } else {
                EXPECT_EQ(r.slot(s).status, before.slot(s).status) << "slot " << s;
            }
        }
    }
}

TEST(Metering, LastRecordWins) {
    AmpRegistry r;
    receiveStatus(r, record(50, 4, 0x11));
    receiveStatus(r, record(60, 4, 0x22));
    EXPECT_EQ(r.slot(4).status.bytes[0], 0x22);
    EXPECT_EQ(r.slot(4).status.bytes[49], 4);
}

} // namespace
} // namespace amp
