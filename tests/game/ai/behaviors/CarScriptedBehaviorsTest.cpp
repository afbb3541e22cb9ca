// The drop-off run (arrival by distance or by standing still, braking to the
// point's heading, passengers once slow) and the ramming run (no charge from
// too close, the miss offset, the ends of the run) and the ramming block's
// missing properties.
#include "tests/game/ai/navigation/NavigationTestSupport.h"

#include "framework/object/CObjectRegistry.h"
#include "game/bosses/behaviors/B_CarScripted.h"
#include "game/bosses/behaviors/CParamBlockBehavior_CarScripted.h"
#include "game/bosses/cars/CGameOidAICar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Qorv::Vector3;

// The behaviours put their wishes on mCar (desire, throttle, yaw) and the tests place the car
// themselves through At, so each run decides from exactly the position and velocity given. Yaw 0
// points along +z, where mTarget stands 100 units off, and +x is pi/2.
class CarScripted : public QorvTest::NavigationGraphTest
{
protected:
    void SetUp() override
    {
        QorvTest::NavigationGraphTest::SetUp();
        CGameTimer::suGameTimerLowerOrderMilliseconds = 50000;
        mCar.SetName("Cab");
        mTarget.SetName("Target");
        mTarget.SetPosition(Vector3(0, 0, 100));
        mRamBlock.muJustDropOff = 0;
        mRamBlock.mfDropOffDistance = 10.0f;
        mRamBlock.mfMaxMissDistance = 0.0f;
    }
    void At(const Vector3& pos, const Vector3& velocity)
    {
        mCar.SetPosition(pos);
        mCar.SetVelocity(velocity);
    }

    CGameOidAICar mCar;
    CGameOidAICar mTarget;
    CParamBlockBehavior_CarDropoff mDropBlock;
    CParamBlockBehavior_CarRam mRamBlock;
};

TEST_F(CarScripted, DropoffRushesThenBrakesToHeadingThenLetsPassengersOut)
{
    mDropBlock.mDropoffPos = Vector3(100, 0, 0);
    mDropBlock.mfDropoffYaw = 1.0f;
    B_CarDropoff run(&mDropBlock);
    At(Vector3(0, 0, 0), Vector3(5, 0, 0));
    run.RunFor(mCar);
    EXPECT_EQ(CGameOidAICar::kDesireDriveFast, mCar.GetDriveDesire());
    EXPECT_NEAR(1.5707963f, mCar.GetRequestedYaw(), 1e-5f); // straight at the point (+x)
    At(Vector3(90, 0, 0), Vector3(5, 0, 0));                // inside 15 units: arrived
    run.RunFor(mCar);
    EXPECT_TRUE(run.HasArrived());
    EXPECT_EQ(CGameOidAICar::kDesireDrive, mCar.GetDriveDesire());
    EXPECT_FLOAT_EQ(0.0f, mCar.GetDesiredThrottle());
    // The block's own yaw, no longer the pi/2 bearing to the point.
    EXPECT_FLOAT_EQ(1.0f, mCar.GetRequestedYaw());
    // x = 60 is 40 units from the point, well outside the 15, so a run that measured arrival
    // afresh would rush again.
    At(Vector3(60, 0, 0), Vector3(0.05f, 0, 0)); // slow, even pushed back out: arrival sticks
    run.RunFor(mCar);
    run.RunFor(mCar);
    EXPECT_TRUE(mCar.PassengersSpawned());
}

TEST_F(CarScripted, DropoffCarHeldShortArrivesAfterTwoSecondsStill)
{
    // 20 units away is outside the 15 that count as arrived, so only standing still can bring the
    // arrival about.
    mDropBlock.mDropoffPos = Vector3(0, 0, 20);
    B_CarDropoff run(&mDropBlock);
    At(Vector3(0, 0, 0), Vector3(0, 0, 0));
    run.RunFor(mCar);
    QorvTest::NavigationGraphTest::Advance(1999);
    run.RunFor(mCar);
    EXPECT_FALSE(run.HasArrived());
    EXPECT_EQ(CGameOidAICar::kDesireDriveFast, mCar.GetDriveDesire());
    // moving again restarts the stillness count
    At(Vector3(0, 0, 0), Vector3(0, 0, 1));
    run.RunFor(mCar);
    At(Vector3(0, 0, 0), Vector3(0, 0, 0));
    // This makes 2000 ms since the first run: a count that had carried on through the moving run
    // would arrive at the next one.
    QorvTest::NavigationGraphTest::Advance(1);
    run.RunFor(mCar);
    // The count begins at the first still run, not at the last moving one. Measured from the
    // moving run, 1 + 1999 = 2000 ms have now passed and the car would have arrived; from the
    // still run it is 1999.
    QorvTest::NavigationGraphTest::Advance(1999);
    run.RunFor(mCar);
    EXPECT_FALSE(run.HasArrived());
    QorvTest::NavigationGraphTest::Advance(1);
    run.RunFor(mCar);
    EXPECT_TRUE(run.HasArrived());
    EXPECT_TRUE(mCar.PassengersSpawned());
}

TEST_F(CarScripted, RamStartingInsideDropOffDistanceDoesNotCharge)
{
    B_CarRam ram(&mRamBlock);
    ram.Restart();
    At(Vector3(0, 0, 95), Vector3(0, 0, 3)); // 5 from the target, still rolling: brake
    ram.RunFor(mCar, &mTarget);
    EXPECT_TRUE(ram.IsDone());
    // The rev comes even when the ram ends on its first run without charging.
    EXPECT_EQ(1u, mCar.GetRevCount());
    EXPECT_EQ(CGameOidAICar::kDesireDrive, mCar.GetDriveDesire());
    EXPECT_FLOAT_EQ(0.0f, mCar.GetDesiredThrottle());
    EXPECT_NEAR(1.5707963f, mCar.GetRequestedYaw(), 1e-5f); // swung 90 degrees off the line
    mCar.SetVelocity(Vector3(0, 0, 0.1f));
    ram.RunFor(mCar, &mTarget);
    EXPECT_TRUE(mCar.PassengersSpawned());
    EXPECT_EQ(1u, mCar.GetRevCount()); // the rev only on the first run of a start
}

