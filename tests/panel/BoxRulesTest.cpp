/*
 * Checks the pure rules behind one amplifier box, using plain values and no widgets. The rules
 * cover where a box goes on the grid, how many channels a model shows and in what colour, when
 * each light is lit, and which temperature readings are shown. The tests then check how a whole
 * StatusRecord maps onto a BoxStatusLook in the live, demo and offline cases. The lights in that
 * record-level look are compared against the same kSignalOn, kLimiterOn, kClipOn and kProtectionOn
 * looks that the single-light cases fix.
 */
#include "BoxRules.h"

#include <gtest/gtest.h>
#include <limits>

namespace amp {
namespace {

// Without a scene, boxes step 330 to the right from x 20, and a row holds four boxes. So the fifth
// box wraps to (20, 350), 270 lower. The point {-1, -1} is what these tests pass when there is no
// scene position.
TEST(BoxRules, FiveBoxesWithoutSceneFillTheGridRowByRow) {
    const BoxPoint expected[] = {{20, 80}, {350, 80}, {680, 80}, {1010, 80}, {20, 350}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(boxPosition(i, false, 0, {-1, -1}), expected[i]) << i;
}

// Boxes 0 and 1 keep their scene points, with the negative x held to 0. The boxes after them keep
// their grid columns but move down by 400: box 2 goes to (680, 480) and box 4 wraps to (20, 750).
TEST(BoxRules, SceneBoxesKeepTheirPlacesAndTheOthersStartBelow) {
    const BoxPoint scene[] = {{500, 12}, {-40, 900}};
    const BoxPoint expected[] = {{500, 12}, {0, 900}, {680, 480}, {1010, 480}, {20, 750}};
    for (int i = 0; i < 5; ++i) {
        const BoxPoint fromScene = i < 2 ? scene[i] : BoxPoint{-1, -1};
        EXPECT_EQ(boxPosition(i, true, 2, fromScene), expected[i]) << i;
    }
}

// Each axis is clamped on its own into 0..kBoxAreaLimit. For example, x at big-100 becomes the
// limit while y 7 is unchanged, and a value already at the limit passes through.
TEST(BoxRules, ScenePositionsAreHeldToTheBoxArea) {
    constexpr int big = std::numeric_limits<std::int32_t>::max();
    constexpr int small = std::numeric_limits<std::int32_t>::min();
    const BoxPoint cases[][2] = {
        {{big, big}, {kBoxAreaLimit, kBoxAreaLimit}},
        {{small, small}, {0, 0}},
        {{big - 100, 7}, {kBoxAreaLimit, 7}},
        {{kBoxAreaLimit, 0}, {kBoxAreaLimit, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(boxPosition(0, true, 1, c[0]), c[1]) << c[0].x << "," << c[0].y;
}

// Model 0 shows all four channels. Models 1 and 2 hide channels 3 and 4 and move the Celsius label
// from x 212 to 140. Each model has its own colour.
TEST(BoxRules, TwoChannelModelsHideChannelsThreeAndFour) {
    struct Case {
        std::uint8_t model;
        bool shown[4];
        int celsiusX;
        std::uint32_t colour;
    };
    const Case cases[] = {
        {0, {true, true, true, true}, 212, colour::Gray},
        {1, {true, true, false, false}, 140, colour::Aqua},
        {2, {true, true, false, false}, 140, colour::Lime},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(channelShown(c.model, k), c.shown[k]);
        EXPECT_EQ(celsiusLabelX(c.model), c.celsiusX);
        EXPECT_EQ(modelColour(c.model), c.colour);
    }
}

// Boundaries: a signal is lit at -44.9 and -44.0 but not at -45.0, the limiter lights from a
// reduction of 2.0, and clip lights at -0.9 and 3.0 but not at -1.0 or 1000. A NaN level never
// lights a light.
TEST(BoxRules, LightThresholds) {
    struct Case {
        const char* what;
        LightLook look;
        LightLook expected;
    };
    const Case cases[] = {
        {"signal -44.9", signalLook(-44.9f), kSignalOn},
        {"signal -44.0", signalLook(-44.0f), kSignalOn},
        {"signal -45.0", signalLook(-45.0f), kLightOff},
        {"signal -120", signalLook(-120.0f), kLightOff},
        {"signal NaN", signalLook(std::numeric_limits<float>::quiet_NaN()), kLightOff},
        {"limiter 2.0", limiterLook(2.0f), kLimiterOn},
        {"limiter 1.99", limiterLook(1.99f), kLightOff},
        {"clip -0.9", clipLook(-0.9f), kClipOn},
        {"clip 3.0", clipLook(3.0f), kClipOn},
        {"clip -1.0", clipLook(-1.0f), kLightOff},
        {"clip 1000 (no reading)", clipLook(1000.0f), kLightOff},
        {"clip NaN", clipLook(std::numeric_limits<float>::quiet_NaN()), kLightOff},
        {"protection 0", protectionLook(false), kLightOff},
        {"protection 1", protectionLook(true), kProtectionOn},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.look, c.expected) << c.what;
}

// Only readings strictly between 5 and 150 give text; 0, 5 and 150 all give nullopt.
TEST(BoxRules, TemperatureReadingsBetweenFiveAndOneHundredFifty) {
    EXPECT_EQ(temperatureText(5), std::nullopt);
    EXPECT_EQ(temperatureText(6), "6");
    EXPECT_EQ(temperatureText(149), "149");
    EXPECT_EQ(temperatureText(150), std::nullopt);
    EXPECT_EQ(temperatureText(0), std::nullopt);
}

TEST(BoxRules, StatusRecordMapsToTheBoxLook) {
    StatusRecord status = StatusRecord::defaults();
    status.setSignalLevel(1, -10.0f);
    status.setLimiterReduction(3, 6.5f);
    status.bytes[StatusRecord::kProtection + 2] = 1;
    // Sensor bytes 44..47 go to Labtemp3, Labtemp1, Labtemp0, Labtemp2.
    status.bytes[44] = 31;
    status.bytes[45] = 32;
    status.bytes[46] = 150; // no reading: that label keeps its text
    status.bytes[47] = 34;
    status.bytes[StatusRecord::kStandby] = 0;

    // With false as the demo flag, lights and temperatures come straight from the record bytes set
    // above.
    const BoxStatusLook look = boxStatusLook(status, false);
    EXPECT_EQ(look.signal[1], kSignalOn);
    EXPECT_EQ(look.signal[0], kLightOff);
    EXPECT_EQ(look.limiter[3], kLimiterOn);
    EXPECT_EQ(look.protection[2], kProtectionOn);
    EXPECT_EQ(look.temperature[3], "31");
    EXPECT_EQ(look.temperature[1], "32");
    EXPECT_EQ(look.temperature[0], std::nullopt);
    EXPECT_EQ(look.temperature[2], "34");
    EXPECT_FALSE(look.standby);

    // In demo mode every temperature shows "--", even the readings that are in range.
    const BoxStatusLook demo = boxStatusLook(status, true);
    for (const auto& t : demo.temperature)
        EXPECT_EQ(t, "--");
    // Offline: the same lit record shows nothing live, only the last standby state.
    const BoxStatusLook offline = boxStatusLook(status, false, true);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(offline.signal[k], kLightOff) << k;
        EXPECT_EQ(offline.limiter[k], kLightOff) << k;
        EXPECT_EQ(offline.protection[k], kLightOff) << k;
        EXPECT_EQ(offline.temperature[k], "--") << k;
    }
    // Standby follows the kStandby byte alone: 0 gives false and 3 gives true, in both the live
    // look and the offline look.
    EXPECT_FALSE(offline.standby);
    status.bytes[StatusRecord::kStandby] = 3;
    EXPECT_TRUE(boxStatusLook(status, false).standby);
    EXPECT_TRUE(boxStatusLook(status, false, true).standby);
    // A box in standby shows its power as OFF on dim gray; otherwise it shows ON on green.
    EXPECT_STREQ(standbyLook(true).text, "OFF");
    EXPECT_EQ(standbyLook(true).fill, colour::DimGray);
    EXPECT_STREQ(standbyLook(false).text, "ON");
    EXPECT_EQ(standbyLook(false).fill, colour::Green);
}

} // namespace
} // namespace amp
