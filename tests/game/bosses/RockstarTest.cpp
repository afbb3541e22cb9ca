// The rock star: its block's rows and radians, its archetype's class-wide
// table (every rock-star archetype plays the last loaded), the guitar moves
// through take-out and put-away, the regeneration and damage in it, the bash
// and the mega bash that breaks the guitar, the solo's shock wave, the gaze
// and its beam, and the decisions of B_RockstarAttack.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/Random.h"
#include "engine/gfx/anim/AnimTree.h"
#include "engine/gfx/render/Transform.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "framework/anim/CAdditiveAnimList.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimStateMachine.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CGameObject.h"
#include "game/actors/DamageTypes.h"
#include "game/ai/CAnimObjectAIArchetype.h"
#include "game/bosses/CAnimObjectRockstarArchetype.h"
#include "game/bosses/CGameOidAIRockstar.h"
#include "game/bosses/CParamBlockAIRockstar.h"
#include "game/bosses/behaviors/B_RockstarAttack.h"
#include "game/bosses/behaviors/CParamBlockBehavior_Rockstar.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/props/StunZoneManager.h"
#include "game/vehicles/mech/CParamBlockWeaponHeatBeamEyes.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/game/ai/AIHumanFixture.h"
#include "tests/game/bosses/OpenStunZones.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;
using RS = CGameOidAIRockstar;

// The step of one tick. A state that lasts 1 second takes about 30 of them.
constexpr float kRockTick = 1.0f / 30.0f;

// Gives the tests a way to hurt the rock star through its own damage handling, which can end a
// state; ModifyHealth is used where just the health should change.
class ProbeRockstar : public CGameOidAIRockstar
{
public:
    // A plain standard hit at the rock star's own position, with no inflictor, so that the amount
    // alone varies between tests.
    void Hurt(float amount)
    {
        _takeDamage(amount, kDamageActionPlain, kDamageStandard, mPosition, kInflictorNone);
    }
};

class ProbeRockstarBlock : public CParamBlockAIRockstar
{
public:
    using CParamBlockAIRockstar::_onPostStuff;
};

class ProbeBattleBlock : public CParamBlockBehavior_Rockstar
{
public:
    using CParamBlockBehavior_Rockstar::_onPostStuff;
};

// Makes the step that builds the archetype's animation list callable, so archetypes can be loaded
// without a stream record.
class ProbeRockArch : public CAnimObjectRockstarArchetype
{
public:
    using CAnimObjectRockstarArchetype::_onPostStuff;
};

