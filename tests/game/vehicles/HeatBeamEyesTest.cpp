// The heat beam eyes: where the two eyes sit, the ray without a water stop,
// damage by what was hit (none around plain geometry), the levels read at
// each use (a level above 1 reads 1), the player-mech flag that alone
// listens for upgrades, a ground fire that cannot be made, the tuning
// block's link, and the mech and the rock star that own one.
#include <cmath>
#include <memory>
#include <vector>

#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/effect/CEffectFireBeam.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/physics/CPhysicsParams.h"
#include "game/bosses/CGameOidAIRockstar.h"
#include "game/actors/DamageTypes.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CParamBlockGorbo.h"
#include "game/vehicles/mech/CParamBlockWeaponHeatBeamEyes.h"
#include "game/vehicles/mech/CWeaponHeatBeamEyes.h"
#include "engine/gfx/anim/Animation.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tests/game/weapons/BeamTestSupport.h"

namespace {

using Qorv::Vector3;
using QorvTest::BeamBuilding;
using QorvTest::BeamProp;

// The expected amounts below are a rate per second times this step: 10 gives 1.0 a tick, the
// building rate 2 gives 0.2 and the area rate 5 gives 0.5.
constexpr float kHeatBeamTick = 0.1f;

// The using-declaration makes _onLink callable from a test, so the link check can run on a block
// filled in by hand, with no stream loaded.
class HeatBeamBlock : public CParamBlockWeaponHeatBeamEyes
{
public:
    using CParamBlockWeaponHeatBeamEyes::_onLink;
};

class HeatBeamGorboBlock : public CParamBlockGorbo
{
public:
    using CParamBlockGorbo::_onLink;
};

// Stands in for a ground fire effect whose visual cannot be created; set in a look of the block,
// it makes the weapon's Initialize fail.
class NoGroundFire : public CEffectArchetype
{
public:
    CVisual* MakeVisual() const override { return nullptr; }
};

// Holds one weapon on a mech 20 m up, with a tuning block whose level 1 rates are ten times those
// of level 0, so a wrong level shows at once in the amounts.
class HeatBeamEyesTest : public QorvTest::BeamWorldTest
{
protected:
    void SetUp() override
    {
        BeamWorldTest::SetUp();
        mBlock.maFireRows[0].mfRange = 50.0f;
        mBlock.maFireRows[2].mfRange = 5.0f; // never read: the base row's range serves every avatar
        mBlock.mfEyeSeparation = 0.5f;
        mBlock.mafDPS[0] = 10.0f;
        mBlock.mafDPS[1] = 100.0f;
        mBlock.mafBuildingDPS[0] = 2.0f;
        mBlock.mafBuildingDPS[1] = 20.0f;
        mBlock.mafAEDPS[0] = 5.0f;
        mBlock.mafAEDPS[1] = 50.0f;
        mMech.SetPosition(Vector3(0.0f, 20.0f, 0.0f));
        ASSERT_TRUE(Make());
    }
    void TearDown() override
    {
        // The weapon goes before the base fixture takes its world down, and before mBlock and
        // mMech, which it was initialized with.
        mpEyes.reset();
        BeamWorldTest::TearDown();
    }
    // Replaces the weapon. The old one is destroyed before Initialize runs on the new one, so an
    // upgrade callback of the old one is gone by then. On failure it returns early, with the
    // failed weapon still in mpEyes and neither avatar nor switch set.
    bool Make()
    {
        mpEyes.reset(new CWeaponHeatBeamEyes());
        if (!mpEyes->Initialize(&mMech, &mBlock, false))
            return false;
        mpEyes->SetAttackingAvatar(CPlayer::kAvatarModeGorbo);
        mpEyes->SwitchTo(false);
        return true;
    }
    // One update in the order position, aim, Update, so that the ray of this tick starts from the
    // mech's current place and uses the given aim. The default aim is straight down, from y 20.
    void Tick(const Vector3& aim = Vector3(0.0f, -1.0f, 0.0f))
    {
        mpEyes->UpdatePosition();
        mpEyes->SetAimDirection(aim);
        mpEyes->Update(kHeatBeamTick, nullptr);
    }
    // Presses and runs a single tick, aimed straight down. The trigger stays held afterwards; a
    // test that wants it let go calls TriggerRelease itself.
    void Fire()
    {
        mpEyes->TriggerPress();
        Tick();
    }

