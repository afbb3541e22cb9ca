// The car archetype and the armed cars and tanks it makes. The archetype read
// from level records needs its car block, picks the car by the block's class
// and wires its blocks in order; armed cars and tanks make, offset and select
// their weapon by its block's class and fire it when asked; tanks turn, raise
// and spin up their guns.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/system/CallTrace.h"
#include "framework/anim/CAnimObject.h"
#include "framework/hooks/CGameTimer.h"
#include "game/actors/CGameOid.h"
#include "game/bosses/cars/CCarArchetype.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "game/bosses/cars/CGameOidAICarArmed.h"
#include "game/bosses/cars/CGameOidAITank.h"
#include "game/bosses/cars/CParamBlockAICar.h"
#include "game/bosses/cars/CParamBlockAICarArmed.h"
#include "game/bosses/cars/CParamBlockAITank.h"
#include "game/bosses/behaviors/B_TankCombat.h"
#include "game/bosses/behaviors/CParamBlockBehavior_Vehicle.h"
#include "game/weapons/CParamBlockLaserSystem.h"
#include "game/weapons/CParamBlockTurretLauncher.h"
#include "game/weapons/CParamBlockWeaponGenericGun.h"
#include "game/weapons/CWeaponGenericGun.h"
#include "game/weapons/CWeaponLaserSystem.h"
#include "game/weapons/CWeaponTurretLauncher.h"
#include "game/weapons/projectiles/CMissile.h"
#include "game/weapons/projectiles/CProjectile.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/CProjectileManager.h"
#include "tests/game/bosses/cars/CarAlien.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/LogCapture.h"
#include "game/hud/CMinimap.h"
#include "game/hud/CQEXHud.h"
#include "tests/game/hud/HudMinimapSupport.h"

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/asset/UidRegistry.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/visual/CMeshArchetype.h"
#include "game/bosses/behaviors/CParamBlockBehavior_Vehicle.h"
#include "game/props/CParamBlockProp.h"
#include "game/bosses/cars/CParamBlockAICarDropoff.h"
#include "game/bosses/cars/CParamBlockCarSounds.h"
#include "game/bosses/CParamBlockAIRavekTank.h"
#include "game/bosses/CParamBlockAIScooter.h"
#include "game/bosses/CParamBlockAITorpedo.h"
#include "game/bosses/CParamBlockExplodingChicken.h"
#include "game/bosses/CGameOidAIRavekTank.h"
#include "game/bosses/CGameOidAIScooter.h"
#include "game/bosses/CGameOidAITorpedo.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tools/lib/stream/StreamWriter.h"
#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

using QorvTest::CarAlien;

// Info lines that hold the text.
size_t InfoLines(const QorvTest::LogCapture& log, const std::string& text)
{
    size_t n = 0;
    for (const std::string& line : log.Texts(Qorv::Log::kInfo))
        n += line.find(text) != std::string::npos ? 1u : 0u;
    return n;
}

class ArmedCarTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        CProjectileManager::Init();
        mSavedRandom = Qorv::gDefaultRandom;
        mShot.SetName("CarShot");
        mFX.mfCollisionRadius = 0.1f;
        mMissiles.SetName("CarMissiles");
        mShells.SetName("CarShells");
        mGun.mbInfiniteAmmo = true;
        mGun.maFireRows[0].mpProjectileArchetype = &mShot;
        mGun.maFireRows[0].mpProjectileEffectsParams = &mFX;
        mLauncher.maFireRows[0].mpProjectileArchetype = &mMissiles;
        mLauncher.maFireRows[0].mpProjectileEffectsParams = &mFX;
        mLauncher.mMuzzleOffset = Vector3(0.0f, 0.5f, 0.0f);
        mLaser.maFireRows[0].mpProjectileArchetype = &mShot;
        mLaser.maFireRows[0].mpProjectileEffectsParams = &mFX;
        mArmed.mpWeaponParams = &mGun;
        mTank.mpWeaponParams = &mGun;
        mArchetype.SetName("Cars");
    }
    void TearDown() override
    {
        Qorv::CallTrace::Enable(false);
        Qorv::gDefaultRandom = mSavedRandom;
        CProjectileManager::Shutdown();
        CGameObject::PurgeDeadObjects();
        GameWorldTest::TearDown();
        CGameTimer::Reset();
    }
    // A car of the block from the archetype, at the origin facing +Z, enabled.
    CGameOidAICar* MakeCar(CParamBlockAICar* block)
    {
        mArchetype.mpCarParams = block;
        CGameObject* made = mArchetype.MakeObject();
        auto* car = made ? static_cast<CGameOidAICar*>(made->GetAs(&CGameOidAICar::s_ClassInfo)) : nullptr;
        EXPECT_NE(nullptr, car);
        if (car)
            car->Enable();
        return car;
    }
    static CWeapon* WeaponOf(CGameOidAICar* car)
    {
        auto* armed = car ? static_cast<CGameOidAICarArmed*>(car->GetAs(&CGameOidAICarArmed::s_ClassInfo)) : nullptr;
        return armed ? armed->GetWeapon() : nullptr;
    }
    static int Shots() { return CProjectileManager::Instance()->GetCount(); }
    static CSimpleProjectile* LastShot()
    {
        return Shots() > 0 ? CProjectileManager::Instance()->GetProjectile(Shots() - 1) : nullptr;
    }
    static std::vector<std::string> Trace()
    {
        std::vector<std::string> steps;
        // The archetype's wiring steps have a test of their own.
        for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
            if (std::string(Qorv::CallTrace::Step(i)).rfind("CCarArchetype::_initProp", 0) != 0)
                steps.emplace_back(Qorv::CallTrace::Step(i));
        return steps;
    }

    Qorv::Random mSavedRandom{0};
    CProjectileArchetype mShot;
    CProjectileMissileArchetype mMissiles;
    CProjectileCannonAmmoArchetype mShells;
    CParamBlockProjectileFX mFX;
    CParamBlockWeaponGenericGun mGun;
    CParamBlockTurretLauncher mLauncher;
    CParamBlockLaserSystem mLaser;
    CParamBlockAICar mPlain;
    CParamBlockAICarArmed mArmed;
    CParamBlockAITank mTank;
    CCarArchetype mArchetype;
};