// Holds the blocks, zones and figure that a rock star points to, and saves the class-wide state
// that the tests change. Tests adjust mStar first and then call Place, because Init reads the
// block.
class RockstarTest : public QorvTest::AIHumanFixture<>
{
protected:
    void SetUp() override
    {
        AIHumanFixture::SetUp();
        // The game clock is class-wide, so it is set to one fixed time here and Tick moves it on;
        // no test depends on where an earlier one left it.
        CGameTimer::suGameTimerLowerOrderMilliseconds = 900000;
        StunZoneManager::ResetStunZones();
        // The names of the animation events are class-wide pointers. Both are saved here and put
        // back in TearDown, since Place points the bash one at a member of this fixture.
        mpSavedBash = RS::smaeId_BASH;
        mpSavedMelee = CGameOidHumanoidBoss::smaeId_MELEE;
        // With these numbers a full regeneration gives 1 s * 6 + 20 = 26 health, out of a maximum
        // of 100.
        mBlock.mfMaxHealth = 100.0f;
        mStar.mfRegenTime = 1.0f;
        mStar.mfSpecialRegenRate = 6.0f;
        mStar.mfSpecialHealAmount = 20.0f;
        mStar.mfGuitarAttackTime = 0.5f;
        mStar.mfEyeHeight = 2.0f;
        mStar.mfHBMaxYawRate = 1.0f;
        mStar.mfHBMaxPitchRate = 1.0f;
        // The zone of the special bash is left unset on purpose; the mega bash test relies on its
        // absence.
        mStar.mpBashStunAndDamage = static_cast<CGameObject*>(&mBashZone);
        mStar.mpGuitarAttackStunAndDamage = static_cast<CGameObject*>(&mSoloZone);
        // The names are those the rock star's states play, and the states that end by themselves
        // need theirs to run out, so a missing name would hold up the chains that RunWhile
        // follows.
        MakeFigure({"idle", "walk", "run", "Melee", "guitartakeout", "guitarputaway", "bash", "bash2", "gaze",
                    "regen", "regen2", "guitarattack", "guitarattack2"});
        // The rock-back is added as a sub-animation, because it is blended over the solo by weight
        // and is not a state of its own. It borrows the last animation in mAnims.
        mpFigure->AddReferenceAnim("rockback_partial", mAnims.back().get(), CAnimStateMachine::kKindSub);
        // The same figure serves as the guitar's visual. A null pointer here gives a rock star
        // without a guitar.
        mStar.mpGuitarVisualArch = static_cast<CGameObject*>(mpFigure.get());
    }
    void TearDown() override
    {
        // The rock stars go first, while the blocks, the zones and the event name they point to
        // still exist.
        DestroyHumansAndFigure();
        StunZoneManager::ResetStunZones();
        // Without this the class-wide pointer would go on pointing into macBash after the fixture
        // is gone.
        RS::smaeId_BASH = mpSavedBash;
        CGameOidHumanoidBoss::smaeId_MELEE = mpSavedMelee;
        AIHumanFixture::TearDown();
    }
    // Makes a rock star ready for requests: archetype and blocks first, then Init, position,
    // Enable and Idle. Init builds the guitar, the beam and the regen time from the blocks, so a
    // change to mStar after this call comes too late for them.
    ProbeRockstar* Place(const Vector3& at = Vector3(0.0f, 0.0f, 0.0f))
    {
        mArchetype.mpParamBlock = &mBlock;
        mArchetype.mpVisualArchetype = mpFigure.get();
        auto* star = new ProbeRockstar();
        star->SetArchetype(mArchetype);
        star->SetPropParameterBlock(&mBlock);
        star->SetAIParameterBlock(&mStar);
        star->SetAISoundsParamBlock(&mSounds);
        star->SetName("Rocky");
        EXPECT_EQ(0u, star->Init());
        star->InitializePosition(at, Qorv::Quat());
        star->Enable();
        star->ChangeState(CGameOidProp::kStateIdle);
        // From here on the bash event is the fixture's own string, so a test can pass macBash to
        // HandleAnimNotificationEvent and strike the blow at a chosen moment.
        RS::smaeId_BASH = macBash;
        // The list hands the rock star over to DestroyHumansAndFigure, so the tests don't delete
        // what Place returns.
        mHumans.push_back(star);
        return star;
    }
    // Back to Idle with the guitar put away.
    static void Rest(RS* star)
    {
        // The states are forced, without waiting for their animations. The put-away comes first
        // because leaving straight for Idle would skip the state that takes the guitar out of
        // hand.
        star->ChangeState(RS::kStateGuitarPutAway);
        star->ChangeState(CGameOidProp::kStateIdle);
    }
    static void Tick(RS* star)
    {
        // The clock moves before the update, so that timers read during the update already include
        // this step. The animation advances last, in the state that the update has chosen.
        CGameTimer::suGameTimerLowerOrderMilliseconds += CGameTimer::SecondsToMilliseconds(kRockTick);
        star->PreCollideUpdate(kRockTick);
        if (star->GetAnimOb())
            star->GetAnimOb()->EarlyUpdate(kRockTick);
    }
    // Ticks while the state holds, at most the seconds; the state reached.
    static int RunWhile(RS* star, int state, float seconds = 5.0f)
    {
        // The limit keeps a state that never ends from hanging the test: after 5 seconds, about
        // 150 ticks, the unchanged state is returned and the caller's assertion fails.
        for (float t = 0.0f; star->GetState() == state && t < seconds; t += kRockTick)
            Tick(star);
        return star->GetState();
    }

    CParamBlockAIRockstar mStar;
    CParamBlockStunAndDamage mBashZone;
    CParamBlockStunAndDamage mSoloZone;
    // A writable array, since the class-wide event names are plain char pointers.
    char macBash[8] = "BASHHIT";
    char* mpSavedBash = nullptr;
    char* mpSavedMelee = nullptr;
};

// Initialisation makes the guitar (not in hand) and sets the regen time;
// without a heat-beam block the rock star gazes without a beam.
TEST_F(RockstarTest, InitMakesTheGuitarOutOfHandAndTheRegenTime)
{
    RS* star = Place();
    EXPECT_TRUE(star->HasGuitar());
    EXPECT_FALSE(star->IsGuitarInHand());
    // One second from the block, kept in milliseconds.
    EXPECT_EQ(1000u, star->GetRegenTime());
    EXPECT_EQ(nullptr, star->GetHeatBeam());
    Vector3 eye;
    star->GetEyePosition(eye);
    // The rock star stands at height 0, so the eye is at the block's eye height alone.
    EXPECT_FLOAT_EQ(2.0f, eye.y);
}

