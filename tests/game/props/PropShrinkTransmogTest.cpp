// Props changed rather than moved: shrunk by the ray in three eased steps,
// kept tiny and faded out, or crushed through their transmogrify stages.
#include <cmath>
#include <memory>
#include <string>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/core/system/CallTrace.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/motion/MotionManager.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CMeshArchetype.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/props/CParamBlockTransmog.h"
#include "game/props/CPropArchetype.h"
#include "game/props/PropManager.h"
#include "game/weapons/CWeaponShrinkRay.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/support/DiscScratch.h"

#include <gtest/gtest.h>

namespace {

// The same tick in seconds and in milliseconds: Step hands the float to the updates and adds the
// integer to the game timer. Change both together, since the tick counts in the shrink test are
// worked out from 0.05 s.
constexpr float kChangeTick = 0.05f;
constexpr uint32_t kChangeTickMs = 50;

// Fixture with one tuning block, one archetype and one shrink ray for the props a test makes. The
// blocks are handed on by pointer, so a test edits mBlock before it calls Make, and destroys its
// props before TearDown releases the visual.
class PropChangeTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        CGameTimer::Reset();
        CGameTimer::suGameTimerLowerOrderMilliseconds = 100000;
        PropManager::Init();
        mBox.muShapeKind = CPhysicsParams::kShapeBox;
        // Half of the 2.0 height equals the offset below, so the full-size box spans y 0 to 2. The
        // shrink test builds on this when it expects the bottom to stay at 0.
        mBox.mDimensions = Qorv::Vector3(1.0f, 2.0f, 1.0f);
        mBox.mOffset = Qorv::Vector3(0.0f, 1.0f, 0.0f); // an offset shape, standing on the origin
        mBox.muMotionType = CPhysicsParams::kMotionDynamic;
        mBlock.mpPhysicsParams = &mBox;
        mBlock.mfTorsoHeight = 3.0f;
        mBlock.mfCollideRadius = 1.0f;
        mBlock.muFlagsA = 0;
        mBlock.muFlagsB = CParamBlockProp::kShadowOffAlways;
        // saSlots and sScratch are static, so entries from an earlier test would still be in them.
        // Both are set before the archetype is constructed and PostStuff runs.
        for (auto& slot : CAnimObjectArchetype::saSlots)
            slot = CAnimObjectArchetype::SSlot{};
        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        CMeshArchetype::sScratch.mapLodAssets[0] = mModel.Get();
        mAnim.reset(new CAnimObjectArchetype());
        mAnim->PostStuff();
        mArchetype.mpVisualArchetype = mAnim.get();
        mArchetype.mpParamBlock = &mBlock;
        // In ticks of 0.05 s these make 2 ticks to speed up and 2 to slow down per step, 10 of
        // pause and 40 of shrunken life.
        mRayBlock.mfAccelTimePerShrinkStage = 0.1f;
        mRayBlock.mfDecelTimePerShrinkStage = 0.1f;
        mRayBlock.mfPauseTimePerShrinkStage = 0.5f;
        mRayBlock.mfShrunkenLifespan = 2.0f;
        // A fatal failure here leaves SetUp at once. GoogleTest then skips the test body but still
        // runs TearDown, which therefore has to work without the two lines below having run.
        ASSERT_TRUE(mRay.Initialize(nullptr, &mRayBlock, false));
        CWeaponShrinkRay::SetFirstLocalPlayerRay(&mRay);
        Qorv::CallTrace::Enable(true);
    }
    void TearDown() override
    {
        Qorv::CallTrace::Enable(false);
        // The registered pointer leads to mRay, a member of this fixture, so it has to be cleared
        // before the fixture goes away.
        CWeaponShrinkRay::SetFirstLocalPlayerRay(nullptr);
        // Dead props are purged while the prop manager and the visual archetype still exist; mAnim
        // is released after both.
        CGameObject::PurgeDeadObjects();
        PropManager::Shutdown();
        mAnim.reset();
        PhysicsObjectTest::TearDown();
        CGameTimer::Reset();
    }
    // Returns an enabled prop with a visual. The block and the archetype go in before Init, which
    // returns 0 on success. The caller ends the raw pointer with CGameObject::DestroyObject. The
    // check is an EXPECT because GoogleTest's fatal ASSERT macros cannot be used in a function
    // that returns a value.
    CGameOidProp* Make()
    {
        auto* prop = new CGameOidProp();
        prop->SetPropParameterBlock(&mBlock);
        prop->SetArchetype(mArchetype);
        EXPECT_EQ(0u, prop->Init());
        prop->Enable();
        return prop;
    }
    // The clock moves first, so the prop's own update and the manager's phases both run at the new
    // time.
    static void Step(CGameOidProp* prop)
    {
        CGameTimer::suGameTimerLowerOrderMilliseconds += kChangeTickMs;
        prop->PreCollideUpdate(kChangeTick);
        PropManager::Update(kChangeTick);
    }
    // Counts over the whole script-call record, not since the last check, so expected numbers add
    // up in the course of a test.
    static int Calls(const char* name)
    {
        int count = 0;
        for (const auto& call : QorvTest::ScriptCalls())
            count += call.name == name ? 1 : 0;
        return count;
    }
    // Cumulative like Calls. The std::string makes this a comparison of text rather than of
    // pointers.
    static int Traced(const char* step)
    {
        int count = 0;
        for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
            count += std::string(Qorv::CallTrace::Step(i)) == step ? 1 : 0;
        return count;
    }

    CPhysicsParams mBox;
    CParamBlockProp mBlock;
    CPropArchetype mArchetype;
    std::unique_ptr<CAnimObjectArchetype> mAnim;
    CParamBlockWeaponShrinkRay mRayBlock;
    CWeaponShrinkRay mRay;
};

