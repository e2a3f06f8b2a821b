/*
 * Checks the builders that fill a CommandFrame for each request. Every builder case runs on a
 * frame already holding 0xEE, and the result is compared with an all-0xEE frame overlaid by the
 * expected bytes. A builder must therefore write exactly its defined prefix and leave every later
 * byte alone. Name builders write their whole text field, and the subscription frame is all zeros.
 */
#include "Commands.h"

#include "HexBytes.h"

#include <functional>
#include <gtest/gtest.h>

namespace amp {
namespace {

using test::hex;

struct CommandCase {
    const char* name;
    std::function<void(CommandFrame&)> build;
    const char* expected; // the defined bytes; every later byte keeps what the frame held
};

TEST(Commands, EachBuilderWritesItsBytesAndLeavesTheRest) {
    // Activating a memory uses buildRequest with kind Command and number 5, so its header matches
    // command code 5. For channel enable, the flag byte comes before the channel number.
    const CommandCase cases[] = {
        {"request identity", [](CommandFrame& f) { buildCommand(f, CommandCode::RequestIdentity); },
         "04 00 0C"},
        {"memory names from 6",
         [](CommandFrame& f) { buildCommand(f, CommandCode::RequestMemoryNames, 6); },
         "04 00 27 06"},
        {"read memory 5 (kind 16)",
         [](CommandFrame& f) { buildRequest(f, FrameKind::ReadMemory, 5); }, "10 00 05"},
        {"activate memory 7", [](CommandFrame& f) { buildRequest(f, FrameKind::Command, 5, 7); },
         "04 00 05 07"},
        {"select", [](CommandFrame& f) { buildSetSelected(f, true); }, "04 00 03 01"},
        {"deselect", [](CommandFrame& f) { buildSetSelected(f, false); }, "04 00 03 00"},
        {"find on", [](CommandFrame& f) { buildSetFind(f, true); }, "04 00 28 01"},
        {"standby", [](CommandFrame& f) { buildSetStandby(f, 0); }, "04 00 02 00"},
        {"mute output 3", [](CommandFrame& f) { buildSetChannelEnable(f, 3, false); },
         "04 00 25 00 03"},
        {"unmute output 1", [](CommandFrame& f) { buildSetChannelEnable(f, 1, true); },
         "04 00 25 01 01"},
        {"metering on", [](CommandFrame& f) { buildSetMetering(f, true); }, "04 00 22 01"},
        {"meter index 9", [](CommandFrame& f) { buildSetMeterIndex(f, 9); }, "04 00 0D 09"},
        {"generator: sine 440 Hz at -10.0 dB",
         [](CommandFrame& f) {
             // 440 is 0x01B8 and -100 is 0xFF9C as 16 bits, and both are stored low byte first.
             // The case name reads -100 as tenths of a dB.
             buildSetTestGenerator(f, {true, 2, 440, -100});
         },
         "04 00 24 01 02 B8 01 9C FF"},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        CommandFrame frame;
        frame.bytes.fill(0xEE); // left over from an earlier command
        c.build(frame);
        std::array<std::uint8_t, CommandFrame::kSize> expected;
        expected.fill(0xEE);
        const auto defined = hex(c.expected);
        std::copy(defined.begin(), defined.end(), expected.begin());
        EXPECT_EQ(frame.bytes, expected);
    }
}

TEST(Commands, TheSubscriptionIsAFrameOfZeros) {
    EXPECT_EQ(subscriptionFrame().bytes, (std::array<std::uint8_t, CommandFrame::kSize>{}));
}

// Text fields are defined whole: the name is cut to its field and the rest of it zeroed.
TEST(Commands, NameFieldsAreWrittenWhole) {
    CommandFrame frame;
    frame.bytes.fill(0xEE);
    // A 40-character name fills bytes 3 to 34 with its first 32 characters and leaves byte 35,
    // just past the field, untouched.
    buildSetDeviceName(frame, std::string(40, 'x'));
    EXPECT_EQ(frame.bytes[2], 27);
    EXPECT_EQ(frame.bytes[3 + 31], 'x');
    EXPECT_EQ(frame.bytes[3 + 32], 0xEE);
    // A shorter name zeroes the rest of its field, clearing the earlier x's from byte 6 to byte
    // 34.
    buildSetDeviceName(frame, "Amp");
    EXPECT_EQ(frame.bytes[6], 0);
    EXPECT_EQ(frame.bytes[3 + 31], 0);

    // The memory-name command copies the image's name field as stored: kNameSize bytes starting at
    // byte 3.
    MemoryImage record;
    record.setName("Sub stack");
    buildSetMemoryName(frame, record);
    EXPECT_EQ(frame.bytes[2], 38);
    EXPECT_TRUE(std::equal(frame.bytes.begin() + 3,
                           frame.bytes.begin() + 3 + MemoryImage::kNameSize,
                           record.bytes.begin() + MemoryImage::kName));
}

} // namespace
} // namespace amp