    HeatBeamBlock mBlock;
    CGameOidGorbo mMech;
    std::unique_ptr<CWeaponHeatBeamEyes> mpEyes;
};

TEST_F(HeatBeamEyesTest, TheEyesSitSidewaysOfTheAimsHeadingByTheSeparation)
{
    const struct
    {
        Vector3 aim;
        // h is the aim's horizontal heading. For (0.6, -0.5, 0.8) it is (0.6, 0, 0.8), already of
        // length 1, so the offset is (0.8, 0, -0.6) x 0.5 = (0.4, 0, -0.3). The downward part of
        // the aim does not move the eyes.
        Vector3 offset; // (h.z, 0, -h.x) x 0.5
    } cases[] = {{Vector3(0.0f, 0.0f, 1.0f), Vector3(0.5f, 0.0f, 0.0f)},
                 {Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -0.5f)},
                 {Vector3(0.6f, -0.5f, 0.8f), Vector3(0.4f, 0.0f, -0.3f)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.aim.x);
        Tick(c.aim);
        const Vector3 at = mpEyes->GetPos();
        for (int eye = 0; eye < 2; ++eye)
        {
            // Eye 0 sits at plus the offset and eye 1 at minus it, so the eyes are twice the
            // separation value apart: 1 m for 0.5.
            const float sign = eye == 0 ? 1.0f : -1.0f;
            EXPECT_NEAR(at.x + sign * c.offset.x, mpEyes->GetEye(eye).x, 1e-5f);
            EXPECT_NEAR(at.y, mpEyes->GetEye(eye).y, 1e-5f);
            EXPECT_NEAR(at.z + sign * c.offset.z, mpEyes->GetEye(eye).z, 1e-5f);
        }
    }
}