// The car block's class picks the car, the weapon block's class the weapon,
// which is selected and sits 1 m above the car; a tank fires any of the three
// kinds too. A weapon block of no known kind leaves the car unarmed, warned of.
TEST_F(ArmedCarTest, TheArchetypeMakesTheCarItsBlockAsksForArmedByItsWeaponBlock)
{
    CParamBlockWeapon unknown;
    struct SCase
    {
        const char* name;
        CParamBlockAICar* block;
        CParamBlockWeapon* weapon; // into the armed and tank blocks
        const CRuntimeTypeInfo* car;
        const CRuntimeTypeInfo* kind; // null: unarmed
        std::vector<std::string> trace;
        int warnings;
    };
    const std::vector<std::string> armed = {"CCarArchetype::MakeArmedCar"};
    const std::vector<std::string> tank = {"CCarArchetype::MakeTank", "CGameOidAITank::_onInit"};
    const SCase cases[] = {
        {"plain car", &mPlain, nullptr, &CGameOidAICar::s_ClassInfo, nullptr, {"CCarArchetype::MakeCar"}, 0},
        {"generic gun", &mArmed, &mGun, &CGameOidAICarArmed::s_ClassInfo, &CWeaponGenericGun::s_ClassInfo, armed, 0},
        {"turret launcher", &mArmed, &mLauncher, &CGameOidAICarArmed::s_ClassInfo,
         &CWeaponTurretLauncher::s_ClassInfo, armed, 0},
        {"laser system", &mArmed, &mLaser, &CGameOidAICarArmed::s_ClassInfo, &CWeaponLaserSystem::s_ClassInfo,
         armed, 0},
        {"no weapon block", &mArmed, nullptr, &CGameOidAICarArmed::s_ClassInfo, nullptr, armed, 1},
        {"a plain weapon block", &mArmed, &unknown, &CGameOidAICarArmed::s_ClassInfo, nullptr, armed, 1},
        {"tank", &mTank, &mGun, &CGameOidAITank::s_ClassInfo, &CWeaponGenericGun::s_ClassInfo, tank, 0},
        {"tank with a launcher", &mTank, &mLauncher, &CGameOidAITank::s_ClassInfo,
         &CWeaponTurretLauncher::s_ClassInfo, tank, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        mArmed.mpWeaponParams = c.weapon;
        mTank.mpWeaponParams = c.weapon;
        QorvTest::LogCapture log;
        Qorv::CallTrace::Enable(true);
        CGameOidAICar* car = MakeCar(c.block);
        ASSERT_NE(nullptr, car);
        EXPECT_EQ(c.trace, Trace());
        EXPECT_EQ(c.car, car->GetClassID());
        EXPECT_EQ(c.warnings, static_cast<int>(log.Texts(Qorv::Log::kWarning).size()));
        EXPECT_TRUE(log.Texts(Qorv::Log::kError).empty());
        CWeapon* weapon = WeaponOf(car);
        EXPECT_EQ(c.kind, weapon ? weapon->GetClassID() : nullptr);
        if (weapon)
        {
            EXPECT_TRUE(weapon->IsSelected());
            car->Drive(Vector3(2.0f, 0.0f, 3.0f), 0.0f);
            weapon->UpdatePosition();
            EXPECT_EQ(Vector3(2.0f, 1.0f, 3.0f), weapon->GetPos());
        }
        EXPECT_EQ(c.car == &CGameOidAITank::s_ClassInfo ? CGameOid::kTagTank : CGameOid::kTagCar,
                  car->GetGameOidType());
        CGameObject::DestroyObject(car);
    }
}

// A request fires at once, then waits out the aim delay drawn from the AI
// block (exactly 1 s here); a generic gun's shot leaves at the asked speed.
// Each shot flashes the car on the minimaps that do not mark it as an enemy.
// A disabled weapon and an unarmed car take no requests.
TEST_F(ArmedCarTest, ARequestFiresAfterTheAimDelayAndFlashesTheCarOnTheMinimaps)
{
    mArmed.mfMinAimingDelay = 1.0f;
    mArmed.mfMaxAimingDelay = 1.0f;
    QorvTest::PlacedMinimaps minimaps;
    CQEXHud* hud = CQEXHud::Create(2);
    ASSERT_NE(nullptr, hud);
    CGameOidAICar* car = MakeCar(&mArmed);
    auto* armed = static_cast<CGameOidAICarArmed*>(car->GetAs(&CGameOidAICarArmed::s_ClassInfo));
    ASSERT_NE(nullptr, armed);
    hud->GetMinimap(1)->AddBlip(CMapBlip::ENEMY, armed, false);
    armed->GetWeapon()->UpdatePosition();
    armed->AIDesireRangeAttack(7.0f);
    ASSERT_EQ(1, Shots());
    EXPECT_FLOAT_EQ(7.0f, LastShot()->GetSpeed());
    EXPECT_TRUE(hud->GetMinimap(0)->ContainsBlip(CMapBlip::ENEMYSHOT, armed));
    EXPECT_FALSE(hud->GetMinimap(1)->ContainsBlip(CMapBlip::ENEMYSHOT, armed)) << "already an enemy there";
    CGameTimer::Advance(0.9f);
    armed->AIDesireRangeAttack(7.0f);
    EXPECT_EQ(1, Shots()) << "within the aim delay";
    CGameTimer::Advance(0.2f);
    armed->AIDesireRangeAttack(7.0f);
    EXPECT_EQ(2, Shots());
    CQEXHud::DestroyInstance();
    CGameObject::DestroyObject(car);

    CGameOidAICar* tankCar = MakeCar(&mTank);
    auto* tank = static_cast<CGameOidAITank*>(tankCar->GetAs(&CGameOidAITank::s_ClassInfo));
    ASSERT_NE(nullptr, tank);
    tank->EnableWeapon(false);
    tank->AIDesireTankRangeAttack(7.0f);
    EXPECT_EQ(2, Shots()) << "weapon disabled";
    tank->EnableWeapon(true);
    tank->AIDesireTankRangeAttack(7.0f);
    EXPECT_EQ(3, Shots());
    CGameObject::DestroyObject(tankCar);

    CParamBlockWeapon unknown;
    mArmed.mpWeaponParams = &unknown;
    CGameOidAICar* unarmed = MakeCar(&mArmed);
    static_cast<CGameOidAICarArmed*>(unarmed->GetAs(&CGameOidAICarArmed::s_ClassInfo))->AIDesireRangeAttack(7.0f);
    EXPECT_EQ(3, Shots()) << "no weapon";
    CGameObject::DestroyObject(unarmed);
}

// ---- the tank's turrets ----

class TankTurretTest : public ArmedCarTest
{
protected:
    void SetUp() override
    {
        ArmedCarTest::SetUp();
        mTank.mbTurret = true; // stands: the turrets alone move
        mTank.mfBarrelYawSpeed = Qorv::kPi / 2.0f;
        mTank.mfBarrelAcceleration = 100.0f;
        mTank.mfBarrelPitchSpeed = 1.0f;
    }
    CGameOidAITank* MakeTank()
    {
        CGameOidAICar* car = MakeCar(&mTank);
        auto* tank = car ? static_cast<CGameOidAITank*>(car->GetAs(&CGameOidAITank::s_ClassInfo)) : nullptr;
        if (tank)
            tank->AIDesireIdle(); // into Moving, where the turrets turn
        return tank;
    }
    static void Step(CGameOidAITank* tank, int ticks, float dt = 0.1f)
    {
        for (int i = 0; i < ticks; ++i)
        {
            CGameTimer::Advance(dt);
            tank->PreCollideUpdate(dt);
        }
    }
};

// The turret turns at the block's rate towards the world yaw asked for and
// back to the hull's heading 3 s after the last request. Limits of -90 and 90
// degrees keep it from ever pointing backwards; equal limits leave it free.
TEST_F(TankTurretTest, TheTurretTurnsWithinItsLimitsAndComesBackToTheHeading)
{
    struct SCase
    {
        float mfMin, mfMax;
        float mfTarget;
        float mfExpected; // after 3 s of requests
    };
    const float half = Qorv::kPi / 2.0f;
    const SCase cases[] = {
        {0.0f, 0.0f, 1.0f, 1.0f},
        {0.0f, 0.0f, 3.0f, 3.0f},     // free: all the way round
        {-half, half, 3.0f, half},    // behind: held at the limit
        {-half, half, -3.0f, -half},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.mfTarget);
        mTank.mfTurretMinYaw = c.mfMin;
        mTank.mfTurretMaxYaw = c.mfMax;
        CGameOidAITank* tank = MakeTank();
        ASSERT_NE(nullptr, tank);
        ASSERT_EQ(CGameOidAICar::kStateMoving, tank->GetState());
        float most = 0.0f;
        for (int i = 0; i < 30; ++i)
        {
            tank->AIDesireMoveTurret(c.mfTarget, 0.2f);
            Step(tank, 1);
            most = std::fmax(most, std::fabs(tank->GetTurretYaw()));
            EXPECT_LE(std::fabs(tank->GetTurretYawSpeed()), Qorv::kPi / 2.0f + 1e-4f);
        }
        EXPECT_NEAR(c.mfExpected, tank->GetTurretYaw(), 0.05f);
        EXPECT_NEAR(0.2f, tank->GetBarrelPitch(), 0.01f);
        if (c.mfMin != c.mfMax)
            EXPECT_LE(most, half + 1e-4f) << "never backwards";
        Step(tank, 28);
        EXPECT_NEAR(c.mfExpected, tank->GetTurretYaw(), 0.05f) << "held 3 s";
        Step(tank, 32);
        EXPECT_NEAR(0.0f, tank->GetTurretYaw(), 0.05f) << "back to the heading";
        EXPECT_NEAR(0.0f, tank->GetBarrelPitch(), 0.01f);
        CGameObject::DestroyObject(tank);
    }
}

