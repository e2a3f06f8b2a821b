#include "ResponseCurve.h"

#include "PowerRatioDb.h"
#include "ResponseTestSupport.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace amp;
using amp::test::band;
using amp::test::complexDb;
using amp::test::flatOutput;
using amp::test::omegaOf;

namespace {

// Built once on first use and shared by every test.
const FrequencyGrid& grid() {
    static const FrequencyGrid g;
    return g;
}

// The curve starts at zero; the flag for showing the crossover defaults to on.
ResponseCurve outputCurve(const OutputChannelParams& p, bool showCrossover = true) {
    ResponseCurve c{};
    computeOutputCurve(grid(), p, showCrossover, c);
    return c;
}

// Only band 3 differs from a flat output, so the curve is that band's response alone.
ResponseCurve oneBand(const EqBandParams& b) {
    OutputChannelParams p = flatOutput();
    p.bands[3] = b;
    return outputCurve(p);
}

// The reference curve: every section's complex response, summed in dB.
ResponseCurve complexSum(const std::vector<BiquadSection>& sections) {
    // Adding dB values point by point equals the dB of the product of the sections' complex
    // responses.
    ResponseCurve c{};
    for (std::size_t i = 0; i < FrequencyGrid::kPoints; ++i)
        for (const auto& s : sections)
            c[i] += complexDb(s, grid().omega[i]);
    return c;
}

void expectCurvesNear(const ResponseCurve& got, const ResponseCurve& want, double tol) {
    // The tolerance adds 1e-9 of the expected value, so curves hundreds of dB deep compare
    // relatively. ASSERT stops at the first bad point.
    for (std::size_t i = 0; i < FrequencyGrid::kPoints; ++i)
        ASSERT_NEAR(got[i], want[i], tol + 1e-9 * std::fabs(want[i])) << "point " << i;
}

} // namespace

TEST(FrequencyGrid, SpansThreeDecadesFromTwentyHertz) {
    const auto& g = grid();
    EXPECT_DOUBLE_EQ(g.frequency[0], 20.0);
    // At 226 points per decade, index 678 would be 20 kHz; index 677 is one step below it: 20000 /
    // 10^(1/226) ≈ 19797.3.
    EXPECT_NEAR(g.frequency[677], 19797.3, 0.1);
    EXPECT_NEAR(g.frequency[226], 200.0, 0.01); // one decade per 226 points
    EXPECT_NEAR(g.omega[226], omegaOf(200.0), 1e-6);
    const double s = std::sin(g.omega[500] / 2);
    // phi holds 4 sin²(ω/2) per point, the variable that magnitudeDb takes.
    EXPECT_DOUBLE_EQ(g.phi[500], 4 * s * s);
}

TEST(FrequencyGrid, ColumnsOfTheVerticalLines) {
    const GridColumns c = gridColumns();
    // 20, 30, 100 Hz; both ends of each decade; 1 kHz; 20 kHz.
    EXPECT_EQ(c[0], 0);
    // Columns are truncated: 30 Hz lies at 226 × log10(1.5) ≈ 39.8, column 39.
    EXPECT_EQ(c[1], 39);
    EXPECT_EQ(c[8], 157);
    // 200 Hz closes one decade and opens the next, so it appears twice.
    EXPECT_EQ(c[18], 226);
    EXPECT_EQ(c[19], 226);
    EXPECT_EQ(c[27], 383);
    EXPECT_EQ(c[37], 452);
    EXPECT_EQ(c[38], 452);
    EXPECT_EQ(c[56], 678);
    EXPECT_TRUE(std::is_sorted(c.begin(), c.end()));
}

