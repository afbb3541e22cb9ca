// Cars whose archetype names a driving block drive themselves: an agent on
// the AI schedule runs the block's behaviour and the car steers to the wanted
// yaw at the asked speed. Cars of other archetypes neither think nor move, and
// armed cars that drive themselves make no attack of their own.
#include "tests/game/ai/navigation/NavigationTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"

#include "engine/core/math/VectorMath.h"
#include "framework/hooks/CGameTimer.h"
#include "game/ai/AIManager.h"
#include "game/ai/GameAIAgent.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Null.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Vehicle.h"
#include "game/vehicles/CCarArchetype.h"
#include "game/vehicles/CGameOidAICar.h"
#include "game/vehicles/CGameOidAICarArmed.h"
#include "game/vehicles/CParamBlockAICar.h"
#include "game/vehicles/CParamBlockAICarArmed.h"
#include "game/weapons/CParamBlockWeaponGenericGun.h"
#include "game/weapons/projectiles/CProjectile.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/CProjectileManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using Qorv::Vector3;

constexpr float kTick = 1.0f / 30.0f;

// An actor of the tag (the on-foot alien by default) where the cars look for one.
class DrivingAlien : public CGameOid
{
public:
    explicit DrivingAlien(const Vector3& at, uint32_t tag = kTagZeth)
    {
        SetGameOidType(tag);
        mPosition = at;
        Enable();
        AddGameOid(this);
    }
    ~DrivingAlien() override { RemoveGameOid(this); }
    void GetProvidedPos(Vector3& out) const override { out = mPosition; }
    void GetVelocity(Vector3& out) const override { out = Vector3(0.0f, 0.0f, 0.0f); }
    float GetHealth() const override { return 1.0f; }
    float GetMaxHealth() const override { return 1.0f; }
    void Kill() override {}

protected:
    void _takeDamage(float, EDamageAction, EDamageType, const Vector3&, EInflictorType) override {}
};

class CarDriving : public QorvTest::NavigationGraphFixture<QorvTest::GameWorldTest>
{
protected:
    void SetUp() override
    {
        NavigationGraphFixture::SetUp();
        AIManager::Init();
        CProjectileManager::Init();
        Qorv::gDefaultRandom = Qorv::Random(7);
        // A square block of road, 40 on a side, each corner joined to its two neighbours.
        mCorners = {Waypoint(0, 0), Waypoint(0, 40), Waypoint(40, 40), Waypoint(40, 0)};
        for (size_t i = 0; i < mCorners.size(); ++i)
            Connect(mCorners[i], {mCorners[(i + 1) % 4], mCorners[(i + 3) % 4]});
        mpRoad = Mesh(mCorners);
        mDrive.SetName("CabDrive");
        mArchetype.SetName("CabType");
        mArchetype.mpCarParams = &mPlain;
        mArchetype.mpDrivingParams = &mDrive;
        mShot.SetName("CabShot");
        mFX.mfCollisionRadius = 0.1f;
        mGun.mbInfiniteAmmo = true;
        mGun.maFireRows[0].mpProjectileArchetype = &mShot;
        mGun.maFireRows[0].mpProjectileEffectsParams = &mFX;
        mArmed.mpWeaponParams = &mGun;
    }
    void TearDown() override
    {
        for (CGameOidAICar* car : mCars)
            CGameObject::DestroyObject(car);
        CGameObject::PurgeDeadObjects();
        CProjectileManager::Shutdown();
        AIManager::Shutdown();
        NavigationGraphFixture::TearDown();
    }
    // A car of the archetype at the point facing +Z, enabled.
    CGameOidAICar* MakeCar(const Vector3& at)
    {
        CGameObject* made = mArchetype.MakeObject();
        auto* car = made ? static_cast<CGameOidAICar*>(made->GetAs(&CGameOidAICar::s_ClassInfo)) : nullptr;
        EXPECT_NE(nullptr, car);
        if (!car)
            return nullptr;
        mCars.push_back(car);
        car->SetName("Cab1");
        car->Drive(at, 0.0f);
        car->SetWanderNavigationMesh(mpRoad);
        car->Enable();
        return car;
    }
    // Game ticks as the main loop runs them: the AI's slice, then the updates.
    void Tick(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
        {
            CGameTimer::Advance(kTick);
            AIManager::Poll(kTick);
            mpUpdates->PreCollideUpdate(kTick);
        }
    }
    // How far the point lies from the nearest side of the block.
    static float OffRoad(const Vector3& p)
    {
        const float x = std::fmin(std::fabs(p.x), std::fabs(p.x - 40.0f));
        const float z = std::fmin(std::fabs(p.z), std::fabs(p.z - 40.0f));
        const bool alongX = p.x > -5.0f && p.x < 45.0f;
        const bool alongZ = p.z > -5.0f && p.z < 45.0f;
        float best = 1e9f;
        if (alongZ)
            best = std::fmin(best, x);
        if (alongX)
            best = std::fmin(best, z);
        return best;
    }