// With "Turret Pop-up distance" 2 at speed 1, the main gun fires only once
// the turret is all the way up, after 2 s of requests, and sinks 3 s after
// the last. A "Turret" never drives and rests in scheme 8.
TEST_F(TankTurretTest, APopUpTurretFiresOnlyOnceUpAndATurretNeverDrives)
{
    mTank.mfTurretPopUpDistance = 2.0f;
    mTank.mfTurretPopUpSpeed = 1.0f;
    CGameOidAITank* tank = MakeTank();
    ASSERT_NE(nullptr, tank);
    EXPECT_TRUE(tank->IsTurret());
    EXPECT_TRUE(tank->IsControllable());
    EXPECT_EQ(CGameOidProp::kMotionAtRest, tank->GetMotionScheme());
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    int ticks = 0;
    while (Shots() == 0 && ticks < 40)
    {
        tank->AIDesireMoveTurret(0.0f, 0.0f);
        tank->AIDesireTankRangeAttack(10.0f);
        Step(tank, 1);
        ++ticks;
    }
    EXPECT_EQ(1, Shots());
    EXPECT_EQ(21, ticks) << "up after 20 ticks of 0.1 s";
    EXPECT_FLOAT_EQ(2.0f, tank->GetPopUpOffset());
    const std::vector<std::string> said = log.Texts(Qorv::Log::kDebug);
    EXPECT_EQ(1, std::count(said.begin(), said.end(), std::string("Tanks: ") + tank->GetName() + " pops up"));
    tank->AIDesireDrive(1.0f, 1.0f);
    Step(tank, 28);
    EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), tank->GetPosition()) << "a turret stands";
    EXPECT_FLOAT_EQ(2.0f, tank->GetPopUpOffset()) << "held 3 s";
    Step(tank, 25);
    EXPECT_FLOAT_EQ(0.0f, tank->GetPopUpOffset());
    CGameObject::DestroyObject(tank);
}