// A regeneration: the guitar comes out with Regen queued, heals by the rate
// for the regen time, then Regen2 adds the final heal and the guitar goes
// away; a second request finds the guitar in hand no more.
TEST_F(RockstarTest, ARegenTakesTheGuitarOutHealsAndPutsItAway)
{
    RS* star = Place();
    // Down to 40 of 100, so the 26 that a regeneration gives ends at 66 and the maximum can't cut
    // it short.
    star->ModifyHealth(-60.0f, kInflictorNone);
    star->AIDesireRegen();
    ASSERT_EQ(RS::kStateGuitarTakeOut, star->GetState());
    EXPECT_EQ(RS::kStateRegen, star->GetQueuedState());
    ASSERT_EQ(RS::kStateRegen, RunWhile(star, RS::kStateGuitarTakeOut));
    EXPECT_TRUE(star->IsGuitarInHand());
    // Entering Regen uses up the queued request; if it stayed, it would still be pending in the
    // states that follow.
    EXPECT_EQ(0, star->GetQueuedState());
    const float before = star->GetHealth();
    ASSERT_EQ(RS::kStateRegen2, RunWhile(star, RS::kStateRegen));
    // The final heal is already in when Regen2 is first seen, so it comes with the change of state
    // and not at the end of Regen2. The tolerance covers a tick or two of the rate, each 6 / 30 =
    // 0.2.
    EXPECT_NEAR(before + 6.0f + 20.0f, star->GetHealth(), 0.5f) << "a second at 6/s, then the final 20";
    ASSERT_EQ(RS::kStateGuitarPutAway, RunWhile(star, RS::kStateRegen2));
    ASSERT_EQ(CGameOidProp::kStateIdle, RunWhile(star, RS::kStateGuitarPutAway));
    EXPECT_FALSE(star->IsGuitarInHand());
}

// Damage in Regen ends it in a put-away without the final heal; in Regen2 it
// does not interrupt.
TEST_F(RockstarTest, DamageEndsRegenButNotRegen2)
{
    RS* star = Place();
    // The cast holds because Place makes a ProbeRockstar.
    auto* probe = static_cast<ProbeRockstar*>(star);
    star->ModifyHealth(-60.0f, kInflictorNone);
    star->AIDesireRegen();
    ASSERT_EQ(RS::kStateRegen, RunWhile(star, RS::kStateGuitarTakeOut));
    // One tick inside Regen, so the hit falls in the middle of the healing; the health is read
    // after it to leave that tick's gain out of the sum.
    Tick(star);
    const float before = star->GetHealth();
    probe->Hurt(5.0f);
    EXPECT_EQ(RS::kStateGuitarPutAway, star->GetState());
    EXPECT_NEAR(before - 5.0f, star->GetHealth(), 1e-3f) << "no final heal";
    ASSERT_EQ(CGameOidProp::kStateIdle, RunWhile(star, RS::kStateGuitarPutAway));

    // After an interrupted regeneration and a finished put-away a new one can be asked for, and
    // this one is left to reach Regen2 before the hit.
    star->AIDesireRegen();
    ASSERT_EQ(RS::kStateRegen, RunWhile(star, RS::kStateGuitarTakeOut));
    ASSERT_EQ(RS::kStateRegen2, RunWhile(star, RS::kStateRegen));
    probe->Hurt(5.0f);
    EXPECT_EQ(RS::kStateRegen2, star->GetState());
}

