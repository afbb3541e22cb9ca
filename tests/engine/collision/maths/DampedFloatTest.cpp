/*
 * Checks the motion of a damped value towards its target through wait, accelerate, cruise and
 * decelerate phases, first for a single float and then for a vector whose axes share one schedule.
 * Times are given as cruise, acceleration, deceleration and wait; setting a target plans the move
 * from them, and Update advances it and returns true once it has landed. The cruise speed is the
 * distance divided by the cruise time plus half of each ramp time. Expected values are worked out
 * from that rule.
 */
#include "engine/collision/maths/DampedFloat.h"
#include "engine/collision/maths/SinglyDampedVector.h"
#include "engine/core/math/Scalar.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

constexpr float kDegree = 0.017453292f;
// From rest at 0 to 10 with one second each of accelerating, cruising and
// decelerating: the cruise speed is 10 / (0.5 + 1 + 0.5) = 5.
DampedFloat makeRamp(float wait = 0.0f)
{
    // The times have to be set before the target, because SetTarget plans the move with the times
    // in force.
    DampedFloat value;
    value.Snap(0.0f);
    value.SetDamping(1.0f, 1.0f, 1.0f, wait);
    value.SetTarget(10.0f);
    return value;
}

} // namespace

TEST(DampedFloat, StartsDoneAtRestOnZero)
{
    DampedFloat value;
    EXPECT_TRUE(value.IsDone());
    EXPECT_EQ(0.0f, value.GetValue());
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
    // With a cruise speed of 5: at 0.5 s the value is 0.5 x 5 x 0.25 = 0.625, at 1 s it is 2.5, at
    // 2 s it is 2.5 + 5 = 7.5, and at 2.5 s it is 7.5 + 2.5 - 0.625 = 9.375.
    const SCase kCases[] = {{0.5f, 0.625f, 2.5f}, {1.0f, 2.5f, 5.0f}, {2.0f, 7.5f, 5.0f}, {2.5f, 9.375f, 2.5f}};
    for (const SCase& c : kCases)
    {
        DampedFloat value = makeRamp();
        EXPECT_FALSE(value.Update(c.mfTime)) << c.mfTime;
        EXPECT_NEAR(c.mfValue, value.GetValue(), 1e-5f) << c.mfTime;
        EXPECT_NEAR(c.mfRate, value.GetRate(), 1e-5f) << c.mfTime;
    }
}

TEST(DampedFloat, OneLargeStepPassesEveryPhaseAndLandsExactlyOnTheTarget)
{
    DampedFloat value = makeRamp(0.5f);
    // The whole move takes 0.5 + 3 = 3.5 s, so this step overshoots it. The comparison is exact
    // because the landing takes the target itself, not an integrated sum.
    EXPECT_TRUE(value.Update(7.0f));
    EXPECT_EQ(10.0f, value.GetValue());
    EXPECT_EQ(0.0f, value.GetRate());
    EXPECT_TRUE(value.IsDone());

    DampedFloat stepped = makeRamp();
    int steps = 0;
    while (!stepped.Update(1.0f / 30.0f) && steps < 1000)
        ++steps;
    // Three seconds at 30 steps a second. Rounding may shift the end by a step, since the last
    // phase ends only beyond its time.
    EXPECT_NEAR(90, steps, 1);
    EXPECT_EQ(10.0f, stepped.GetValue());
}

TEST(DampedFloat, TheWaitEndsOnReachingItsTimeAndTheOtherPhasesOnlyBeyondTheirs)
{
    DampedFloat value = makeRamp(0.5f);
    EXPECT_EQ(DampedFloat::kWait, value.GetPhase());
    value.Update(0.5f);
    EXPECT_EQ(DampedFloat::kAccelerate, value.GetPhase());
    EXPECT_EQ(0.0f, value.GetValue());
    value.Update(1.0f);
    EXPECT_EQ(DampedFloat::kAccelerate, value.GetPhase()); // 1 s of 1 s: not yet beyond
    EXPECT_NEAR(2.5f, value.GetValue(), 1e-5f);
    value.Update(1e-3f);
    EXPECT_EQ(DampedFloat::kCruise, value.GetPhase());
}

TEST(DampedFloat, SnapsWhenTheTimesAddUpToZeroOrLess)
{
    struct SCase
    {
        float mfCruise, mfAccel, mfDecel, mfWait;
    };
    // The ramp and cruise times add up to 0, -0.5 and -1. SetTarget then lands at once, without an
    // Update and without dividing by the sum.
    const SCase kCases[] = {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.5f, 0.0f}, {0.0f, 0.0f, -1.0f, 0.0f}};
    for (const SCase& c : kCases)
    {
        DampedFloat value;
        value.SetDamping(c.mfCruise, c.mfAccel, c.mfDecel, c.mfWait);
        value.SetTarget(-3.0f);
        EXPECT_EQ(-3.0f, value.GetValue());
        EXPECT_TRUE(value.IsDone());
    }
}

TEST(DampedFloat, WithoutAccelerationTimeTheValueTakesTheCruiseSpeedAtOnce)
{
    DampedFloat value;
    value.SetDamping(1.0f, 0.0f, 0.0f, 0.0f);
    value.SetTarget(10.0f);
    value.Update(0.5f);
    EXPECT_NEAR(5.0f, value.GetValue(), 1e-5f);
    // The speed is 10 / 1 from the first moment; there is no ramp to build it up.
    EXPECT_EQ(10.0f, value.GetRate());
    EXPECT_TRUE(value.Update(0.6f));
    EXPECT_EQ(10.0f, value.GetValue());
}