// Held, both eyes draw their beams; let go with no aim point, neither draws, whichever way the head points.
TEST_F(HeatBeamEyesTest, TheBeamsAreDrawnWhileTheTriggerIsHeldAndNotOnceItIsLetGo)
{
    // An eye without a beam renderer counts as not drawn, so the checks hold whether or not the
    // beams have been made yet.
    const auto drawn = [&](int eye) {
        const CEffectFireBeam* beam = mpEyes->GetBeamRenderer(eye);
        return beam && beam->IsEnabled();
    };
    Tick(Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(drawn(0) || drawn(1)) << "switched to but never fired";
    Fire();
    EXPECT_TRUE(drawn(0) && drawn(1));
    mpEyes->TriggerRelease();
    Tick(Vector3(0.0f, 0.6f, 0.8f));
    EXPECT_FALSE(drawn(0) || drawn(1)) << "let go";
    Fire();
    EXPECT_TRUE(drawn(0) && drawn(1)) << "held again";
}

// Idle, each eye draws a thin laser to the point the player aims at, up to
// the beam's reach; an update given no aim point draws nothing.
TEST_F(HeatBeamEyesTest, IdleTheEyesDrawThinLasersToTheAimPointAndNothingWithoutOne)
{
    // Checks both eyes: each laser starts at its own eye but ends at the one shared point. The
    // ASSERT inside leaves only this lambda, so the rest of the test still runs after it fails.
    const auto expectLasersTo = [&](const Vector3& end) {
        for (int eye = 0; eye < 2; ++eye)
        {
            const CEffectFireBeam* beam = mpEyes->GetBeamRenderer(eye);
            ASSERT_TRUE(beam && beam->IsEnabled()) << eye;
            EXPECT_FALSE(beam->IsDrawingFireBeam()) << eye;
            EXPECT_NEAR(mpEyes->GetEye(eye).x, beam->GetStart().x, 1e-4f);
            EXPECT_NEAR(mpEyes->GetEye(eye).z, beam->GetStart().z, 1e-4f);
            EXPECT_NEAR(end.x, beam->GetEnd().x, 1e-3f) << eye;
            EXPECT_NEAR(end.y, beam->GetEnd().y, 1e-3f) << eye;
            EXPECT_NEAR(end.z, beam->GetEnd().z, 1e-3f) << eye;
        }
    };
    // The head rests looking ahead; the player points down and to the side, in reach.
    const Vector3 aimed(6.0f, 12.0f, 10.0f);
    // The point is about 14.1 m from the mech (6, -8, 10 away), within the 50 m range. The aim
    // given to Tick points elsewhere, which shows that the idle lasers follow the point and not
    // the head.
    mpEyes->SetAimPoint(aimed);
    Tick(Vector3(0.0f, 0.0f, 1.0f));
    expectLasersTo(aimed);
    // A point past the reach: the lasers stop at the reach, towards it.
    mpEyes->SetAimPoint(Vector3(0.0f, 20.0f, 200.0f));
    Tick(Vector3(0.0f, 0.0f, 1.0f));
    // The point is 180 m or more past the range's end at z 50 less nothing in height: the
    // direction is straight along z, so the end is 0 + 50.
    expectLasersTo(Vector3(0.0f, 20.0f, 50.0f));
    // No aim this update: nothing, however the head points.
    Tick(Vector3(0.0f, 0.0f, 1.0f));
    // An aim point serves a single update: it was set before the last Tick and not again, so this
    // one has none to draw to.
    EXPECT_FALSE(mpEyes->GetBeamRenderer(0)->IsEnabled() || mpEyes->GetBeamRenderer(1)->IsEnabled());
    // Held, the fire beams follow the head whatever was aimed at.
    mpEyes->SetAimPoint(aimed);
    Fire();
    EXPECT_TRUE(mpEyes->GetBeamRenderer(0)->IsDrawingFireBeam());
    // Fire aims straight down from x 0, so an end at x 0 and not at the aimed 6 shows that the
    // point was ignored.
    EXPECT_NEAR(0.0f, mpEyes->GetEndPoint().x, 1e-4f);
}

TEST_F(HeatBeamEyesTest, WaterDoesNotStopTheRayAndAMissDoesNoAreaDamage)
{
    Water(0.0f);
    // Half a metre from where the ray crosses the water. Were the ray to stop there, or a miss to
    // do area damage at the surface, this prop would be the one to record a hit.
    BeamProp* atWater = Prop(Vector3(0.5f, 0.0f, 0.0f));
    Fire();
    EXPECT_NEAR(-30.0f, mpEyes->GetEndPoint().y, 1e-4f); // the base row's 50 m
    EXPECT_TRUE(atWater->mHits.empty());
}

TEST_F(HeatBeamEyesTest, WhatIsHitTakesItsRateAndOnlyAnOwnedBodyBringsAreaDamageToPropsAlone)
{
    enum EHit
    {
        kGround,
        kAvatar,
        kBuilding,
        kProp,
    };
    // Direct damage uses the building rate for a building and the plain rate for the avatar and
    // the prop; the area rate is the same for all three. Ground has neither.
    const struct
    {
        EHit hit;
        float direct;
        float area; // to the prop beside the end point
    } cases[] = {{kGround, 0.0f, 0.0f},
                 {kAvatar, 10.0f * kHeatBeamTick, 5.0f * kHeatBeamTick},
                 {kBuilding, 2.0f * kHeatBeamTick, 5.0f * kHeatBeamTick},
                 {kProp, 10.0f * kHeatBeamTick, 5.0f * kHeatBeamTick}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hit);
        QorvTest::BeamGround ground;
        QorvTest::FakeActor avatar(CGameOid::kTagZeth, Vector3(0.0f, 5.0f, 0.0f));
        const Vector3 at(0.0f, 5.0f, 0.0f);
        std::vector<QorvTest::SActorHit>* direct = nullptr;
        if (c.hit == kGround)
            Body(&ground, at);
        else if (c.hit == kAvatar)
            Body(&avatar, at), direct = &avatar.mHits;
        else if (c.hit == kBuilding)
            direct = &Building(at, true)->mHits;
        else
            direct = &Prop(at, true)->mHits;
        // A prop and a building stand 1 m to either side of the target, so one shot shows that
        // area damage reaches the prop and passes the building by.
        BeamProp* beside = Prop(Vector3(1.0f, 5.0f, 0.0f));
        BeamBuilding* nearBuilding = Building(Vector3(-1.0f, 5.0f, 0.0f));
        Fire();
        // The ray comes down from y 20 and meets the body centred at y 5 on its top face, half a
        // metre higher.
        EXPECT_NEAR(5.5f, mpEyes->GetEndPoint().y, 1e-3f);
        if (direct)
        {
            // Only the first hit is compared, as the direct one; ASSERT keeps front() from being
            // called on an empty list.
            ASSERT_FALSE(direct->empty());
            EXPECT_NEAR(c.direct, direct->front().amount, 1e-5f);
            EXPECT_EQ(kDamageGorboHeatBeamEyes, direct->front().type);
            EXPECT_EQ(kDamageActionBeam, direct->front().action);
        }
        // Summed over the list, so an untouched prop gives 0, as the ground case expects.
        float area = 0.0f;
        for (const auto& h : beside->mHits)
            area += h.amount;
        EXPECT_NEAR(c.area, area, 1e-5f);
        EXPECT_TRUE(nearBuilding->mHits.empty());
        mpEyes->TriggerRelease();
        // The bodies must go before the next pass, whose ray would otherwise meet them, and before
        // this pass's ground and avatar leave scope.
        for (CGameRigidBody* body : mapBodies)
            body->Release();
        mapBodies.clear();
    }
}