// A bash's blow opens the bash zone at the guitar; a mega bash with no zone of
// its own deals nothing yet breaks the guitar, and no bash is taken after.
TEST_F(RockstarTest, AMegaBashWithoutItsZoneBreaksTheGuitarAndEndsTheBashes)
{
    RS* star = Place();
    // The argument picks the kind of bash: false for the plain one, true for the mega bash.
    star->AIDesireBash(false);
    ASSERT_EQ(RS::kStateBash, RunWhile(star, RS::kStateGuitarTakeOut));
    EXPECT_FALSE(star->IsMegaBash());
    // The blow is struck by the animation event and not by entering the state, so the event is
    // sent by hand.
    star->HandleAnimNotificationEvent(macBash);
    EXPECT_EQ(1, QorvTest::OpenStunZones());
    // The zone names the rock star as its source. It sits in slot 0 because SetUp freed the slots.
    EXPECT_EQ(star, StunZoneManager::GetZone(0).source);
    EXPECT_TRUE(star->HasGuitar());
    ASSERT_EQ(RS::kStateGuitarPutAway, RunWhile(star, RS::kStateBash));
    ASSERT_EQ(CGameOidProp::kStateIdle, RunWhile(star, RS::kStateGuitarPutAway));
    // Clears the plain bash's zone, so that the count after the mega bash can be compared with 0.
    StunZoneManager::ResetStunZones();

    QorvTest::LogCapture log;
    star->AIDesireBash(true);
    ASSERT_EQ(RS::kStateBash, RunWhile(star, RS::kStateGuitarTakeOut));
    EXPECT_TRUE(star->IsMegaBash());
    star->HandleAnimNotificationEvent(macBash);
    EXPECT_EQ(0, QorvTest::OpenStunZones()) << "no \"Special Bash Stun and Damage\"";
    // The guitar breaks at the blow itself, while the bash is still playing.
    EXPECT_FALSE(star->HasGuitar());
    const std::vector<std::string> info = log.Texts(Qorv::Log::kInfo);
    EXPECT_NE(info.end(), std::find(info.begin(), info.end(), "Rockstar: Rocky's guitar broke"));
    // A second blow in the same bash finds the guitar already broken; the bash must still run on
    // to its put-away and Idle as usual.
    star->HandleAnimNotificationEvent(macBash);
    ASSERT_EQ(RS::kStateGuitarPutAway, RunWhile(star, RS::kStateBash));
    ASSERT_EQ(CGameOidProp::kStateIdle, RunWhile(star, RS::kStateGuitarPutAway));
    star->AIDesireBash(false);
    EXPECT_EQ(CGameOidProp::kStateIdle, star->GetState()) << "no guitar, no bash";
    // The request itself doesn't ask for a guitar. B_RockstarAttack does, as the last battle test
    // shows when it gazes inside the solo's range.
    star->AIDesireGuitarAttack();
    EXPECT_EQ(RS::kStateGuitarTakeOut, star->GetState()) << "the solo is still played";
}

// The solo blends the rock-back overlay in with its build-up and opens its
// zone at the rock star when the build-up ends.
TEST_F(RockstarTest, TheSoloBuildsUpThenReleasesItsZone)
{
    // Placed away from the origin, so the zone's centre shows that it opens at the rock star and
    // not at a default position.
    RS* star = Place(Vector3(3.0f, 0.0f, 4.0f));
    star->AIDesireGuitarAttack();
    ASSERT_EQ(RS::kStateGuitarAttack, RunWhile(star, RS::kStateGuitarTakeOut));
    // Six ticks make 0.2 s. The weight grows evenly over the 0.5 s build-up, so it should be 0.2 /
    // 0.5 = 0.4.
    for (int i = 0; i < 6; ++i)
        Tick(star);
    const float weight = star->GetAnimOb()->GetSubAnimBlendWeight("rockback_partial");
    EXPECT_NEAR(0.4f, weight, 0.05f) << "0.2 s of 0.5";
    EXPECT_EQ(0, QorvTest::OpenStunZones());
    ASSERT_EQ(RS::kStateGuitarAttack2, RunWhile(star, RS::kStateGuitarAttack));
    // The zone opens with the change to GuitarAttack2, and the overlay's weight is back at 0 by
    // then.
    ASSERT_EQ(1, QorvTest::OpenStunZones());
    EXPECT_FLOAT_EQ(3.0f, StunZoneManager::GetZone(0).centre.x);
    EXPECT_FLOAT_EQ(0.0f, star->GetAnimOb()->GetSubAnimBlendWeight("rockback_partial"));
    ASSERT_EQ(RS::kStateGuitarPutAway, RunWhile(star, RS::kStateGuitarAttack2));
}