// Design checked against what each filter must do at a few frequencies, with the section
// evaluated as a complex transfer function.
TEST(BiquadSection, DesignHasTheExpectedGainAtKeyFrequencies) {
    struct Case {
        const char* name;
        BandType type;
        double gain, q, f0;
        bool firstOrder;
        double atHz, wantDb;
    };
    // Frequencies just under 24000 Hz and 0.001 Hz stand in for the top and for DC.
    const double nyquist = 23999.0, dc = 0.001;
    const Case cases[] = {
        {"PEQ centre", BandType::Peq, 15, 1, 1000, false, 1000, 15},
        {"PEQ cut centre", BandType::Peq, -12, 4, 3000, false, 3000, -12},
        {"PEQ far away", BandType::Peq, 15, 1, 1000, false, dc, 0},
        {"low shelf DC", BandType::LowShelf, 6, 0.7, 200, false, dc, 6},
        {"low shelf corner", BandType::LowShelf, 6, 0.7, 200, false, 200, 3},
        {"low shelf top", BandType::LowShelf, 6, 0.7, 200, false, nyquist, 0},
        {"high shelf top", BandType::HighShelf, -9, 3, 5000, false, nyquist, -9},
        {"high shelf corner", BandType::HighShelf, -9, 3, 5000, false, 5000, -4.5},
        {"high shelf DC", BandType::HighShelf, -9, 3, 5000, false, dc, 0},
        {"low pass DC", BandType::LowPass, 0, 0.5, 800, false, dc, 0},
        {"low pass corner is Q", BandType::LowPass, 0, 2, 800, false, 800, 20 * std::log10(2.0)},
        {"high pass corner is Q", BandType::HighPass, 0, 0.707, 100, false, 100,
         20 * std::log10(0.707)},
        {"high pass top", BandType::HighPass, 0, 0.707, 100, false, nyquist, 0},
        {"band pass centre", BandType::BandPass, 9, 3, 2000, false, 2000, 0},
        {"notch DC", BandType::Notch, 9, 3, 2000, false, dc, 0},
        {"all pass", BandType::AllPass, 9, 3, 2000, false, 1234, 0},
        {"bypass", BandType::Bypass, 9, 3, 2000, false, 1234, 0},
        {"first-order low pass DC", BandType::LowPass, 0, 0, 500, true, dc, 0},
        {"first-order low pass corner", BandType::LowPass, 0, 0, 500, true, 500, -3.0103},
        {"first-order high pass corner", BandType::HighPass, 0, 0, 500, true, 500, -3.0103},
        {"first-order high pass top", BandType::HighPass, 0, 0, 500, true, nyquist, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = BiquadSection::design(c.type, c.gain, c.q, c.f0, c.firstOrder);
        EXPECT_NEAR(complexDb(s, omegaOf(c.atHz)), c.wantDb, 1e-3);
        // The design must also keep coefficients normalised by a0.
        EXPECT_DOUBLE_EQ(s.nb1, s.b1 / s.a0);
        EXPECT_DOUBLE_EQ(s.na2, s.a2 / s.a0);
    }
}

TEST(BiquadSection, MagnitudeFormulaAgreesWithComplexEvaluation) {
    // Every type code, three Qs, three centres and both orders, checked at every seventh grid
    // point.
    for (std::uint8_t t = 0; t < kBandTypeTexts.size(); ++t) {
        for (const double q : {0.3, 0.707, 4.0}) {
            for (const double f0 : {40.0, 1000.0, 15000.0}) {
                for (const bool first : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "type " << int(t) << " q " << q << " f0 "
                                                    << f0 << " first " << first);
                    const auto s = BiquadSection::design(BandType(t), -7.5, q, f0, first);
                    for (std::size_t i = 0; i < FrequencyGrid::kPoints; i += 7)
                        ASSERT_NEAR(s.magnitudeDb(grid().phi[i]), complexDb(s, grid().omega[i]),
                                    1e-6);
                }
            }
        }
    }
}

TEST(BiquadSection, ZeroMagnitudeIsGuarded) {
    // All coefficients are zero, so magnitudeDb must not take the log of zero.
    const BiquadSection zero{0, 0, 0, 0, 0, 0};
    EXPECT_EQ(zero.magnitudeDb(0.5), 0.0); // both sides 1e-12
    const auto notch = BiquadSection::design(BandType::Notch, 0, 1, 1000);
    const double w = omegaOf(1000);
    // At the notch centre the magnitude nearly vanishes; the result must be finite and deep.
    const double atCentre = notch.magnitudeDb(4 * std::sin(w / 2) * std::sin(w / 2));
    EXPECT_TRUE(std::isfinite(atCentre));
    EXPECT_LT(atCentre, -60);
}

TEST(ResponseCurve, AllBypassedIsFlatWhateverTheSwitches) {
    for (const bool show : {false, true}) {
        const ResponseCurve c = outputCurve(flatOutput(), show);
        EXPECT_TRUE(std::all_of(c.begin(), c.end(), [](double v) { return v == 0.0; }));
    }
}

TEST(ResponseCurve, PeqOf15DbPeaksAt1kHz) {
    const ResponseCurve c = oneBand(band(BandType::Peq, 15, 1.0, 1000));
    const auto peak = std::max_element(c.begin(), c.end()) - c.begin();
    // Near 1 kHz one grid step is about 1000 × (10^(1/226) - 1) ≈ 10.2 Hz, so 12 Hz allows one
    // step.
    EXPECT_NEAR(grid().frequency[static_cast<std::size_t>(peak)], 1000, 12);
    EXPECT_NEAR(*std::max_element(c.begin(), c.end()), 15.0, 0.01);
}

TEST(ResponseCurve, EightBandsSumAsTheirComplexResponses) {
    OutputChannelParams p = flatOutput();
    p.bands = {band(BandType::Peq, 6, 2, 60),           band(BandType::LowShelf, -4, 1, 120),
               band(BandType::HighShelf, 3.5, 1, 9000), band(BandType::Notch, 0, 8, 3000),
               band(BandType::BandPass, 0, 0.5, 700),   band(BandType::LowPass, 0, 1.2, 15000),
               band(BandType::HighPass, 0, 0.9, 30),    band(BandType::AllPass, 0, 2, 500)};
    std::vector<BiquadSection> want;
    // Built from the stored units (tenths of dB, hundredths of Q) by the same conversion the curve
    // uses.
    for (const auto& b : p.bands)
        want.push_back(BiquadSection::design(BandType(b.type), b.gainTenthsDb * 0.1,
                                             b.qHundredths * 0.01, b.frequencyHz));
    expectCurvesNear(outputCurve(p), complexSum(want), 1e-6);
}

