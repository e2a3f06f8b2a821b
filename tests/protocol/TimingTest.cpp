#include "Timing.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace amp {
namespace {

// Registered once per scale (see CMakeLists.txt): AMP_TIME_SCALE as given, and the scale the
// test expects from it in AMP_EXPECTED_SCALE.
TEST(Timing, ScaleComesFromTheEnvironment) {
    const char* expected = std::getenv("AMP_EXPECTED_SCALE");
    ASSERT_NE(expected, nullptr);
    EXPECT_DOUBLE_EQ(timeScale(), std::atof(expected));
}

TEST(Timing, ScaledIntervalsAreRoundedAndNeverZero) {
    EXPECT_EQ(scaledMs(0), 0);
    EXPECT_EQ(scaledMs(-5), 0);
    if (timeScale() == 1.0) {
        EXPECT_EQ(scaledMs(50), 50);
        EXPECT_EQ(scaledMs(12000), 12000);
    } else {
        ASSERT_DOUBLE_EQ(timeScale(), 0.25);
        EXPECT_EQ(scaledMs(1), 1);   // 0.25, held at 1
        EXPECT_EQ(scaledMs(2), 1);   // 0.5 rounds up
        EXPECT_EQ(scaledMs(50), 13); // 12.5 rounds up
        EXPECT_EQ(scaledMs(2000), 500);
    }
}

} // namespace
} // namespace amp
