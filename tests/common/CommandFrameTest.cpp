/*
 * Checks the fixed 64-byte command frame and its writers. A new frame is all zeros. The header
 * writers put the frame kind in byte 0, zero in byte 1 and the command or number in byte 2, and
 * the other writers fill fields at given offsets, chained after setCommand. Each write is checked
 * on a frame pre-filled with 0xEE, so any byte it touches outside its own field shows up.
 */
#include "CommandFrame.h"

#include <gtest/gtest.h>

using amp::CommandCode;
using amp::CommandFrame;
using amp::FrameKind;

namespace {

// A frame whose every byte is set, so writes that stray show up.
CommandFrame filled() {
    CommandFrame f;
    f.bytes.fill(0xEE);
    return f;
}

// The byte positions where two frames differ.
std::vector<std::size_t> changed(const CommandFrame& a, const CommandFrame& b) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < CommandFrame::kSize; ++i)
        if (a.bytes[i] != b.bytes[i]) at.push_back(i);
    return at;
}

TEST(CommandFrame, AlwaysSixtyFourBytesAndZeroAtStart) {
    static_assert(sizeof(CommandFrame{}.bytes) == 64);
    CommandFrame f;
    EXPECT_EQ(f, CommandFrame{});
    f.setCommand(CommandCode::RequestStatus);
    EXPECT_EQ(f.span().size(), 64u);
    // RequestStatus gives kind 4 with code 6 in byte 2, the same layout setHeader produces.
    EXPECT_EQ(f.bytes[0], 4);
    EXPECT_EQ(f.bytes[1], 0);
    EXPECT_EQ(f.bytes[2], 6);
}

TEST(CommandFrame, EachWriteTouchesOnlyItsOwnBytes) {
    struct Case {
        const char* what;
        void (*write)(CommandFrame&);
        std::vector<std::size_t> touched;
        std::vector<std::uint8_t> values;
    };
    const Case cases[] = {
        {"header",
         [](CommandFrame& f) { f.setHeader(FrameKind::ReadMemory, 63); },
         {0, 1, 2},
         {16, 0, 63}},
        {"command and argument",
         [](CommandFrame& f) { f.setCommand(CommandCode::SetMetering).setByte(3, 1); },
         {0, 1, 2, 3},
         {4, 0, 34, 1}},
        {"u16 little-endian",
         [](CommandFrame& f) { f.setU16(10, 0x8421); },
         {10, 11},
         {0x21, 0x84}},
        {"bytes at the frame's end",
         [](CommandFrame& f) {
             // Two bytes at offset 62 end exactly at the last index, 63.
             const std::uint8_t b[] = {1, 2};
             f.setBytes(62, b);
         },
         {62, 63},
         {1, 2}},
        {"short text zero-fills its field",
         [](CommandFrame& f) { f.setText(3, 5, "ab"); },
         {3, 4, 5, 6, 7},
         {'a', 'b', 0, 0, 0}},
        {"long text is cut to its field",
         [](CommandFrame& f) { f.setText(4, 3, "abcdef"); },
         {4, 5, 6},
         {'a', 'b', 'c'}},
    };
    for (const auto& c : cases) {
        // 0xEE differs from every value the cases write, so each written byte appears in changed
        // and the list must match exactly.
        const CommandFrame before = filled();
        CommandFrame f = before;
        c.write(f);
        EXPECT_EQ(changed(before, f), c.touched) << c.what;
        for (std::size_t i = 0; i < c.touched.size(); ++i)
            EXPECT_EQ(f.bytes[c.touched[i]], c.values[i]) << c.what << " byte " << c.touched[i];
    }
}

// setCommand rewrites only bytes 0 to 2, so the earlier name survives from byte 4 on. 't' is its
// second character, and 'k' is its fifteenth, at 3 + 14 = 17. Byte 3 takes the metering argument.
TEST(CommandFrame, LaterCommandKeepsBytesItDoesNotDefine) {
    CommandFrame f;
    f.setCommand(CommandCode::SetDeviceName).setText(3, 32, "Stage left rack");
    f.setCommand(CommandCode::SetMetering).setByte(3, 0);
    // code() reads byte 2, and 34 is the SetMetering code.
    EXPECT_EQ(f.code(), 34);
    EXPECT_EQ(f.bytes[3], 0);
    EXPECT_EQ(f.bytes[4], 't');
    EXPECT_EQ(f.bytes[17], 'k');
}

} // namespace
