/*
 * Checks designCrossover and the crossover part of computeOutputCurve. The tests cover the
 * attenuation at the corner for each family and slope, the fall-off a decade away, the identical 6
 * dB slope across families, when a filter is drawn, and that unknown codes add nothing. The
 * helpers draw every curve on one shared FrequencyGrid and sum the per-section dB values at a
 * single frequency.
 */
#include "ResponseCurve.h"
#include "ResponseTestSupport.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace amp;
using amp::test::complexDb;
using amp::test::flatOutput;
using amp::test::omegaOf;

namespace {

// These are the family and slope codes the params store. The last test shows that codes past these
// ranges are unknown.
enum Family : std::uint8_t { Butterworth, LinkwitzRiley, Bessel };
enum Slope : std::uint8_t { Db6, Db12, Db18, Db24, Db48 };

// The grid is built once, on first use, and shared by every test.
const FrequencyGrid& grid() {
    static const FrequencyGrid g;
    return g;
}

ResponseCurve curveOf(const OutputChannelParams& p, bool showCrossover = true) {
    ResponseCurve c{};
    computeOutputCurve(grid(), p, showCrossover, c);
    return c;
}

// Adds the dB of the first count sections at one frequency, which gives the whole cascade's
// response there, because dB values of cascaded sections add.
double cornerDb(const CrossoverSections& s, double hz) {
    double sum = 0;
    for (int n = 0; n < s.count; ++n)
        sum += complexDb(s.section[std::size_t(n)], omegaOf(hz));
    return sum;
}

// Flat means exactly 0.0 at every point, not close to zero.
bool flat(const ResponseCurve& c) {
    return std::all_of(c.begin(), c.end(), [](double v) { return v == 0.0; });
}

} // namespace

TEST(Crossover, AttenuationAtTheCorner) {
    struct Case {
        Family family;
        Slope slope;
        double wantDb;
    };
    const Case cases[] = {
        {LinkwitzRiley, Db12, -6.0206}, {Butterworth, Db12, -3.0116}, // Q 0.707, about 3 dB
        {LinkwitzRiley, Db24, -6.0232}, {Butterworth, Db6, -3.0103},
        {Bessel, Db6, -3.0103},         {LinkwitzRiley, Db48, -5.9898},
    };
    // The high-pass and the low-pass are designed at the same corner and must lose the same amount
    // there.
    for (const Case& c : cases) {
        for (const bool highPass : {true, false}) {
            SCOPED_TRACE(testing::Message() << "family " << int(c.family) << " slope "
                                            << int(c.slope) << " high-pass " << highPass);
            const CrossoverSections s = designCrossover({c.family, c.slope, 1000, 1}, highPass);
            EXPECT_NEAR(cornerDb(s, 1000), c.wantDb, 1e-3);
        }
    }
}

// A decade away from the corner each slope has fallen by its order times 20 dB, which counts
// the sections it added.
TEST(Crossover, EachSlopeAddsItsSections) {
    // These are the filter orders for the slope codes, 6 dB per order, so Db48 has order 8. A
    // decade away each order adds 20 dB, so Db24 should read -80 dB, within a 2 dB tolerance.
    const int order[] = {1, 2, 3, 4, 8};
    for (std::uint8_t family = 0; family < 3; ++family) {
        for (std::uint8_t slope = 0; slope < 5; ++slope) {
            SCOPED_TRACE(testing::Message() << "family " << int(family) << " slope " << int(slope));
            const double want = -20.0 * order[slope];
            OutputChannelParams p = flatOutput();
            p.highPass = {family, slope, 2000, 1};
            // Index 226 is a decade above index 0, and 452 is a decade above that. The corners at
            // 2000 Hz and 200 Hz are therefore each one decade from the point read.
            const std::size_t i200 = 226; // 200 Hz
            EXPECT_NEAR(curveOf(p)[i200], want, 2.0);
            p = flatOutput();
            p.lowPass = {family, slope, 200, 1};
            const std::size_t i2000 = 452; // 2000 Hz
            EXPECT_NEAR(curveOf(p)[i2000], want, 2.0);
        }
    }
}

TEST(Crossover, SixDbIsTheSameForEveryFamily) {
    OutputChannelParams p = flatOutput();
    p.highPass = {Butterworth, Db6, 300, 1};
    p.lowPass = {Butterworth, Db6, 5000, 1};
    const ResponseCurve ref = curveOf(p);
    for (const std::uint8_t family : {LinkwitzRiley, Bessel}) {
        // The other families at Db6 must produce exactly the Butterworth curve.
        p.highPass.family = p.lowPass.family = family;
        EXPECT_EQ(curveOf(p), ref);
    }
}

TEST(Crossover, ShownOnlyWhenSwitchedOnAndEnabledByOne) {
    struct Case {
        std::uint8_t enable;
        bool showCrossover;
        bool shown;
    };
    // Only enable 1 together with showCrossover true draws a filter. Enable values 0, 2 and 3 hide
    // it.
    const Case cases[] = {{1, true, true},  {3, true, false},  {0, true, false},
                          {2, true, false}, {1, false, false}, {3, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "enable " << int(c.enable) << " show " << c.showCrossover);
        for (const bool high : {true, false}) {
            OutputChannelParams p = flatOutput();
            (high ? p.highPass : p.lowPass) = {Butterworth, Db24, 1000, c.enable};
            EXPECT_EQ(!flat(curveOf(p, c.showCrossover)), c.shown);
        }
    }
}

TEST(Crossover, UnknownFamilyOrSlopeAddsNothing) {
    EXPECT_EQ(designCrossover({3, Db12, 1000, 1}, true).count, 0);
    EXPECT_EQ(designCrossover({Bessel, 5, 1000, 1}, false).count, 0);
    OutputChannelParams p = flatOutput();
    // Family and slope codes of 200 design no sections, so the curve stays exactly flat.
    p.highPass = {200, 200, 1000, 1};
    EXPECT_TRUE(flat(curveOf(p)));
}