// Gaze may be left for any request: the beam's trigger is released and the
// beam deselected. In Gaze the gaze turns at most its rate.
TEST_F(RockstarTest, AGazeTurnsAtItsRateAndAnyRequestEndsItReleasingTheBeam)
{
    CParamBlockWeaponHeatBeamEyes beam;
    beam.maFireRows[0].mfRange = 20.0f;
    // Set before Place, because a rock star whose block has no heat-beam params gets no beam in
    // Init.
    mStar.mpHeatBeamParams = static_cast<CGameObject*>(&beam);
    RS* star = Place();
    ASSERT_NE(nullptr, star->GetHeatBeam());
    // Unlike the regeneration, bash and solo, a gaze needs no guitar, so it starts at once without
    // a take-out.
    star->AIDesireGaze(1.0f, -0.5f);
    ASSERT_EQ(RS::kStateGaze, star->GetState());
    EXPECT_TRUE(star->GetHeatBeam()->IsSelected());
    EXPECT_TRUE(star->GetHeatBeam()->IsTriggerHeld());
    EXPECT_TRUE(star->CanDesireChangeState());
    Tick(star);
    // One tick at 1 rad/s is about 0.033 rad, far short of the targets 1 and -0.5, so the rate
    // sets the step and the target just its direction.
    EXPECT_NEAR(kRockTick, star->GetGazeYaw(), 1e-4f) << "one step of 1 rad/s";
    EXPECT_NEAR(-kRockTick, star->GetGazePitch(), 1e-4f);
    // A request made while already gazing moves the target and keeps the state.
    star->AIDesireGaze(0.5f, 0.0f);
    EXPECT_EQ(RS::kStateGaze, star->GetState());
    EXPECT_FLOAT_EQ(0.5f, star->GetGazeTargetYaw());
    // Leaving Gaze must release the trigger and deselect the beam, or it would go on firing while
    // the guitar comes out.
    star->AIDesireRegen();
    EXPECT_EQ(RS::kStateGuitarTakeOut, star->GetState());
    EXPECT_FALSE(star->GetHeatBeam()->IsTriggerHeld());
    EXPECT_FALSE(star->GetHeatBeam()->IsSelected());
    star->AIDesireGaze(0.25f, 0.0f);
    EXPECT_EQ(RS::kStateGuitarTakeOut, star->GetState()) << "a take-out is not cut short";
    EXPECT_FLOAT_EQ(0.25f, star->GetGazeTargetYaw()) << "the target is kept all the same";
    // The beam's block is a local of this test and would be gone by TearDown, so the rock star
    // that points to it is destroyed here.
    DestroyHumansAndFigure();
}

// Before each pose in Gaze the beam's bone turns by the gaze: its pitch about
// the bone's Z, then its yaw from the body's heading about its X; out of Gaze
// the bone keeps its pose.
TEST_F(RockstarTest, InGazeTheBeamsBoneTurnsByTheGazeFromTheBodysHeading)
{
    mStar.miHeatBeamAttachBone = 11;
    RS* star = Place();
    Qorv::Quat facing;
    // A heading other than zero makes the gaze's yaw in the world differ from its yaw relative to
    // the body, so mixing up the two would show.
    Qorv::muBuildQuatFromYaw(facing, 0.5f);
    star->InitializePosition(Vector3(0.0f, 0.0f, 0.0f), facing);
    ASSERT_NEAR(0.5f, star->GetFacingYaw(), 1e-5f);
    Qorv::AnimTree* tree = star->GetAnimOb()->GetStateMachine()->GetTree();
    ASSERT_NE(nullptr, tree);
    Qorv::TransformHierarchy* skeleton = tree->GetHierarchy();
    ASSERT_NE(nullptr, skeleton);
    // The block names the bone by its tag, while the skeleton is read by index; a negative index
    // would mean that the tag isn't there.
    const int index = skeleton->LookupTransformIndex(11);
    ASSERT_LE(0, index);
    Qorv::Transform* bone = skeleton->GetTransform(static_cast<unsigned>(index));
    Qorv::Matrix4 start;
    // A pose with a translation but no rotation. The translation is in the matrix's last row, so
    // (3, 1) is the height of 2 and (1, 1) stays 1 until something turns the bone.
    Qorv::MatrixTranslate(start, 0.0f, 2.0f, 0.0f);
    bone->SetLocalMatrix(&start);
    RS::PreComposeUpdateCB(tree, star);
    EXPECT_FLOAT_EQ(2.0f, (*bone->GetLocalMatrix())(3, 1)) << "idle: untouched";
    EXPECT_FLOAT_EQ(1.0f, (*bone->GetLocalMatrix())(1, 1));

    star->AIDesireGaze(1.2f, 0.4f);
    // Five ticks at 1 rad/s turn the gaze by about 0.167. It starts at the heading, so the yaw
    // reaches about 0.667 and not 0.167, which the check for more than 0.6 tells apart.
    for (int i = 0; i < 5; ++i)
        Tick(star);
    ASSERT_NEAR(0.5f, star->GetFacingYaw(), 1e-5f) << "the gaze turns the head, not the body";
    // The callback turns whatever pose it finds, so the starting pose is put back; otherwise a
    // turn left from the ticks would be added to this one.
    bone->SetLocalMatrix(&start);
    RS::PreComposeUpdateCB(tree, star);
    Qorv::Matrix4 pitch;
    Qorv::Matrix4 yaw;
    Qorv::MatrixRotateZ(pitch, star->GetGazePitch());
    // The bone hangs from a body that is already turned by its heading, so the heading is taken
    // off: about 0.667 - 0.5 = 0.167 is left for the bone.
    Qorv::MatrixRotateX(yaw, star->GetGazeYaw() - star->GetFacingYaw());
    // The rotations stand before the starting pose, so they turn the bone about its own origin and
    // leave its translation of 2 as it was.
    const Qorv::Matrix4 expected = Qorv::MatrixProduct(Qorv::MatrixProduct(pitch, yaw), start);
    EXPECT_GT(star->GetGazeYaw(), 0.6f) << "from the heading on";
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(expected(r, c), (*bone->GetLocalMatrix())(r, c), 1e-5f) << r << ", " << c;
    RS::PreComposeUpdateCB(tree, nullptr); // no rock star: nothing
}

