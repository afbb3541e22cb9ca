// The saucer's death ray: its ray (what it hits, water, nothing), direct and
// area damage by kind of actor, energy with its delayed recharge, upgrades,
// the disabled saucer weapon, the tuning block's conversions and link, and
// the saucer building the ray from a death-ray block.
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/math/Scalar.h"
#include "engine/core/system/CallTrace.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/effect/CEffectFireBeam.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/physics/CPhysicsParams.h"
#include "game/actors/DamageTypes.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/CParamBlockUfo.h"
#include "game/vehicles/ufo/CParamBlockWeaponFireBeam.h"
#include "game/vehicles/ufo/CWeaponFireBeam.h"
#include "tests/framework/effect/EffectTestSupport.h"
#include "tests/game/weapons/BeamTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

using Qorv::Vector3;
using QorvTest::BeamBuilding;
using QorvTest::BeamProp;

// Every simulated update lasts this long, so a rate per second times this value is what one update
// deals: 20 per second gives a hit of 2.
constexpr float kFireBeamTick = 0.1f;

// Makes the two hooks public so that a test can call them directly on a block it filled by hand.
class FireBeamBlock : public CParamBlockWeaponFireBeam
{
public:
    using CParamBlockWeaponFireBeam::_onLink;
    using CParamBlockWeaponFireBeam::_onPostStuff;
};

// An effect archetype that cannot make its effect.
class BrokenEffectArchetype : public CEffectArchetype
{
public:
    // Returning null drives the path in which the weapon's set-up has to fail.
    CVisual* MakeVisual() const override { return nullptr; }
};

// Owns a saucer, a tuning block and the weapon built from both. The weapon is ready to fire when a
// test body starts; tests that alter the block afterwards see it through an upgrade, a later
// update or another Make().
class FireBeamTest : public QorvTest::BeamWorldTest
{
protected:
    void SetUp() override
    {
        BeamWorldTest::SetUp();
        // The saucer hangs at height 20 and aims straight down, so a range of 50 ends the
        // unobstructed ray at height -30.
        mBlock.maFireRows[1].mfRange = 50.0f;
        for (unsigned int level = 0; level < CParamBlockWeaponFireBeam::kLevels; ++level)
        {
            // The four rates all differ, so the amount of a hit tells whether it was direct or
            // area damage and which kind of actor it was worked out for. Every level starts alike,
            // which leaves a test to change just the level it is about.
            mBlock.mafBuildingDPS[level] = 10.0f;
            mBlock.mafPropDPS[level] = 20.0f;
            mBlock.mafBuildingAEDPS[level] = 30.0f;
            mBlock.mafPropAEDPS[level] = 40.0f;
            mBlock.mafMaxEnergy[level] = 10.0f;
            mBlock.mafRechargeDelay[level] = 1.5f;
            mBlock.mafRechargePerSec[level] = 2.0f;
        }
        // One unit per second costs 0.1 per update, so the full 10 units last far longer than the
        // bursts fired here.
        mBlock.mfUnitsPerSecondDischarge = 1.0f;
        mSaucer.SetPosition(Vector3(0.0f, 20.0f, 0.0f));
        ASSERT_TRUE(Make());
    }
    void TearDown() override
    {
        // The order matters: the weapon goes first because it may hold a ground fire made from
        // mGroundFire, then leftover effects are purged, and only then is the archetype freed. The
        // base world is taken down last.
        mpBeam.reset();
        CEffect::PurgeFireAndForgets();
        mGroundFire.reset();
        BeamWorldTest::TearDown();
    }
    bool Make()
    {
        // Replaces the former weapon. If Initialize refuses, the new weapon stays in mpBeam but is
        // neither switched to nor enabled, and the caller gets false.
        mpBeam.reset(new CWeaponFireBeam());
        if (!mpBeam->Initialize(&mSaucer, &mBlock, false))
            return false;
        mpBeam->SetAttackingAvatar(CPlayer::kAvatarModeUfo);
        mpBeam->SwitchTo(false);
        mpBeam->SetEnabled(true);
        return true;
    }
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // Position and aim are set before each Update so that the ray of that update starts at
            // the saucer and points straight down.
            mpBeam->UpdatePosition();
            mpBeam->SetAimDirection(Vector3(0.0f, -1.0f, 0.0f));
            mpBeam->Update(kFireBeamTick, nullptr);
        }
    }
    void Fire(int ticks = 1)
    {
        // The trigger is pressed and left held. A test that wants a fresh press must call
        // TriggerRelease() first; calling Fire() again without it is a press on a held trigger.
        mpBeam->TriggerPress();
        Tick(ticks);
    }
    static float Total(const std::vector<QorvTest::SActorHit>& hits)
    {
        float sum = 0.0f;
        for (const auto& hit : hits)
            sum += hit.amount;
        return sum;
    }

    // Members are destroyed in reverse order, so the weapon, declared last, goes before the block
    // and saucer whose addresses it was given.
    FireBeamBlock mBlock;
    CGameOidUfo mSaucer;
    std::unique_ptr<QorvTest::TestEffectArchetype> mGroundFire;
    std::unique_ptr<CWeaponFireBeam> mpBeam;
};

