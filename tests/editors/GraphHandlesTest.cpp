// The handles on the response graph: positions on the graph's axes, the values a drag, the
// wheel, the arrow keys and a double-click store (snapped and held in the fields' ranges), and
// the one message each edit names.

#include "GraphHandles.h"

#include "ChannelBlocks.h"
#include "DefaultRecord.h"

#include <gtest/gtest.h>

using namespace amp;

namespace {

// Output channel 1 and input channel 2 are the targets throughout. Band 3 and the high-pass, index
// 0, are the handles.
constexpr EqTarget kOut1{EqSide::Output, 1};
constexpr EqTarget kIn2{EqSide::Input, 2};
constexpr HandleId kBand3{HandleKind::Band, 3};
constexpr HandleId kHighPass{HandleKind::HighPass, 0};

// The EqBand views write into m. Output 1 band 3 becomes type 1 with gain 60, which is 6.0 dB in
// tenths. Input 2 band 3 becomes type 1 with its default gain. Every other band keeps its default.
MemoryImage withPeq() {
    MemoryImage m;
    buildDefaultRecord(m);
    EqBand b = outputChannel(m, 1).band(3);
    b.setType(1); // PEQ at 500 Hz
    b.setGain(60);
    EqBand in = inputEq(m, 2).band(3);
    in.setType(1);
    return m;
}

ConstEqBand out3(const MemoryImage& m) {
    return outputChannel(m, 1).band(3);
}

// The x axis puts 20 Hz at 22 and adds 226 pixels per decade, so 200 Hz is at 248 and 20 kHz at 22
// + 678. The y axis puts 0 dB at 154 and adds 7.3 pixels per dB, so +10 dB is at 81.
TEST(GraphAxis, MatchesTheGridAndTheCurveScale) {
    EXPECT_DOUBLE_EQ(graph_axis::xOfFrequency(20), 22);
    EXPECT_NEAR(graph_axis::xOfFrequency(200), 248, 1e-9);
    EXPECT_NEAR(graph_axis::frequencyAtX(22 + 3 * 226), 20000, 1e-6);
    EXPECT_DOUBLE_EQ(graph_axis::yOfGain(0), 154);
    EXPECT_NEAR(graph_axis::gainAtY(154 - 73), 10.0, 1e-12);
}

TEST(GraphHandles, OnePerBandAndTheCrossoverWhenShown) {
    const MemoryImage m = withPeq();
    // With the crossover shown, an output has ten handles: the eight bands first, then the
    // crossover handles, with the high-pass at index 8.
    const auto spots = handleSpots(m, kOut1, true);
    ASSERT_EQ(spots.size(), 10u);
    const HandleSpot& peq = spots[3];
    EXPECT_TRUE(peq.active);
    EXPECT_TRUE(peq.movesGain);
    EXPECT_NEAR(peq.x, graph_axis::xOfFrequency(500), 1e-9);
    // Gain 60 tenths is 6.0 dB, so y = 154 - 7.3 * 6.0 = 110.2.
    EXPECT_NEAR(peq.y, 154 - 7.3 * 6.0, 1e-9);
    EXPECT_FALSE(spots[0].active); // default bands are bypassed: shown, to be enabled
    EXPECT_EQ(spots[8].id, kHighPass);
    EXPECT_FALSE(spots[8].active); // the default filters are off
    EXPECT_EQ(handleSpots(m, kOut1, false).size(), 8u);
    EXPECT_EQ(handleSpots(m, kIn2, true).size(), 8u); // inputs have no crossover
}

TEST(GraphHandles, DragSnapsToTheFieldsAndStaysInTheirRanges) {
    struct Case {
        const char* what;
        double hz;
        double db;
        std::uint16_t frequency;
        std::int16_t gain;
    };
    // Frequency rounds to whole hertz and gain to tenths of a dB, so 3.26 dB stores 33. Gain is
    // held to the range -240 to +150 and frequency to 10 to 24000.
    const Case cases[] = {
        {"whole hertz, tenths of dB", 1234.4, 3.26, 1234, 33},
        {"rounded to the nearest", 1234.6, -3.26, 1235, -33},
        {"gain held at +15.0", 1000, 40, 1000, 150},
        {"gain held at -24.0", 1000, -30, 1000, -240},
        {"frequency held at 24000 past the right edge", 60000, 0, 24000, 0},
        {"frequency held at 10 past the left edge", 2, 0, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryImage m = withPeq();
        // The drag position is given in pixels made by the axis functions. dragHandle turns it
        // back into hertz and dB before snapping.
        const auto sent =
            dragHandle(m, kOut1, kBand3, graph_axis::xOfFrequency(c.hz), graph_axis::yOfGain(c.db));
        ASSERT_TRUE(sent);
        EXPECT_EQ(*sent, (ChannelMessage{ParameterCode::SetOutputEqBand, 1, 3}));
        EXPECT_EQ(out3(m).frequency(), c.frequency);
        EXPECT_EQ(out3(m).gain(), c.gain);
    }
}

TEST(GraphHandles, ATypeWithoutGainMovesOnlyInFrequency) {
    MemoryImage m = withPeq();
    // Type 7 takes no gain, so the vertical part of the drag must leave the gain at 60.
    outputChannel(m, 1).band(3).setType(7); // "Notch"
    dragHandle(m, kOut1, kBand3, graph_axis::xOfFrequency(2000), graph_axis::yOfGain(9));
    EXPECT_EQ(out3(m).frequency(), 2000);
    EXPECT_EQ(out3(m).gain(), 60);
    // A move that changes nothing the band stores sends nothing.
    EXPECT_FALSE(
        dragHandle(m, kOut1, kBand3, graph_axis::xOfFrequency(2000), graph_axis::yOfGain(-9)));
}

TEST(GraphHandles, CrossoverAndInputHandlesNameTheirMessages) {
    MemoryImage m = withPeq();
    // The high-pass handle ignores y: only the frequency moves, and the message names the
    // crossover at index 0.
    EXPECT_EQ(dragHandle(m, kOut1, kHighPass, graph_axis::xOfFrequency(80), 0),
              (ChannelMessage{ParameterCode::SetCrossover, 1, 0}));
    EXPECT_EQ(outputChannel(m, 1).filterFrequency(CrossoverFilter::HighPass), 80);
    EXPECT_EQ(dragHandle(m, kIn2, kBand3, graph_axis::xOfFrequency(300), graph_axis::yOfGain(-2)),
              (ChannelMessage{ParameterCode::SetInputEqBand, 2, 3}));
    // A drag to -2 dB stores -20 tenths in the input band.
    EXPECT_EQ(inputEq(m, 2).band(3).gain(), -20);
    // No crossover handle on an input, no band 8, no channel 4.
    EXPECT_FALSE(dragHandle(m, kIn2, kHighPass, 100, 100));
    // Band 8 is past the eight bands, so the handle is refused and nothing is returned.
    EXPECT_FALSE(dragHandle(m, kOut1, {HandleKind::Band, 8}, 100, 100));
    EXPECT_FALSE(dragHandle(m, {EqSide::Output, 4}, kBand3, 100, 100));
}

TEST(GraphHandles, WheelChangesQWithinItsRange) {
    struct Case {
        const char* what;
        std::uint8_t type;
        std::uint16_t q;
        int notches;
        bool fine;
        std::uint16_t expected;
    };
    // Each wheel notch scales Q by about a tenth: 100 goes to 110, and two notches down from 100
    // go to about 82.6, stored as 83. A fine notch moves one hundredth. A small Q still moves at
    // least one step. Q is held to the range 1 to 2000 hundredths. Type 2 ignores the wheel.
    const Case cases[] = {
        {"a notch up: about a tenth more", 1, 100, 1, false, 110},
        {"two down", 1, 100, -2, false, 83},
        {"fine: one hundredth", 1, 100, -1, true, 99},
        {"a small Q still moves", 1, 2, 1, false, 3},
        {"held at 20.00", 1, 1990, 3, false, 2000},
        {"held at 0.01", 1, 1, -1, true, 1},
        {"shelves take no Q", 2, 100, 1, false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryImage m = withPeq();
        EqBand b = outputChannel(m, 1).band(3);
        b.setType(c.type);
        b.setQ(c.q);
        const auto sent = wheelHandle(m, kOut1, kBand3, c.notches, c.fine);
        EXPECT_EQ(out3(m).q(), c.expected);
        // A message is returned only when the stored Q actually changed.
        EXPECT_EQ(sent.has_value(), c.expected != c.q);
    }
}

TEST(GraphHandles, ArrowKeysStepFrequencyAndGain) {
    MemoryImage m = withPeq();
    stepHandle(m, kOut1, kBand3, HandleStep::Right, false);
    // Right moves up a semitone: 500 * 2^(1/12) is about 529.7, stored as 530. Fine left moves
    // down 1 Hz to 529. Up adds 5 tenths of a dB and fine down removes 1 tenth.
    EXPECT_EQ(out3(m).frequency(), 530); // a semitone above 500
    stepHandle(m, kOut1, kBand3, HandleStep::Left, true);
    EXPECT_EQ(out3(m).frequency(), 529);
    stepHandle(m, kOut1, kBand3, HandleStep::Up, false);
    EXPECT_EQ(out3(m).gain(), 65);
    stepHandle(m, kOut1, kBand3, HandleStep::Down, true);
    EXPECT_EQ(out3(m).gain(), 64);
    // At 10 Hz a semitone rounds to the same hertz: it still moves, and never below 10.
    outputChannel(m, 1).band(3).setFrequency(11);
    stepHandle(m, kOut1, kBand3, HandleStep::Left, false);
    EXPECT_EQ(out3(m).frequency(), 10);
    // At the lower limit of 10 Hz another step left changes nothing and returns no message.
    EXPECT_FALSE(stepHandle(m, kOut1, kBand3, HandleStep::Left, false));
    // Filters move sideways only.
    EXPECT_FALSE(stepHandle(m, kOut1, kHighPass, HandleStep::Up, false));
    EXPECT_TRUE(stepHandle(m, kOut1, kHighPass, HandleStep::Right, false));
    // From the default 20 Hz, a semitone up is about 21.2 Hz, stored as 21.
    EXPECT_EQ(outputChannel(m, 1).filterFrequency(CrossoverFilter::HighPass), 21);
}

TEST(GraphHandles, DoubleClickBypassesAndEnablesAgain) {
    MemoryImage m = withPeq();
    outputChannel(m, 1).band(3).setType(3); // "High Shelv"
    // Toggling an active band sets it to type 0. The third argument is the type to restore when
    // toggling a band back on.
    toggleHandle(m, kOut1, kBand3, 0);
    EXPECT_EQ(out3(m).type(), 0);
    toggleHandle(m, kOut1, kBand3, 3); // the type it had
    EXPECT_EQ(out3(m).type(), 3);
    toggleHandle(m, kOut1, kBand3, 0);
    toggleHandle(m, kOut1, kBand3, 0); // nothing remembered: PEQ
    EXPECT_EQ(out3(m).type(), 1);
    toggleHandle(m, kOut1, kBand3, 0);
    // A restore type of 0, or one that is not a band type such as 200, brings the band back as
    // PEQ, type 1.
    toggleHandle(m, kOut1, kBand3, 200); // no band type: PEQ
    EXPECT_EQ(out3(m).type(), 1);
    // On the high-pass, the toggle switches the filter on from its default off state and names the
    // crossover at index 0.
    EXPECT_EQ(toggleHandle(m, kOut1, kHighPass, 0),
              (ChannelMessage{ParameterCode::SetCrossover, 1, 0}));
    EXPECT_TRUE(outputChannel(m, 1).filterEnabled(CrossoverFilter::HighPass));
}

} // namespace
