// Tank fights: the random sweep (new angles once the turret arrives, a still
// turret for an empty window, the block's degrees), the stand that ends
// without a target, the attack that holds inside its approach distance, the
// travel's arrival, and the flight that shoots back.
#include "game/bosses/cars/CParamBlockAITank.h"
#include "tests/game/ai/navigation/NavigationTestSupport.h"
#include "tests/support/LogCapture.h"

#include "framework/object/CObjectRegistry.h"
#include "game/bosses/behaviors/B_TankCombat.h"
#include "game/bosses/behaviors/CParamBlockBehavior_TankCombat.h"
#include "game/bosses/cars/CGameOidAITank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Qorv::Vector3;

// A tank with its tuning block in reach.
class FleeingTank : public CGameOidAITank
{
public:
    void Tune(const CParamBlockAITank* block) { mpTankBlock = block; }
};

class TankCombat : public QorvTest::NavigationGraphTest
{
protected:
    CGameOidAITank mTank;
    CGameOidAITank mTarget;
};

TEST_F(TankCombat, FireRandomRetargetsOnlyOnceTheTurretArrives)
{
    CParamBlockBehavior_FireRandom block;
    block.mfMinYaw = 0.0f;
    block.mfMaxYaw = 2.0f;
    block.mfMinPitch = 0.1f;
    block.mfMaxPitch = 0.1f;
    B_TankFireRandom sweep(&block);
    const float first = sweep.GetTargetYaw();
    mTank.SetTurretYaw(first + 0.5f);
    sweep.RunFor(mTank);
    EXPECT_FLOAT_EQ(first, mTank.GetTurretTargetYaw());
    EXPECT_FLOAT_EQ(0.1f, mTank.GetTurretTargetPitch());
    EXPECT_FLOAT_EQ(first, sweep.GetTargetYaw());
    mTank.SetTurretYaw(first + 0.05f); // within 0.1 rad: arrived
    sweep.RunFor(mTank);
    EXPECT_NE(first, sweep.GetTargetYaw());
}

TEST_F(TankCombat, FireRandomEmptyWindowHoldsStill)
{
    CParamBlockBehavior_FireRandom block;
    block.mfMinYaw = block.mfMaxYaw = 0.5f;
    B_TankFireRandom sweep(&block);
    for (int i = 0; i < 3; ++i)
    {
        mTank.SetTurretYaw(0.5f);
        sweep.RunFor(mTank);
        EXPECT_FLOAT_EQ(0.5f, mTank.GetTurretTargetYaw());
    }
}

TEST_F(TankCombat, FireRandomBlockReadsDegrees)
{
    struct Probe : CParamBlockBehavior_FireRandom
    {
        using CParamBlockBehavior_FireRandom::_onPostStuff;
    } block;
    block.mfMinYaw = -90.0f;
    block.mfMaxYaw = 270.0f;
    block.mfMinPitch = 0.0f;
    block.mfMaxPitch = 45.0f;
    ASSERT_EQ(0u, block._onPostStuff());
    if (CObjectRegistry::spCurrentManager)
        CObjectRegistry::spCurrentManager->RemoveObject(&block);
    EXPECT_NEAR(-1.5707963f, block.mfMinYaw, 1e-5f);
    EXPECT_NEAR(-1.5707963f, block.mfMaxYaw, 1e-5f); // wrapped
    EXPECT_NEAR(0.7853981f, block.mfMaxPitch, 1e-5f);
}

TEST_F(TankCombat, StandWithoutATargetEndsAtOnce)
{
    CParamBlockBehavior_TankAttackS block;
    B_TankAttackStationary stand(&block);
    stand.FindTarget(); // the empty name finds nothing
    EXPECT_TRUE(stand.RunFor(mTank));
    EXPECT_EQ(CGameOidAICar::kDesireIdle, mTank.GetDriveDesire());
}

TEST_F(TankCombat, AttackHoldsInsideApproachDistanceAndDoesNothingWithoutTarget)
{
    CParamBlockBehavior_TankAttack block;
    block.mfApproachDistance = 30.0f;
    B_TankAttack attack(&block);
    attack.StartFor(mTank);
    attack.RunFor(mTank, nullptr);
    EXPECT_EQ(CGameOidAICar::kDesireNone, mTank.GetDriveDesire());
    mTarget.SetPosition(Vector3(0, 0, 20));
    attack.RunFor(mTank, &mTarget);
    EXPECT_EQ(CGameOidAICar::kDesireIdle, mTank.GetDriveDesire());
}

TEST_F(TankCombat, TravelArrivesAtOnceWithoutAPath)
{
    CParamBlockBehavior_TankTravel block;
    B_TankTravel travel(&block);
    travel.StartFor(mTank);
    EXPECT_TRUE(travel.RunFor(mTank, nullptr, 0));

    std::vector<CWaypoint*> road{Waypoint(0, 0), Waypoint(0, 50), Waypoint(0, 100)};
    Chain(road);
    block.mpNavigationMesh = Mesh(road);
    block.mpNavigationTarget = road[2];
    block.mbMoveFast = true;
    B_TankTravel drive(&block);
    drive.StartFor(mTank);
    EXPECT_FALSE(drive.RunFor(mTank, &mTarget, 1));
    EXPECT_EQ(CGameOidAICar::kDesireDriveFast, mTank.GetDriveDesire());
}

