// The ion mine: its charged throw (speed from the last charging update, the
// steepened direction), the next release detonating the bolt out, and the
// bolt itself: landing only on ground-like contacts, pulsing faster and
// faster after its delay and exploding by itself, and its guards for level
// data that cannot time pulses or a charge.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/core/math/Scalar.h"
#include "framework/effect/CEffect.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CPhysicsParams.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/weapons/CParamBlockWeaponIonMine.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/CProjectileIonBolt.h"
#include "game/weapons/projectiles/CProjectileManager.h"
#include "game/weapons/CWeaponIonMine.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

constexpr float kIonTick = 1.0f / 30.0f;

class IonMineTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        CGameTimer::Reset();
        CGameTimer::suGameTimerLowerOrderMilliseconds = 5000;
        CProjectileManager::Init();
        mArch.SetName("IonBolt");
        mArch.mfPulsingStartDelay = 1.0f;
        mArch.mfPulsingDuration = 2.0f;
        mArch.mfPulseFrequencyStart = 1.0f;
        mArch.mfPulseFrequencyEnd = 5.0f;
        mSphere.muShapeKind = CPhysicsParams::kShapeSphere;
        mSphere.mDimensions = Vector3(0.2f, 0.0f, 0.0f);
        mSphere.muMotionType = CPhysicsParams::kMotionDynamic;
        mSphere.mfMass = 1.0f;
        mFX.SetName("IonFX");
        mFX.mpPhysicsParams = &mSphere;
        mBlock.miMaxAmmo = 5;
        mBlock.maFireRows[0].mpProjectileArchetype = &mArch;
        mBlock.maFireRows[0].mpProjectileEffectsParams = &mFX;
        mBlock.mfMinVelocity = 10.0f;
        mBlock.mfMaxVelocity = 20.0f;
        mBlock.mfMaxChargeTime = 2.0f;
        mBlock.mapExplosion[0] = &mExplosion;
    }
    void TearDown() override
    {
        CProjectileManager::Shutdown();
        CGameObject::PurgeDeadObjects();
        CEffect::PurgeFireAndForgets();
        PhysicsObjectTest::TearDown();
        CGameTimer::Reset();
    }
    CProjectileIonBolt* Bolt()
    {
        auto* bolt = static_cast<CProjectileIonBolt*>(mArch.MakeObject());
        EXPECT_NE(nullptr, bolt);
        bolt->Initialize(Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), 100.0f, 10.0f, nullptr, &mFX);
        CGameObject::ManageObject(bolt);
        return bolt;
    }
    // A contact with the world whose normal towards the bolt has the vertical part y.
    static void Land(CProjectileIonBolt* bolt, float y)
    {
        Qorv::PhysicsKit::ContactPoint point;
        point.bodyA = bolt->GetBody().GetRigidBody()->GetKitBody();
        point.normalOnB = Qorv::PhysicsKit::Vec3{0.0f, y, std::sqrt(1.0f - y * y)};
        EXPECT_TRUE(bolt->OnContactAdded(point)) << "the bolt bounces off what it touches";
    }
    static bool Tick(CProjectileIonBolt* bolt, uint32_t ms = 33)
    {
        CGameTimer::suGameTimerLowerOrderMilliseconds += ms;
        return bolt->Update(kIonTick);
    }

    CProjectileIonBoltArchetype mArch;
    CPhysicsParams mSphere;
    CParamBlockProjectileFX mFX;
    CParamBlockStunAndDamage mExplosion;
    CParamBlockWeaponIonMine mBlock;
};

TEST_F(IonMineTest, AimsAreSteepenedUpwardAndRaisedDownward)
{
    struct SCase
    {
        float aimDegrees;
        float throwDegrees;
    };
    for (const SCase c : {SCase{0.0f, 11.31f}, SCase{30.0f, 53.57f}, SCase{-30.0f, -20.67f}})
    {
        const float e = c.aimDegrees * Qorv::kPi / 180.0f;
        Vector3 out;
        CWeaponIonMine::CalcThrowDirection(out, Vector3(0.0f, std::sin(e), std::cos(e)));
        EXPECT_NEAR(1.0f, std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z), 1e-5f);
        EXPECT_NEAR(c.throwDegrees, std::asin(out.y) * 180.0f / Qorv::kPi, 0.01f) << c.aimDegrees;
        EXPECT_NEAR(0.0f, out.x, 1e-5f) << "the yaw stays";
    }
}