TEST_F(CarScripted, RamRunEnds)
{
    struct Case
    {
        const char* name;
        Vector3 pos, velocity;
        uint32_t afterMs;
        bool justDropOff, sensed, stuck;
        bool done;
    };
    // Each place and flag applies to the second run, afterMs after the first. At z = 110 the car
    // is 10 past the target, which ends the run only from 2000 ms on. At z = 90 it is 10 short,
    // beyond the block's distance of 5, and there only just drop off ends it.
    const Case cases[] = {
        {"charging", {0, 0, 0}, {0, 0, 10}, 5000, false, false, false, false},
        {"past the target, early", {0, 0, 110}, {0, 0, 10}, 1999, false, false, false, false},
        {"past the target, late", {0, 0, 110}, {0, 0, 10}, 2000, false, false, false, true},
        {"just drop off, near", {0, 0, 90}, {0, 0, 10}, 0, true, false, false, true},
        {"near without just drop off", {0, 0, 90}, {0, 0, 10}, 0, false, false, false, false},
        {"sensor", {0, 0, 0}, {0, 0, 10}, 0, false, true, false, true},
        {"stuck", {0, 0, 0}, {0, 0, 10}, 0, false, false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // With the fixture's 10, z = 90 and z = 110 would lie exactly on the drop-off distance; 5
        // leaves both outside it.
        mRamBlock.mfDropOffDistance = 5.0f;
        mRamBlock.muJustDropOff = c.justDropOff ? 1 : 0;
        B_CarRam ram(&mRamBlock);
        ram.Restart();
        // The first run has to start far out, as one inside the drop-off distance is done at once
        // and would leave nothing for the case to end.
        At(Vector3(0, 0, 0), Vector3(0, 0, 10));
        ram.RunFor(mCar, &mTarget); // the first run charges
        ASSERT_FALSE(ram.IsDone());
        QorvTest::NavigationGraphTest::Advance(c.afterMs);
        At(c.pos, c.velocity);
        mCar.SetSensed(c.sensed, false, nullptr);
        mCar.SetMovementObstructed(c.stuck);
        ram.RunFor(mCar, &mTarget);
        EXPECT_EQ(c.done, ram.IsDone());
        EXPECT_EQ(c.done ? CGameOidAICar::kDesireDrive : CGameOidAICar::kDesireDriveFast, mCar.GetDriveDesire());
        // mCar is shared by the cases while each has its own ram, so a flag left set would end the
        // next case's run.
        mCar.SetSensed(false, false, nullptr);
        mCar.SetMovementObstructed(false);
    }
}

TEST_F(CarScripted, RamMissOffsetAndAim)
{
    B_CarRam ram(&mRamBlock);
    ram.Restart();
    At(Vector3(0, 0, 0), Vector3(0, 0, 10));
    ram.RunFor(mCar, &mTarget);
    EXPECT_FLOAT_EQ(0.0f, mCar.GetRequestedYaw()); // no miss: straight at it
    mRamBlock.mfMaxMissDistance = 4.0f;
    for (int i = 0; i < 200; ++i)
    {
        ram.Restart();
        // The range is half open: -4 may be drawn, 4 may not. Each Restart draws anew, hence the
        // many rounds.
        ASSERT_GE(ram.GetMissOffset(), -4.0f);
        ASSERT_LT(ram.GetMissOffset(), 4.0f);
    }
    ram.RunFor(mCar, &mTarget);
    // The yaw is the offset over the 100 units to the target, so an offset of 2 gives 0.02 rad. An
    // arctangent would not always pass: for 4 it gives about 0.03998 instead of 0.04, which is
    // outside the 1e-5 tolerance.
    EXPECT_NEAR(ram.GetMissOffset() / 100.0f, mCar.GetRequestedYaw(), 1e-5f);
    // no target: no request at all
    mCar.AIDesireIdle();
    // The idle desire set just before serves as a marker, since any drive request from this run
    // would replace it.
    ram.RunFor(mCar, nullptr);
    EXPECT_EQ(CGameOidAICar::kDesireIdle, mCar.GetDriveDesire());
}

TEST_F(CarScripted, RamBlockWithoutItsPropertiesReadsZero)
{
    // The using declaration makes _onPostStuff callable from the test, which runs it on a block
    // that was given no properties.
    struct Probe : CParamBlockBehavior_CarRam
    {
        using CParamBlockBehavior_CarRam::_onPostStuff;
    } fresh;
    fresh.mfMaxMissDistance = 3.0f;
    ASSERT_EQ(0u, fresh._onPostStuff());
    // fresh is a local, so it must leave the registry before the test ends, or a pointer to it
    // could stay behind.
    if (CObjectRegistry::spCurrentManager)
        CObjectRegistry::spCurrentManager->RemoveObject(&fresh);
    EXPECT_FALSE(fresh.JustDropOff());
    EXPECT_EQ(0, fresh.muJustDropOff);
    EXPECT_FLOAT_EQ(0.0f, fresh.mfDropOffDistance);
    // Unlike the other two values, the miss distance is not zeroed when its property is missing:
    // the 3 set beforehand stays.
    EXPECT_FLOAT_EQ(3.0f, fresh.mfMaxMissDistance);
}

} // namespace
