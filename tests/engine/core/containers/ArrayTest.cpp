/*
 * Tests a fixed-capacity array with its two removing iterators, a contiguous array that grows, and
 * an array split into segments. Each capacity test fills its container to the limit and expects
 * the next PushBack to return false. The iterator tests remove while walking and record the
 * visiting order, which depends on removal moving the last element into the gap.
 */
#include "engine/core/containers/FixedArrayIterator.h"
#include "engine/core/containers/GrowableArraySegmented.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {
Qorv::Memory::Token sArrayToken(Qorv::Memory::kTransient, "ArrayTest", Qorv::Memory::kCategoryNone, 0);
}

TEST(FixedArray, DropsAnElementThatDoesNotFit)
{
    Qorv::FixedArray<int, 2> array;
    EXPECT_TRUE(array.PushBack(1));
    EXPECT_TRUE(array.PushBack(2));
    EXPECT_FALSE(array.PushBack(3));
    EXPECT_EQ(2, array.GetCount());
}

TEST(FixedArray, ForwardRemovalVisitsTheElementMovedIntoTheSlot)
{
    Qorv::FixedArray<int, 8> array;
    for (int v : {1, 2, 3, 4, 5})
        array.PushBack(v);
    std::vector<int> visited;
    // At 2 the last element, 5, moves into slot 1, giving 1 5 3 4, and Advance stays on that slot
    // so 5 is visited next. Removing 4, by then the last, leaves 1 5 3.
    for (Qorv::FixedArrayIterator<int> it(array); !it.IsDone(); it.Advance())
    {
        visited.push_back(*it.GetData());
        if (*it.GetData() % 2 == 0)
            it.Remove();
    }
    EXPECT_EQ((std::vector<int>{1, 2, 5, 3, 4}), visited);
    EXPECT_EQ((std::vector<int>{1, 5, 3}), std::vector<int>(array.GetData(), array.GetData() + array.GetCount()));
}

TEST(FixedArray, ReverseRemovalStillVisitsEveryElementOnce)
{
    Qorv::FixedArray<int, 8> empty;
    Qorv::FixedArrayReverseIterator<int> none(empty);
    EXPECT_TRUE(none.IsDone());

    Qorv::FixedArray<int, 8> array;
    for (int v : {1, 2, 3, 4, 5})
        array.PushBack(v);
    std::vector<int> visited;
    // Going backwards, 5, 4 and 3 are each the last element when removed, so nothing has to move
    // and the walk carries on down to 2 and 1.
    for (Qorv::FixedArrayReverseIterator<int> it(array); !it.IsDone(); it.Advance())
    {
        visited.push_back(*it.GetData());
        if (*it.GetData() >= 3)
            it.Remove();
    }
    EXPECT_EQ((std::vector<int>{5, 4, 3, 2, 1}), visited);
    EXPECT_EQ(2, array.GetCount());
}

TEST(GrowableArrayContiguous, GrowsByItsSchemeUpToTheMaximum)
{
    struct Case
    {
        Qorv::EGrowthScheme scheme;
        int32_t step;
        // Entry i is the capacity expected after i + 1 additions.
        std::vector<int32_t> capacities;
    };
    // Both start at 2 and stop at 10. Doubling goes 2, 4, 8 and then 10 instead of 16; steps of 3
    // go 2, 5, 8 and then 10 instead of 11.
    const Case cases[] = {
        {Qorv::kGrowDouble, 0, {2, 2, 4, 4, 8, 8, 8, 8, 10, 10}},
        {Qorv::kGrowStep, 3, {2, 2, 5, 5, 5, 8, 8, 8, 10, 10}},
    };
    for (const Case& c : cases)
    {
        Qorv::GrowableArrayContiguous<int> array;
        ASSERT_TRUE(array.Init(&sArrayToken, 4, 2, 10, c.scheme, c.step));
        std::vector<int32_t> seen;
        for (int i = 0; i < 10; ++i)
        {
            EXPECT_TRUE(array.PushBack(i));
            seen.push_back(array.GetCapacity());
        }
        EXPECT_EQ(c.capacities, seen);
        EXPECT_FALSE(array.PushBack(10));
        // Reads everything back to show that the elements survived each growth.
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(i, array[i]);
    }
}

TEST(GrowableArraySegmented, StoresSixtyFourFullSegmentsAndRefusesTheNextElement)
{
    Qorv::GrowableArraySegmented<int> array;
    array.Init(&sArrayToken, 4, 1024, 64, true, 64, 64, Qorv::kGrowStep, 64);
    // 65536 elements in 64 segments makes 1024 per segment. The assertion stops at the first
    // failure instead of reporting thousands.
    for (int i = 0; i < 65536; ++i)
        ASSERT_TRUE(array.PushBack(i)) << i;
    EXPECT_FALSE(array.PushBack(65536));
    EXPECT_EQ(65536, array.GetCount());
    EXPECT_EQ(64, array.GetSegmentCount());
    EXPECT_EQ(0, array[0]);
    EXPECT_EQ(40000, array[40000]);
    EXPECT_EQ(65535, array[65535]);
}
