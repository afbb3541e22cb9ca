// Traffic behaviours: the car's road rules (honking, stopping, yielding to the
// alien, lights, fast drivers), the boat's swerve, the tank's plain drive and
// the frightened car's stop, on a small road graph.
#include "tests/game/ai/navigation/NavigationTestSupport.h"

#include "game/bosses/behaviors/B_VehicleWander.h"
#include "game/bosses/behaviors/CParamBlockBehavior_Vehicle.h"
#include "game/bosses/cars/CGameOidAICar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Qorv::Vector3;

// Stands in for the on-foot alien in the car's sensor.
class Alien : public CGameOidAICar
{
public:
    // Defaults to 0, at which a car with the default block drives on; 3 makes the same car stop
    // even though its yield chance is 0.
    int GetPhysicalState() const override { return miState; }
    int miState = 0;
};

// Tests adjust mBlock and mCar first, then call MakeCar and step the car with Moves; the boat,
// tank and fear tests drive mCar with a behaviour of their own instead.
class VehicleWander : public QorvTest::NavigationGraphTest
{
protected:
    void SetUp() override
    {
        QorvTest::NavigationGraphTest::SetUp();
        CGameTimer::suGameTimerLowerOrderMilliseconds = 100000;
        // The road runs straight along +z, so a vehicle that follows it from (0, 0, -20) asks for
        // a yaw near 0.
        std::vector<CWaypoint*> road{Waypoint(0, 0), Waypoint(0, 50), Waypoint(0, 100)};
        Chain(road);
        mpRoad = Mesh(road);
        mCar.SetName("Cab");
        // Short of the road: a first plan whose destination is the nearest
        // waypoint still has a way to go.
        mCar.SetPosition(Vector3(0, 0, -20));
        mCar.SetWanderNavigationMesh(mpRoad);
    }
    // A fresh car behaviour of the block, started on the car.
    B_Car* MakeCar()
    {
        // The fixture owns this reference. The pointer is simply overwritten, so a test that makes
        // a second car must release the first one beforehand.
        mpCar = static_cast<B_Car*>(mBlock.MakeBehavior());
        mpCar->StartFor(mCar);
        return mpCar;
    }
    void TearDown() override
    {
        // Still null in tests that never call MakeCar.
        if (mpCar)
            mpCar->Release();
        QorvTest::NavigationGraphTest::TearDown();
    }
    // One run of the car after ms of game time; true when it asked to move.
    bool Moves(uint32_t ms = 100)
    {
        // The clock moves before the run, so Moves(hold - 1) followed by Moves(1) checks the last
        // millisecond of a stop and then its end.
        Advance(ms);
        mpCar->RunFor(mCar);
        // Both conditions count: a braking car can keep its drive desire while its throttle is 0.
        return mCar.GetDriveDesire() != CGameOidAICar::kDesireIdle && mCar.GetDesiredThrottle() > 0.0f;
    }

    CNavigationMesh* mpRoad = nullptr;
    CGameOidAICar mCar;
    Alien mAlien;
    CParamBlockBehavior_Car mBlock;
    B_Car* mpCar = nullptr;
};

TEST_F(VehicleWander, BlockDefaultsAndSpeedFactor)
{
    EXPECT_FLOAT_EQ(0.0f, mBlock.mfYieldToZethChance);
    EXPECT_TRUE(mBlock.mbYieldToTraffic);
    EXPECT_FALSE(mBlock.mbDriveFast);
    MakeCar();
    EXPECT_STREQ("B_Car", mpCar->GetDebugText());
    EXPECT_GE(mpCar->GetSpeedFactor(), 0.5f);
    EXPECT_LT(mpCar->GetSpeedFactor(), 1.0f);
    ASSERT_TRUE(Moves());
    EXPECT_EQ(CGameOidAICar::kDesireDrive, mCar.GetDriveDesire());
    EXPECT_FLOAT_EQ(mpCar->GetSpeedFactor(), mCar.GetDesiredThrottle());
}

TEST_F(VehicleWander, StandingAlienIsHonkedAtButNotYieldedToByDefault)
{
    mCar.SetHonkTuning(1.0f, 0.5f, 0.5f);
    MakeCar();
    mCar.SetSensed(false, false, &mAlien);
    EXPECT_TRUE(Moves());
    EXPECT_EQ(1u, mCar.GetHonkCount());
}

