// Cars whose archetype names a driving block drive themselves: an agent on
// the AI schedule runs the block's behaviour and the car steers to the wanted
// yaw at the asked speed. Cars of other archetypes neither think nor move, and
// armed cars that drive themselves make no attack of their own.
//
// Debug control from the fourth pad port: a car handed to the pad drives by
// its stick, fires, turns a tank's turret and is handed back; the bosses'
// buttons are tested in their own order.
#include "tests/engine/input/ControlsSetAside.h"
#include "tests/game/ai/AIManagerSetAside.h"
#include "tests/game/ai/navigation/NavigationTestSupport.h"
#include "tests/game/bosses/cars/CarAlien.h"
#include "tests/game/bosses/cars/CarGround.h"
#include "tests/game/world/GameWorldTestSupport.h"

#include "engine/ai/BehaviorEmpty.h"
#include "engine/ai/ProcessParameters.h"
#include "engine/core/math/VectorMath.h"
#include "engine/input/ConsoleControls.h"
#include "engine/input/ControlConfiguration.h"
#include "engine/input/Controller.h"
#include "engine/input/Controls.h"
#include "engine/input/InputClock.h"
#include "engine/input/VibrationDevice.h"
#include "framework/camera/CCameraDebug.h"
#include "framework/control/CoreControls.h"
#include "framework/hooks/CGameTimer.h"
#include "game/ai/AIManager.h"
#include "game/bosses/CGameOidAIMech.h"
#include "game/ai/GameAIAgent.h"
#include "game/ai/GameAIProcess.h"
#include "game/bosses/behaviors/B_CarDebug.h"
#include "game/ai/behaviors/B_Debug.h"
#include "game/bosses/behaviors/CParamBlockBehavior_CarScripted.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Null.h"
#include "game/bosses/behaviors/CParamBlockBehavior_TankCombat.h"
#include "game/bosses/behaviors/CParamBlockBehavior_Vehicle.h"
#include "game/bosses/CGameOidAIRockstar.h"
#include "game/bosses/cars/CCarArchetype.h"
#include "game/bosses/cars/CParamBlockCarSounds.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "game/bosses/cars/CGameOidAICarArmed.h"
#include "game/bosses/cars/CGameOidAITank.h"
#include "game/bosses/cars/CParamBlockAICar.h"
#include "game/bosses/cars/CParamBlockAICarArmed.h"
#include "game/bosses/cars/CParamBlockAITank.h"
#include "game/weapons/CParamBlockWeaponGenericGun.h"
#include "game/weapons/projectiles/CProjectile.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/CProjectileManager.h"
#include "platform/PlatformInput.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

