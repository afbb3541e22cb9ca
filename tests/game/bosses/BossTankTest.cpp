// The boss tank: its block read from records, the charged main-gun shot and
// the hit that cancels it, the hit flash, the blast at a player standing on
// it, its slow turn, and the flee behaviour it makes.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/math/Scalar.h"
#include "framework/hooks/CGameTimer.h"
#include "game/ai/CParamBlockAI_Base.h"
#include "game/bosses/cars/CCarArchetype.h"
#include "game/bosses/CGameOidAIRavekTank.h"
#include "game/bosses/CParamBlockAIRavekTank.h"
#include "game/bosses/behaviors/B_TankCombat.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/props/StunZoneManager.h"
#include "game/state/CPlayerManager.h"
#include "game/weapons/CParamBlockWeaponGenericGun.h"
#include "game/weapons/CWeapon.h"
#include "game/weapons/projectiles/CProjectile.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/CProjectileManager.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/game/ai/navigation/NavigationTestSupport.h"
#include "tests/game/bosses/cars/CarAlien.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

constexpr float kBossTankTick = 0.1f;

// The boss tank with its focus object in reach of a test.
class FocusedRavekTank : public CGameOidAIRavekTank
{
public:
    void Focus(CGameOid* focus)
    {
        if (focus)
            _setFocusObject(focus, 100.0f, kInterestHostile, kFocusHostile);
        else
            ForgetAboutFocusObject();
    }
    float TurnShare(float yawError) const { return _getSpeedMultiplierForTurningInPlace(yawError); }
    float BoxLift() const { return _getPhysicsBoxMoveUp(); }
    bool SecondaryOnTurret() const { return _attachSecondaryWeaponToMainTurret(); }
    B_Base* MakeFlee() { return _createFleeBehavior(); }
};

// An on-foot alien that can stand on a vehicle.
class RidingAlien : public QorvTest::FakeActor
{
public:
    explicit RidingAlien(const Vector3& at) : FakeActor(kTagZeth, at) {}
    using CGameOidLocalAvatar::_setRidingVehicle;
};

class BossTankTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        CProjectileManager::Init();
        mSavedRandom = Qorv::gDefaultRandom;
        mShot.SetName("RavekShot");
        mFX.mfCollisionRadius = 0.1f;
        mGun.mbInfiniteAmmo = true;
        mGun.maFireRows[0].mpProjectileArchetype = &mShot;
        mGun.maFireRows[0].mpProjectileEffectsParams = &mFX;
        mBlock.mpWeaponParams = &mGun;
        mBlock.mbTurret = true; // stands still: the gun alone is tested
        mBlock.mfChargeTime = 1.0f;
        mBlock.mfChargeTimeVsGorbo = 0.5f;
        mBlock.mfMinAimingDelay = 1.0f;
        mBlock.mfMaxAimingDelay = 1.0f;
        mBlock.mDamageColor = Qorv::Color(255, 120, 0, 255);
        ASSERT_EQ(0u, mBlock.PostStuff());
    }
    void TearDown() override
    {
        StunZoneManager::ResetStunZones();
        CPlayerManager::smapLocalPlayerList[0] = nullptr;
        Qorv::gDefaultRandom = mSavedRandom;
        CProjectileManager::Shutdown();
        CGameObject::PurgeDeadObjects();
        GameWorldTest::TearDown();
        CGameTimer::Reset();
    }
    FocusedRavekTank* MakeTank()
    {
        auto* tank = new FocusedRavekTank();
        tank->SetAIParameterBlock(&mBlock);
        EXPECT_EQ(0u, tank->Init());
        tank->Enable();
        tank->AIDesireIdle();
        tank->GetWeapon()->UpdatePosition();
        return tank;
    }
    static void Step(CGameOidAIRavekTank* tank, int ticks)
    {
        for (int i = 0; i < ticks; ++i)
        {
            CGameTimer::Advance(kBossTankTick);
            tank->PreCollideUpdate(kBossTankTick);
        }
    }
    static int Shots() { return CProjectileManager::Instance()->GetCount(); }

    Qorv::Random mSavedRandom{0};
    CProjectileArchetype mShot;
    CParamBlockProjectileFX mFX;
    CParamBlockWeaponGenericGun mGun;
    CParamBlockAIRavekTank mBlock;
};