TEST(ResponseCurve, ParametersABandTypeIgnoresChangeNothing) {
    struct Case {
        BandType type;
        bool variesQ; // otherwise the gain varies
    };
    // Shelves here ignore Q, while band pass, notch and all pass ignore gain; only that parameter
    // is varied, with gains of -0.3, -9 and -60 dB.
    for (const Case c : {Case{BandType::LowShelf, true}, Case{BandType::HighShelf, true},
                         Case{BandType::BandPass, false}, Case{BandType::Notch, false},
                         Case{BandType::AllPass, false}}) {
        SCOPED_TRACE(int(c.type));
        const ResponseCurve ref = oneBand(band(c.type, 6, 0.7, 1500));
        for (const double v : {0.1, 3.0, 20.0}) {
            const ResponseCurve other = c.variesQ ? oneBand(band(c.type, 6, v, 1500))
                                                  : oneBand(band(c.type, -3 * v, 0.7, 1500));
            expectCurvesNear(other, ref, 1e-9);
        }
    }
    const ResponseCurve allPass = oneBand(band(BandType::AllPass, 12, 5, 800));
    for (double v : allPass)
        ASSERT_NEAR(v, 0.0, 1e-9);
}

TEST(ResponseCurve, StrayCodesAndZeroQStayDrawable) {
    // Codes past the type table draw flat rather than failing.
    for (const std::uint8_t type : {std::uint8_t{9}, std::uint8_t{255}}) {
        EqBandParams b = band(BandType::Peq, 12, 1, 1000);
        b.type = type;
        const ResponseCurve c = oneBand(b);
        EXPECT_TRUE(std::all_of(c.begin(), c.end(), [](double v) { return v == 0.0; }));
    }
    // Q 0 must still give finite values at every point.
    const ResponseCurve zeroQ = oneBand(band(BandType::Peq, 12, 0, 1000));
    EXPECT_TRUE(std::all_of(zeroQ.begin(), zeroQ.end(), [](double v) { return std::isfinite(v); }));
}

// Deep, steep filters drive the per-point products far from 1: the sum must not lose them.
TEST(ResponseCurve, VeryDeepResponsesKeepTheirValues) {
    OutputChannelParams p = flatOutput();
    p.highPass = {0, 4, 20000, 1};
    p.lowPass = {1, 4, 20, 1};
    for (auto& b : p.bands)
        b = band(BandType::HighPass, 0, 0.3, 23000);
    std::vector<BiquadSection> want;
    for (int n = 0; n < 8; ++n)
        want.push_back(BiquadSection::design(BandType::HighPass, 0, 0.3, 23000));
    for (const auto& s : designCrossover(p.highPass, true).section)
        want.push_back(s);
    for (const auto& s : designCrossover(p.lowPass, false).section)
        want.push_back(s);
    const ResponseCurve got = outputCurve(p);
    // Eight high passes at 23 kHz plus both crossovers push point 300 below -500 dB, which the
    // point-by-point sum must keep.
    EXPECT_LT(got[300], -500.0);
    expectCurvesNear(got, complexSum(want), 1e-6);
}

// A record may hold any gain its field allows (±3276.8 dB): the shelf and peak coefficients
// then reach 1e160, whose squares overflow. The curve stays finite and keeps its values.
TEST(ResponseCurve, ExtremeGainsOfARecordStayFiniteAndRight) {
    for (const BandType t : {BandType::LowShelf, BandType::HighShelf, BandType::Peq}) {
        for (const double gain : {3276.7, -3276.8, 3123.4}) {
            const EqBandParams b = band(t, gain, 7.67, 514);
            const ResponseCurve got = oneBand(b);
            ASSERT_TRUE(
                std::all_of(got.begin(), got.end(), [](double v) { return std::isfinite(v); }))
                << static_cast<int>(t) << " " << gain;
            // The tolerance scales with the gain: 1e-6 × 3276.7 ≈ 0.0033 dB.
            expectCurvesNear(got, complexSum({designBand(b)}), 1e-6 * std::fabs(gain));
        }
    }
}

TEST(PowerRatioDb, MatchesTheLibraryLogarithm) {
    // The list includes values near the square-root limits of double (1e±154, 2^-512, just under
    // 2^512), where squaring would overflow or underflow. The tolerance grows with |log10 x|.
    for (const double x : {1.0, 2.0, 0.5, 1.4142135623730951, 0.7071067811865476, 1e-154, 1e154,
                           1.0000000001, 0.9999999999, 3.7e-20, 6.02e23, 0x1p-512, 0x1.fffp511})
        EXPECT_NEAR(powerRatioDb(x), 10 * std::log10(x), 1e-12 * (1 + std::fabs(std::log10(x))))
            << x;
}
