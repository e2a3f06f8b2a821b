// Parameter changes: a drag that sends many frames becomes one event per field per second with
// its first and last value, fields and amplifiers apart.
#include "ParameterCoalescer.h"

#include "ParameterChange.h"

#include <gtest/gtest.h>

namespace amp::eventlog {
namespace {

TEST(ParameterCoalescer, OneEventPerFieldPerSecond) {
    ParameterCoalescer c;
    c.change(1, "output level, output 1", "00", 0);
    c.change(1, "output level, output 1", "01", 300);
    c.change(1, "output level, output 2", "07", 400);
    c.change(2, "output level, output 1", "05", 500);
    c.change(1, "output level, output 1", "02", 999);
    EXPECT_TRUE(c.due(999).empty());
    c.change(1, "output level, output 1", "03", 1000); // the second has passed: a new one
    auto first = c.due(1000);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], (CoalescedChange{1, "output level, output 1", "00", "03", 4, 0}));
    EXPECT_EQ(first[0].detail(), "output level, output 1: 00 -> 03 (4 changes)");
    const auto rest = c.due(1500);
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0].detail(), "output level, output 2: 07");
    EXPECT_EQ(rest[1].slot, 2);
    EXPECT_TRUE(c.empty());
}

TEST(ParameterCoalescer, FlushGivesWhatIsStillGathering) {
    ParameterCoalescer c;
    c.change(0, "impedance, output 1", "02", 10);
    c.change(0, "earth lift", "01", 5);
    const auto all = c.flush();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].field, "earth lift");
    EXPECT_TRUE(c.empty());
}

TEST(ParameterField, NamesTheFieldAndOnlyTheBytesTheMessageDefines) {
    MemoryImage record{};
    CommandFrame frame;
    frame.bytes.fill(0xEE); // what earlier commands left in the long-lived frame
    buildSetOutputLevel(frame, record, 2);
    auto f = parameterField(frame.bytes);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->field, "output level, output 3");
    EXPECT_EQ(f->value.size(), 4u * 3 - 1); // bytes 5..8, none of the 0xEE beyond
    EXPECT_EQ(f->value.find("EE"), std::string::npos);

    buildSetInputEqBand(frame, record, 1, 4);
    f = parameterField(frame.bytes);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->field, "input EQ band, input 2 #4");

    frame.setCommand(CommandCode::SetLock);
    EXPECT_FALSE(parameterField(frame.bytes));
    EXPECT_FALSE(parameterField(std::span<const std::uint8_t>(frame.bytes).first(10)));
}

} // namespace
} // namespace amp::eventlog
