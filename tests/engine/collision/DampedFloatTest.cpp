/*
 * Checks how a damped value travels to a target in timed phases, against positions and rates
 * worked out by hand. Phase times have to be in place before a new target is set, since setting
 * the target lays out the plan; Update then advances it and returns whether the motion has
 * finished. A helper builds a fresh value with one known three-second profile, so no state passes
 * from one test to another.
 */
#include "engine/collision/DampedFloat.h"

#include <gtest/gtest.h>

namespace {

// From rest at 0 to 10 with one second each of accelerating, cruising and
// decelerating: the cruise rate is 10 / (0.5 + 1 + 0.5) = 5.
DampedFloat makeRamp()
{
    DampedFloat value;
    value.SetDamping(1.0f, 1.0f, 1.0f, 0.0f);
    value.SetTarget(10.0f);
    return value;
}

} // namespace

TEST(DampedFloat, StartsAtRestOnZero)
{
    DampedFloat value;
    EXPECT_EQ(0.0f, value.GetValue());
    EXPECT_EQ(0.0f, value.GetTarget());
    EXPECT_TRUE(value.Update(0.1f));
}

TEST(DampedFloat, FollowsTheAccelerateCruiseDecelerateProfile)
{
    struct SCase
    {
        float mfTime;
        float mfValue;
        float mfRate;
    };
    const SCase kCases[] = {{0.5f, 0.625f, 2.5f}, {1.0f, 2.5f, 5.0f}, {2.0f, 7.5f, 5.0f}, {2.5f, 9.375f, 2.5f}};
    for (const SCase& c : kCases)
    {
        // The times in the table count from the start of the motion, so each case needs a ramp
        // that has not been advanced yet.
        DampedFloat value = makeRamp();
        EXPECT_FALSE(value.Update(c.mfTime)) << c.mfTime;
        EXPECT_NEAR(c.mfValue, value.GetValue(), 1e-5f) << c.mfTime;
        EXPECT_NEAR(c.mfRate, value.GetRate(), 1e-5f) << c.mfTime;
    }
}

TEST(DampedFloat, OneUpdateMayCrossEveryPhaseAndEndsExactlyOnTheTarget)
{
    DampedFloat value = makeRamp();
    // The plan lasts 3 s; the remaining 4 s must not carry the value past 10.
    EXPECT_TRUE(value.Update(7.0f));
    EXPECT_EQ(10.0f, value.GetValue());
    EXPECT_EQ(0.0f, value.GetRate());
    EXPECT_EQ(DampedFloat::kDone, value.GetPhase());
}

TEST(DampedFloat, SmallStepsReachTheTargetExactly)
{
    DampedFloat value = makeRamp();
    int steps = 0;
    // Updates that return false are the ones counted, so the 90th, which completes the 3 s, is
    // left out and 89 remain. The cap ends the loop if the value never arrives.
    while (!value.Update(1.0f / 30.0f) && steps < 1000)
        ++steps;
    EXPECT_NEAR(89, steps, 1); // 3 s in 1/30 s steps, give or take the rounding of the last one
    EXPECT_EQ(10.0f, value.GetValue());
}

TEST(DampedFloat, TimesAddingUpToZeroOrLessSnapToTheTarget)
{
    DampedFloat value;
    value.SetTarget(4.0f);
    EXPECT_EQ(4.0f, value.GetValue());         // no times set: snaps at once
    value.SetDamping(0.0f, -1.0f, 0.5f, 0.0f); // -1 + 0.5 < 0
    value.SetTarget(-3.0f);
    EXPECT_EQ(-3.0f, value.GetValue());
    EXPECT_TRUE(value.Update(0.0f));
}

TEST(DampedFloat, ANegativeDecelerationTimeTakesTheAccelerationTime)
{
    DampedFloat value;
    // With no cruise time the two ramps cover the whole distance: 10 / (0.5 + 0 + 0.5) = 10. One
    // second of acceleration therefore ends halfway, at 5.
    value.SetDamping(0.0f, 1.0f, -1.0f, 0.0f); // accel 1, decel 1: cruise rate 10
    value.SetTarget(10.0f);
    value.Update(1.0f);
    EXPECT_NEAR(5.0f, value.GetValue(), 1e-5f);
    EXPECT_NEAR(10.0f, value.GetRate(), 1e-5f);
    EXPECT_TRUE(value.Update(1.0f));
}

TEST(DampedFloat, ANewTargetInFlightHoldsTheCurrentRateFirst)
{
    DampedFloat value;
    value.SetDamping(1.0f, 1.0f, 1.0f, 0.5f);
    value.SetTarget(10.0f); // hold at rate 0 for 0.5 s, then as the ramp
    value.Update(0.5f);
    EXPECT_EQ(0.0f, value.GetValue());
    value.Update(1.5f); // mid-cruise at rate 5, value 5
    ASSERT_NEAR(5.0f, value.GetValue(), 1e-5f);
    value.SetTarget(20.0f);
    // Half a second at rate 5 adds 2.5 to the 5 already reached.
    value.Update(0.5f); // holds rate 5
    EXPECT_NEAR(7.5f, value.GetValue(), 1e-5f);
    EXPECT_NEAR(5.0f, value.GetRate(), 1e-5f);
    EXPECT_TRUE(value.Update(10.0f));
    EXPECT_EQ(20.0f, value.GetValue());
}

TEST(DampedFloat, SameTargetDoesNotReplanAndSnapStopsAtOnce)
{
    DampedFloat value = makeRamp();
    value.Update(1.0f);
    value.SetTarget(10.0f);
    value.Update(1.0f);
    EXPECT_NEAR(7.5f, value.GetValue(), 1e-5f); // still on the first plan
    value.Snap(2.0f);
    EXPECT_EQ(2.0f, value.GetValue());
    EXPECT_EQ(2.0f, value.GetTarget());
    EXPECT_EQ(0.0f, value.GetRate());
    EXPECT_TRUE(value.Update(1.0f));
}