// The decision step, with the focus 10 m north: strict ranges, a regen the
// first time out of bash range, later regens 20 to 60 s apart.
TEST_F(RockstarTest, TheBattleBashesInsideItsRangeRegeneratesThenPlaysOrGazes)
{
    ProbeBattleBlock battle;
    battle.mfBashRange = 10.0f;
    battle.mfGuitarAttackRange = 12.0f;
    battle.mfMegaBashHealth = 50.0f;
    // The load squares the ranges, so they are compared with squared distances: 10 becomes 100 and
    // 12 becomes 144.
    ASSERT_EQ(0u, battle.PostStuff());
    EXPECT_FLOAT_EQ(100.0f, battle.mfBashRange);
    RS* star = Place();
    CGameOidAIHuman* focus = PlaceHuman("Zeth", Vector3(0.0f, 0.0f, 10.0f), kPropBlockOnly);
    // The battle acts on the most interesting object, so the focus has to be seen first.
    star->SeeObject(focus, kInterestHostile, 100.0f, CGameOidAI::kFocusHostile);
    ASSERT_EQ(focus, star->GetMostInterestingObject());
    // The caller owns the behaviour that MakeBehavior returns.
    std::unique_ptr<B_RockstarAttack> attack(static_cast<B_RockstarAttack*>(battle.MakeBehavior()));

    // One decision. The squared distance is 100, which isn't below 100, so the bash is passed
    // over.
    attack->RunFor(*star);
    EXPECT_EQ(RS::kStateGuitarTakeOut, star->GetState()) << "exactly at bash range: no bash, the first regen";
    EXPECT_EQ(RS::kStateRegen, star->GetQueuedState());
    // The delay is drawn at random, so its limits of 20 and 60 seconds are tested here and the
    // drawn value is used further down.
    const uint32_t delay = attack->GetRegenDelay();
    EXPECT_GE(delay, 20000u);
    EXPECT_LE(delay, 60000u);
    EXPECT_EQ(CGameTimer::GetMilliseconds(), attack->GetLastRegen());

    Rest(star);
    // The clock hasn't moved since the regeneration, so the next one isn't due, and 100 is below
    // the solo's 144.
    attack->RunFor(*star);
    EXPECT_EQ(RS::kStateGuitarTakeOut, star->GetState()) << "inside the solo's range";
    EXPECT_EQ(RS::kStateGuitarAttack, star->GetQueuedState());

    Rest(star);
    // At 20 m neither range holds and the gaze is left. The focus is raised by 2, the eye height,
    // so the pitch comes out level; straight along +Z the yaw is 0.
    focus->InitializePosition(Vector3(0.0f, 2.0f, 20.0f), Qorv::Quat());
    attack->RunFor(*star);
    ASSERT_EQ(RS::kStateGaze, star->GetState());
    EXPECT_NEAR(0.0f, star->GetGazeTargetYaw(), 1e-5f);
    EXPECT_NEAR(0.0f, star->GetGazeTargetPitch(), 1e-5f) << "level with the eyes";

    // Moved on by exactly the drawn delay, which is enough for the regeneration to come due. It is
    // chosen ahead of the gaze at the same distance.
    CGameTimer::suGameTimerLowerOrderMilliseconds += delay;
    Rest(star);
    attack->RunFor(*star);
    EXPECT_EQ(RS::kStateRegen, star->GetQueuedState()) << "the delay has run out";
    const uint32_t next = attack->GetRegenDelay();
    EXPECT_GE(next, 20000u);
    EXPECT_LE(next, 60000u);

    Rest(star);
    // Just inside the range: 9.9 squared is 98.01, below 100.
    focus->InitializePosition(Vector3(0.0f, 0.0f, 9.9f), Qorv::Quat());
    star->ModifyHealth(-60.0f, kInflictorNone);
    attack->RunFor(*star);
    EXPECT_EQ(RS::kStateGuitarTakeOut, star->GetState());
    EXPECT_EQ(RS::kStateBash, star->GetQueuedState());
    EXPECT_TRUE(star->IsMegaBash()) << "40 health is below 50";
    attack.reset();
}