// The secondary gun spins up on the first request after a second of silence
// and fires nothing then; once spun up (0.5 s) a request fires.
TEST_F(TankTurretTest, TheSecondaryGunSpinsUpBeforeItFires)
{
    mTank.mpSecondaryWeaponParams = &mGun;
    mTank.mfSecondaryWeaponSpinUpTime = 0.5f;
    CGameOidAITank* tank = MakeTank();
    ASSERT_NE(nullptr, tank);
    ASSERT_NE(nullptr, tank->GetSecondaryWeapon());
    EXPECT_FLOAT_EQ(tank->GetSecondaryWeapon()->GetBaseProjectileSpeed(), tank->GetSecondaryBaseProjectileSpeed());
    QorvTest::LogCapture log;
    tank->AIDesireSecondaryRangeAttack(5.0f);
    EXPECT_EQ(0, Shots()) << "spin-up only";
    Step(tank, 3);
    tank->AIDesireSecondaryRangeAttack(5.0f);
    EXPECT_EQ(0, Shots()) << "still spinning up";
    Step(tank, 3);
    tank->AIDesireSecondaryRangeAttack(5.0f);
    EXPECT_EQ(1, Shots());
    Step(tank, 11);
    tank->AIDesireSecondaryRangeAttack(5.0f);
    EXPECT_EQ(1, Shots()) << "silent for a second: spins up again";
    EXPECT_EQ(2u, InfoLines(log, "spins up its gun"));
    tank->EnableSecondaryWeapon(false);
    Step(tank, 6);
    tank->AIDesireSecondaryRangeAttack(5.0f);
    EXPECT_EQ(1, Shots()) << "disabled";
    CGameObject::DestroyObject(tank);
}

// A tank tilted to up.y 0.98 holds its turret still; at up.y 0.9 it does not
// fire; level, it turns and fires.
TEST_F(TankTurretTest, ATiltedTankHoldsItsTurretAndATippedOneHoldsItsFire)
{
    struct TiltedTank : CGameOidAITank
    {
        Qorv::Quat mTilt;
        void GetProvidedRot(Qorv::Quat& rot) const override { rot = mTilt; }
    };
    const auto tiltTo = [](float upY) {
        Qorv::Quat q;
        Qorv::QuatFromAxisAngle(q, Vector3(1.0f, 0.0f, 0.0f), std::acos(upY));
        return q;
    };
    struct SCase
    {
        float mfUpY;
        bool mbTurns;
        bool mbFires;
    };
    for (const SCase& c : {SCase{1.0f, true, true}, SCase{0.98f, false, true}, SCase{0.9f, false, false}})
    {
        SCOPED_TRACE(c.mfUpY);
        TiltedTank tank;
        tank.mTilt = tiltTo(c.mfUpY);
        tank.SetAIParameterBlock(&mTank);
        tank.Enable();
        tank.AIDesireIdle();
        tank.AIDesireMoveTurret(1.0f, 0.0f);
        Step(&tank, 5);
        EXPECT_EQ(c.mbTurns, tank.GetTurretYaw() != 0.0f);
        const int before = Shots();
        tank.AIDesireTankRangeAttack(10.0f);
        EXPECT_EQ(c.mbFires ? before + 1 : before, Shots());
        tank.Disable();
    }
}

// "Can Turn In Place": full speed on the heading, none a quarter turn off.
TEST_F(TankTurretTest, ATankThatTurnsInPlaceStandsWhileItsHeadingIsAQuarterTurnOff)
{
    struct Probe : CGameOidAITank
    {
        float Multiplier(float error) const { return _getSpeedMultiplierForTurningInPlace(error); }
    };
    Probe probe;
    probe.SetAIParameterBlock(&mTank);
    mTank.mbCanTurnInPlace = true;
    EXPECT_FLOAT_EQ(1.0f, probe.Multiplier(0.0f));
    EXPECT_FLOAT_EQ(0.5f, probe.Multiplier(Qorv::kPi / 4.0f));
    EXPECT_FLOAT_EQ(0.0f, probe.Multiplier(-Qorv::kPi / 2.0f));
    mTank.mbCanTurnInPlace = false;
    EXPECT_FLOAT_EQ(1.0f, probe.Multiplier(Qorv::kPi / 2.0f));
}