TEST_F(HeatBeamEyesTest, DamageFollowsTheCurrentLevelAndALevelAboveOneReadsLevelOne)
{
    BeamProp* hit = Prop(Vector3(0.0f, 5.0f, 0.0f), true);
    mBlock.mafAERadius[0] = mBlock.mafAERadius[1] = 0.0f; // direct damage alone
    const struct
    {
        unsigned int level;
        float amount;
    } cases[] = {{0, 10.0f * kHeatBeamTick}, {1, 100.0f * kHeatBeamTick}, {2, 100.0f * kHeatBeamTick}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.level);
        // The level changes on the same weapon, with no new Initialize, so the amounts 1, 10 and
        // 10 show that the rate is looked up when the beam burns.
        CInventoryManager::Instance()->SetUpgradeLevel(CWeaponHeatBeamEyes::kUpgradeable, 0, c.level);
        hit->mHits.clear();
        Fire();
        // The list is cleared on each pass and a single tick gives exactly one hit, since the zero
        // radius leaves out area damage.
        ASSERT_EQ(1u, hit->mHits.size());
        EXPECT_NEAR(c.amount, hit->mHits[0].amount, 1e-5f);
    }
}

TEST_F(HeatBeamEyesTest, OnlyAWeaponOfThePlayerMechsBlockListensForUpgrades)
{
    CInventoryManager* inventory = CInventoryManager::Instance();
    EXPECT_FALSE(inventory->HasUpgradeCallback(CWeaponHeatBeamEyes::kUpgradeable));
    mBlock.SetPlayerMech(true);
    // The weapon of SetUp was initialized with the flag off, so a new one has to be made for the
    // flag to count.
    ASSERT_TRUE(Make());
    EXPECT_EQ(mpEyes.get(), inventory->GetUpgradeCallbackUser(CWeaponHeatBeamEyes::kUpgradeable));
    // Tracing has to be on before the level changes, since the next check counts the mech's
    // notification in the trace.
    Qorv::CallTrace::Enable(true);
    inventory->SetUpgradeLevel(CWeaponHeatBeamEyes::kUpgradeable, 0, 1);
    EXPECT_EQ(1, QorvTest::BeamTraceCount("CGameOidGorbo::_doUpgradeNotification"));
    EXPECT_TRUE(mpEyes->GetBeamRenderer(0)->IsEnabled());
    Qorv::CallTrace::Enable(false);
    mpEyes.reset();
    // Destroying the weapon removes its callback, so the inventory is not left with a pointer to
    // it.
    EXPECT_FALSE(inventory->HasUpgradeCallback(CWeaponHeatBeamEyes::kUpgradeable));
    mBlock.SetPlayerMech(false);
}

TEST_F(HeatBeamEyesTest, AGroundFireThatCannotBeMadeOrABlockOfAnotherKindFailsTheSetUp)
{
    NoGroundFire broken;
    mBlock.maLooks[0].mpGroundFireEffect = &broken;
    QorvTest::LogCapture log;
    EXPECT_FALSE(Make());
    EXPECT_TRUE(QorvTest::BeamErrorLogged(log, "ground fire"));
    // The block outlives the local effect, so the pointer is cleared before that effect leaves
    // scope.
    mBlock.maLooks[0].mpGroundFireEffect = nullptr;
    CParamBlockWeapon plain;
    CWeaponHeatBeamEyes eyes;
    EXPECT_FALSE(eyes.Initialize(&mMech, &plain, false));
}