// Without a guitar the battle backs away from a close focus.
TEST_F(RockstarTest, WithoutAGuitarTheBattleBacksAwayUpClose)
{
    // Cleared before Place, because Init makes the guitar from this pointer.
    mStar.mpGuitarVisualArch = nullptr;
    ProbeBattleBlock battle;
    battle.mfBashRange = 3.0f;
    battle.mfGuitarAttackRange = 8.0f;
    ASSERT_EQ(0u, battle.PostStuff());
    RS* star = Place();
    ASSERT_FALSE(star->HasGuitar());
    CGameOidAIHuman* focus = PlaceHuman("Zeth", Vector3(0.0f, 0.0f, 1.0f), kPropBlockOnly);
    // At 1 m the squared distance is 1, well under the bash range's 9, the case in which a rock
    // star with a guitar would bash.
    star->SeeObject(focus, kInterestHostile, 1.0f, CGameOidAI::kFocusHostile);
    std::unique_ptr<B_RockstarAttack> attack(static_cast<B_RockstarAttack*>(battle.MakeBehavior()));
    attack->RunFor(*star);
    EXPECT_EQ(CGameOidAI::kStateMoving, star->GetState()) << "it moves off rather than bash";
    star->ChangeState(CGameOidProp::kStateIdle);
    // At 5 m the squared distance 25 lies between the bash's 9 and the solo's 64, where a guitar
    // would have led to a regeneration or a solo.
    focus->InitializePosition(Vector3(0.0f, 0.0f, 5.0f), Qorv::Quat());
    attack->RunFor(*star);
    EXPECT_EQ(RS::kStateGaze, star->GetState()) << "no regen and no solo without a guitar";
    attack.reset();
}

// For the tests that read records and share animations without placing a rock star.
class RockstarRows : public QorvTest::ObjectRecordTest
{
protected:
    void TearDown() override
    {
        // The shared animation table is class-wide and may hold animations that belong to a test's
        // own vector, so it is emptied before the next test can read it.
        CAnimObjectRockstarArchetype::ClearSharedAnims();
        ObjectRecordTest::TearDown();
    }
};

TEST_F(RockstarRows, TheBlocksListTheirRowsInOrderAndConvertAfterLoading)
{
    using namespace QorvTest::PropertyType;
    // Compared as a whole vector, so a row that is missing, extra, moved or of another type fails
    // the test.
    const std::vector<QorvTest::Label> labels = {
        {"Heat Beam Attach Bone Index", kInt},
        {"Heat Beam Params", kInstance},
        {"HB Attachment Offset", kVector},
        {"HB Attach Rotation (deg)", kVector},
        {"HB Max Yaw Rate (deg/sec)", kFloat},
        {"HB Max Pitch Rate (deg/sec)", kFloat},
        {"Special Regen Rate", kFloat},
        {"Special Heal Amount", kFloat},
        {"Regen Time", kFloat},
        {"Regen Looping Sound", kInstance},
        {"Final Sound", kInstance},
        {"Guitar Visual Arch", kInstance},
        {"Guitar Attach Bone Index", kInt},
        {"Guitar Offset", kVector},
        {"Guitar Local Offset", kVector},
        {"Bash Stun and Damage", kInstance},
        {"Special Bash Stun and Damage", kInstance},
        {"Guitar Attack Time", kFloat},
        {"Guitar Attack Stun and Damage", kInstance},
        {"Guitar Attack Looping Sound", kInstance},
        {"Final Guitar Attack Sound", kInstance},
        {"Eye Height", kFloat},
    };
    EXPECT_EQ(labels, QorvTest::ListedLabels(CParamBlockAIRockstar::sPropertyList));
    EXPECT_EQ(std::vector<QorvTest::Label>(
                  {{"Bash Range", kFloat}, {"Guitar Attack Range", kFloat}, {"Mega Bash Health", kFloat}}),
              QorvTest::ListedLabels(CParamBlockBehavior_Rockstar::sPropertyList));
    std::vector<QorvTest::Label> anims;
    // The labels are taken from the archetype's slots, which ties slot n to row n of its property
    // list.
    for (unsigned int slot = 0; slot < CAnimObjectRockstarArchetype::kRockstarAnimSlots; ++slot)
        anims.emplace_back(CAnimObjectRockstarArchetype::GetRockstarSlotLabel(slot), kAsset);
    EXPECT_EQ(anims, QorvTest::ListedLabels(CAnimObjectRockstarArchetype::sPropertyList));

    Qorv::Tools::SObjectRecord record{0x5253000100005001ull, "CParamBlockAIRockstar", "RockyParams", {}};
    record.List("CParamBlockAIRockstar", Qorv::Tools::PropertyListBuilder()
                                             .Int("Heat Beam Attach Bone Index", 7)
                                             .Float("HB Max Yaw Rate (deg/sec)", 90)
                                             .Float("HB Max Pitch Rate (deg/sec)", 180)
                                             .Float("Regen Time", 1.5f)
                                             .Float("Eye Height", 1.8f));
    const auto* block = QorvTest::ReadObjectRecordAs<CParamBlockAIRockstar>(record);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(7, block->miHeatBeamAttachBone);
    // Degrees per second in the record, radians after loading: 90 becomes pi / 2 and 180 becomes
    // pi.
    EXPECT_NEAR(1.5707963f, block->mfHBMaxYawRate, 1e-5f);
    EXPECT_NEAR(3.1415927f, block->mfHBMaxPitchRate, 1e-5f);
    EXPECT_FLOAT_EQ(1.5f, block->mfRegenTime);
    EXPECT_EQ(nullptr, block->GetGuitarVisualArch());
    // The class info must lead back to the humanoid boss's block, so code that asks for that base
    // also accepts a rock star's block.
    EXPECT_NE(nullptr, const_cast<CParamBlockAIRockstar*>(block)->GetAs(&CParamBlockHumanoidBoss::s_ClassInfo));
}