// Three eased steps to 0.83, 0.66 and 0.5, each after a 0.5 s pause, then
// "Shrunken Lifespan" at half size, then the fade.
TEST_F(PropChangeTest, AShrinkTakesThreeStepsWithPausesThenFadesAfterTheLifespan)
{
    CGameOidProp* prop = Make();
    ASSERT_TRUE(prop->CanShrink());
    prop->Shrink(kInflictorPlayer1);
    EXPECT_TRUE(prop->IsShrunk());
    EXPECT_FALSE(prop->IsDead()) << "shrinking is no death";
    EXPECT_EQ(kDamageShrinkRay, prop->GetLastDamageType());
    EXPECT_EQ(kInflictorPlayer1, prop->GetThrower());
    // The script hears of a death as soon as the shrink begins, although IsDead stays false.
    EXPECT_EQ(1, Calls("GBL_OnPropDeath"));
    EXPECT_TRUE(PropManager::IsPhaseEnabled(PropManager::kPhaseShrinking, prop->GetPropManagerSlot()));

    // Each step moves for 0.2 s (accel + decel), then waits 0.5 s.
    const float ratios[] = {0.83f, 0.66f, 0.5f};
    int ticks = 0;
    int reached[3] = {};
    for (int step = 0; step < 3; ++step)
    {
        // The step number moves on when a step reaches its size, so the factor read after the loop
        // is that step's final one. The limit of 200 ticks turns a shrink that never advances into
        // a failure instead of an endless loop.
        while (prop->GetShrinkStep() == step && ticks < 200)
        {
            Step(prop);
            ++ticks;
        }
        reached[step] = ticks;
        EXPECT_FLOAT_EQ(ratios[step], prop->GetShrinkFactor()) << step;
    }
    // The first step has no pause before it: 0.2 s is 4 ticks. Each later one adds 10 ticks of
    // pause and 4 of easing, giving 18 and 32, with one tick of leeway.
    EXPECT_NEAR(4, reached[0], 1);
    EXPECT_NEAR(4 + 14, reached[1], 1) << "a 0.5 s pause, then 0.2 s of easing";
    EXPECT_NEAR(4 + 28, reached[2], 1);
    EXPECT_TRUE(prop->GetStatusB() & CGameOidProp::kStatusBShrunk);
    EXPECT_FALSE(prop->GetStatusB() & CGameOidProp::kStatusBShrinking);
    // The radius goes from 1 to 0.5 and so loses 0.5; the torso height drops by twice that, from 3
    // to 2.
    EXPECT_FLOAT_EQ(0.5f, prop->GetISectRadius());
    EXPECT_FLOAT_EQ(2.0f, prop->GetTorsoHeight()) << "twice the radius's loss off the torso";

    // The box keeps its bottom: a box 2 high at half size sits 0.5 lower than its own offset.
    const auto* shape = prop->GetPhysicsBody()->GetRigidBody()->GetShape();
    EXPECT_EQ(Qorv::Vector3(0.0f, 0.5f, 0.0f), CollisionShapes::GetOffset(shape));
    Qorv::Vector3 low;
    Qorv::Vector3 high;
    // The bounds include the offset: a centre at 0.5 with a half height of 0.5 spans y 0 to 1, and
    // the half width of 0.5 becomes 0.25.
    CollisionShapes::GetLocalBounds(shape, low, high);
    EXPECT_NEAR(0.0f, low.y, 1e-5f);
    EXPECT_NEAR(1.0f, high.y, 1e-5f);
    EXPECT_NEAR(0.25f, high.x, 1e-5f);

    // 39 ticks are 1.95 s since the last step ended; the 40th completes the 2 s and starts the
    // fade.
    for (int i = 0; i < 39; ++i)
        Step(prop);
    EXPECT_NE(CGameOidProp::kStateFadeOut, prop->GetState()) << "still within the 2 s lifespan";
    Step(prop);
    EXPECT_EQ(CGameOidProp::kStateFadeOut, prop->GetState());
    EXPECT_EQ(-1, prop->GetShrinkStep()) << "the record is gone";
    EXPECT_FALSE(PropManager::IsPhaseEnabled(PropManager::kPhaseShrinking, prop->GetPropManagerSlot()));
    EXPECT_EQ(1, Traced("MPReferee::ReportGameOidDying")) << "a player shrank it";
    CGameObject::DestroyObject(prop);
}