// ---- the ray ----

TEST_F(FireBeamTest, ARayThatHitsNothingDamagesNothingUnlessItCrossesWaterWhereTheAreaDamageLands)
{
    const struct
    {
        // The dry case has to come first, since the water added in the second pass is not taken
        // away again. Dry, the ray ends at 20 - 50 = -30 with no damage; with water at 0 it ends
        // there and the prop takes 40 * 0.1 = 4.
        bool water;
        float endY;
        float propAE;
    } cases[] = {{false, -30.0f, 0.0f}, {true, 0.0f, 40.0f * kFireBeamTick}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.water);
        if (c.water)
            Water(0.0f);
        BeamProp* atCrossing = Prop(Vector3(0.5f, 0.0f, 0.0f));
        BeamProp* atFullRange = Prop(Vector3(0.5f, -30.0f, 0.0f));
        BeamBuilding* building = Building(Vector3(1.0f, 0.0f, 1.0f));
        Fire();
        EXPECT_NEAR(c.endY, mpBeam->GetEndPoint().y, 1e-4f);
        EXPECT_NEAR(c.propAE, Total(atCrossing->mHits), 1e-5f);
        EXPECT_NEAR(c.water ? 30.0f * kFireBeamTick : 0.0f, Total(building->mHits), 1e-5f);
        // At full range with no hit the box is never asked for.
        EXPECT_TRUE(atFullRange->mHits.empty());
        // Without the release the second pass would press a trigger that is still held.
        mpBeam->TriggerRelease();
    }
}

TEST_F(FireBeamTest, WhatTheRayHitsTakesDirectDamageByItsKindAndTheBoxAroundTheEndTakesAreaDamageOnce)
{
    BeamProp* hit = Prop(Vector3(0.0f, 5.0f, 0.0f), true);
    BeamProp* near = Prop(Vector3(1.0f, 5.0f, 0.0f));
    BeamProp* far = Prop(Vector3(0.0f, -10.0f, 0.0f));
    BeamBuilding* building = Building(Vector3(0.0f, 6.0f, 1.5f));
    Fire();

    // The prop's centre is at 5 and the ray stops on its top, half a unit higher.
    EXPECT_NEAR(5.5f, mpBeam->GetEndPoint().y, 1e-3f);
    // Hit and in the box: both amounts, each once.
    ASSERT_EQ(2u, hit->mHits.size());
    // The direct hit is recorded before the area hit: 2, then 4.
    EXPECT_NEAR(20.0f * kFireBeamTick, hit->mHits[0].amount, 1e-5f);
    EXPECT_NEAR(40.0f * kFireBeamTick, hit->mHits[1].amount, 1e-5f);
    for (const auto& h : hit->mHits)
    {
        EXPECT_EQ(kDamageActionBeam, h.action);
        EXPECT_EQ(kDamageUfoBeam, h.type);
        EXPECT_EQ(-1, static_cast<int>(h.inflictor)); // the saucer belongs to no player here
    }
    ASSERT_EQ(1u, near->mHits.size());
    EXPECT_NEAR(40.0f * kFireBeamTick, near->mHits[0].amount, 1e-5f);
    ASSERT_EQ(1u, building->mHits.size());
    EXPECT_NEAR(30.0f * kFireBeamTick, building->mHits[0].amount, 1e-5f);
    // This prop lies straight below the end point but 15.5 units down, outside the box, and the
    // ray stopped before reaching it.
    EXPECT_TRUE(far->mHits.empty());
}

