#include "ChannelParams.h"

#include "Bytes.h"
#include "DefaultRecord.h"
#include "MemoryImage.h"
#include "ResponseCurve.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace amp;

// Fields are written at their record offsets by hand, so a wrong offset in the reader shows.
TEST(ChannelParams, OutputFieldsComeFromTheirRecordOffsets) {
    MemoryImage m;
    auto b = m.span();
    const std::size_t o1 = 320 + 150; // output channel 1
    putU16(b, o1 + 10, 12000);        // low-pass frequency, type, slope, enable
    b[o1 + 12] = 2;
    b[o1 + 13] = 4;
    b[o1 + 14] = 1;
    putU16(b, o1 + 16, 80); // high-pass
    b[o1 + 18] = 1;
    b[o1 + 19] = 0;
    b[o1 + 20] = 3;
    const std::size_t band5 = o1 + 22 + 5 * 8;
    putS16(b, band5, -123);
    putU16(b, band5 + 2, 4321);
    putU16(b, band5 + 4, 250);
    b[band5 + 6] = 7;
    b[o1 + 29] = 1; // PEQ bypass: byte 7 of band 0

    const OutputChannelParams p = outputChannelParams(m, 1);
    EXPECT_EQ(p.lowPass, (CrossoverParams{2, 4, 12000, 1}));
    EXPECT_EQ(p.highPass, (CrossoverParams{1, 0, 80, 3}));
    EXPECT_EQ(p.bands[5], (EqBandParams{7, 4321, -123, 250}));
    EXPECT_EQ(p.peqBypass, 1);
    EXPECT_EQ(outputChannels(m)[1], p);
    EXPECT_EQ(outputChannelParams(m, 0),
              OutputChannelParams(outputChannelParams(MemoryImage{}, 0)));
}

TEST(ChannelParams, InputFieldsComeFromTheirRecordOffsets) {
    MemoryImage m;
    auto b = m.span();
    const std::size_t i3 = 40 + 64 * 3;
    putS16(b, i3 + 7 * 8, 150);
    putU16(b, i3 + 7 * 8 + 2, 16000);
    putU16(b, i3 + 7 * 8 + 4, 2000);
    b[i3 + 7 * 8 + 6] = 3;
    b[i3 + 7] = 5;

    const InputChannelParams p = inputChannelParams(m, 3);
    EXPECT_EQ(p.bands[7], (EqBandParams{3, 16000, 150, 2000}));
    EXPECT_EQ(p.peqBypass, 5);
    EXPECT_EQ(inputChannelParams(m, 2), inputChannelParams(MemoryImage{}, 2));
}

// A fresh record: crossovers off (enable 3) and every band bypassed, so every curve is flat
// even with "Show Crossover" on, and no channel is greyed.
TEST(ChannelParams, DefaultRecordDrawsFlatCurves) {
    const MemoryImage m = defaultRecord();
    const FrequencyGrid grid;
    ResponseCurve c{};
    auto flat = [&] { return std::all_of(c.begin(), c.end(), [](double v) { return v == 0.0; }); };
    for (int ch = 0; ch < kChannels; ++ch) {
        const OutputChannelParams out = outputChannelParams(m, ch);
        EXPECT_EQ(out.highPass, (CrossoverParams{0, 1, 20, 3}));
        EXPECT_EQ(out.lowPass, (CrossoverParams{0, 1, 20000, 3}));
        EXPECT_EQ(out.peqBypass, 0);
        computeOutputCurve(grid, out, true, c);
        EXPECT_TRUE(flat()) << "output " << ch;
        computeInputCurve(grid, inputChannelParams(m, ch), c);
        EXPECT_TRUE(flat()) << "input " << ch;
    }
}
