// The EQ and channel clipboards: what is copied, what the target keeps, and the messages a
// paste sends in their order.

#include "Clipboards.h"

#include "ChannelBlocks.h"
#include "DefaultRecord.h"
#include "HexBytes.h"

#include <gtest/gtest.h>

using namespace amp;
using amp::test::hex;

namespace {

// Every byte different, so a misplaced copy shows.
MemoryImage patterned(std::uint8_t seed) {
    // Byte i holds (i * 7 + seed) wrapped to 8 bits, so seed 3 gives 3, 10, 17 and so on. A source
    // and a target built from different seeds differ at every offset.
    MemoryImage m;
    for (std::size_t i = 0; i < m.bytes.size(); ++i)
        m.bytes[i] = static_cast<std::uint8_t>(i * 7 + seed);
    return m;
}

// Returns the n bytes from offset at. The caller must keep at + n within the record.
std::vector<std::uint8_t> slice(const MemoryImage& m, std::size_t at, std::size_t n) {
    return {m.bytes.begin() + at, m.bytes.begin() + at + n};
}

constexpr std::size_t kOut = MemoryImage::kOutput;
// Start of output channel o's block: kOutput plus o blocks of kOutputSize. The tests below read
// the bands 22 bytes into this block.
std::size_t outputAt(int o) {
    return kOut + MemoryImage::kOutputSize * std::size_t(o);
}
// Input EQ block i starts at 40 and takes 64 bytes, which is eight bands of eight bytes.
std::size_t inputEqAt(int i) {
    return 40 + 64 * std::size_t(i);
}

TEST(EqClipboard, StartsWithBypassedDefaultBands) {
    const EqClipboard clip;
    EXPECT_EQ(std::vector<std::uint8_t>(clip.bands.begin(), clip.bands.end()),
              hex("0000 3200 4600 00 00 | 0000 6400 4600 00 00 | 0000 FA00 4600 00 00 |"
                  "0000 F401 4600 00 00 | 0000 E803 4600 00 00 | 0000 D007 4600 00 00 |"
                  "0000 A00F 4600 00 00 | 0000 401F 4600 00 00"));
    // Pasting it before any copy gives exactly those bands.
    MemoryImage record = patterned(1);
    // The patterned target shows that exactly the 64 band bytes at outputAt(2) + 22 are replaced.
    // One message follows per band, in order from 0 to 7.
    const auto sent = pasteOutputEq(clip, record, 2);
    EXPECT_EQ(slice(record, outputAt(2) + 22, 64),
              std::vector<std::uint8_t>(clip.bands.begin(), clip.bands.end()));
    ASSERT_EQ(sent.size(), 8u);
    for (int b = 0; b < 8; ++b)
        EXPECT_EQ(sent[std::size_t(b)], (ChannelMessage{ParameterCode::SetOutputEqBand, 2, b}));
}

TEST(EqClipboard, OutputBandsWithTheirBypassGoToAnInput) {
    MemoryImage record = defaultRecord();
    OutputChannelBlock out = outputChannel(record, 1);
    out.band(4).setGain(-45);
    out.setEqBypass(true);
    // Copying is compared against this snapshot to prove it writes nothing.
    const MemoryImage before = record;
    EqClipboard clip;
    copyOutputEq(clip, record, 1);
    EXPECT_EQ(record, before); // copying changes nothing
    // The input's 64 bytes end up equal to the output's band bytes, and the input then reads as
    // bypassed, so the bypass flag travels inside those band bytes.
    const auto sent = pasteInputEq(clip, record, 3);
    EXPECT_TRUE(inputEq(record, 3).bypass());
    EXPECT_EQ(inputEq(record, 3).band(4).gain(), -45);
    EXPECT_EQ(slice(record, inputEqAt(3), 64), slice(record, outputAt(1) + 22, 64));
    ASSERT_EQ(sent.size(), 8u);
    EXPECT_EQ(sent.back(), (ChannelMessage{ParameterCode::SetInputEqBand, 3, 7}));
}

TEST(ChannelClipboard, PasteCopiesTheStripAndKeepsTheRest) {
    const MemoryImage source = patterned(3);
    ChannelClipboard clip;
    cloneChannel(clip, source, 1);
    EXPECT_EQ(clip.source, 1);

    MemoryImage target = patterned(100);
    const MemoryImage before = target;
    // The last argument is the target amplifier's channel count. The test further down shows that
    // the channel index must be below it.
    const auto sent = pasteChannel(clip, target, 3, 4);

    // The expected record starts as the untouched target and takes four source ranges: 22 bytes
    // from the block start, 64 band bytes at +22 and 8 limiter bytes at +86, plus the input EQ
    // block. Every other byte must keep the target's value.
    MemoryImage expected = before;
    const auto put = [&](std::size_t to, std::size_t from, std::size_t n) {
        std::copy_n(source.bytes.begin() + from, n, expected.bytes.begin() + to);
    };
    put(inputEqAt(3), inputEqAt(1), 64);         // input bands (with the input's bypass)
    put(outputAt(3), outputAt(1), 22);           // delay ... high-pass
    put(outputAt(3) + 22, outputAt(1) + 22, 64); // output bands
    put(outputAt(3) + 86, outputAt(1) + 86, 8);  // limiter
    EXPECT_EQ(target, expected); // dynamic EQ, name, impedance, lock, input delay and level kept

    using P = ParameterCode;
    // The order is fixed: level, delay, crossover index 1 then 0, and limiter indices 0, 5 and 6.
    // Then come eight output band messages and eight input band messages, 7 + 16 = 23 in all.
    std::vector<ChannelMessage> order{{P::SetOutputLevel, 3, 0}, {P::SetOutputDelay, 3, 0},
                                      {P::SetCrossover, 3, 1},   {P::SetCrossover, 3, 0},
                                      {P::SetLimiter, 3, 0},     {P::SetLimiter, 3, 5},
                                      {P::SetLimiter, 3, 6}};
    for (int b = 0; b < 8; ++b)
        order.push_back({P::SetOutputEqBand, 3, b});
    for (int b = 0; b < 8; ++b)
        order.push_back({P::SetInputEqBand, 3, b});
    EXPECT_EQ(sent, order);
    EXPECT_EQ(sent.size(), 23u);
}

TEST(ChannelClipboard, EmptyOrMissingChannelChangesNothing) {
    MemoryImage target = patterned(9);
    const MemoryImage before = target;
    ChannelClipboard clip;
    EXPECT_TRUE(clip.empty());
    // An empty clipboard pastes nothing and returns no messages.
    EXPECT_TRUE(pasteChannel(clip, target, 0, 4).empty());
    cloneChannel(clip, patterned(1), 0);
    // A two-channel amplifier has no channel 2 or 3.
    EXPECT_TRUE(pasteChannel(clip, target, 2, 2).empty());
    // Index 4 on a four-channel amplifier is out of range, like index 2 on a two-channel one.
    EXPECT_TRUE(pasteChannel(clip, target, 4, 4).empty());
    EXPECT_EQ(target, before);
    // Channel 1 of a two-channel amplifier is in range and gets the full 23 messages.
    EXPECT_EQ(pasteChannel(clip, target, 1, 2).size(), 23u);
}

} // namespace