// Two rock-star archetypes: both play the animations of the one loaded last;
// a row the later record leaves out keeps the earlier value; the overlay is a
// sub-animation.
TEST_F(RockstarRows, EveryRockstarArchetypePlaysTheLastLoadedSet)
{
    // Owns the animations. It is declared before the archetypes so that it outlives them, and the
    // unique pointers keep each address steady while the vector grows.
    std::vector<std::unique_ptr<Qorv::Animation>> anims;
    auto anim = [&anims]() {
        anims.push_back(QorvTest::MakeTestAnimation(1.0f));
        return anims.back().get();
    };
    Qorv::Animation* first[CAnimObjectRockstarArchetype::kRockstarAnimSlots];
    // Fills each slot with an animation of its own, so that an entry can be traced to the slot it
    // came from.
    for (unsigned int slot = 0; slot < CAnimObjectRockstarArchetype::kRockstarAnimSlots; ++slot)
        CAnimObjectRockstarArchetype::SetSharedAnim(slot, first[slot] = anim());
    CAnimObjectAIArchetype::ResetScratch(); // no human rows of an earlier record
    auto a = std::make_unique<ProbeRockArch>();
    ASSERT_EQ(0u, a->_onPostStuff());
    Qorv::Animation* later = anim();
    // Slot 2 is the one played as bash. The other slots keep their first animations, so bash2 must
    // still come from slot 3.
    CAnimObjectRockstarArchetype::SetSharedAnim(2, later); // the second record names only "Bash Anim"
    auto b = std::make_unique<ProbeRockArch>();
    ASSERT_EQ(0u, b->_onPostStuff());
    // The first archetype was loaded while slot 2 held the earlier animation, so finding the later
    // one in its list shows that loading the second archetype changed the first as well.
    for (const ProbeRockArch* arch : {a.get(), b.get()})
    {
        std::vector<std::string> names;
        const CAdditiveAnimList* list = arch->GetList();
        for (int entry = 0; entry < static_cast<int>(arch->GetCount()); ++entry)
        {
            names.push_back(arch->GetRefName(entry));
            if (names.back() == "bash")
            {
                EXPECT_EQ(later, list->GetEntry(entry)->mpData);
            }
            if (names.back() == "bash2")
            {
                EXPECT_EQ(first[3], list->GetEntry(entry)->mpData);
            }
            if (names.back() == "rockback_partial")
            {
                // The overlay must not be a state's animation, because the solo blends it by
                // weight over the one that is playing.
                EXPECT_FALSE(arch->IsStateAnim(entry));
            }
        }
        for (unsigned int slot = 0; slot < CAnimObjectRockstarArchetype::kRockstarAnimSlots; ++slot)
        {
            const char* name = CAnimObjectRockstarArchetype::GetRockstarSlotRefName(slot);
            // Loading the second archetype must replace the first one's entries; appending them
            // would leave two under one name.
            EXPECT_EQ(1, std::count(names.begin(), names.end(), name)) << name << ": one entry per name";
        }
    }
    // The table lasts as long as some rock-star archetype is alive, so the order matters here: one
    // goes and it stays, the other goes and it is emptied.
    b.reset();
    EXPECT_EQ(later, CAnimObjectRockstarArchetype::GetSharedAnim(2)) << "one archetype is left";
    a.reset();
    EXPECT_EQ(nullptr, CAnimObjectRockstarArchetype::GetSharedAnim(2)) << "emptied with the last";
}

} // namespace
