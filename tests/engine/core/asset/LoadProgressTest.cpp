/*
 * Checks the loading counter's arithmetic and its lock. LoadProgress is used through static calls
 * and keeps its state between tests, so each run starts with Init and then SetGoal, before
 * progress is added.
 */
#include <gtest/gtest.h>

#include "engine/core/asset/LoadProgress.h"

using namespace Qorv;

namespace {

TEST(LoadProgressTest, PercentageFollowsTheClampedCount)
{
    struct SCase
    {
        unsigned int muGoal;
        unsigned int muFirst;
        unsigned int muSecond;
        unsigned int muPercent;
    } cases[] = {
        {0, 150, 150, 0},
        {200, 150, 150, 100},
        {200, 50, 0, 25},
        {100000000, 50000000, 0, 50}, // beyond 42,949,672 the product needs 64 bits
        {0xFFFFFFFFu, 0xFFFFFFFFu, 1, 100},
        {3, 1, 0, 33},
    };
    // With goal 200, adding 150 twice gives 300, which is clamped to 200 and reads 100 percent.
    // With goal 3, a count of 1 gives 100 / 3, rounded down to 33. A goal of 0 clamps the count to
    // 0 and reads 0 percent.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.muGoal);
        LoadProgress::Init();
        LoadProgress::SetGoal(c.muGoal);
        LoadProgress::AddProgress(c.muFirst);
        LoadProgress::AddProgress(c.muSecond);
        EXPECT_LE(LoadProgress::GetCurrent(), c.muGoal);
        EXPECT_EQ(LoadProgress::GetProgressPercentage(), c.muPercent);
    }
}

TEST(LoadProgressTest, LockingFreezesEveryChange)
{
    LoadProgress::Init();
    LoadProgress::SetGoal(10);
    LoadProgress::AddProgress(5);
    LoadProgress::Lock();
    // These three calls must all be ignored, leaving 5 of 10. Reset works again only after Unlock.
    LoadProgress::Reset();
    LoadProgress::SetGoal(1000);
    LoadProgress::AddProgress(5);
    EXPECT_EQ(LoadProgress::GetGoal(), 10u);
    EXPECT_EQ(LoadProgress::GetProgressPercentage(), 50u);
    LoadProgress::Unlock();
    LoadProgress::Reset();
    EXPECT_EQ(LoadProgress::GetGoal(), 0u);
    EXPECT_EQ(LoadProgress::GetCurrent(), 0u);
}

} // namespace