// Without a visual there is nothing to shrink; dying while shrinking goes
// straight to the fade.
TEST_F(PropChangeTest, AShrinkStopsWithoutAVisualAndADeathMidwayFadesAtOnce)
{
    // Built by hand rather than with Make, because Make always sets an archetype with a visual.
    CGameOidProp* bare = new CGameOidProp();
    bare->SetPropParameterBlock(&mBlock);
    ASSERT_EQ(0u, bare->Init());
    bare->Enable();
    bare->Shrink(kInflictorNone);
    // Shrink itself is accepted; it is gone, with its phase switched off, after the first tick.
    Step(bare);
    EXPECT_EQ(-1, bare->GetShrinkStep());
    EXPECT_FALSE(PropManager::IsPhaseEnabled(PropManager::kPhaseShrinking, bare->GetPropManagerSlot()));

    CGameOidProp* prop = Make();
    prop->Shrink(kInflictorNone);
    Step(prop);
    // One tick into a first step of about four, so no step has finished. The death still marks the
    // prop as shrunk and ends the shrinking phase.
    prop->Kill();
    EXPECT_EQ(CGameOidProp::kStateFadeOut, prop->GetState());
    EXPECT_TRUE(prop->GetStatusB() & CGameOidProp::kStatusBShrunk);
    EXPECT_FALSE(PropManager::IsPhaseEnabled(PropManager::kPhaseShrinking, prop->GetPropManagerSlot()));
    CGameObject::DestroyObject(bare);
    CGameObject::DestroyObject(prop);
}

