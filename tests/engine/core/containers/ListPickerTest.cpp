// List pickers: loop, shuffle and random orders.
#include "engine/core/containers/LoopListPicker.h"
#include "engine/core/containers/RandomListPicker.h"
#include "engine/core/containers/ShuffleListPicker.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// With a size of two, GetCurrent gives index 0 before any advance, and three GetNext calls give 1,
// 0, 1: the step after the last index wraps to 0.
TEST(ListPickerTest, LoopPicksInOrderAndStartsAgain)
{
    Qorv::LoopListPicker picker;
    picker.SetSize(2);
    std::vector<unsigned int> picks = {picker.GetCurrent()};
    for (int i = 0; i < 3; ++i)
        picks.push_back(picker.GetNext());
    EXPECT_EQ((std::vector<unsigned int>{0, 1, 0, 1}), picks);
}

TEST(ListPickerTest, ShufflePicksEachOncePerCycleAndNeverRepeatsAcrossCycles)
{
    Qorv::ShuffleListPicker picker;
    ASSERT_TRUE(picker.SetSize(3));
    // The entry that is current after SetSize counts as pick 0, so the loop starts at 1 and picks
    // 0 to 2 form the first cycle.
    unsigned int previous = picker.GetCurrent();
    std::set<unsigned int> cycle = {previous};
    for (int pick = 1; pick < 300; ++pick)
    {
        const unsigned int next = picker.GetNext();
        ASSERT_LT(next, 3u);
        ASSERT_NE(previous, next) << "pick " << pick; // within a cycle and across its boundary
        // At pick 3 the set holds picks 0 to 2, and a size of three proves them distinct. It is
        // cleared before the new pick goes in, because that pick opens the next cycle.
        if (pick % 3 == 0)
        {
            ASSERT_EQ(3u, cycle.size()) << "cycle ending at pick " << pick;
            cycle.clear();
        }
        cycle.insert(next);
        previous = next;
    }
}

TEST(ListPickerTest, ShuffleKeepsTheLastEntryOutOfTheFirstPlace)
{
    for (int round = 0; round < 100; ++round)
    {
        unsigned int order[5] = {0, 1, 2, 3, 4};
        Qorv::ShuffleListPicker::Shuffle(order, 5);
        // Keeping the old last entry, 4, out of first place is what stops a reshuffled order from
        // starting with the entry just picked.
        EXPECT_NE(4u, order[0]);
        EXPECT_EQ(10u, order[0] + order[1] + order[2] + order[3] + order[4]);
    }
}

TEST(ListPickerTest, RandomOverOneAlwaysPicksIt)
{
    Qorv::RandomListPicker picker;
    picker.SetSize(1);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(0u, picker.GetNext());
}

} // namespace