namespace {

using Qorv::Vector3;

constexpr float kTick = 1.0f / 30.0f;

using QorvTest::CarAlien;

class CarDriving : public QorvTest::NavigationGraphFixture<QorvTest::GameWorldTest>
{
protected:
    void SetUp() override
    {
        NavigationGraphFixture::SetUp();
        mpGamesManager = std::make_unique<QorvTest::AIManagerSetAside>();
        AIManager::Init();
        CProjectileManager::Init();
        // The cars are bodies on springs over a flat ground.
        PhysicsManager::SetGravity(-9.8f);
        mpGround = std::make_unique<QorvTest::CarGround>();
        QorvTest::MakeCarBody(mCarBox, mCarProp);
        mArchetype.mpParamBlock = &mCarProp;
        Qorv::gDefaultRandom = Qorv::Random(7);
        // A square block of road, 40 on a side, each corner joined to its two neighbours.
        mCorners = {Waypoint(0, 0), Waypoint(0, 40), Waypoint(40, 40), Waypoint(40, 0)};
        for (size_t i = 0; i < mCorners.size(); ++i)
            Connect(mCorners[i], {mCorners[(i + 1) % 4], mCorners[(i + 3) % 4]});
        mpRoad = Mesh(mCorners);
        mDrive.SetName("CabDrive");
        mArchetype.SetName("CabType");
        // Blocks made here skip the load's conversion: they hold the rate as loaded.
        mPlain.mfCarTurnRate = mArmed.mfCarTurnRate = CParamBlockAICar::kDefaultTurnRate;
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
        mpGamesManager.reset();
        mpGround.reset();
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
    // Game ticks as the main loop runs them: the AI's slice, the updates
    // before the physics step, the step, and the updates after it.
    void Tick(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
        {
            CGameTimer::Advance(kTick);
            AIManager::Poll(kTick);
            mpUpdates->PreCollideUpdate(kTick);
            QorvTest::PhysicsObjectTest::Tick(kTick);
            mpUpdates->PostCollideUpdate(kTick);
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
    CPhysicsParams mCarBox;
    CParamBlockProp mCarProp;
    std::unique_ptr<QorvTest::CarGround> mpGround;
    std::vector<CGameOidAICar*> mCars;
    std::unique_ptr<QorvTest::AIManagerSetAside> mpGamesManager;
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
        EXPECT_NEAR(0.13f, at.y, 0.05f) << "on its tyres' springs over the flat ground";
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

// The archetype's sounds block gives its cars the honk tuning the car
// behaviour reads; a car without one keeps no chance to honk.
TEST_F(CarDriving, TheSoundsBlockTunesTheHonk)
{
    CGameOidAICar* silent = MakeCar(Vector3(0.0f, 0.0f, -3.0f));
    ASSERT_NE(nullptr, silent);
    EXPECT_EQ(0.0f, silent->GetHonkChance());
    EXPECT_EQ(1.0f, silent->GetHonkMinPause()) << "pauses of 1 to 100 seconds without a sounds block";
    EXPECT_EQ(100.0f, silent->GetHonkMaxPause());

    CParamBlockCarSounds sounds;
    EXPECT_EQ(0.5f, sounds.mfHonkChance) << "the block's defaults";
    EXPECT_EQ(2.0f, sounds.mfHonkMinPause);
    EXPECT_EQ(10.0f, sounds.mfHonkMaxPause);
    EXPECT_EQ(nullptr, sounds.GetHonkSound());
    sounds.mfHonkChance = 1.0f;
    sounds.mfHonkMinPause = 1.0f;
    sounds.mfHonkMaxPause = 2.0f;
    mArchetype.mpSoundsParams = &sounds;
    CGameOidAICar* cab = MakeCar(Vector3(40.0f, 0.0f, -3.0f));
    mArchetype.mpSoundsParams = nullptr;
    ASSERT_NE(nullptr, cab);
    EXPECT_EQ(1.0f, cab->GetHonkChance());
    EXPECT_EQ(1.0f, cab->GetHonkMinPause());
    EXPECT_EQ(2.0f, cab->GetHonkMaxPause());
    // Without a horn the honk is still counted, at most once in four seconds.
    cab->AIDesireHonk();
    const uint32_t first = CGameTimer::GetMilliseconds();
    while (CGameTimer::GetMilliseconds() - first < 3990u)
    {
        Tick(1);
        cab->AIDesireHonk();
    }
    EXPECT_EQ(1u, cab->GetHonksPlayed());
    while (CGameTimer::GetMilliseconds() - first < 4000u)
        Tick(1);
    cab->AIDesireHonk();
    cab->AIDesireHonk();
    EXPECT_EQ(2u, cab->GetHonksPlayed());
}

// The drive model: the body's forward speed settles on throttle times the
// car block's drive speed (the fast one for fast requests), the car swings
// round to the wanted yaw by the shorter way while it rolls, and a stand
// request brakes it to a stop where it stays.
TEST_F(CarDriving, SteersToTheWantedYawAtTheAskedSpeed)
{
    CParamBlockBehavior_Null still; // a behaviour that asks nothing of a car
    mArchetype.mpDrivingParams = &still;
    CGameOidAICar* car = MakeCar(Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(nullptr, car);
    ASSERT_NE(nullptr, car->GetAgent());
    const auto forwardSpeed = [car] {
        Vector3 v;
        car->GetVelocity(v);
        return v.x * std::sin(car->GetYaw()) + v.z * std::cos(car->GetYaw());
    };

    car->AIDesireDrive(0.5f, -3.0f);
    EXPECT_EQ(0.5f * mPlain.mfDriveSlowSpeed, car->GetDesiredSpeed());
    Tick(5);
    EXPECT_LT(car->GetYaw(), 0.0f) << "turns left, not right round";
    Tick(30 * 6);
    EXPECT_NEAR(-3.0f, car->GetYaw(), 0.05f);
    EXPECT_NEAR(0.5f * mPlain.mfDriveSlowSpeed, forwardSpeed(), 0.2f);
    EXPECT_NEAR(0.13f, car->GetPosition().y, 0.02f) << "on its tyres' springs";

    car->AIDesireDriveFast(1.0f, 3.0f);
    EXPECT_EQ(mPlain.mfDriveFastSpeed, car->GetDesiredSpeed());
    Tick(30 * 6);
    EXPECT_NEAR(mPlain.mfDriveFastSpeed, forwardSpeed(), 0.5f);
    EXPECT_NEAR(3.0f, car->GetYaw(), 0.05f) << "across the wrap, the short way";

    car->AIDesireIdle();
    Tick(30 * 6);
    EXPECT_LT(std::fabs(forwardSpeed()), 0.05f);
    const Vector3 before = car->GetPosition();
    Tick(30);
    EXPECT_LT(Qorv::VectorLength(car->GetPosition() - before), 0.01f);
}

// The car block's turn rate drives nothing: the turn comes from the yaw
// torque alone, so cars of two rates driven alike stay side by side.
TEST_F(CarDriving, TheTurnRateDrivesNothing)
{
    CParamBlockBehavior_Null still;
    mArchetype.mpDrivingParams = &still;
    CParamBlockAICar slow;
    slow.mfCarTurnRate = 0.1f;
    mArchetype.mpCarParams = &slow;
    CGameOidAICar* slowCar = MakeCar(Vector3(0.0f, 0.0f, 0.0f));
    mArchetype.mpCarParams = &mPlain;
    CGameOidAICar* car = MakeCar(Vector3(20.0f, 0.0f, 0.0f));
    ASSERT_TRUE(slowCar && car);
    for (CGameOidAICar* c : {slowCar, car})
        c->AIDesireDrive(1.0f, 1.0f);
    Tick(60);
    EXPECT_GT(car->GetYaw(), 0.5f);
    EXPECT_NEAR(car->GetYaw(), slowCar->GetYaw(), 1e-3f);
    const Vector3 apart = car->GetPosition() - slowCar->GetPosition();
    EXPECT_NEAR(20.0f, apart.x, 0.01f);
    EXPECT_NEAR(0.0f, apart.z, 0.01f);
}

// Only a driving block makes a car think: without one its agent drives
// nothing and the car goes nowhere whatever it is asked. No armed car, parked
// or driving, picks the nearest alien and shoots on its own.
TEST_F(CarDriving, OnlyCarsWithADrivingBlockThinkAndTheyMakeNoAttackOfTheirOwn)
{
    mArchetype.mpDrivingParams = nullptr;
    CGameOidAICar* plain = MakeCar(Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(nullptr, plain);
    EXPECT_FALSE(plain->DrivesItself());
    plain->AIDesireDrive(1.0f, 1.0f);
    Tick(30);
    EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), plain->GetPosition());

    CarAlien alien(Vector3(5.0f, 0.0f, 5.0f));
    mArchetype.mpCarParams = &mArmed;
    CGameOidAICar* gunner = MakeCar(Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(nullptr, gunner);
    auto* armed = static_cast<CGameOidAICarArmed*>(gunner->GetAs(&CGameOidAICarArmed::s_ClassInfo));
    ASSERT_NE(nullptr, armed);
    ASSERT_NE(nullptr, armed->GetWeapon());
    mArchetype.mpDrivingParams = &mDrive;
    // Away from the gunner, whose standing body blocks the road at the corner.
    CGameOidAICar* driver = MakeCar(Vector3(40.0f, 0.0f, -3.0f));
    ASSERT_NE(nullptr, driver);
    auto* armedDriver = static_cast<CGameOidAICarArmed*>(driver->GetAs(&CGameOidAICarArmed::s_ClassInfo));
    ASSERT_NE(nullptr, armedDriver);
    Tick(90);
    EXPECT_EQ(0, CProjectileManager::Instance()->GetCount()) << "behaviours fire, the cars never on their own";
    EXPECT_GT(Qorv::VectorLength(driver->GetPosition() - Vector3(40.0f, 0.0f, -3.0f)), 5.0f);
}

// A vehicle's own agent has no AI actor, yet the behaviours that need no
// focus run on it under the schedule: a drop-off drives to its point and lets
// the passengers out; a travel over the road hands the tank to its next block
// (a sweep, which turns the turret about its window and fires) on arrival;
// a travel with no next block leaves the tank standing with nothing to run.
TEST_F(CarDriving, BehavioursThatNeedNoFocusRunOnAVehiclesOwnAgent)
{
    CParamBlockBehavior_CarDropoff drop;
    drop.mDropoffPos = Vector3(40.0f, 0.0f, 0.0f);
    mArchetype.mpDrivingParams = &drop;
    CGameOidAICar* van = MakeCar(Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(nullptr, van);
    Tick(30 * 8);
    EXPECT_TRUE(van->PassengersSpawned());
    EXPECT_GT(van->GetPosition().x, 20.0f) << "drove there, stopping within 15";
    EXPECT_LT(van->GetSpeed(), 0.1f);

    CParamBlockAITank tankBlock;
    tankBlock.mfCarTurnRate = CParamBlockAICar::kDefaultTurnRate;
    tankBlock.mfBarrelYawSpeed = 1.0f;
    tankBlock.mfBarrelAcceleration = 10.0f;
    mArchetype.mpCarParams = &tankBlock;
    CParamBlockBehavior_FireRandom sweep;
    sweep.mfMinYaw = -0.5f;
    sweep.mfMaxYaw = 0.5f;
    sweep.mfMinPitch = 0.1f;
    sweep.mfMaxPitch = 0.2f;
    CParamBlockBehavior_TankTravel travel;
    travel.mpNavigationMesh = mpRoad;
    travel.mpNavigationTarget = mCorners[1];
    travel.mpNextBehavior = &sweep;
    CParamBlockBehavior_TankTravel lastTravel;
    lastTravel.mpNavigationMesh = mpRoad;
    lastTravel.mpNavigationTarget = mCorners[3];
    mArchetype.mpDrivingParams = &travel;
    auto* tank = static_cast<CGameOidAITank*>(MakeCar(Vector3(0.0f, 0.0f, -3.0f))->GetAs(&CGameOidAITank::s_ClassInfo));
    mArchetype.mpDrivingParams = &lastTravel;
    auto* last = static_cast<CGameOidAITank*>(MakeCar(Vector3(0.0f, 0.0f, -3.0f))->GetAs(&CGameOidAITank::s_ClassInfo));
    ASSERT_TRUE(tank && last);
    const auto running = [](const CGameOidAICar* car) {
        const Qorv::AgentBehavior* behavior = car->GetAgent()->GetBehavior();
        return behavior == &Qorv::AIAgent::Behavior::Empty ? "nothing"
                                                           : static_cast<const B_Base*>(behavior)->GetDebugText();
    };
    EXPECT_STREQ("B_TankTravel", running(tank));
    for (int second = 0; second < 30 && std::string(running(tank)) == "B_TankTravel"; ++second)
        Tick(30);
    ASSERT_STREQ("B_TankFireRandom", running(tank));
    EXPECT_LT(Qorv::VectorLength(tank->GetPosition() - mCorners[1]->GetPosition()), 6.0f);
    Tick(30);
    EXPECT_EQ(CGameOidAICar::kDesireIdle, tank->GetDriveDesire());
    EXPECT_GE(tank->GetTurretTargetYaw(), -0.5f);
    EXPECT_LE(tank->GetTurretTargetYaw(), 0.5f);
    EXPECT_GE(tank->GetTurretTargetPitch(), 0.1f);
    EXPECT_LE(tank->GetTurretTargetPitch(), 0.2f);
    EXPECT_NE(0.0f, tank->GetTurretYaw()) << "the turret sweeps";

    for (int second = 0; second < 30 && std::string(running(last)) == "B_TankTravel"; ++second)
        Tick(30);
    EXPECT_STREQ("nothing", running(last));
    Tick(60);
    EXPECT_EQ(CGameOidAICar::kDesireIdle, last->GetDriveDesire());
    EXPECT_EQ(0.0f, last->GetSpeed());
}

namespace PI = Qorv::PlatformInput;

constexpr float kDebugTick = 1.0f / 30.0f;

double& debugClock()
{
    static double sNow = 10.0;
    return sNow;
}
double debugNow()
{
    return debugClock();
}

class DebugControl : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        Qorv::Controls::StopVibrationService();
        Qorv::Controls::vibration_set_thread_enabled(false);
        debugClock() = 10.0;
        Qorv::Controls::InputClock::SetSource(&debugNow);
        PI::SelectBackend(PI::kBackendManual);
        // Init clears every configuration's table and pointer: the game's come back at TearDown.
        mpSavedControls = std::make_unique<QorvTest::ControlsSetAside>();
        Qorv::Controls::Init(nullptr);
        PI::Pad(3).mbConnected = true;
        PI::Pad(3).mLive = PI::SPadStatus();
        PI::Pad(3).mLive.miError = PI::kPadOk;
        DebugPad::Reset();
        CGameTimer::Reset();
        mpGamesManager = std::make_unique<QorvTest::AIManagerSetAside>();
        AIManager::Init();
        B_Debug::Init();
    }
    void TearDown() override
    {
        B_Debug::Shutdown(); // also unbinds the pad
        mpGamesManager.reset();
        CGameTimer::Reset();
        PI::Pad(3) = PI::SPadDevice();
        mpSavedControls.reset();
        Qorv::Controls::InputClock::SetSource(nullptr);
        CCameraDebug::ClearPlacement();
        GameWorldTest::TearDown();
    }
    static PI::SPadStatus& Pad() { return PI::Pad(3).mLive; }
    // One frame: input polled, then the AI's slice and the updates.
    void Frame(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            debugClock() += kDebugTick;
            Qorv::Controls::Update();
            CGameTimer::Advance(kDebugTick);
            AIManager::Poll(kDebugTick);
            mpUpdates->PreCollideUpdate(kDebugTick);
        }
    }

    std::unique_ptr<QorvTest::ControlsSetAside> mpSavedControls;
    std::unique_ptr<QorvTest::AIManagerSetAside> mpGamesManager;
};

// A car handed to the pad: the stick drives it at full throttle along the
// stick's yaw (fast with A held), a centred stick stands it; the preamble
// binds the pad once and trains the debug camera on the car from 6 up and
// 10 behind, 2 above it. Handing back restores its driving behaviour.
TEST_F(DebugControl, TheStickDrivesACarHandedToThePadAndHandingBackRestoresItsBehaviour)
{
    const Qorv::Controls::ButtonTranslation* coreTable = CoreControls::PadTable();
    Qorv::Controls::config_init(int(DebugPad::kConfiguration), coreTable);
    CParamBlockBehavior_Car drive;
    CGameOidAICar car;
    car.SetName("Cab1");
    car.SetDrivingBlock(&drive);
    car.Drive(Vector3(4.0f, 0.0f, 5.0f), 0.0f);
    car.Enable();
    QorvTest::LogCapture log;
    car.SetDebugBehavior();
    EXPECT_EQ(&GameAIProcess::Behavior::CarDebug(), car.GetAgent()->GetBehavior());
    ASSERT_FALSE(log.Texts(Qorv::Log::kInfo).empty());
    EXPECT_EQ("AI: Cab1 under debug control at 4.00 0.00 5.00", log.Texts(Qorv::Log::kInfo).back());

    Pad().miStickX = PI::kPadStickRadius; // full right
    Frame();
    const Vector3 at = car.GetPosition(); // where the next run finds the car
    Frame();
    EXPECT_TRUE(DebugPad::IsBound());
    EXPECT_EQ(CGameOidAICar::kDesireDrive, car.GetDriveDesire());
    EXPECT_FLOAT_EQ(1.0f, car.GetDesiredThrottle());
    EXPECT_NEAR(1.5707963f, car.GetRequestedYaw(), 1e-3f);
    ASSERT_TRUE(CCameraDebug::IsPlaced());
    EXPECT_EQ(at + Vector3(0.0f, 2.0f, 0.0f), CCameraDebug::GetPlacedData().mLookAt);
    EXPECT_EQ(at + Vector3(0.0f, 6.0f, 10.0f), CCameraDebug::GetPlacedData().mPosition);

    Pad().muButtons = PI::kPadA;
    Frame();
    EXPECT_EQ(CGameOidAICar::kDesireDriveFast, car.GetDriveDesire());

    Pad() = PI::SPadStatus();
    Pad().miError = PI::kPadOk;
    Pad().miStickX = 5; // inside the dead zone
    Frame();
    EXPECT_EQ(CGameOidAICar::kDesireIdle, car.GetDriveDesire());

    car.EndDebugControl();
    EXPECT_STREQ("B_Car", static_cast<B_Base*>(car.GetAgent()->GetBehavior())->GetDebugText());
    EXPECT_EQ(0u, log.Texts(Qorv::Log::kInfo).back().find("AI: Cab1 back from debug control at "));
    car.Disable();
    // Unbinding gives the players' configuration its own table back.
    DebugPad::Reset();
    EXPECT_EQ(coreTable, Qorv::Controls::_getConfiguration(DebugPad::kConfiguration)->Table());
}

// X: a tank's turret takes the stick (yaw pi - x wrapped, pitch the stick's
// y) and the car does not drive; B: an armed car fires at its weapon's base
// projectile speed (1 without a weapon).
TEST_F(DebugControl, ButtonsFireAndTurnTheTurret)
{
    CGameOidAITank tank;
    tank.SetName("Tank1");
    tank.Enable();
    tank.SetDebugBehavior();
    Pad().miStickX = PI::kPadStickRadius;
    Pad().miStickY = PI::kPadStickRadius / 2;
    Pad().muButtons = PI::kPadX;
    Frame();
    const float x = static_cast<float>(DebugPad::GetController().Value(DebugPad::kAxisX)) / 127.0f;
    const float y = static_cast<float>(DebugPad::GetController().Value(DebugPad::kAxisZ)) / 127.0f;
    EXPECT_GT(x, 0.8f) << "right";
    EXPECT_GT(y, 0.3f) << "up reads positive";
    EXPECT_FLOAT_EQ(3.14159265f - x, tank.GetTurretTargetYaw());
    EXPECT_FLOAT_EQ(y, tank.GetTurretTargetPitch());
    EXPECT_NE(CGameOidAICar::kDesireDrive, tank.GetDriveDesire()) << "the turret row ends the run";
    Pad().muButtons = PI::kPadB;
    Frame();
    EXPECT_EQ(nullptr, tank.GetWeapon()) << "an unarmed tank's shot is nothing";
    tank.Disable();
}

// The bosses' rows go 0, 2, 3, 1, 10, 8, 9: with every button held the first
// applies; letting go of each in turn walks down the order. Both bosses' rows
// make their real requests: the mech's from Idle each time, the rock star's the
// gaze and the guitar moves that take the guitar out first (a bash needs a
// guitar, which this one lacks).
TEST_F(DebugControl, BossRowsAreTestedInTheirOwnOrder)
{
    using RS = CGameOidAIRockstar;
    struct SRow
    {
        uint16_t mbutton;
        int mech; // the state the request leads to
        int starState; // -1: not checked
        int starQueued;
    };
    const SRow rows[] = {
        {PI::kPadA, CGameOidAI::kStateMoving, -1, 0},
        {PI::kPadX, CGameOidAIHuman::kStateSimpleTimed, -1, 0},
        {PI::kPadY, CGameOidAIMech::kStateStomp, RS::kStateGaze, 0},
        {PI::kPadB, CGameOidAIMech::kStateRamCharge, RS::kStateGuitarTakeOut, RS::kStateRegen},
        {PI::kPadL, CGameOidAIMech::kStateKick, CGameOidProp::kStateIdle, 0},
        {PI::kPadR, CGameOidAIHuman::kStateIdle, RS::kStateGuitarTakeOut, RS::kStateGuitarAttack}, // the mech unarmed: no shot
        {PI::kPadZ, CGameOidAIHuman::kStateMelee, -1, 0},
    };
    CGameOidAIMech mech;
    mech.SetName("Mech");
    EXPECT_EQ(0u, mech.Init());
    mech.Enable();
    CGameOidAIRockstar star;
    star.SetName("Star");
    star.Enable();
    B_Debug* debug = B_Debug::Instance();
    ASSERT_NE(nullptr, debug);
    Qorv::ProcessParameters mechEntry{};
    mechEntry.mpData = mech.GetAgent();
    Qorv::ProcessParameters starEntry{};
    starEntry.mpData = star.GetAgent();
    uint16_t held = 0;
    for (const SRow& row : rows)
        held |= row.mbutton;
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.mech);
        Pad().muButtons = held;
        debugClock() += kDebugTick;
        Qorv::Controls::Update();
        star.ChangeState(CGameOidAIRockstar::kStateGuitarPutAway); // the guitar back out of hand
        star.ChangeState(CGameOidProp::kStateIdle);
        mech.ChangeState(CGameOidAIHuman::kStateIdle);
        debug->Execute(mechEntry, 0.0f);
        debug->Execute(starEntry, 0.0f);
        EXPECT_EQ(row.mech, mech.GetState());
        if (row.mbutton == PI::kPadA)
        {
            EXPECT_EQ(CGameOidAI::kMovingBackup, mech.GetMovingSubState());
        }
        if (row.starState >= 0)
        {
            EXPECT_EQ(row.starState, star.GetState());
            EXPECT_EQ(row.starQueued, star.GetQueuedState());
        }
        held = static_cast<uint16_t>(held & ~row.mbutton);
    }
    star.Disable();
    mech.Disable();
}

} // namespace