    std::vector<CWaypoint*> mCorners;
    CNavigationMesh* mpRoad = nullptr;
    CParamBlockBehavior_Car mDrive;
    CParamBlockAICar mPlain;
    CParamBlockAICarArmed mArmed;
    CParamBlockWeaponGenericGun mGun;
    CProjectileArchetype mShot;
    CParamBlockProjectileFX mFX;
    CCarArchetype mArchetype;
    std::vector<CGameOidAICar*> mCars;
};

// Under the schedule the car runs its block's B_Car: it plans to random
// corners, one after another, and drives there along the sides of the block.
TEST_F(CarDriving, WandersTheRoadGraphUnderTheSchedule)
{
    CGameOidAICar* car = MakeCar(Vector3(0.0f, 0.0f, -3.0f));
    ASSERT_NE(nullptr, car);
    ASSERT_NE(nullptr, car->GetAgent());
    ASSERT_TRUE(car->GetAgent()->IsEnabled());
    std::set<const CWaypoint*> reached;
    float travelled = 0.0f;
    float worst = 0.0f;
    Vector3 last = car->GetPosition();
    for (int second = 0; second < 60 * 2; ++second)
    {
        Tick(15);
        const Vector3 at = car->GetPosition();
        travelled += Qorv::VectorLength(at - last);
        last = at;
        worst = std::fmax(worst, OffRoad(at));
        EXPECT_FLOAT_EQ(0.0f, at.y) << "no ground: the car keeps its height";
        for (const CWaypoint* corner : mCorners)
        {
            const Vector3 d = at - corner->GetPosition();
            if (d.x * d.x + d.z * d.z < 25.0f)
                reached.insert(corner);
        }
    }
    EXPECT_EQ(CGameOidAICar::kDesireDrive, car->GetDriveDesire());
    EXPECT_GT(travelled, 150.0f) << "at 4 to 8 m/s for a minute, less the turns";
    EXPECT_LT(worst, 6.0f) << "corners are cut within the pass radius only";
    EXPECT_GE(reached.size(), 3u);

    // Off the schedule while disabled: the car coasts to a stop and stays.
    car->Disable();
    EXPECT_FALSE(car->GetAgent()->IsEnabled());
    const Vector3 parked = car->GetPosition();
    Tick(30);
    EXPECT_EQ(parked, car->GetPosition());
}