TEST_F(FireBeamTest, ABuildingHitTakesTheBuildingRateAndAnAvatarIsPassedNothing)
{
    BeamBuilding* building = Building(Vector3(0.0f, 5.0f, 0.0f), true);
    Fire();
    ASSERT_EQ(2u, building->mHits.size());
    EXPECT_NEAR(10.0f * kFireBeamTick, building->mHits[0].amount, 1e-5f);
    EXPECT_NEAR(30.0f * kFireBeamTick, building->mHits[1].amount, 1e-5f);
    mpBeam->TriggerRelease();

    // The building's body must go or it would still stop the ray in front of the avatar. The list
    // is emptied as well, because the loop further down releases whatever it still holds.
    for (auto& body : mapBodies)
        body->Release();
    mapBodies.clear();
    QorvTest::FakeActor avatar(CGameOid::kTagZeth, Vector3(0.0f, 5.0f, 0.0f));
    Body(&avatar, Vector3(0.0f, 5.0f, 0.0f));
    Fire();
    // The avatar is still told of the direct hit, but with an amount of zero, and it gets no area
    // hit.
    ASSERT_EQ(1u, avatar.mHits.size());
    EXPECT_EQ(0.0f, avatar.mHits[0].amount);
    EXPECT_EQ(kDamageUfoBeam, avatar.mHits[0].type);
    // The body was made for a local actor, so it is released before that actor goes out of scope.
    for (auto& body : mapBodies)
        body->Release();
    mapBodies.clear();
}

TEST_F(FireBeamTest, TheRayPassesTheSaucersOwnGroupAndRunsOnLayer11)
{
    CWeaponFireBeam other;
    // The second weapon is never initialised, yet its group already differs, so the group does not
    // come from the saucer or the block.
    EXPECT_NE(0u, mpBeam->GetSystemGroup());
    EXPECT_NE(mpBeam->GetSystemGroup(), other.GetSystemGroup());
    EXPECT_EQ(11u, CWeaponFireBeam::kCollisionLayer);
    // Idle, the tracer still finds the end point; nothing is damaged.
    BeamProp* hit = Prop(Vector3(0.0f, 5.0f, 0.0f), true);
    Tick();
    EXPECT_NEAR(5.5f, mpBeam->GetEndPoint().y, 1e-3f);
    EXPECT_TRUE(hit->mHits.empty());
    ASSERT_NE(nullptr, mpBeam->GetBeamRenderer());
    EXPECT_TRUE(mpBeam->GetBeamRenderer()->IsEnabled());
}

// ---- energy ----

TEST_F(FireBeamTest, EmptyEnergyEndsFiringAfterThatUpdatesBurnAndAHeldTriggerDoesNotFireAgain)
{
    mpBeam->SetEnergy(0.15f);
    BeamProp* hit = Prop(Vector3(0.0f, 5.0f, 0.0f), true);
    Fire(); // 0.05 left
    EXPECT_TRUE(mpBeam->IsWeaponFiring());
    Fire(); // empty: this update still burns
    EXPECT_FALSE(mpBeam->IsWeaponFiring());
    EXPECT_EQ(0.0f, mpBeam->GetEnergy());
    // Two updates burned, each with one direct and one area hit.
    EXPECT_EQ(4u, hit->mHits.size());
    Fire(3); // still held
    EXPECT_EQ(4u, hit->mHits.size());
    mpBeam->TriggerRelease();
    Fire(); // a new press with nothing left
    EXPECT_FALSE(mpBeam->IsWeaponFiring());
    EXPECT_EQ(4u, hit->mHits.size());
}