// Health 100, stages at 0.8 and 0.4: hits of 30 and 30 reach only stage 0
// (0.4 is not below 0.4), one more point reaches stage 1. Empty slots are
// skipped, one stage per hit, and a stage may swap the body and move the prop.
TEST_F(PropChangeTest, TransmogrifyHitsCrushThePropThroughItsStagesStrictlyBelowTheRatios)
{
    CPhysicsParams small;
    small.muShapeKind = CPhysicsParams::kShapeBox;
    small.mDimensions = Qorv::Vector3(0.5f, 0.5f, 0.5f);
    small.muMotionType = CPhysicsParams::kMotionDynamic;
    CParamBlockTransmog first;
    first.mfCrushRatio = 0.8f;
    first.mModelScale = Qorv::Vector3(1.0f, 0.5f, 1.0f);
    CParamBlockTransmog second;
    second.mfCrushRatio = 0.4f;
    second.mpPhysicsParams = &small;
    second.mModelOffset = Qorv::Vector3(0.0f, 0.0f, 2.0f);
    second.mbSetPropInoperable = true;
    mBlock.mfMaxTransmogrifyHealth = 100.0f;
    // Slots 1 and 2 stay empty, so the stage index is expected to go from 0 straight to 3. The
    // index is the slot number, not a count of stages passed.
    mBlock.mapTransmogrifyParams[0] = &first;
    mBlock.mapTransmogrifyParams[3] = &second;

    CGameOidProp* prop = Make();
    // Without InitPKTransmogrify first, a transmogrify hit takes nothing off and enters no stage;
    // -1 stands for no stage yet.
    prop->TakeDamage(30.0f, kDamageActionTransmogrify, kDamageZapper, Qorv::Vector3(), kInflictorPlayer1);
    EXPECT_EQ(100.0f, prop->GetTransmogrifyHealth()) << "the beam is off";
    EXPECT_EQ(-1, prop->GetTransmogrifyIndex());

    prop->InitPKTransmogrify();
    EXPECT_TRUE(prop->IsTransmogrifyRunning());
    // Health and slot expected after each hit. The last one asks for more than is left: 39 - 50
    // stops at 0, and the prop stays at slot 3.
    const struct
    {
        float hit;
        float health;
        int stage;
    } hits[] = {{30.0f, 70.0f, 0}, {30.0f, 40.0f, 0}, {1.0f, 39.0f, 3}, {50.0f, 0.0f, 3}};
    for (const auto& h : hits)
    {
        SCOPED_TRACE(h.health);
        prop->TakeDamage(h.hit, kDamageActionTransmogrify, kDamageZapper, Qorv::Vector3(), kInflictorPlayer1);
        EXPECT_EQ(h.health, prop->GetTransmogrifyHealth());
        EXPECT_EQ(h.stage, prop->GetTransmogrifyIndex());
        if (h.stage == 0)
        {
            EXPECT_EQ(0, Calls("GBL_OnPropDeath")) << "stage 0 keeps the prop operable";
        }
        if (h.hit == 1.0f)
        {
            EXPECT_EQ(kDamageMindBullets, prop->GetLastDamageType()) << "the inoperable stage's report";
        }
    }
    // The four hits in the loop add up to 111 points, more than the prop's whole health of 100, so
    // any leak into normal damage would show here.
    EXPECT_EQ(100.0f, prop->GetHealth()) << "transmogrify damage leaves the health";
    EXPECT_FALSE(prop->IsDead());
    EXPECT_EQ(1, Calls("GBL_OnPropDeath")) << "the inoperable stage reports once";
    Qorv::Vector3 pos;
    prop->GetProvidedPos(pos);
    // Two hits landed at slot 3, yet the prop has moved by 2 and not by 4: the offset is applied
    // on entering the stage, not on each hit.
    EXPECT_NEAR(2.0f, pos.z, 1e-4f) << "moved by the stage's offset";
    const auto* shape = prop->GetPhysicsBody()->GetRigidBody()->GetShape();
    // mDimensions holds full edge lengths, so the 0.5 box has half extents of 0.25.
    EXPECT_EQ(Qorv::Vector3(0.25f, 0.25f, 0.25f), CollisionShapes::GetBoxHalfExtents(shape)) << "the stage's body";

    prop->DeinitPKTransmogrify();
    EXPECT_FALSE(prop->IsTransmogrifyRunning());
    EXPECT_TRUE(PropManager::IsPhaseEnabled(PropManager::kPhaseTransmogDespawn, prop->GetPropManagerSlot()))
        << "a reported prop counts down to its despawn once the beam lets go";
    // Taking hold again cancels the countdown that letting go has started.
    prop->InitPKTransmogrify();
    EXPECT_FALSE(PropManager::IsPhaseEnabled(PropManager::kPhaseTransmogDespawn, prop->GetPropManagerSlot()));
    CGameObject::DestroyObject(prop);
    // The stages are locals of this test, while mBlock lives on through TearDown, so the pointers
    // are cleared before they dangle.
    mBlock.mapTransmogrifyParams[0] = nullptr;
    mBlock.mapTransmogrifyParams[3] = nullptr;
}

// Completing kills the prop with the final explosion only; dying at a stage
// opens that stage's interrupt zone instead of the prop's explosion.
TEST_F(PropChangeTest, CompletingATransmogrifyKillsWithTheFinalExplosionAndAStageDeathOpensItsZone)
{
    CParamBlockStunAndDamage finalZone;
    CParamBlockStunAndDamage interrupt;
    CParamBlockTransmog stage;
    stage.mfCrushRatio = 0.9f;
    stage.mpDeathInterruptDamageZone = &interrupt;
    mBlock.mfMaxTransmogrifyHealth = 100.0f;
    mBlock.mpFinalTransmogExplosion = &finalZone;
    mBlock.mapTransmogrifyParams[0] = &stage;
    // The block also asks for an explosion on death, yet the zone count below rises by one per
    // prop.
    mBlock.muFlagsA |= CParamBlockProp::kExplodesOnDeath;

    CGameOidProp* crushed = Make();
    crushed->InitPKTransmogrify();
    // 100 - 20 leaves 80, below the stage's 0.9 ratio of 90, so both props of this test stand at
    // slot 0 when they die.
    crushed->TakeDamage(20.0f, kDamageActionTransmogrify, kDamageZapper, Qorv::Vector3(), kInflictorPlayer1);
    // Completing drains the remaining 80 at once, lets go of the beam and records its own
    // inflictor as thrower in place of the one who hit before.
    crushed->PKTransmogrify(kInflictorPlayer2);
    EXPECT_TRUE(crushed->IsDead());
    EXPECT_EQ(0.0f, crushed->GetTransmogrifyHealth());
    EXPECT_EQ(kInflictorPlayer2, crushed->GetThrower());
    EXPECT_FALSE(crushed->IsTransmogrifyRunning());
    EXPECT_EQ(1, Traced("StunZoneManager::AddStunZone"));

    CGameOidProp* interrupted = Make();
    interrupted->InitPKTransmogrify();
    interrupted->TakeDamage(20.0f, kDamageActionTransmogrify, kDamageZapper, Qorv::Vector3(), kInflictorPlayer1);
    ASSERT_EQ(0, interrupted->GetTransmogrifyIndex());
    interrupted->Kill();
    EXPECT_TRUE(interrupted->IsDead());
    // The trace still holds the first prop's zone, so 2 means one new zone for this death.
    EXPECT_EQ(2, Traced("StunZoneManager::AddStunZone")) << "the stage's zone alone";
    CGameObject::DestroyObject(crushed);
    CGameObject::DestroyObject(interrupted);
    mBlock.mapTransmogrifyParams[0] = nullptr;
    mBlock.mpFinalTransmogExplosion = nullptr;
}

