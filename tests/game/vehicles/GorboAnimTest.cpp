// The mech's animated body: walking, running and standing by speed, the idle
// ambients, the one-shot partials and their end, hit reactions, the
// knock-down's two phases, the chest twist and the footsteps.
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/Random.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/anim/AnimTree.h"
#include "engine/gfx/render/Transform.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/anim/CAnimStateMachine.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CParamBlockGorbo.h"
#include "tests/game/vehicles/GorboMechTest.h"

#include <gtest/gtest.h>

namespace {

// The bone number given to the mech's parameters. The tests turn it into a transform index with
// LookupTransformIndex and do not use it as an index itself.
constexpr int kAnimTestChestBone = 11;

// Replaces the base fixture's figure with one that has the named animations, so that tests can
// read from it what the mech chose to play. Timers follow the clock, which Advance moves and Tick
// does not, so a test decides separately when time passes and when the mech reacts.
class GorboAnimTest : public QorvTest::GorboMechTest
{
protected:
    void SetUp() override
    {
        GorboMechTest::SetUp();
        // Twelve body animations, then the two partials the test figure can overlay.
        CVisual::DestroyObject(mMech.mpAnimOb);
        // The mech looks animations up by these names, so they have to match exactly. A name left
        // out of the list is one the figure cannot play, which the hit reaction test depends on.
        mpFigureArchetype = QorvTest::MakeTestAnimArchetype(
            mModel.Get(), mAnims,
            {"idle", "walk", "run", "idleambient1", "idleambient2", "knockdown_front", "knockdown_front_loop",
             "knockdown_front_getup", "belch", "deactivated_idle", "heatbeamposeloop", "belch_upgraded",
             "grab_partial", "hitreaction_partial"});
        mMech.mpAnimOb = static_cast<CAnimObject*>(mpFigureArchetype->MakeVisual());
        mMech.mbDriven = true;
        // The speed tests lean on these rates: up to 4 the mech walks, and above it the run begins
        // to blend in.
        mParams.mfWalkRate = 4.0f;
        mParams.mfRunRate = 8.0f;
        mParams.mfKnockdownFrontAnimBlend = 0.1f;
        mParams.miBoneIdxChest = kAnimTestChestBone;
    }
    // Returned as a string, so that comparisons go by the text and not by the pointer.
    std::string Body() const { return mMech.mpAnimOb->GetCurAnimRefName(); }
    // The mech picks its animations first and the figure then advances by the same step, so that a
    // choice shows in the figure within the same tick.
    void Tick()
    {
        mMech.UpdateAnims(kTick, nullptr);
        mMech.mpAnimOb->EarlyUpdate(kTick);
    }
};

TEST_F(GorboAnimTest, TheSpeedChoosesWalkingRunningOrStandingWithTheWalkRateAndTwoTenthsWalking)
{
    struct SCase
    {
        float speed;
        const char* body; // null: the walk-run blend
        bool walking;
        bool running;
        bool blending;
    } const cases[] = {
        {4.0f, "walk", true, false, false},  // exactly "Walk Rate"
        {0.2f, "idle", false, false, false}, // exactly 0.2 stands
        {0.21f, "walk", true, false, false},
        {4.5f, nullptr, false, true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.speed);
        mMech.SetSpeed(c.speed);
        Tick();
        const CGameOidGorbo::SFlags& f = mMech.GetFlags();
        EXPECT_EQ(c.walking, f.mbWalking);
        EXPECT_EQ(c.running, f.mbRunning);
        EXPECT_EQ(c.blending, f.mbBlending);
        // During the blend two animations play at once, so the weight between them is checked in
        // place of a name.
        if (c.body)
            EXPECT_EQ(std::string(c.body), Body());
        else
            EXPECT_FLOAT_EQ(0.5f, mMech.mpAnimOb->GetAnimBlendWeight()) << "(4.5 - 4) x scale 1";
    }
    // While a hop's landing plays, a run above the walk rate is the run alone.
    mMech.SetSpeed(6.0f);
    // Without this timer, a speed of 6 would blend walk and run as 4.5 did above.
    mMech.GetHopLandingTimer().Start(CGameOidGorbo::kHopLandingMs);
    Tick();
    EXPECT_EQ(std::string("run"), Body());
    EXPECT_TRUE(mMech.GetFlags().mbRunning);
    EXPECT_FALSE(mMech.GetFlags().mbBlending);
}

TEST_F(GorboAnimTest, RunStepsAreIgnoredWhileWalkAndRunAreBlended)
{
    char left[] = "LEFT_RUNSTEP";
    char right[] = "RIGHT_STEP";
    // The flag is set by hand and no tick follows, as a tick would work it out again from the
    // speed.
    mMech.GetFlags().mbBlending = true;
    mMech.HandleAnimNotificationEvent(left);
    mMech.HandleAnimNotificationEvent(right);
    // Two events went in and one step came out. The argument tells the feet apart, 1 for right and
    // 0 for left, so the run step was the one dropped.
    EXPECT_EQ(1, Traced("CGameOidGorbo::_handleGorboStep"));
    EXPECT_EQ(1, LastArg("CGameOidGorbo::_handleGorboStep")) << "the walk step still counts";
    mMech.GetFlags().mbBlending = false;
    // The same event as before now gets through, so only the blend had held it back.
    mMech.HandleAnimNotificationEvent(left);
    EXPECT_EQ(0, LastArg("CGameOidGorbo::_handleGorboStep"));
}

TEST_F(GorboAnimTest, StandingPastTheDelayPlaysAnAmbientAndDrawsANewDelay)
{
    mParams.mfIdleAmbientDelay = 2.0f;
    mParams.mfIdleAmbientVariance = 1.0f;
    mMech.SetSpeed(0.0f);
    Tick();
    ASSERT_EQ(std::string("idle"), Body());
    Advance(2.0f); // past the first delay (0: the fixture's mech skips its initialisation)
    // The generator's state is read just before the tick that draws from it. Replaying from that
    // seed must repeat the draws in the same order: first the choice of ambient, then the new
    // delay.
    const uint32_t seed = mMech.GetAnimRandom().GetState();
    Tick();
    const std::string ambient = Body();
    Qorv::Random expected(seed);
    EXPECT_EQ(expected.urand(100) < 50 ? "idleambient1" : "idleambient2", ambient) << "an even draw";
    // The delay is 2 with a variance of 1 to either side, so it falls between 1 and 3 seconds.
    EXPECT_FLOAT_EQ(2.0f + (expected.frand(2.0f) - 1.0f), mMech.GetIdleAmbientDelay());
    EXPECT_EQ(1000u, mMech.GetIdleAmbientTimer().muDuration) << "the ambient's length";
    Advance(0.5f);
    Tick();
    EXPECT_EQ(ambient, Body()) << "the ambient plays out";
    // Carrying, or the heat beam, keeps the plain idle.
    mMech.GetFlags().mbHeatBeamActive = true;
    // Ten seconds is longer than any delay that can be drawn, so an ambient would be due if the
    // beam did not prevent it.
    Advance(10.0f);
    Tick();
    EXPECT_EQ(std::string("heatbeamposeloop"), Body()) << "standing with the beam";
    EXPECT_FALSE(mMech.GetFlags().mbIdleAnimPlaying);
}

TEST_F(GorboAnimTest, AGrabStartsItsPartialWithItsLengthAndBlendsItOutWhenTheGrabEnds)
{
    CGameOidGorbo::SFlags& f = mMech.GetFlags();
    // A grab needs all three flags. They are set directly here, without going through the attack
    // itself.
    f.mbAttackBusy = f.mbGrabObject = f.mbGrabbedProp = true;
    Tick();
    EXPECT_TRUE(f.mbGrabPartialPlaying);
    EXPECT_FLOAT_EQ(1.0f, mMech.mpAnimOb->GetSubAnimBlendWeight("grab_partial"));
    EXPECT_EQ(1000u, mMech.GetAttackAnimTimer().muDuration);
    EXPECT_FALSE(mMech.GetAttackAnimTimer().HasRunOut());
    // The clock has not moved since the start, so the partial ends because the flags are cleared
    // and not because its time is up.
    f.mbGrabObject = false;
    f.mbAttackBusy = false;
    Tick();
    EXPECT_FALSE(f.mbGrabPartialPlaying);
    EXPECT_FLOAT_EQ(0.0f, mMech.mpAnimOb->GetSubAnimBlendWeight("grab_partial"));
}

// A belch plays once, like every attack: when its attack ends, its time holds
// at the end while the idle blends in, so its notification cannot come round
// a second time in the blend.
TEST_F(GorboAnimTest, ABelchPlaysOnceAndHoldsItsEndWhileTheIdleBlendsIn)
{
    // Called by hand, because the fixture's mech skips its initialisation.
    mMech._initAnims();
    for (unsigned int level : {0u, 1u})
    {
        const char* belch = level ? "belch_upgraded" : "belch";
        SCOPED_TRACE(belch);
        // Level 0 selects the plain belch and level 1 the upgraded one, which is an animation of
        // its own.
        CInventoryManager::Instance()->SetUpgradeLevel(CInventoryManager::kUpgradeableSpew, 0, level, false);
        CGameOidGorbo::SFlags& f = mMech.GetFlags();
        f.mbAttackBusy = f.mbBelchActive = true;
        Tick();
        ASSERT_EQ(std::string(belch), Body());
        ASSERT_EQ(1000u, mMech.GetAttackAnimTimer().muDuration);
        // The attack runs until its timer does.
        for (Advance(kTick); !mMech.GetAttackAnimTimer().HasRunOut(); Advance(kTick))
            Tick();
        f.mbAttackBusy = f.mbBelchActive = false; // as the attack's end clears them
        for (int i = 0; i < 12; ++i)
        {
            Advance(kTick);
            Tick();
            // A looping animation would wrap to a small fraction here, and would pass its
            // notification again on the way.
            EXPECT_FLOAT_EQ(1.0f, mMech.mpAnimOb->GetAnimTimePercentage(belch)) << "tick " << i << " of the blend";
        }
        EXPECT_NE(std::string(belch), Body()) << "the mech stands again";
    }
}

// A request made during an attack is kept and not dropped: it is answered on the first tick after
// the busy flag clears.
TEST_F(GorboAnimTest, AHitReactionWaitsForTheAttackAndFallsBackWithoutTheCarryingOne)
{
    CGameOidGorbo::SFlags& f = mMech.GetFlags();
    f.mbHitReactionRequested = true;
    f.mbAttackBusy = true;
    mMech.GetAttackAnimTimer().Start(5000);
    Tick();
    EXPECT_FALSE(f.mbHitReactionPlaying) << "not over an attack";
    // The attack timer still has its 5 seconds to run, so it is the flag that lets the reaction
    // start.
    f.mbAttackBusy = false;
    f.mbCarrying = true; // the figure has no "hitreactioncarry_partial"
    Tick();
    EXPECT_TRUE(f.mbHitReactionPlaying);
    EXPECT_FALSE(f.mbHitReactionRequested);
    EXPECT_FLOAT_EQ(1.0f, mMech.mpAnimOb->GetSubAnimBlendWeight("hitreaction_partial"));
    // One second is the length of the partial, after which it ends by itself.
    Advance(1.0f);
    Tick();
    EXPECT_FALSE(f.mbHitReactionPlaying);
    EXPECT_FLOAT_EQ(0.0f, mMech.mpAnimOb->GetSubAnimBlendWeight("hitreaction_partial"));
}

// HandleMeleeLogic moves the knock-down from phase to phase, and the next Tick picks the animation
// for the phase it finds. The logic therefore has to run before the tick both times.
TEST_F(GorboAnimTest, AKnockDownLiesForItsTimeThenGetsUpForTheGetupsLength)
{
    CGameOidGorbo::SFlags& f = mMech.GetFlags();
    mParams.mfKnockdownTime = 2.0f;
    mMech.KnockDown(Qorv::Vector3(0.0f, 0.0f, 1.0f)); // pushed along its heading
    ASSERT_FLOAT_EQ(3.0f, mMech.GetKnockdownTime()) << "with the one-second get-up";
    mMech.HandleMeleeLogic(kTick);
    ASSERT_TRUE(f.mbKnockedDown);
    ASSERT_EQ(1, mMech.GetMeleePhase());
    Tick();
    EXPECT_EQ(std::string("knockdown_front"), Body()) << "from the front";
    // The timer counts milliseconds: 2 seconds of lying and 1 of getting up make 3000.
    EXPECT_EQ(3000u, mMech.GetAttackAnimTimer().muDuration);
    EXPECT_FALSE(f.mbIdleAnimPlaying);
    Advance(mMech.GetKnockdownTime());
    mMech.HandleMeleeLogic(kTick);
    ASSERT_EQ(2, mMech.GetMeleePhase());
    Tick();
    EXPECT_EQ(std::string("knockdown_front_getup"), Body());
    EXPECT_EQ(1000u, mMech.GetAttackAnimTimer().muDuration);
}

TEST_F(GorboAnimTest, TheChestTurnsAboutItsXAxisByTheTorsosYawFromTheLegs)
{
    Qorv::AnimTree* tree = mMech.mpAnimOb->GetStateMachine()->GetTree();
    ASSERT_NE(nullptr, tree);
    Qorv::TransformHierarchy* skeleton = tree->GetHierarchy();
    ASSERT_NE(nullptr, skeleton);
    const int chest = skeleton->LookupTransformIndex(kAnimTestChestBone);
    ASSERT_LE(0, chest);
    Qorv::Transform* bone = skeleton->GetTransform(static_cast<unsigned>(chest));
    Qorv::Matrix4 start;
    // The start matrix has a translation in it, so rotation times start differs from start times
    // rotation, and the comparison also fixes the order of the product.
    Qorv::MatrixTranslate(start, 0.0f, 2.0f, 0.0f);
    bone->SetLocalMatrix(&start);
    mMech.SetHeadingYaw(0.6f); // the torso stays at 0
    // Called directly, without posing the tree, so that nothing but the callback changes the
    // chest. The twist is 0 - 0.6 = -0.6.
    CGameOidGorbo::PreComposeCB(tree, &mMech);
    const float twist = mMech.GetTorsoYaw() - mMech.GetHeadingYaw();
    Qorv::Matrix4 rotation;
    Qorv::MatrixRotateX(rotation, twist);
    const Qorv::Matrix4 expected = Qorv::MatrixProduct(rotation, start);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(expected(r, c), (*bone->GetLocalMatrix())(r, c), 1e-5f) << r << ", " << c;
    CGameOidGorbo::PreComposeCB(tree, nullptr); // no mech: nothing
}

// The heat beam's head turn takes the chest twist's place while it burns; once
// it goes off, the driven mech's chest twists again without a new activation.
TEST_F(GorboAnimTest, TheChestTwistsAgainOnceTheHeatBeamGoesOff)
{
    Qorv::AnimTree* tree = mMech.mpAnimOb->GetStateMachine()->GetTree();
    ASSERT_NE(nullptr, tree);
    Qorv::TransformHierarchy* skeleton = tree->GetHierarchy();
    ASSERT_NE(nullptr, skeleton);
    const int chest = skeleton->LookupTransformIndex(kAnimTestChestBone);
    ASSERT_LE(0, chest);
    Qorv::Transform* bone = skeleton->GetTransform(static_cast<unsigned>(chest));
    Qorv::Matrix4 start;
    Qorv::MatrixTranslate(start, 0.0f, 2.0f, 0.0f);
    // The chest after a pose with the heading at the given yaw (the torso stays at 0).
    auto posedChest = [&](float headingYaw) {
        // The callback multiplies its twist into the local matrix, so each pose has to start from
        // the same one for the two results to be comparable.
        bone->SetLocalMatrix(&start);
        mMech.SetHeadingYaw(headingYaw);
        tree->Pose();
        return *bone->GetLocalMatrix();
    };
    mMech.mpAnimOb->SetPreComposeCallback(CGameOidGorbo::PreComposeCB, &mMech); // as the activation does
    // The upgrade is unlocked before its attack mode is asked for, and the mode has to be accepted
    // before the beam can start.
    Unlock(CInventoryManager::kUpgradeableHeatBeamEyes);
    ASSERT_TRUE(mMech._setGorboAttackMode(CGameOidGorbo::kAttackHeatBeam));
    mMech._doHeatBeamAction();
    // Holding the button through one update lights the beam, and letting go before the next puts
    // it out. The twist is then tested in the state that a real beam leaves behind.
    mMech.Hold(ProtoControls::ACTION_GORBO_ATTACK_HELD);
    mMech._updateHeatBeam(kTick);
    ASSERT_TRUE(mMech.GetFlags().mbHeatBeamActive);
    mMech.Hold(ProtoControls::ACTION_GORBO_ATTACK_HELD, false);
    mMech._updateHeatBeam(kTick);
    ASSERT_FALSE(mMech.GetFlags().mbHeatBeamActive);

    // With heading and torso both at 0 there is no twist, so this pose is the baseline. It
    // includes whatever posing itself does to the chest, which leaves the rotation as the only
    // difference from the second pose.
    const Qorv::Matrix4 straight = posedChest(0.0f);
    const Qorv::Matrix4 twisted = posedChest(0.6f);
    Qorv::Matrix4 rotation;
    Qorv::MatrixRotateX(rotation, mMech.GetTorsoYaw() - 0.6f);
    const Qorv::Matrix4 expected = Qorv::MatrixProduct(rotation, straight);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(expected(r, c), twisted(r, c), 1e-5f) << r << ", " << c;
    // The callback carries a pointer to the mech, so it is removed before the fixture is taken
    // down.
    mMech.mpAnimOb->SetPreComposeCallback(nullptr, nullptr);
}

} // namespace