// The tank attack: each weapon's window is strict at both ends; a weapon in
// range always turns to its solution, and fires only while its current world
// yaw (hull plus turret) is within the allowance of it.
TEST_F(ArmedCarTest, TheTankAttackTurnsEachWeaponInItsWindowAndFiresWithinTheAllowance)
{
    mTank.mfMainWeaponMinDist = 5.0f;
    mTank.mfMainWeaponMaxDist = 20.0f;
    mTank.mfSecondaryWeaponMinDist = 20.0f;
    mTank.mfSecondaryWeaponMaxDist = 40.0f;
    mTank.mfMainWeaponMinPitch = -1.0f;
    mTank.mfMainWeaponMaxPitch = 1.0f;
    mTank.mfWeaponFireAngleAllowance = 0.1f;
    mTank.mpSecondaryWeaponParams = &mGun;
    struct SCase
    {
        float mfDistance;    // along (0.6, 0, 0.8), level with the hull: exact squares
        float mfTurretError; // turret world yaw minus the solution
        bool mbMainTurns;
        bool mbMainFires;
        bool mbSecondaryTurns;
        bool mbSecondaryFires;
    };
    const SCase cases[] = {
        {20.0f, 0.0f, false, false, false, false}, // exactly at both edges: neither
        {19.0f, 0.0f, true, true, false, false},
        {19.0f, 0.1001f, true, false, false, false}, // off by the allowance: turns, holds fire
        {19.0f, -0.099f, true, true, false, false},
        {25.0f, 0.0f, false, false, true, true},
        {5.0f, 0.0f, false, false, false, false},
    };
    const float yaw = std::atan2(0.6f, 0.8f);
    const float hullYaw = 0.5f;
    // The block's pitches and allowance are read in degrees and held in
    // radians, brought into [-pi, pi].
    CParamBlockAITank read;
    read.mfMainWeaponMaxPitch = 30.0f;
    read.mfSecondaryWeaponMinPitch = -10.0f;
    read.mfWeaponFireAngleAllowance = 200.0f;
    read.mfMainWeaponMaxDist = 40.0f;
    EXPECT_EQ(0u, read.PostStuff());
    EXPECT_NEAR(30.0f * Qorv::kPi / 180.0f, read.mfMainWeaponMaxPitch, 1e-5f);
    EXPECT_NEAR(-10.0f * Qorv::kPi / 180.0f, read.mfSecondaryWeaponMinPitch, 1e-5f);
    EXPECT_NEAR(200.0f * Qorv::kPi / 180.0f - Qorv::kTwoPi, read.mfWeaponFireAngleAllowance, 1e-5f);
    EXPECT_FLOAT_EQ(40.0f, read.mfMainWeaponMaxDist) << "distances stay as read";
    for (const SCase& c : cases)
    {
        CGameOidAICar* car = MakeCar(&mTank);
        ASSERT_NE(nullptr, car);
        auto* tank = static_cast<CGameOidAITank*>(car->GetAs(&CGameOidAITank::s_ClassInfo));
        ASSERT_NE(nullptr, tank);
        ASSERT_EQ(&mTank, tank->GetTankParams());
        tank->Drive(Vector3(0.0f, 0.0f, 0.0f), hullYaw);
        tank->GetWeapon()->UpdatePosition();
        // The gun sits 1 up; the alien is level with it so the solution is flat.
        CarAlien alien(Vector3(0.6f * c.mfDistance, 0.0f, 0.8f * c.mfDistance));
        tank->SetTurretYaw(yaw - hullYaw + c.mfTurretError);
        tank->SetSecondaryTurretYaw(yaw - hullYaw + c.mfTurretError);
        tank->AIDesireMoveTurret(9.0f, 9.0f);
        tank->AIDesireMoveSecondaryWeapon(9.0f, 9.0f);
        QorvTest::LogCapture log;
        const int before = Shots();
        DoTankAttack(tank, &alien, &mTank);
        EXPECT_EQ(c.mbMainTurns, tank->GetTurretTargetYaw() != 9.0f) << c.mfDistance << " " << c.mfTurretError;
        if (c.mbMainTurns)
        {
            EXPECT_NEAR(yaw, tank->GetTurretTargetYaw(), 1e-5f);
            EXPECT_GT(tank->GetTurretTargetPitch(), -0.1f);
            EXPECT_LT(tank->GetTurretTargetPitch(), 0.0f) << "from 1 up, a little down";
        }
        EXPECT_EQ(c.mbMainFires ? before + 1 : before, Shots()) << c.mfDistance << " " << c.mfTurretError;
        EXPECT_EQ(c.mbSecondaryTurns, tank->GetSecondaryTargetYaw() != 9.0f) << c.mfDistance;
        if (c.mbSecondaryTurns)
        {
            EXPECT_NEAR(yaw, tank->GetSecondaryTargetYaw(), 1e-5f);
        }
        // The secondary gun's first request spins it up.
        EXPECT_EQ(c.mbSecondaryFires ? 1u : 0u, InfoLines(log, "spins up its gun"))
            << c.mfDistance;
        CGameObject::DestroyObject(car);
        CGameObject::PurgeDeadObjects();
    }
}

} // namespace

