/*
 * Drives GroupSelection one click at a time and checks, after each step, which slot the click asks
 * to select and which group it leaves behind. Range clicks run along the row order passed with
 * each click, not along slot numbers, so the same clicks can build different groups under a sorted
 * order. The anchor that ranges start from is set by plain and Ctrl clicks, kept by Ctrl+A, and
 * dropped by clear(). Only plain clicks, and range clicks that fall back to plain clicks, return a
 * slot to select.
 */
#include "GroupSelection.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace amp {
namespace {

using Click = GroupSelection::Click;

// One click and its expected results; selected is nullopt when the click must leave the current
// selection alone.
struct Step {
    int slot;
    Click how;
    std::optional<int> selected; // what the click asks to select
    std::vector<int> group;      // the group after it
};

struct Case {
    const char* name;
    std::vector<int> order; // the rows as shown
    std::vector<Step> steps;
};

const std::vector<int> kSlotOrder{0, 1, 2, 3, 4, 5, 6, 7};
// Slots 1, 3 and 6 are absent from this order, which lets one case use an anchor that the rows do
// not show.
const std::vector<int> kSorted{4, 0, 7, 2, 5}; // rows sorted by some column

// Trace in kSorted: anchor 0, then Range to 2, covers rows 0, 7, 2, and list() returns them
// ascending as {0, 2, 7}. A Range to 4 from the same anchor covers rows 4, 0, and the result
// replaces the group rather than adding to it. A Ctrl click moves the anchor, so AddRange from 5
// to 7 adds 5, 6 and 7 and keeps 0.
TEST(GroupSelection, ClicksBuildTheGroupAndOnlyPlainClicksSelect) {
    const Case cases[] = {
        {"plain click: that one alone, selected",
         kSlotOrder,
         {{3, Click::Only, 3, {3}}, {6, Click::Only, 6, {6}}}},
        {"ctrl toggles in and out, the selected one stays",
         kSlotOrder,
         {{3, Click::Only, 3, {3}},
          {5, Click::Toggle, {}, {3, 5}},
          {3, Click::Toggle, {}, {5}},
          {5, Click::Toggle, {}, {}}}},
        {"shift takes the run along the sorted rows, from the anchor that stays",
         kSorted,
         {{0, Click::Only, 0, {0}},
          {2, Click::Range, {}, {0, 2, 7}},
          {4, Click::Range, {}, {0, 4}}}},
        {"ctrl+shift adds the run from the last ctrl-clicked one",
         kSlotOrder,
         {{0, Click::Only, 0, {0}},
          {5, Click::Toggle, {}, {0, 5}},
          {7, Click::AddRange, {}, {0, 5, 6, 7}}}},
        {"shift with no anchor is a plain click", kSorted, {{7, Click::Range, 7, {7}}}},
        {"shift from an anchor the rows do not show is a plain click",
         kSorted,
         {{3, Click::Only, 3, {3}}, {5, Click::Range, 5, {5}}}},
        {"slots outside 0..31 change nothing",
         kSlotOrder,
         {{2, Click::Only, 2, {2}},
          {32, Click::Only, {}, {2}},
          {-1, Click::Toggle, {}, {2}},
          {32, Click::Range, {}, {2}}}},
    };
    for (const Case& c : cases) {
        GroupSelection group;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            // click returns the slot to select, or nullopt when the click must leave the selection
            // unchanged.
            EXPECT_EQ(group.click(s.slot, s.how, c.order), s.selected) << c.name << ", step " << i;
            EXPECT_EQ(group.list(), s.group) << c.name << ", step " << i;
            for (const int slot : s.group)
                EXPECT_TRUE(group.contains(slot)) << c.name << ", step " << i;
        }
    }
}

// selectAll drops slots outside 0..31 (40 and -2) and keeps anchor 2. A range to 4 therefore gives
// {2, 3, 4}, replacing the whole selection. After clear() there is no anchor, so a range acts as a
// plain click and returns 5.
TEST(GroupSelection, SelectAllAddsEveryGivenSlotAndEscapeEmptiesTheGroupAndItsAnchor) {
    GroupSelection group;
    group.click(2, Click::Only, kSlotOrder);
    group.selectAll(std::vector<int>{0, 1, 2, 3, 40, -2});
    EXPECT_EQ(group.list(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(group.anchor(), 2);
    // A range after Ctrl+A still runs from the last clicked one.
    group.click(4, Click::Range, kSlotOrder);
    EXPECT_EQ(group.list(), (std::vector<int>{2, 3, 4}));

    group.clear();
    EXPECT_TRUE(group.list().empty());
    EXPECT_FALSE(group.anchor().has_value());
    EXPECT_FALSE(group.contains(2));
    EXPECT_EQ(group.click(5, Click::Range, kSlotOrder), 5);
}

} // namespace
} // namespace amp
