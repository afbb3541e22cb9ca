// The mech's footprint limiter: a footprint near a live one is refused, a
// full table gives up the record with the least time left, and records free
// as they age.
#include "game/vehicles/CFootprintLimiter.h"

#include <gtest/gtest.h>

namespace {

TEST(FootprintLimiterTest, AFootprintWithinTheLimitOfALiveOneIsDeniedUntilThatOneExpires)
{
    CFootprintLimiter limiter;
    limiter.Init(8, 1.0f);
    ASSERT_TRUE(limiter.AddOrDenyFootprint(0.0f, 0.0f, 2.0f));
    struct SCase
    {
        float x;
        float z;
        bool accepted;
    } const cases[] = {
        {0.5f, 0.5f, false}, // inside on the ground plane
        {0.0f, 1.0f, false}, // exactly at the limit
        {0.0f, 1.01f, true}, // just beyond
    };
    for (const SCase& c : cases)
    {
        CFootprintLimiter fresh;
        fresh.Init(8, 1.0f);
        ASSERT_TRUE(fresh.AddOrDenyFootprint(0.0f, 0.0f, 2.0f));
        EXPECT_EQ(c.accepted, fresh.AddOrDenyFootprint(c.x, c.z, 2.0f)) << c.x << ", " << c.z;
    }
    limiter.Update(1.5f);
    EXPECT_FALSE(limiter.AddOrDenyFootprint(0.2f, 0.0f, 2.0f)) << "0.5 s left";
    limiter.Update(0.5f);
    EXPECT_TRUE(limiter.AddOrDenyFootprint(0.2f, 0.0f, 2.0f)) << "expired: its record is free";
    EXPECT_FLOAT_EQ(2.0f, limiter.GetTimeLeft(0)) << "the first free record is taken";
}

TEST(FootprintLimiterTest, AFullTableReplacesTheRecordWithTheLeastTimeLeft)
{
    CFootprintLimiter limiter;
    limiter.Init(8, 1.0f);
    const float lives[8] = {5.0f, 3.0f, 7.0f, 1.5f, 6.0f, 4.0f, 1.5f, 8.0f};
    for (unsigned i = 0; i < 8; ++i)
        ASSERT_TRUE(limiter.AddOrDenyFootprint(10.0f * static_cast<float>(i), 0.0f, lives[i]));
    EXPECT_TRUE(limiter.AddOrDenyFootprint(200.0f, 0.0f, 9.0f));
    EXPECT_FLOAT_EQ(9.0f, limiter.GetTimeLeft(3)) << "the first of the two least";
    EXPECT_FLOAT_EQ(1.5f, limiter.GetTimeLeft(6));
    // Clearing frees every record, so the spacing starts again.
    limiter.Clear();
    EXPECT_TRUE(limiter.AddOrDenyFootprint(200.0f, 0.0f, 9.0f));
    EXPECT_FLOAT_EQ(9.0f, limiter.GetTimeLeft(0));
}

TEST(FootprintLimiterTest, WithoutRecordsOrWithRecordsOutlastingTheSearchEveryFootprintIsDenied)
{
    CFootprintLimiter none;
    EXPECT_FALSE(none.AddOrDenyFootprint(0.0f, 0.0f, 1.0f)) << "never initialised";
    none.Init(0, 1.0f);
    EXPECT_FALSE(none.AddOrDenyFootprint(0.0f, 0.0f, 1.0f));
    // Every live record above the search's start leaves none to give up.
    CFootprintLimiter lasting;
    lasting.Init(1, 1.0f);
    ASSERT_TRUE(lasting.AddOrDenyFootprint(0.0f, 0.0f, 10000.0f));
    EXPECT_FALSE(lasting.AddOrDenyFootprint(50.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(10000.0f, lasting.GetTimeLeft(0));
}

} // namespace