namespace {

// ---- the car archetype read from level records ----

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

constexpr uint64_t kPropBlockId = 0x740000001ull;
constexpr uint64_t kVisualId = 0x740000002ull;
constexpr uint64_t kCarBlockId = 0x740000003ull;
constexpr uint64_t kDrivingBlockId = 0x740000004ull;

class CarArchetypeTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        SObjectRecord block{kPropBlockId, "CParamBlockProp", "CabLookParams", {}};
        block.List("CParamBlockProp", PropertyListBuilder().Bool("Shadow- Off Always", true));
        ASSERT_TRUE(QorvTest::ReadObjectRecord(block));
        ASSERT_TRUE(QorvTest::ReadObjectRecord(SObjectRecord{kCarBlockId, "CParamBlockAICar", "CabParams", {}}));
        // The car draws an animated object: a box model without animations.
        for (auto& slot : CAnimObjectArchetype::saSlots)
            slot = CAnimObjectArchetype::SSlot{};
        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        CMeshArchetype::sScratch.mapLodAssets[0] = mModel.Get();
        mpLook.reset(new CAnimObjectArchetype());
        mpLook->PostStuff();
        Qorv::UidRegistry::Register(kVisualId, mpLook.get());
    }
    void TearDown() override
    {
        Qorv::CallTrace::Enable(false);
        CGameObject::PurgeDeadObjects();
        mpLook.reset();
        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        PhysicsObjectTest::TearDown();
        QorvTest::StopObjectRecords();
        CParamBlockProp::ResetScratch();
    }
    std::unique_ptr<CAnimObjectArchetype> mpLook;
    static bool ReadCarArchetype(uint64_t id, const char* name, uint64_t carBlock, uint64_t drivingBlock = 0)
    {
        SObjectRecord record{id, "CCarArchetype", name, {}};
        record.List("CPropArchetype", PropertyListBuilder()
                                          .Instance("Param Block Prop Name", kPropBlockId)
                                          .Instance("Anim Object Archetype Name", kVisualId));
        PropertyListBuilder car;
        if (carBlock)
            car.Instance("Param Block Car Name", carBlock);
        if (drivingBlock)
            car.Instance("Behavior Param Block", drivingBlock);
        record.List("CCarArchetype", car);
        return QorvTest::ReadObjectRecord(record);
    }
    static std::vector<std::string> Trace()
    {
        std::vector<std::string> steps;
        for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
            steps.emplace_back(Qorv::CallTrace::Step(i));
        return steps;
    }
};

// A car archetype is a prop archetype that also needs its car block: without
// one it fails its link and is dropped. The car it makes carries the prop
// archetype's block and visual, and draws the visual where it drives.
TEST_F(CarArchetypeTest, ACarFromDataNeedsItsCarBlockAndDrawsItsVisualWhereItDrives)
{
    QorvTest::LogCapture log;
    ASSERT_TRUE(ReadCarArchetype(0x740000010ull, "CabType", kCarBlockId));
    ASSERT_TRUE(ReadCarArchetype(0x740000011ull, "NoCarBlock", 0));
    QorvTest::LinkAndInitPlacedObjects();
    EXPECT_EQ(nullptr, Qorv::UidRegistry::Lookup(0x740000011ull));
    bool told = false;
    for (const std::string& text : log.Texts(Qorv::Log::kWarning))
        told = told || text.find("\"NoCarBlock\": no \"Param Block Car Name\"") != std::string::npos;
    EXPECT_TRUE(told);

    auto* archetype = static_cast<CCarArchetype*>(Qorv::UidRegistry::Lookup(0x740000010ull));
    ASSERT_NE(nullptr, archetype);
    CGameObject* made = archetype->MakeObject();
    auto* car = made ? static_cast<CGameOidAICar*>(made->GetAs(&CGameOidAICar::s_ClassInfo)) : nullptr;
    ASSERT_NE(nullptr, car);
    EXPECT_EQ(&CGameOidAICar::s_ClassInfo, car->GetClassID());
    EXPECT_EQ(CGameOid::kTagCar, car->GetGameOidType());
    EXPECT_NE(nullptr, car->GetAs(&CGameOidAI::s_ClassInfo));
    EXPECT_EQ(Qorv::UidRegistry::Lookup(kPropBlockId), car->GetPropParameterBlock());
    EXPECT_EQ(Qorv::UidRegistry::Lookup(kCarBlockId), car->GetCarParameterBlock());
    ASSERT_NE(nullptr, car->GetAnimOb()) << "the prop archetype's visual";

    car->Drive(Qorv::Vector3(3.0f, 0.5f, -7.0f), 0.0f);
    car->Enable();
    EXPECT_TRUE(car->GetAnimOb()->IsEnabled());
    car->Drive(Qorv::Vector3(4.0f, 0.5f, -6.0f), 0.0f);
    car->PostCollideUpdate(1.0f / 30.0f);
    Qorv::Matrix4 at;
    car->GetAnimOb()->GetMatrix(at);
    EXPECT_EQ(Qorv::Vector3(4.0f, 0.5f, -6.0f), Qorv::Vector3(at(3, 0), at(3, 1), at(3, 2)));
    car->Disable();
    EXPECT_FALSE(car->GetAnimOb()->IsEnabled());
    CGameObject::DestroyObject(car);
}