// A request presses the trigger; the shot leaves once the charge has run (1 s
// at anything, 0.5 s at the player's mech), told with its charge time. The
// next charge waits for the aim delay drawn at the shot.
TEST_F(BossTankTest, TheMainGunChargesBeforeEachShot)
{
    struct SCase
    {
        uint32_t focusTag; // 0: no focus
        int ticks;         // charge ticks of 0.1 s
        const char* told;
    };
    const SCase cases[] = {
        {0, 10, "fires after a 1.0 s charge"},
        {CGameOid::kTagZeth, 10, "fires after a 1.0 s charge"},
        {CGameOid::kTagGorbo, 5, "fires after a 0.5 s charge"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.told);
        QorvTest::CarAlien focus(Vector3(0.0f, 0.0f, 10.0f), c.focusTag ? c.focusTag : CGameOid::kTagZeth);
        FocusedRavekTank* tank = MakeTank();
        tank->Focus(c.focusTag ? &focus : nullptr);
        QorvTest::LogCapture log;
        const int before = Shots();
        tank->AIDesireTankRangeAttack(10.0f);
        EXPECT_TRUE(tank->IsCharging());
        EXPECT_EQ(static_cast<uint32_t>(c.ticks * 100), tank->GetChargeMs());
        Step(tank, c.ticks - 1);
        tank->AIDesireTankRangeAttack(10.0f); // held: no second press
        EXPECT_EQ(before, Shots());
        Step(tank, 1);
        EXPECT_EQ(before + 1, Shots());
        EXPECT_FALSE(tank->IsCharging());
        EXPECT_EQ(std::vector<std::string>({std::string("Tanks: ") + tank->GetName() + " " + c.told}),
                  log.Texts(Qorv::Log::kInfo));
        tank->AIDesireTankRangeAttack(10.0f);
        EXPECT_FALSE(tank->IsCharging()) << "within the aim delay";
        Step(tank, 10);
        tank->AIDesireTankRangeAttack(10.0f);
        EXPECT_TRUE(tank->IsCharging());
        tank->Focus(nullptr);
        CGameObject::DestroyObject(tank);
        CGameObject::PurgeDeadObjects();
    }
}

// A hit during a charge fires nothing, restarts the aim delay and, when it
// lowers the health, flashes the tank up to the block's colour and back. A
// hit that takes no health still cancels the charge but does not flash.
TEST_F(BossTankTest, AHitCancelsTheChargeAndOnlyAHitThatHurtsFlashes)
{
    struct SCase
    {
        float damage;
        bool flashes;
    };
    for (const SCase& c : {SCase{5.0f, true}, SCase{0.0f, false}})
    {
        SCOPED_TRACE(c.damage);
        FocusedRavekTank* tank = MakeTank();
        const float health = tank->GetHealth();
        tank->AIDesireTankRangeAttack(10.0f);
        ASSERT_TRUE(tank->IsCharging());
        Step(tank, 5);
        tank->TakeDamage(c.damage, kDamageActionPlain, kDamageStandard, Vector3(0.0f, 0.0f, 0.0f), kInflictorPlayer1);
        EXPECT_EQ(c.flashes, tank->GetHealth() < health);
        EXPECT_FALSE(tank->IsCharging());
        EXPECT_EQ(c.flashes, tank->GetHitFlash().GetPhase() != CDamageColorCalculator::kPhaseIdle);
        Step(tank, 1);
        if (c.flashes)
        {
            const Qorv::Color& colour = tank->GetHitFlash().GetCurrentColor();
            EXPECT_EQ(255, colour.r);
            EXPECT_EQ(120, colour.g);
            EXPECT_EQ(0, colour.b);
        }
        Step(tank, 10);
        EXPECT_EQ(0, Shots()) << "the cancelled charge never fires";
        EXPECT_EQ(CDamageColorCalculator::kPhaseIdle, tank->GetHitFlash().GetPhase()) << "over after 0.35 s";
        tank->AIDesireTankRangeAttack(10.0f);
        EXPECT_TRUE(tank->IsCharging()) << "the aim delay drawn at the hit is over";
        CGameObject::DestroyObject(tank);
        CGameObject::PurgeDeadObjects();
    }
}