// The throw takes the speed of the last charging update: none yet is 0; one
// update after the press is nearly "Min Velocity"; a press and release with no
// update between reuse the last. A release while a bolt is out detonates it.
TEST_F(IonMineTest, TheThrowUsesTheLastChargingSpeedAndTheNextReleaseDetonates)
{
    CWeaponIonMine mine;
    ASSERT_TRUE(mine.Initialize(nullptr, &mBlock, false));
    mine.TriggerPress();
    EXPECT_TRUE(mine.IsRequestingFaceTarget());
    mine.TriggerRelease();
    CProjectileIonBolt* first = mine.GetBolt();
    ASSERT_NE(nullptr, first);
    EXPECT_FLOAT_EQ(0.0f, first->GetSpeed()) << "no charging update yet";
    EXPECT_TRUE(first->IsZoneOnly());
    EXPECT_EQ(&mExplosion, first->GetStunAndDamage());
    EXPECT_EQ(4u, mine.GetAmmoCount());

    mine.TriggerPress();
    mine.Update(kIonTick, nullptr);
    EXPECT_FLOAT_EQ(0.0f, mine.GetChargePercentage()) << "no charge while a bolt is out";
    mine.TriggerRelease();
    EXPECT_TRUE(first->IsDead());
    EXPECT_EQ(nullptr, mine.GetBolt());
    EXPECT_EQ(4u, mine.GetAmmoCount()) << "a detonation costs nothing";

    mine.TriggerPress();
    mine.Update(kIonTick, nullptr);
    EXPECT_NEAR(kIonTick / 2.0f, mine.GetChargePercentage(), 1e-5f);
    mine.TriggerRelease();
    ASSERT_NE(nullptr, mine.GetBolt());
    EXPECT_NEAR(10.0f + 10.0f * kIonTick / 2.0f, mine.GetBolt()->GetSpeed(), 1e-4f);
    mine.TriggerPress();
    mine.TriggerRelease();
    mine.TriggerPress();
    mine.TriggerRelease();
    ASSERT_NE(nullptr, mine.GetBolt());
    EXPECT_NEAR(10.0f + 10.0f * kIonTick / 2.0f, mine.GetBolt()->GetSpeed(), 1e-4f) << "the last speed again";
    EXPECT_FALSE(mine.IsRequestingFaceTarget());
}

// A "Max Charge Time" of 0 or less charges fully at once instead of dividing by it.
TEST_F(IonMineTest, ANonPositiveChargeTimeChargesFullyAtOnce)
{
    for (float time : {0.0f, -1.0f})
    {
        mBlock.mfMaxChargeTime = time;
        CWeaponIonMine mine;
        ASSERT_TRUE(mine.Initialize(nullptr, &mBlock, false));
        mine.TriggerPress();
        mine.Update(kIonTick, nullptr);
        EXPECT_FLOAT_EQ(1.0f, mine.GetChargePercentage()) << time;
        EXPECT_FLOAT_EQ(20.0f, mine.GetProjectileSpeed()) << time;
        mine.TriggerCancel();
    }
}

// Only a contact more upright than 0.9 lands the bolt; a landed bolt pulses
// after its delay from the start frequency up towards the end one, then
// explodes by itself.
TEST_F(IonMineTest, ABoltLandsOnlyAboveNinetyAndPulsesFasterUntilItExplodes)
{
    CProjectileIonBolt* slope = Bolt();
    Land(slope, 0.9f);
    CProjectileIonBolt* ground = Bolt();
    Land(ground, 0.95f);
    EXPECT_FALSE(slope->IsLanded());
    EXPECT_TRUE(ground->IsLanded());
    EXPECT_FLOAT_EQ(0.0f, ground->GetSpeed()) << "resting, it cannot run out of range";

    float firstPeriod = 0.0f;
    bool ended = false;
    for (int tick = 0; tick < 200 && !ended; ++tick)
    {
        EXPECT_TRUE(Tick(slope, 0));
        ended = !Tick(ground);
        if (ground->IsPulsing() && firstPeriod == 0.0f)
            firstPeriod = ground->GetPulsePeriod();
        EXPECT_FALSE(slope->IsPulsing());
    }
    ASSERT_TRUE(ended) << "the bolt explodes by itself";
    EXPECT_FLOAT_EQ(1.0f, firstPeriod) << "the start frequency";
    EXPECT_NEAR(0.2f, ground->GetPulsePeriod(), 0.03f) << "near the end frequency";
    EXPECT_EQ(4u, ground->GetPulseCount()) << "at 1, 1.33, 1.6 and 1.83 s of the ramp";
    EXPECT_EQ(CSimpleProjectile::kDeathInvalidTarget, ground->GetDeath());
    EXPECT_FALSE(slope->IsPulseDelayRunning());
}