// An archetype whose data names no driving block takes the shared default at
// link, so its cars drive themselves; one that names a block keeps it.
TEST_F(CarArchetypeTest, AnArchetypeWithoutADrivingBlockTakesTheSharedDefaultAtLink)
{
    ASSERT_TRUE(
        QorvTest::ReadObjectRecord(SObjectRecord{kDrivingBlockId, "CParamBlockBehavior_Car", "CabDrive", {}}));
    ASSERT_TRUE(ReadCarArchetype(0x740000020ull, "VanType", kCarBlockId));
    ASSERT_TRUE(ReadCarArchetype(0x740000021ull, "CabType", kCarBlockId, kDrivingBlockId));
    QorvTest::LinkAndInitPlacedObjects();
    auto* van = static_cast<CCarArchetype*>(Qorv::UidRegistry::Lookup(0x740000020ull));
    auto* cab = static_cast<CCarArchetype*>(Qorv::UidRegistry::Lookup(0x740000021ull));
    ASSERT_TRUE(van && cab);
    EXPECT_EQ(&CCarArchetype::GetDefaultDrivingBlock(), van->GetDrivingParams());
    EXPECT_EQ(Qorv::UidRegistry::Lookup(kDrivingBlockId), cab->GetDrivingParams());

    CGameObject* made = van->MakeObject();
    auto* car = made ? static_cast<CGameOidAICar*>(made->GetAs(&CGameOidAICar::s_ClassInfo)) : nullptr;
    ASSERT_NE(nullptr, car);
    EXPECT_TRUE(car->DrivesItself());
    EXPECT_NE(nullptr, car->GetBehaviorSlot(CGameOidAI::kBehaviorDefault));
    CGameObject::DestroyObject(car);
}

// The car block's class picks the car, the tank block (an armed car's block
// too) first; each car is wired in one order: the prop archetype's step, the
// drop-off, car and sounds blocks, the default and initial behaviours, the
// combat behaviours, then the archetype itself.
TEST_F(CarArchetypeTest, TheCarBlockPicksTheCarAndTheBlocksAreWiredInOrder)
{
    CParamBlockProp look;
    CParamBlockAICar plain;
    CParamBlockAICarArmed armed;
    CParamBlockAITank tank;
    CParamBlockAIRavekTank ravek;
    CParamBlockAIScooter scooter;
    CParamBlockAITorpedo torpedo;
    CParamBlockExplodingChicken chicken;
    CParamBlockAICarDropoff dropoff;
    CParamBlockCarSounds sounds;
    sounds.mfHonkChance = 0.25f;
    CParamBlockBehavior_Car drive;
    CParamBlockBehavior_Car initial;
    CCarArchetype archetype;
    archetype.SetName("Cars");
    archetype.mpParamBlock = &look;
    archetype.mpDropoffParams = &dropoff;
    archetype.mpSoundsParams = &sounds;
    archetype.mpDrivingParams = &drive;
    archetype.mpInitialBehavior = &initial;
    const std::vector<std::string> wiring = {
        "CCarArchetype::_initProp prop",
        "CCarArchetype::_initProp drop-off",
        "CCarArchetype::_initProp car block",
        "CCarArchetype::_initProp sounds",
        "CCarArchetype::_initProp default behaviour",
        "CCarArchetype::_initProp initial behaviour",
        "CCarArchetype::_initProp combat behaviours",
        "CCarArchetype::_initProp car archetype",
    };
    struct SCase
    {
        CParamBlockAICar* block;
        const CRuntimeTypeInfo* car;
        const char* made;
    };
    const SCase cases[] = {
        {&plain, &CGameOidAICar::s_ClassInfo, "CCarArchetype::MakeCar"},
        {&armed, &CGameOidAICarArmed::s_ClassInfo, "CCarArchetype::MakeArmedCar"},
        {&tank, &CGameOidAITank::s_ClassInfo, "CCarArchetype::MakeTank"},
        {&ravek, &CGameOidAIRavekTank::s_ClassInfo, "CCarArchetype::MakeRavekTank"},
        {&scooter, &CGameOidAIScooter::s_ClassInfo, "CCarArchetype::MakeScooter"},
        {&torpedo, &CGameOidAITorpedo::s_ClassInfo, "CCarArchetype::MakeTorpedo"},
        // The chicken answers as the car class: only its making tells it apart.
        {&chicken, &CGameOidAICar::s_ClassInfo, "CCarArchetype::MakeExplodingChicken"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.made);
        QorvTest::LogCapture log; // an armed block without its weapon block is told
        archetype.mpCarParams = c.block;
        Qorv::CallTrace::Enable(true);
        CGameObject* made = archetype.MakeObject();
        auto* car = made ? static_cast<CGameOidAICar*>(made->GetAs(&CGameOidAICar::s_ClassInfo)) : nullptr;
        ASSERT_NE(nullptr, car);
        std::vector<std::string> steps = Trace();
        ASSERT_LE(wiring.size() + 1, steps.size());
        EXPECT_EQ(c.made, steps[0]);
        EXPECT_EQ(wiring, std::vector<std::string>(steps.begin() + 1, steps.begin() + 1 + wiring.size()));
        Qorv::CallTrace::Enable(false);
        EXPECT_EQ(c.car, car->GetClassID());
        EXPECT_EQ(&look, car->GetPropParameterBlock());
        EXPECT_EQ(&dropoff, car->GetCarDropoffParameterBlock());
        EXPECT_EQ(c.block, car->GetCarParameterBlock());
        EXPECT_EQ(0.25f, car->GetHonkChance());
        EXPECT_TRUE(car->DrivesItself());
        EXPECT_NE(nullptr, car->GetBehaviorSlot(CGameOidAI::kBehaviorDefault));
        EXPECT_NE(nullptr, car->GetBehaviorSlot(CGameOidAI::kBehaviorCustom));
        EXPECT_EQ(&archetype, car->GetCarArchetype());
        CGameObject::DestroyObject(car);
        CGameObject::PurgeDeadObjects();
    }
}