// A wait alone leaves no time to move in (no division by it): the value holds
// still and lands once the wait is over.
TEST(DampedFloat, AWaitAloneHoldsTheValueThenLandsOnTheTarget)
{
    DampedFloat value;
    value.SetDamping(0.0f, 0.0f, 0.0f, 0.5f);
    value.SetTarget(3.0f);
    EXPECT_FALSE(value.Update(0.25f));
    EXPECT_EQ(0.0f, value.GetValue());
    // The wait is now exactly used up, but no time is left over to move in; the next step, however
    // small, lands.
    value.Update(0.25f);
    EXPECT_EQ(0.0f, value.GetValue());
    EXPECT_TRUE(value.Update(0.01f));
    EXPECT_EQ(3.0f, value.GetValue());
}

TEST(DampedFloat, ANewTargetInFlightAcceleratesFromTheCurrentSpeedAndTheSameTargetChangesNothing)
{
    DampedFloat value = makeRamp(0.5f);
    value.Update(2.0f); // mid-cruise: speed 5, value 5
    ASSERT_NEAR(5.0f, value.GetValue(), 1e-5f);

    // Repeating the target must not restart the profile, so callers may set it every tick.
    value.SetTarget(10.0f);
    EXPECT_EQ(DampedFloat::kCruise, value.GetPhase());

    // Replanned without the wait: (15 - 0.5 x 5) / 2 = 6.25.
    value.SetTarget(20.0f);
    EXPECT_EQ(DampedFloat::kAccelerate, value.GetPhase());
    // From speed 5 to 6.25 in one second covers 5.625, which added to 5 gives 10.625.
    value.Update(1.0f);
    EXPECT_NEAR(10.625f, value.GetValue(), 1e-4f);
    EXPECT_NEAR(6.25f, value.GetRate(), 1e-5f);
    EXPECT_TRUE(value.Update(10.0f));
    EXPECT_EQ(20.0f, value.GetValue());
}

TEST(DampedFloat, AnglesTakeTheShortWayAndStayWrapped)
{
    DampedFloat value;
    value.SetAngleMode(true);
    value.Snap(-175.0f * kDegree);
    value.SetDamping(1.0f, 1.0f, 1.0f, 0.0f);
    // The plain difference is 350 degrees; the planned one is -10, across the seam at 180.
    value.SetTarget(175.0f * kDegree);

    float travelled = 0.0f;
    float previous = value.GetValue();
    bool done = false;
    for (int i = 0; i < 200 && !done; ++i)
    {
        done = value.Update(0.05f);
        EXPECT_LE(std::fabs(value.GetValue()), Qorv::kPi);
        // Wrapping the difference keeps the jump from -pi to pi from counting as a full turn.
        travelled += DampedFloat::WrapAngle(value.GetValue() - previous);
        previous = value.GetValue();
    }
    ASSERT_TRUE(done);
    EXPECT_NEAR(-10.0f * kDegree, travelled, 1e-4f);
    EXPECT_FLOAT_EQ(175.0f * kDegree, value.GetValue());
}

TEST(SinglyDampedVector, EachAxisCoversItsOwnDistanceOnTheSharedSchedule)
{
    SinglyDampedVector value;
    value.Snap(Qorv::Vector3(1.0f, 0.0f, -2.0f));
    value.SetDamping(1.0f, 1.0f, 1.0f, 0.0f);
    value.SetTarget(Qorv::Vector3(11.0f, -4.0f, -2.0f));
    value.Update(1.5f); // a quarter of the way plus half of cruise: 2.5 + 2.5 of 10
    // Half of each axis's distance is covered: 1 + 5 on x and 0 - 2 on y. The z axis has no
    // distance and stays exactly where it was.
    EXPECT_NEAR(6.0f, value.GetValue().x, 1e-5f);
    EXPECT_NEAR(-2.0f, value.GetValue().y, 1e-5f);
    EXPECT_EQ(-2.0f, value.GetValue().z);

    value.SetTarget(Qorv::Vector3(11.0f, -4.0f, -2.0f)); // unchanged: no restart
    EXPECT_EQ(SinglyDampedVector::kCruise, value.GetPhase());
    EXPECT_TRUE(value.Update(5.0f));
    EXPECT_EQ(Qorv::Vector3(11.0f, -4.0f, -2.0f), value.GetValue());
    EXPECT_EQ(Qorv::Vector3(), value.GetRate());
}

TEST(SinglyDampedVector, SnapAxisStopsTheScheduleAndWrapsOnlyTheValue)
{
    SinglyDampedVector value;
    value.SetAngleMode(true);
    value.SetDamping(1.0f, 1.0f, 1.0f, 0.0f);
    value.SetTarget(Qorv::Vector3(1.0f, 1.0f, 1.0f));
    value.Update(0.5f);
    // Snapping y ends the move for x and z as well, because the schedule is shared. The value 4
    // lies beyond pi and is stored as about -2.28, while the target keeps the 4 as given.
    value.SnapAxis(4.0f, 1);
    EXPECT_TRUE(value.IsDone());
    EXPECT_NEAR(4.0f - 2.0f * Qorv::kPi, value.GetValue().y, 1e-5f);
    EXPECT_EQ(4.0f, value.GetTarget().y);
    EXPECT_EQ(0.0f, value.GetRate().y);
}