// While the beam holds the prop it shows the block's initial surrounding
// effect and plays the world's looping sound, one of each however often the
// beam takes hold; letting go ends both.
TEST_F(PropChangeTest, TheBeamShowsTheSurroundingEffectAndLoopsTheWorldsSoundWhileItHolds)
{
    // The effect rides on the prop through a motion controller, as in the game.
    const bool managerWasRunning = MotionManager::IsInitialized();
    // The phase count is saved because this test replaces a manager that may already be running;
    // the last lines start it again with the same number.
    const unsigned int phases = MotionManager::GetNumPhases();
    MotionManager::Init(1);
    DiscScratch disc;
    SoundManager::SetForcedQuiet(false);
    ASSERT_EQ(0, QorvTest::StartSoundWithTestBank(disc));
    std::unique_ptr<CSoundSingleArchetype> hum(
        QorvTest::MakeSingleArchetype("Hum", SoundManager::kCategorySFX, CSoundArchetype::kSoundTypeLooping, 1));
    // The prop class keeps this pointer in static state while hum belongs to the test, so it is
    // set back to null before hum is destroyed.
    CGameOidProp::SetTransmogrifyLoopingSound(hum.get());
    mBlock.mpInitSurroundingEffect = MakeMeshArchetype();

    CGameOidProp* prop = Make();
    prop->InitPKTransmogrify();
    CVisual* effect = prop->GetTransmogrifyEffect();
    CSound* sound = prop->GetTransmogrifySound();
    EXPECT_NE(nullptr, effect);
    EXPECT_NE(nullptr, sound);
    // A second hold without letting go must return the same two objects. The single release below
    // then ends both, so holds are not counted.
    prop->InitPKTransmogrify();
    EXPECT_EQ(effect, prop->GetTransmogrifyEffect());
    EXPECT_EQ(sound, prop->GetTransmogrifySound());
    prop->DeinitPKTransmogrify();
    EXPECT_EQ(nullptr, prop->GetTransmogrifyEffect());
    EXPECT_EQ(nullptr, prop->GetTransmogrifySound());
    // The prop goes first, while the sound system and the motion manager that served its effect
    // are still up.
    CGameObject::DestroyObject(prop);

    CGameOidProp::SetTransmogrifyLoopingSound(nullptr);
    mBlock.mpInitSurroundingEffect = nullptr;
    SoundManager::Init(0);
    SoundManager::Reset(true);
    CSoundArchetype::sShared = {};
    MotionManager::Shutdown();
    if (managerWasRunning)
        MotionManager::Init(phases);
}

TEST_F(PropChangeTest, PendingTransmogrifyDamageBelowAHundredthCountsAsNone)
{
    // In float, 1 - 0.99 comes out just under 0.01 and becomes 0, while 0.5 stays as it is.
    // Removing more than is pending, 1 - 1.5, also gives 0 and never a negative amount.
    const struct
    {
        float removed;
        float left;
    } cases[] = {{0.99f, 0.0f}, {0.5f, 0.5f}, {1.5f, 0.0f}};
    for (const auto& c : cases)
    {
        // The pending amount needs no block, archetype or Init, so a bare prop on the stack will
        // do.
        CGameOidProp prop;
        prop.AddPendingTransmogrifyDamage(1.0f);
        prop.RemovePendingTransmogrifyDamage(c.removed);
        EXPECT_EQ(c.left, prop.GetPendingTransmogrifyDamage()) << c.removed;
    }
}

} // namespace