// The first local player's avatar standing on the tank for 5 s is blasted at
// once and after 2 and 4 s, by a zone from the tank to the avatar; without
// a blast block, or standing elsewhere, nothing.
TEST_F(BossTankTest, APlayerStandingOnTheTankIsBlastedEveryTwoSeconds)
{
    CParamBlockStunAndDamage blast;
    QorvTest::DrivingPlayer player(0, CPlayer::kAvatarModeZeth);
    RidingAlien alien(Vector3(0.0f, 2.0f, 0.0f));
    player.Drive(CPlayer::kAvatarModeZeth, &alien);
    CPlayerManager::smapLocalPlayerList[0] = &player;
    struct SCase
    {
        bool named;
        bool riding;
        std::vector<int> blasts; // ticks of 0.1 s
    };
    const SCase cases[] = {
        {true, true, {0, 20, 40}},
        {false, true, {}},
        {true, false, {}},
    };
    for (const SCase& c : cases)
    {
        mBlock.mpBlastStunAndDamage = c.named ? &blast : nullptr;
        FocusedRavekTank* tank = MakeTank();
        CGameOidAICar other;
        alien._setRidingVehicle(c.riding ? tank : &other);
        const uint32_t start = CGameTimer::GetMilliseconds();
        std::vector<int> blasts;
        uint32_t last = tank->GetLastBlast();
        for (int tick = 0; tick < 50; ++tick)
        {
            tank->PreCollideUpdate(kBossTankTick);
            if (tank->GetLastBlast() != last)
                blasts.push_back(static_cast<int>((CGameTimer::GetMilliseconds() - start + 50) / 100));
            last = tank->GetLastBlast();
            CGameTimer::Advance(kBossTankTick);
        }
        EXPECT_EQ(c.blasts, blasts) << c.named << c.riding;
        if (!c.blasts.empty())
        {
            bool zone = false;
            for (int slot = 0; slot < StunZoneManager::kMaxZones; ++slot)
                zone = zone || StunZoneManager::GetZone(slot).source == tank;
            EXPECT_TRUE(zone) << "the tank owns its blast";
        }
        alien._setRidingVehicle(nullptr);
        StunZoneManager::ResetStunZones();
        CGameObject::DestroyObject(tank);
        CGameObject::PurgeDeadObjects();
    }
}