// A start frequency or a pulsing duration of 0 or less cannot time pulses:
// the bolt explodes when its delay ends, without a pulse.
TEST_F(IonMineTest, ABoltThatCannotTimePulsesExplodesWhenItsDelayEnds)
{
    struct SCase
    {
        float frequency;
        float duration;
    };
    for (const SCase c : {SCase{0.0f, 2.0f}, SCase{-1.0f, 2.0f}, SCase{1.0f, 0.0f}})
    {
        mArch.mfPulseFrequencyStart = c.frequency;
        mArch.mfPulsingDuration = c.duration;
        CProjectileIonBolt* bolt = Bolt();
        Land(bolt, 1.0f);
        EXPECT_TRUE(Tick(bolt, 999));
        EXPECT_TRUE(Tick(bolt, 1)) << "the delay ends";
        EXPECT_TRUE(bolt->IsDead());
        EXPECT_FALSE(Tick(bolt)) << c.frequency << " " << c.duration;
        EXPECT_EQ(0u, bolt->GetPulseCount());
    }
}

class IonMineBlockTest : public QorvTest::ObjectRecordTest
{};

TEST_F(IonMineBlockTest, ReadsItsLevelsAndLinksOnlyWithABoltArchetype)
{
    const CParamBlockWeaponIonMine defaults;
    EXPECT_FLOAT_EQ(10.0f, defaults.mfMinVelocity);
    EXPECT_FLOAT_EQ(0.0f, defaults.mfMaxVelocity);
    EXPECT_FLOAT_EQ(3.0f, defaults.mfMaxChargeTime);
    constexpr uint64_t kBoltId = 0x860000020ull;
    Qorv::Tools::SObjectRecord arch{kBoltId, "CProjectileIonBoltArchetype", "BoltArch", {}};
    ASSERT_TRUE(QorvTest::ReadObjectRecord(arch));
    const uint64_t ids[] = {0x860000021ull, 0x860000022ull};
    for (uint64_t id : ids)
    {
        Qorv::Tools::PropertyListBuilder own;
        own.Float("Max Velocity", 30.0f).Float("Launch Angle (PSP only)", 90.0f);
        if (id == ids[0])
            own.Instance("Projectile Archetype Ref", kBoltId);
        own.Int("Level 1 Max Ammo", 4).Int("Level 2 Max Ammo", 6);
        Qorv::Tools::SObjectRecord record{id, "CParamBlockWeaponIonMine", "IonParams", {}};
        record.List("CParamBlockWeapon", Qorv::Tools::PropertyListBuilder().Int("Max Ammo", 2));
        record.List("CParamBlockWeaponIonMine", own);
        auto* block = QorvTest::ReadObjectRecordAs<CParamBlockWeaponIonMine>(record);
        ASSERT_NE(nullptr, block);
        EXPECT_FLOAT_EQ(30.0f, block->mfMaxVelocity);
        EXPECT_NEAR(Qorv::kPi / 2.0f, block->mfLaunchAngle, 1e-5f) << "in radians once loaded";
        EXPECT_EQ(2u, block->GetMaxAmmo(0));
        EXPECT_EQ(4u, block->GetMaxAmmo(1));
        EXPECT_EQ(6u, block->GetMaxAmmo(2));
    }
    QorvTest::LogCapture log;
    QorvTest::LinkAndInitPlacedObjects();
    EXPECT_EQ(nullptr, Qorv::UidRegistry::Lookup(ids[1]));
    const std::vector<std::string> errors = log.Texts(Qorv::Log::kError);
    // The bolt archetype here has no explosion and fails its own link, taking the first block with it.
    EXPECT_LE(1, std::count(errors.begin(), errors.end(), "Weapons: an ion mine block has no ion bolt archetype"));
}

} // namespace