TEST_F(VehicleWander, StunnedAlienLatchesYieldingFor20Seconds)
{
    // The block's yield chance stays 0 here, so the stop can only come from the alien's state.
    MakeCar();
    mCar.SetSensed(false, false, &mAlien);
    mAlien.miState = 3;
    EXPECT_FALSE(Moves());
    mAlien.miState = 0; // back on his feet: the latch still holds
    // The stun was seen at 100100 ms and this run is at 119100 ms, 19000 ms into the latch.
    EXPECT_FALSE(Moves(19000));
    const uint32_t lastYield = mpCar->GetStopTimer().muStart;
    // The result is not checked, because the stop already running may outlast the latch; the
    // unchanged timer start is what proves that no new stop began.
    Moves(1000); // latch out (20000 ms since the stun): no new stop
    EXPECT_EQ(lastYield, mpCar->GetStopTimer().muStart);
    EXPECT_TRUE(Moves(3000));
}

TEST_F(VehicleWander, CarThatAlwaysYieldsLingersOneToThreeSecondsAfterTheAlienLeaves)
{
    mBlock.mfYieldToZethChance = 1.0f;
    MakeCar();
    // With a chance of 1 the car yields to an alien that merely stands, state 0, where the default
    // car would drive on.
    ASSERT_TRUE(mpCar->YieldsToZeth());
    mCar.SetSensed(false, false, &mAlien);
    EXPECT_FALSE(Moves());
    const uint32_t hold = mpCar->GetStopTimer().muDuration;
    EXPECT_GE(hold, 1000u);
    EXPECT_LE(hold, 3000u);
    mCar.SetSensed(false, false, nullptr);
    // The stop is counted from the last run that sensed the alien, and it is over once exactly
    // hold milliseconds have passed.
    EXPECT_FALSE(Moves(hold - 1));
    EXPECT_TRUE(Moves(1));
}

TEST_F(VehicleWander, ConsecutiveObstructionsKeepTheFirstDrawnStop)
{
    MakeCar();
    mCar.SetSensed(true, false, nullptr);
    EXPECT_FALSE(Moves());
    const uint32_t hold = mpCar->GetStopTimer().muDuration;
    // Each blocked run restarts the stop but keeps its length. Were the start kept too, 2500 ms
    // would already be used up after the loop, and the car would move before the hold - 1 checked
    // below.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_FALSE(Moves(500));
        EXPECT_EQ(hold, mpCar->GetStopTimer().muDuration);
    }
    mCar.SetSensed(false, false, nullptr);
    EXPECT_FALSE(Moves(hold - 1));
    EXPECT_TRUE(Moves(1));
}

TEST_F(VehicleWander, RuleBreakersDriveThroughObstructions)
{
    struct Case
    {
        bool yieldToTraffic, driveFast;
        CGameOidAICar::EDriveDesire desire;
        float throttleIsFactor; // 1: the speed factor; 0: 0.45
    };
    // The second case leaves yielding to traffic on, which shows that driving fast overrides it.
    // Its fixed throttle of 0.45 lies below the 0.5 to 1 range of the speed factor, so the two
    // cannot be confused.
    const Case cases[] = {
        {false, false, CGameOidAICar::kDesireDrive, 1.0f},
        {true, true, CGameOidAICar::kDesireDriveFast, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.driveFast ? "fast" : "no traffic rules");
        mBlock.mbYieldToTraffic = c.yieldToTraffic;
        mBlock.mbDriveFast = c.driveFast;
        mCar.SetHonkTuning(1.0f, 0.0f, 0.0f);
        if (mpCar)
            mpCar->Release();
        MakeCar();
        // The horn count lives on mCar and carries over from the case before, so only its increase
        // is compared.
        const uint32_t honks = mCar.GetHonkCount();
        mCar.SetSensed(true, true, nullptr);
        EXPECT_TRUE(Moves(4000)); // past the horn's repeat delay of the case before
        EXPECT_EQ(c.desire, mCar.GetDriveDesire());
        EXPECT_FLOAT_EQ(c.throttleIsFactor > 0 ? mpCar->GetSpeedFactor() : 0.45f, mCar.GetDesiredThrottle());
        EXPECT_EQ(honks + 1, mCar.GetHonkCount());
        mCar.SetSensed(false, false, nullptr);
    }
}