TEST_F(HeatBeamEyesTest, TheBlockFailsItsLinkWithoutAnyOfItsFourTexturesAndTheMechsBlockFlagsIt)
{
    HeatBeamBlock block;
    static Qorv::Raster* const kSome = reinterpret_cast<Qorv::Raster*>(&block); // never drawn
    // Each value leaves out one texture: 0 and 1 are the laser and fire beam of level 0, 2 and 3
    // those of level 1. At -1 nothing is missing and the link must succeed.
    for (int missing = -1; missing < 4; ++missing)
    {
        SCOPED_TRACE(missing);
        for (unsigned int level = 0; level < 2; ++level)
        {
            block.maLooks[level].mpLaserTexture = missing == static_cast<int>(2 * level) ? nullptr : kSome;
            block.maLooks[level].mpFireBeamTexture = missing == static_cast<int>(2 * level + 1) ? nullptr : kSome;
        }
        QorvTest::LogCapture log;
        EXPECT_EQ(missing < 0 ? 0u : static_cast<uint32_t>(-1), block._onLink());
        EXPECT_EQ(missing >= 0, QorvTest::BeamErrorLogged(log, "heat beam block has no"));
    }
    // Linking the beam's block does not flag it. That is done by the mech's block, and only when
    // its own link succeeds, as the two calls below show.
    EXPECT_FALSE(block.IsPlayerMech());
    HeatBeamGorboBlock mech;
    mech.mpHeatBeamParams = &block;
    EXPECT_EQ(static_cast<uint32_t>(-1), mech._onLink()) << "no physics block";
    EXPECT_FALSE(block.IsPlayerMech());
    CPhysicsParams body;
    mech.mpPhysicsParamBlock = &body;
    EXPECT_EQ(0u, mech._onLink());
    EXPECT_TRUE(block.IsPlayerMech());
    // Clears the made-up texture pointers before the block is destroyed.
    for (auto& look : block.maLooks)
        look = CParamBlockWeaponHeatBeamEyes::SLook();
}

TEST_F(HeatBeamEyesTest, TheMechMakesItsBeamFromItsTuningAndHoldsItUnfiredWhileParked)
{
    HeatBeamGorboBlock mechBlock;
    mechBlock.mpHeatBeamParams = &mBlock;
    // Taken out, renamed and put back, so that the registry holds the block under its new name;
    // the figure below goes the same way. Init is given neither, so both must be registered first.
    CObjectRegistry::spCurrentManager->RemoveObject(&mechBlock);
    mechBlock.SetName("GorboParams");
    ASSERT_TRUE(CObjectRegistry::spCurrentManager->AddObject(&mechBlock));
    QorvTest::TestModel model;
    std::vector<std::unique_ptr<Qorv::Animation>> anims;
    std::unique_ptr<CAnimObjectArchetype> figure =
        QorvTest::MakeTestAnimArchetype(model.Get(), anims, {"initial_idle"});
    CObjectRegistry::spCurrentManager->RemoveObject(figure.get());
    figure->SetName("GorboArch");
    ASSERT_TRUE(CObjectRegistry::spCurrentManager->AddObject(figure.get()));
    {
        // The inner scope destroys the mech while its figure and block are still registered and
        // alive.
        CGameOidGorbo mech;
        mech.SetPosition(Vector3(0.0f, 2.0f, 0.0f));
        ASSERT_EQ(0u, mech.Init());
        ASSERT_NE(nullptr, mech.GetHeatBeam());
        mech.PreCollideUpdate(kHeatBeamTick); // undriven: it does not burn
        EXPECT_FALSE(mech.GetHeatBeam()->IsWeaponFiring());
    }
    CObjectRegistry::spCurrentManager->RemoveObject(figure.get());
    CObjectRegistry::spCurrentManager->RemoveObject(&mechBlock);
    mpEyes.reset(); // the rock star next: a boss's block, unflagged
    CGameOidAIRockstar rockstar;
    ASSERT_TRUE(rockstar.InitHeatBeam(&mBlock));
    ASSERT_NE(nullptr, rockstar.GetHeatBeam());
    EXPECT_FALSE(CInventoryManager::Instance()->HasUpgradeCallback(CWeaponHeatBeamEyes::kUpgradeable));
    CParamBlockWeapon plain;
    // A refused block also drops the beam made just before, so the rock star ends with none.
    EXPECT_FALSE(rockstar.InitHeatBeam(&plain));
    EXPECT_EQ(nullptr, rockstar.GetHeatBeam());
}

} // namespace