// Full speed on the heading, half at 9 degrees off, none from 18 degrees on
// (the tank turns on the spot); the rest of what sets the boss tank apart.
TEST_F(BossTankTest, TheTankSlowsToTurnAndStopsFromEighteenDegreesOff)
{
    FocusedRavekTank tank;
    tank.SetAIParameterBlock(&mBlock);
    const float degree = Qorv::kPi / 180.0f;
    const struct
    {
        float error;
        float share;
    } cases[] = {
        {0.0f, 1.0f}, {9.0f * degree, 0.5f}, {-9.0f * degree, 0.5f}, {18.0f * degree, 0.0f}, {-40.0f * degree, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(c.share, tank.TurnShare(c.error), 1e-5f) << c.error;
    EXPECT_FLOAT_EQ(0.75f, tank.BoxLift());
    EXPECT_TRUE(tank.SecondaryOnTurret());
    EXPECT_TRUE(tank.AlwaysDamageFromThrownObjects());
    EXPECT_TRUE(tank.IsBoss());
    EXPECT_EQ(CGameOid::kTagTank, tank.GetGameOidType()) << "the mech's throw weighs it as a tank";
    B_Base* flee = tank.MakeFlee();
    ASSERT_NE(nullptr, flee);
    EXPECT_STREQ("B_TankFlee", flee->GetDebugText());
    delete flee;
}

// A fleeing tank with no scary object stands, yet shoots back at its focus
// in the main gun's window; with one north of it, it drives off south, to the
// waypoint away from it.
class BossTankFleeTest : public QorvTest::NavigationGraphFixture<BossTankTest>
{};

TEST_F(BossTankFleeTest, AFleeingTankDrivesAwayFromTheScaryObjectAndShootsBack)
{
    mBlock.mfMainWeaponMinDist = 1.0f;
    mBlock.mfMainWeaponMaxDist = 30.0f;
    mBlock.mfMainWeaponMinPitch = -1.0f;
    mBlock.mfMainWeaponMaxPitch = 1.0f;
    mBlock.mfWeaponFireAngleAllowance = 0.5f;
    FocusedRavekTank* tank = MakeTank();
    CWaypoint* north = Waypoint(0.0f, 10.0f);
    CWaypoint* here = Waypoint(0.0f, 0.0f);
    CWaypoint* south = Waypoint(0.0f, -10.0f);
    Chain({north, here, south});
    tank->SetWanderNavigationMesh(Mesh({north, here, south}));
    QorvTest::CarAlien focus(Vector3(0.0f, 1.0f, 10.0f));
    B_TankFlee flee;
    flee.StartFor(*tank);
    flee.RunFor(*tank, nullptr, &focus);
    EXPECT_EQ(CGameOidAICar::kDesireIdle, tank->GetDriveDesire()) << "nothing to flee from";
    EXPECT_TRUE(tank->IsCharging()) << "shoots back";
    for (int run = 0; run < 3; ++run)
    {
        const Vector3 scary(0.0f, 0.0f, 5.0f);
        flee.RunFor(*tank, &scary, &focus);
        Advance(100);
    }
    EXPECT_EQ(CGameOidAICar::kDesireDrive, tank->GetDriveDesire());
    EXPECT_NEAR(Qorv::kPi, std::fabs(tank->GetRequestedYaw()), 0.05f) << "south, away from it";
    CGameObject::DestroyObject(tank);
}

// The block's rows read from a record; the flash colour held as 0..1 with the
// base colour and the times as the record has them.
TEST_F(BossTankTest, TheBlockReadsItsRowsAndHoldsTheFlashColourAsFractions)
{
    ASSERT_TRUE(QorvTest::StartObjectRecords());
    Qorv::Tools::SObjectRecord record{0x960000001ull, "CParamBlockAIRavekTank", "RavekParams", {}};
    record.List("CParamBlockAIRavekTank", Qorv::Tools::PropertyListBuilder()
                                              .Float("Charge Time", 1.5f)
                                              .Float("Charge Time Vs Gorbo", 3.0f)
                                              .Vector("Ravek Offset", 0.0f, 1.0f, -0.5f)
                                              .Color("Damage Color", 255, 120, 0, 255)
                                              .Float("Damage Color Sustain Time", 0.4f));
    auto* block = QorvTest::ReadObjectRecordAs<CParamBlockAIRavekTank>(record);
    ASSERT_NE(nullptr, block);
    EXPECT_FLOAT_EQ(1.5f, block->mfChargeTime);
    EXPECT_FLOAT_EQ(3.0f, block->mfChargeTimeVsGorbo);
    EXPECT_EQ(Vector3(0.0f, 1.0f, -0.5f), block->mRiderOffset);
    const SDamageColorParams& flash = block->mDamageColorParams;
    EXPECT_FLOAT_EQ(1.0f, flash.mFlashColor.r);
    EXPECT_FLOAT_EQ(120.0f / 255.0f, flash.mFlashColor.g);
    EXPECT_FLOAT_EQ(0.0f, flash.mFlashColor.b);
    EXPECT_FLOAT_EQ(0.3f, flash.mBaseColor.r);
    EXPECT_FLOAT_EQ(0.1f, flash.mfAttackTime);
    EXPECT_FLOAT_EQ(0.4f, flash.mfSustainTime);
    EXPECT_FLOAT_EQ(0.15f, flash.mfReleaseTime);
    EXPECT_EQ(nullptr, block->GetBlastStunAndDamage());
    CGameObject::PurgeDeadObjects();
    QorvTest::StopObjectRecords();
}

} // namespace