TEST_F(VehicleWander, WithoutARoadTheVehiclesIdle)
{
    // A mesh with a single waypoint offers nowhere to travel to, and must give the same result as
    // no mesh at all.
    std::vector<CWaypoint*> lone{Waypoint(200, 200)};
    const CNavigationMesh* meshes[] = {nullptr, Mesh(lone)};
    for (const CNavigationMesh* mesh : meshes)
    {
        mCar.SetWanderNavigationMesh(mesh);
        CParamBlockBehavior_Tank tankBlock;
        B_Base* tank = tankBlock.MakeBehavior();
        static_cast<B_Tank*>(tank)->StartFor(mCar);
        static_cast<B_Tank*>(tank)->RunFor(mCar);
        EXPECT_EQ(CGameOidAICar::kDesireIdle, mCar.GetDriveDesire());
        tank->Release();
        if (mpCar)
            mpCar->Release();
        MakeCar();
        // The tank has just left the car idle, so a drive desire is set first; the idle found
        // afterwards is then the car behaviour's own doing.
        mCar.AIDesireDrive(1.0f, 0.0f);
        EXPECT_FALSE(Moves());
        EXPECT_EQ(CGameOidAICar::kDesireIdle, mCar.GetDriveDesire());
    }
}

TEST_F(VehicleWander, OnlyTheFirstStartUsesTheStartWaypoint)
{
    // This is the far end of the road, yet the first path holds it alone, without the two
    // waypoints in between.
    mCar.SetStartWaypoint(mWaypoints[2].get());
    MakeCar();
    ASSERT_EQ(1u, mpCar->GetPathfinder().GetPath().size());
    EXPECT_EQ(mWaypoints[2].get(), mpCar->GetPathfinder().GetPath()[0]);
    // The start waypoint is still set on mCar, but a second start of the same behaviour leaves the
    // path empty.
    mpCar->StartFor(mCar);
    EXPECT_TRUE(mpCar->GetPathfinder().GetPath().empty());
}

TEST_F(VehicleWander, BlockedBoatSwervesWrappedForTwoSeconds)
{
    CParamBlockBehavior_Boat block;
    auto* boat = static_cast<B_Boat*>(block.MakeBehavior());
    EXPECT_STREQ("B_Boat", boat->GetDebugText());
    // The yaw is chosen so that the swerve crosses the wrap: -3 less a quarter of pi is about
    // -3.785, below -pi, and adding a full turn gives about 2.498.
    mCar.Drive(Vector3(0, 0, -20), -3.0f);
    boat->StartFor(mCar);
    mCar.SetSensed(true, false, nullptr);
    boat->RunFor(mCar);
    const float expected = -3.0f - 0.25f * 3.14159265f + 2.0f * 3.14159265f;
    EXPECT_NEAR(expected, mCar.GetRequestedYaw(), 1e-4f);
    EXPECT_FLOAT_EQ(1.0f, mCar.GetDesiredThrottle());
    // With the way clear again, the swerve must hold by its timer alone, up to 1999 ms after the
    // run that saw the obstruction.
    mCar.SetSensed(false, false, nullptr);
    Advance(1999);
    boat->RunFor(mCar);
    EXPECT_NEAR(expected, mCar.GetRequestedYaw(), 1e-4f);
    Advance(1);
    boat->RunFor(mCar);
    EXPECT_NEAR(0.0f, mCar.GetRequestedYaw(), 0.2f); // back along the road (+z)
    boat->Release();
}

TEST_F(VehicleWander, FrightenedCarBrakes)
{
    B_CarFear fear;
    EXPECT_STREQ("B_CarFear", fear.GetDebugText());
    // Both values start away from 0, so the zeros below must come from the fear behaviour, which
    // keeps the drive desire instead of going idle.
    mCar.AIDesireDrive(1.0f, 1.0f);
    fear.RunFor(mCar);
    EXPECT_EQ(CGameOidAICar::kDesireDrive, mCar.GetDriveDesire());
    EXPECT_FLOAT_EQ(0.0f, mCar.GetDesiredThrottle());
    EXPECT_FLOAT_EQ(0.0f, mCar.GetRequestedYaw());
}

} // namespace