// Wheel i is the transform tagged i + 1 in every level of detail the visual
// has; the diameter is held as the circumference. More than six wheels fail
// the load; a diameter not above 0, a missing tag or a level of detail that
// puts a tag elsewhere leaves the archetype without turning wheels.
TEST_F(CarArchetypeTest, WheelsAreTheTaggedTransformsOfEveryLevelOfDetail)
{
    // tags[lod][wheel]: the transform tagged wheel + 1; -1 leaves the tag out.
    struct SCase
    {
        const char* name;
        int wheels;
        float diameter;
        std::vector<std::vector<int>> tags;
        bool loads;
        uint32_t count;
        float circumference;
    };
    const SCase cases[] = {
        {"four wheels", 4, 0.5f, {{2, 3, 4, 5}}, true, 4, 0.5f * Qorv::kPi},
        {"two levels agree", 4, 0.5f, {{2, 3, 4, 5}, {2, 3, 4, 5}}, true, 4, 0.5f * Qorv::kPi},
        {"no diameter", 4, 0.0f, {{2, 3, 4, 5}}, true, 0, 0.0f},
        {"a negative diameter", 4, -1.0f, {{2, 3, 4, 5}}, true, 0, -1.0f},
        {"a second level elsewhere", 4, 0.5f, {{2, 3, 4, 5}, {2, 3, 5, 4}}, true, 0, 0.5f * Qorv::kPi},
        {"a tag missing", 4, 0.5f, {{2, 3, 4, -1}}, true, 0, 0.5f * Qorv::kPi},
        {"six wheels", 6, 1.0f, {{1, 2, 3, 4, 5, 6}}, true, 6, Qorv::kPi},
        {"seven wheels", 7, 0.5f, {{1, 2, 3, 4, 5, 6, 7}}, false, 0, 0.0f},
    };
    uint64_t id = 0x740000100ull;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        QorvTest::LogCapture log;
        std::vector<std::unique_ptr<Qorv::RenderObject>> lods;
        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        for (size_t lod = 0; lod < c.tags.size(); ++lod)
        {
            lods.emplace_back(new Qorv::RenderObject());
            Qorv::TransformHierarchy* pose = Qorv::TransformHierarchy::Create(8, static_cast<unsigned int>(c.tags[lod].size()));
            ASSERT_NE(nullptr, pose);
            for (size_t wheel = 0; wheel < c.tags[lod].size(); ++wheel)
            {
                Qorv::TransformTag* tag = pose->GetTag(static_cast<unsigned int>(wheel));
                tag->miId = c.tags[lod][wheel] < 0 ? 99 : static_cast<int32_t>(wheel) + 1;
                tag->miTransformIndex = c.tags[lod][wheel] < 0 ? 0 : c.tags[lod][wheel];
            }
            lods.back()->SetHierarchy(pose);
            pose->RemoveRef();
            CMeshArchetype::sScratch.mapLodAssets[lod] = lods.back().get();
        }
        CAnimObjectArchetype look;
        look.PostStuff();
        const uint64_t visualId = ++id;
        Qorv::UidRegistry::Register(visualId, &look);
        const uint64_t archetypeId = ++id;
        SObjectRecord record{archetypeId, "CCarArchetype", "WheelType", {}};
        record.List("CPropArchetype", PropertyListBuilder()
                                          .Instance("Param Block Prop Name", kPropBlockId)
                                          .Instance("Anim Object Archetype Name", visualId));
        record.List("CCarArchetype", PropertyListBuilder()
                                         .Instance("Param Block Car Name", kCarBlockId)
                                         .Int("Number of Wheels", c.wheels)
                                         .Float("Wheel Diameter", c.diameter));
        QorvTest::ReadObjectRecord(record); // a refused object is dropped, not failed on
        QorvTest::LinkAndInitPlacedObjects();
        auto* archetype = static_cast<CCarArchetype*>(Qorv::UidRegistry::Lookup(archetypeId));
        if (!c.loads)
        {
            EXPECT_EQ(nullptr, archetype);
            EXPECT_FALSE(log.Texts(Qorv::Log::kWarning).empty()) << "the refusal is told";
        }
        else
        {
            ASSERT_NE(nullptr, archetype);
            EXPECT_EQ(c.count, archetype->GetWheelCount());
            EXPECT_NEAR(c.circumference, archetype->GetWheelCircumference(), 1e-6f);
            for (uint32_t wheel = 0; wheel < c.count; ++wheel)
                EXPECT_EQ(c.tags[0][wheel], archetype->GetWheelTransformIndex(wheel));
            EXPECT_EQ(-1, archetype->GetWheelTransformIndex(c.count));
            if (c.count == 0)
                EXPECT_FALSE(log.Texts(Qorv::Log::kWarning).empty()) << "wheels that will not turn are told";
            else
                EXPECT_TRUE(log.Texts(Qorv::Log::kWarning).empty());
            CGameObject::DestroyObject(archetype);
        }
        CGameObject::PurgeDeadObjects();
        Qorv::UidRegistry::Register(visualId, nullptr);
    }
    CMeshArchetype::sScratch = CMeshArchetype::SScratch();
}

} // namespace