TEST_F(FireBeamTest, RechargeWaitsForTheCountdownToReachExactlyZero)
{
    mpBeam->SetEnergy(5.0f);
    Fire();
    mpBeam->TriggerRelease();
    // Read after the one burning update, so the gains below are measured from about 4.9.
    const float energy = mpBeam->GetEnergy();
    const struct
    {
        float dt;
        float countdown;
        // The delay starts at 1.5. One second leaves 0.5 and a quarter leaves 0.25. The next full
        // second overshoots, so the countdown stops at 0 and that whole step recharges: 1.0 * 2 =
        // 2, not just the 0.75 left over. Half a second more brings the total to 3.
        float gained;
    } steps[] = {{1.0f, 0.5f, 0.0f}, {0.25f, 0.25f, 0.0f}, {1.0f, 0.0f, 2.0f}, {0.5f, 0.0f, 3.0f}};
    for (const auto& step : steps)
    {
        mpBeam->PersistantUpdate(step.dt);
        EXPECT_FLOAT_EQ(step.countdown, mpBeam->GetRechargeDelayCountdown()) << step.dt;
        EXPECT_NEAR(energy + step.gained, mpBeam->GetEnergy(), 1e-5f) << step.dt;
    }
    // A hundred seconds would add 200 units, so the result shows the cap.
    mpBeam->PersistantUpdate(100.0f);
    EXPECT_EQ(10.0f, mpBeam->GetEnergy()); // the capacity
}

TEST_F(FireBeamTest, FiringHoldsTheDelayAndTheUnlimitedBonusStopsTheDrainAlone)
{
    CInventoryManager* inventory = CInventoryManager::Instance();
    inventory->SetUnlockState(CInventoryManager::kUnlockableUnlimitedAmmo, true);
    inventory->SetUnlockSelection(CInventoryManager::kUnlockableUnlimitedAmmo, true);
    // Stops the test if the bonus did not take hold; otherwise five updates would drain 0.5.
    ASSERT_TRUE(inventory->IsUnlockableSelected(CInventoryManager::kUnlockableUnlimitedAmmo));
    Fire(5);
    EXPECT_EQ(10.0f, mpBeam->GetEnergy());
    mpBeam->PersistantUpdate(1.0f); // firing: no countdown
    EXPECT_EQ(1.5f, mpBeam->GetRechargeDelayCountdown());
}

TEST_F(FireBeamTest, ADisabledWeaponStillFiringNeitherDrainsNorRechargesAndShowsNothing)
{
    Fire();
    const float energy = mpBeam->GetEnergy();
    // The trigger is not released, so the weapon remains in its firing state while disabled.
    mpBeam->SetEnabled(false);
    Tick(3);
    // Five seconds is well past the 1.5 second delay, so a running recharge would show in the
    // energy.
    mpBeam->PersistantUpdate(5.0f);
    EXPECT_TRUE(mpBeam->IsWeaponFiring());
    EXPECT_EQ(energy, mpBeam->GetEnergy());
    EXPECT_FALSE(mpBeam->GetBeamRenderer()->IsEnabled());
    EXPECT_FALSE(mpBeam->CanSwitchFrom());
}