// The drive model: speed follows throttle times the drive speed (the fast one
// for fast requests) at the acceleration, the yaw turns at the turn rate by
// the shorter way, and a stand request rolls the car to a stop without turning.
TEST_F(CarDriving, SteersToTheWantedYawAtTheAskedSpeed)
{
    CParamBlockBehavior_Null still; // a behaviour that asks nothing of a car
    mArchetype.mpDrivingParams = &still;
    CGameOidAICar* car = MakeCar(Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(nullptr, car);
    ASSERT_NE(nullptr, car->GetAgent());

    car->AIDesireDrive(0.5f, -3.0f);
    Tick(3);
    EXPECT_NEAR(-3.0f * kTick * CGameOidAICar::kTurnRate, car->GetYaw(), 1e-4f) << "turns left, not right round";
    EXPECT_NEAR(3.0f * kTick * CGameOidAICar::kAcceleration, car->GetSpeed(), 1e-4f);
    Tick(60);
    EXPECT_FLOAT_EQ(-3.0f, car->GetYaw());
    EXPECT_FLOAT_EQ(0.5f * CGameOidAICar::kDriveSpeed, car->GetSpeed());
    Vector3 before = car->GetPosition();
    Tick(30);
    Vector3 moved = car->GetPosition() - before;
    EXPECT_NEAR(4.0f * std::sin(-3.0f), moved.x, 0.01f);
    EXPECT_NEAR(4.0f * std::cos(-3.0f), moved.z, 0.01f);

    car->AIDesireDriveFast(1.0f, 3.0f);
    Tick(90);
    EXPECT_FLOAT_EQ(CGameOidAICar::kFastDriveSpeed, car->GetSpeed());
    EXPECT_FLOAT_EQ(3.0f, car->GetYaw()) << "across the wrap, the short way";

    car->AIDesireIdle();
    Tick(15);
    EXPECT_NEAR(CGameOidAICar::kFastDriveSpeed - 0.5f * CGameOidAICar::kAcceleration, car->GetSpeed(), 1e-3f);
    EXPECT_FLOAT_EQ(3.0f, car->GetYaw());
    Tick(60);
    EXPECT_EQ(0.0f, car->GetSpeed());
    before = car->GetPosition();
    Tick(5);
    EXPECT_EQ(before, car->GetPosition());
}

// The forward box, 8 ahead and 1.5 to either side of a car turned to face
// +X: the alien is sensed as himself, a human as a pedestrian and an
// obstruction, anything else as an obstruction; nothing behind, beside or
// far above counts.
TEST_F(CarDriving, TheForwardBoxSensesTheAlienPedestriansAndObstructions)
{
    CParamBlockBehavior_Null still;
    mArchetype.mpDrivingParams = &still;
    CGameOidAICar* car = MakeCar(Vector3(10.0f, 0.0f, 10.0f));
    ASSERT_NE(nullptr, car);
    car->Drive(Vector3(10.0f, 0.0f, 10.0f), 1.5707963f);
    struct SCase
    {
        const char* name;
        uint32_t tag;
        Vector3 offset; // from the car, in the world
        bool obstruction;
        bool pedestrian;
        bool zeth;
    };
    const SCase cases[] = {
        {"alien ahead", CGameOid::kTagZeth, Vector3(4.0f, 0.0f, 1.0f), false, false, true},
        {"human ahead", CGameOid::kTagAIHuman, Vector3(7.5f, 1.0f, -1.0f), true, true, false},
        {"prop ahead", CGameOid::kTagProp, Vector3(2.0f, -1.5f, 0.0f), true, false, false},
        {"behind", CGameOid::kTagAIHuman, Vector3(-2.0f, 0.0f, 0.0f), false, false, false},
        {"beside", CGameOid::kTagAIHuman, Vector3(3.0f, 0.0f, 2.0f), false, false, false},
        {"too far", CGameOid::kTagProp, Vector3(9.0f, 0.0f, 0.0f), false, false, false},
        {"above", CGameOid::kTagZeth, Vector3(3.0f, 3.0f, 0.0f), false, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        DrivingAlien other(car->GetPosition() + c.offset, c.tag);
        Tick(1);
        EXPECT_EQ(c.obstruction, car->ObstructionExists());
        EXPECT_EQ(c.pedestrian, car->PedestrianObstructionExists());
        EXPECT_EQ(c.zeth ? &other : nullptr, car->GetZethObstruction());
    }
    Tick(1);
    EXPECT_FALSE(car->ObstructionExists()) << "gone: cleared on the next tick";
}

// Only a driving block makes a car think: without one the car has no agent
// and goes nowhere whatever it is asked. An armed car that drives itself no
// longer picks the nearest alien and shoots on its own.
TEST_F(CarDriving, OnlyCarsWithADrivingBlockThinkAndTheyMakeNoAttackOfTheirOwn)
{
    mArchetype.mpDrivingParams = nullptr;
    CGameOidAICar* plain = MakeCar(Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(nullptr, plain->GetAgent());
    plain->AIDesireDrive(1.0f, 1.0f);
    Tick(30);
    EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), plain->GetPosition());

    DrivingAlien alien(Vector3(5.0f, 0.0f, 5.0f));
    mArchetype.mpCarParams = &mArmed;
    CGameOidAICar* gunner = MakeCar(Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(nullptr, gunner);
    auto* armed = static_cast<CGameOidAICarArmed*>(gunner->GetAs(&CGameOidAICarArmed::s_ClassInfo));
    ASSERT_NE(nullptr, armed);
    ASSERT_NE(nullptr, armed->GetWeapon());
    mArchetype.mpDrivingParams = &mDrive;
    CGameOidAICar* driver = MakeCar(Vector3(0.0f, 0.0f, -3.0f));
    ASSERT_NE(nullptr, driver);
    auto* armedDriver = static_cast<CGameOidAICarArmed*>(driver->GetAs(&CGameOidAICarArmed::s_ClassInfo));
    ASSERT_NE(nullptr, armedDriver);
    Tick(90);
    EXPECT_EQ(&alien, armed->GetAttackTarget()) << "the least attack of a car without a driving block";
    EXPECT_EQ(nullptr, armedDriver->GetAttackTarget());
    EXPECT_EQ(1, CProjectileManager::Instance()->GetCount()) << "one shot: the gunner's, after 2 s";
    EXPECT_GT(Qorv::VectorLength(driver->GetPosition() - Vector3(0.0f, 0.0f, -3.0f)), 5.0f);
}

} // namespace