// A fleeing tank drives waypoint by waypoint away from what scares it,
// turning its turret on its focus object all the way; without anything to
// flee it stands, and still shoots back.
TEST_F(TankCombat, FleeRetreatsAlongTheGraphShootingBack)
{
    std::vector<CWaypoint*> road{Waypoint(0, -100), Waypoint(0, -50), Waypoint(0, 0), Waypoint(0, 50)};
    Chain(road);
    CParamBlockAITank block;
    block.mfMainWeaponMinDist = 1.0f;
    block.mfMainWeaponMaxDist = 500.0f;
    block.mfMainWeaponMaxPitch = 1.0f;
    FleeingTank tank;
    tank.Tune(&block);
    tank.SetWanderNavigationMesh(Mesh(road));
    const Vector3 scary(0.0f, 0.0f, 30.0f);
    mTarget.SetPosition(Vector3(40.0f, 0.0f, 0.0f)); // east of the road

    B_TankFlee flee;
    EXPECT_STREQ("B_TankFlee", flee.GetDebugText());
    flee.StartFor(tank);
    flee.RunFor(tank, &scary, &mTarget); // heads for the nearest waypoint, where it stands
    for (float z : {0.0f, -50.0f})
    {
        SCOPED_TRACE(testing::Message() << "at z " << z);
        tank.SetPosition(Vector3(0.0f, 0.0f, z));
        tank.AIDesireMoveTurret(0.0f, 0.0f);
        flee.RunFor(tank, &scary, &mTarget);
        EXPECT_EQ(CGameOidAICar::kDesireDrive, tank.GetDriveDesire());
        EXPECT_FLOAT_EQ(1.0f, tank.GetDesiredThrottle());
        EXPECT_NEAR(Qorv::kPi, std::fabs(tank.GetRequestedYaw()), 1e-4f) << "south, away from the threat";
        EXPECT_GT(tank.GetTurretTargetYaw(), 0.1f) << "the turret turns east, to the focus";
    }

    tank.AIDesireMoveTurret(0.0f, 0.0f);
    flee.RunFor(tank, nullptr, &mTarget);
    EXPECT_EQ(CGameOidAICar::kDesireIdle, tank.GetDriveDesire());
    EXPECT_GT(tank.GetTurretTargetYaw(), 0.1f);
    tank.Tune(nullptr);
}

// The data tools always write the tank blocks' numbers and name; a block
// read without them takes 0 (no name) and says which are missing.
TEST_F(TankCombat, TankBlocksWithoutTheirPropertiesReadZeroAndWarn)
{
    struct Attack : CParamBlockBehavior_TankAttack
    {
        using CParamBlockBehavior_TankAttack::_onPostStuff;
    } attack;
    struct Sweep : CParamBlockBehavior_FireRandom
    {
        using CParamBlockBehavior_FireRandom::_onPostStuff;
    } sweep;
    struct Stand : CParamBlockBehavior_TankAttackS
    {
        using CParamBlockBehavior_TankAttackS::_onPostStuff;
    } stand;
    sweep.mfMaxYaw = 90.0f;
    QorvTest::LogCapture log;
    EXPECT_EQ(0u, attack._onPostStuff());
    EXPECT_EQ(0u, sweep._onPostStuff());
    EXPECT_EQ(0u, stand._onPostStuff());
    if (CObjectRegistry::spCurrentManager)
        for (CNamedObject* block : std::vector<CNamedObject*>{&attack, &sweep, &stand})
            CObjectRegistry::spCurrentManager->RemoveObject(block);
    EXPECT_FLOAT_EQ(0.0f, attack.mfApproachDistance);
    EXPECT_FLOAT_EQ(0.0f, sweep.mfMinYaw);
    EXPECT_NEAR(1.5707963f, sweep.mfMaxYaw, 1e-5f) << "read, then turned into radians";
    EXPECT_FLOAT_EQ(0.0f, sweep.mfMinPitch);
    EXPECT_FLOAT_EQ(0.0f, sweep.mfMaxPitch);
    // The blocks made here have no names of their own: only what follows the name is checked.
    const std::vector<std::string> expected = {"no \"Approach Distance\"; it reads 0", "no \"Min Yaw\"; it reads 0",
                                               "no \"Min Pitch\"; it reads 0", "no \"Max Pitch\"; it reads 0",
                                               "no \"Target's Name\"; the stand ends at once"};
    std::vector<std::string> said;
    for (const std::string& text : log.Texts(Qorv::Log::kWarning))
        said.push_back(text.substr(text.find("\": ") + 3));
    EXPECT_EQ(expected, said);
}

} // namespace