TEST_F(FireBeamTest, ASetZeroUpgradeChangesTheCapacityWithoutRefillAndAZeroCapacityReadsFull)
{
    mBlock.mafMaxEnergy[1] = 20.0f;
    mBlock.mafMaxEnergy[2] = 0.0f;
    mpBeam->SetEnergy(5.0f);
    Qorv::CallTrace::Enable(true);
    CInventoryManager::Instance()->SetUpgradeLevel(CWeaponFireBeam::kUpgradeable, 0, 1);
    EXPECT_EQ(5.0f, mpBeam->GetEnergy());
    // The 5 units are kept and measured against the new capacity: 5 / 20.
    EXPECT_FLOAT_EQ(0.25f, mpBeam->GetChargePercentage());
    EXPECT_EQ(1, QorvTest::BeamTraceCount("CGameOidUfo::_doUpgradeNotification"));
    CInventoryManager::Instance()->SetUpgradeLevel(CWeaponFireBeam::kUpgradeable, 0, 2);
    // With a capacity of zero there is nothing to divide by, and the charge reads as full.
    EXPECT_EQ(1.0f, mpBeam->GetChargePercentage());
    Qorv::CallTrace::Enable(false);
}

TEST_F(FireBeamTest, ASetOneUpgradeRebuildsTheBeamAndItsGroundFireFromTheNewLevel)
{
    mGroundFire.reset(QorvTest::TestEffectArchetype::Make("GroundFire", 1.0f));
    mBlock.maLooks[1].mpGroundFireEffect = mGroundFire.get();
    // Level 0 names no ground fire effect, so there is none until the upgrade picks level 1.
    EXPECT_EQ(nullptr, mpBeam->GetGroundFire());
    CInventoryManager::Instance()->SetUpgradeLevel(CWeaponFireBeam::kUpgradeable, 1, 1);
    ASSERT_NE(nullptr, mpBeam->GetGroundFire());
    ASSERT_NE(nullptr, mpBeam->GetBeamRenderer());
    // The rebuilt beam has to be showing at once, without another SwitchTo or SetEnabled.
    EXPECT_TRUE(mpBeam->GetBeamRenderer()->IsEnabled());
    Fire();
    EXPECT_TRUE(mpBeam->GetGroundFire()->IsEnabled());
    EXPECT_TRUE(mpBeam->GetBeamRenderer()->IsEnabled());
}

TEST_F(FireBeamTest, ABlockOfAnotherKindOrAGroundFireThatCannotBeMadeRefusesTheWeapon)
{
    CParamBlockWeapon plain;
    CWeaponFireBeam beam;
    EXPECT_FALSE(beam.Initialize(&mSaucer, &plain, false));
    BrokenEffectArchetype broken;
    mBlock.maLooks[0].mpGroundFireEffect = &broken;
    QorvTest::LogCapture log;
    EXPECT_FALSE(Make());
    EXPECT_TRUE(QorvTest::BeamErrorLogged(log, "ground fire"));
    // The broken archetype is a local, while the block lives on until the fixture is destroyed, so
    // its address must not stay behind.
    mBlock.maLooks[0].mpGroundFireEffect = nullptr;
}

// ---- the reticule ----

TEST_F(FireBeamTest, TheReticuleSpinsAboutTheHeadingAtTheEndPointAndKeepsItsAngleWithinPi)
{
    mBlock.mfReticuleSpinVelocity = 3.0f; // radians per second
    mSaucer.SetYaw(0.0f);
    Tick(); // the first pose is unturned
    const Qorv::Matrix4& m = mpBeam->GetReticuleMatrix();
    EXPECT_NEAR(-1.0f, m.m[0], 1e-5f); // side = (-h.z, 0, h.x)
    EXPECT_NEAR(1.0f, m.m[5], 1e-5f);
    EXPECT_NEAR(1.0f, m.m[10], 1e-5f);
    EXPECT_NEAR(mpBeam->GetEndPoint().y, m.m[13], 1e-5f);
    // The matrix is built before the angle advances: the pose above is still unturned, while the
    // angle already stands at -3.0 * 0.1.
    EXPECT_NEAR(-0.3f, mpBeam->GetReticuleSpinAngle(), 1e-5f);
    Tick(10);
    EXPECT_GE(mpBeam->GetReticuleSpinAngle(), -Qorv::kPi);
    // Eleven updates turn it to -3.3, which is below -pi, so a full turn is added and it reads
    // about 2.98.
    EXPECT_NEAR(-3.3f + 2.0f * Qorv::kPi, mpBeam->GetReticuleSpinAngle(), 1e-4f);
    // Without a player the reticule keeps its size.
    EXPECT_EQ(1.0f, mpBeam->GetReticuleScale());
}

// ---- the tuning block ----

TEST_F(FireBeamTest, TheBlockConvertsItsAnglesAndScaleAndFailsItsLinkWithoutAnyOfItsSixTextures)
{
    FireBeamBlock block;
    block.mfMinDegAboveCam = 90.0f;
    block.mfReticuleSpinVelocity = 180.0f;
    block.mfReticuleScalingFactor = 2.0f;
    ASSERT_EQ(0u, block._onPostStuff());
    EXPECT_NEAR(Qorv::kPi / 2.0f, block.mfMinDegAboveCam, 1e-4f);
    EXPECT_NEAR(Qorv::kPi, block.mfReticuleSpinVelocity, 1e-4f);
    EXPECT_FLOAT_EQ(0.002f, block.mfReticuleScalingFactor);

    static Qorv::Raster* const kSome = reinterpret_cast<Qorv::Raster*>(&block); // never drawn
    // -1 leaves every texture in place. From 0 on, an even number drops the laser texture of level
    // missing / 2 and an odd one its fire beam texture; 3 drops the fire beam texture of level 1.
    for (int missing = -1; missing < 6; ++missing)
    {
        SCOPED_TRACE(missing);
        for (unsigned int level = 0; level < 3; ++level)
        {
            block.maLooks[level].mpLaserTexture = missing == static_cast<int>(2 * level) ? nullptr : kSome;
            block.maLooks[level].mpFireBeamTexture = missing == static_cast<int>(2 * level + 1) ? nullptr : kSome;
        }
        QorvTest::LogCapture log;
        EXPECT_EQ(missing < 0 ? 0u : static_cast<uint32_t>(-1), block._onLink());
        EXPECT_EQ(missing >= 0, QorvTest::BeamErrorLogged(log, "death ray block has no"));
    }
    for (auto& look : block.maLooks)
        look = CParamBlockWeaponFireBeam::SLook();
}

// ---- the saucer ----

TEST_F(FireBeamTest, TheSaucerMakesItsDeathRayAFireBeamOnlyForADeathRayBlock)
{
    CPhysicsParams body;
    CParamBlockWeapon plain;
    CParamBlockUfo ufoBlock;
    ufoBlock.mpPhysicsParams = &body;
    // Init() is handed no block, so this one has to be in the registry under its name beforehand.
    // It is taken out before the rename and added again after it.
    CObjectRegistry::spCurrentManager->RemoveObject(&ufoBlock);
    ufoBlock.SetName("UFOParams");
    ASSERT_TRUE(CObjectRegistry::spCurrentManager->AddObject(&ufoBlock));
    for (const bool deathRayBlock : {true, false})
    {
        SCOPED_TRACE(deathRayBlock);
        ufoBlock.mpDeathRayParams = deathRayBlock ? static_cast<CParamBlockWeapon*>(&mBlock) : &plain;
        CGameOidUfo saucer;
        ASSERT_EQ(0u, saucer.Init());
        CWeaponUfo* weapon = saucer.GetOwnWeapon(CGameOidUfo::kWeaponDeathRay);
        ASSERT_NE(nullptr, weapon);
        // A plain block still yields a weapon in the death ray slot, just not one of this class.
        EXPECT_EQ(deathRayBlock, weapon->GetAs(&CWeaponFireBeam::s_ClassInfo) != nullptr);
        EXPECT_EQ(weapon, saucer.GetWeaponUfoByType(CGameOidUfo::kWeaponDeathRay));
    }
    // The block is a local, so the registry must let go of it before the test returns.
    CObjectRegistry::spCurrentManager->RemoveObject(&ufoBlock);
}

} // namespace
