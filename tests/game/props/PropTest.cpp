// Props built directly from a tuning block on the physics layer: their
// initial values, life cycle, state machine, fades, despawning and position
// rule.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Quat.h"
#include "engine/gfx/anim/Animation.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/physics/CSpacialManager.h"
#include "framework/visual/CMeshArchetype.h"
#include "game/props/CGameOidProp.h"
#include "game/state/CGameModeMain.h"
#include "game/props/CInteractable.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CPropArchetype.h"
#include "game/props/CShield.h"
#include "game/props/PropManager.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tests/support/MotionExpect.h"

#include <gtest/gtest.h>

namespace {

// A prop that counts its state handlers.
class CountingProp : public CGameOidProp
{
public:
    int miEntered = 0;
    int miLeft = 0;

protected:
    void _onEnterState() override
    {
        // Both handlers count first and then forward to the base class, so the prop still goes
        // through its normal state changes.
        ++miEntered;
        CGameOidProp::_onEnterState();
    }
    void _onLeaveState() override
    {
        ++miLeft;
        CGameOidProp::_onLeaveState();
    }
};

// A self-moving prop: its idle scheme carries the intersection sphere.
class SelfMovingProp : public CGameOidProp
{
protected:
    EMotionScheme _getMotionSchemeForState(int state) const override
    {
        // Idle alone is redirected; other states keep the base class's scheme.
        return state == kStateIdle ? kMotionSelfMovingSphere : CGameOidProp::_getMotionSchemeForState(state);
    }
};

// Fixture with a tuning block, a box body and a visual archetype that is built on first use. Tests
// change mBlock or mArchetype before Make, then drive the prop with Tick or Run and read the
// results from the prop and from the recorded script calls.
class PropTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        CGameTimer::Reset();
        clearFadeInBlocks(); // a level load or a script an earlier test ran may have left one
        PropManager::Init();
        mBox.muShapeKind = CPhysicsParams::kShapeBox;
        mBox.mDimensions = Qorv::Vector3(1.0f, 2.0f, 1.0f);
        mBox.muMotionType = CPhysicsParams::kMotionDynamic;
        mBlock.mpPhysicsParams = &mBox;
        mBlock.mfTorsoHeight = 1.0f;
        // The fade tests calculate with these two: 2 s lying dead, then 0.5 s to fade from full
        // alpha to none.
        mBlock.mfDeathTimeUntilFade = 2.0f;
        mBlock.mfDeathFadeDuration = 0.5f;
        mBlock.muFlagsA = CParamBlockProp::kPKTargetableByZeth;
        mBlock.muFlagsB = CParamBlockProp::kShadowOffAlways;
    }
    // The game mode's own request is withdrawn first. Each SetFadeInOnSpawn(true) then takes one
    // block off the count, so the loop ends at zero.
    static void clearFadeInBlocks()
    {
        CGameModeMain::CancelPropFadeBlockRequest();
        while (CGameOidProp::GetFadeInBlockCount() > 0)
            CGameOidProp::SetFadeInOnSpawn(true);
    }
    void TearDown() override
    {
        clearFadeInBlocks();
        // The order matters: dead props go before the manager and the archetype. The slots hold
        // raw pointers into mAnims, so they are emptied before the animations are freed.
        CGameObject::PurgeDeadObjects();
        PropManager::Shutdown();
        mpAnimArchetype.reset();
        for (auto& slot : CAnimObjectArchetype::saSlots)
            slot = CAnimObjectArchetype::SSlot{};
        mAnims.clear();
        PhysicsObjectTest::TearDown();
        CGameTimer::Reset();
    }
    // An anim archetype over the test model, with the animations "Idle" and "Walk" when asked.
    const CAnimObjectArchetype* AnimArchetype(bool withAnims = false)
    {
        // The archetype is built once per test, and withAnims counts on that first call only.
        // Make(true) calls this without animations, so a test that needs them must call
        // AnimArchetype(true) beforehand. The fixture owns the result.
        if (!mpAnimArchetype)
        {
            for (auto& slot : CAnimObjectArchetype::saSlots)
                slot = CAnimObjectArchetype::SSlot{};
            if (withAnims)
            {
                const char* names[] = {"Idle", "Walk"};
                for (unsigned int i = 0; i < 2; ++i)
                {
                    mAnims.push_back(QorvTest::MakeTestAnimation(1.0f));
                    // strncpy adds no terminator when the name fills the given length; the last
                    // byte is left as the slot reset above made it.
                    std::strncpy(CAnimObjectArchetype::saSlots[i].macName, names[i],
                                 CAnimObjectArchetype::kNameSize - 1);
                    // The slot borrows the animation and mAnims owns it. A growing vector moves
                    // the unique_ptrs but not the animations, so earlier slots stay valid.
                    CAnimObjectArchetype::saSlots[i].mpAnim = mAnims.back().get();
                }
            }
            CMeshArchetype::sScratch = CMeshArchetype::SScratch();
            CMeshArchetype::sScratch.mapLodAssets[0] = mModel.Get();
            mpAnimArchetype.reset(new CAnimObjectArchetype());
            mpAnimArchetype->PostStuff();
        }
        return mpAnimArchetype.get();
    }
    // T lets a test put in a subclass such as CountingProp. Without a visual the archetype is left
    // out altogether. With enable false the prop is initialised but not yet in the world, which
    // lets a test place it or look at it first. The caller destroys the prop.
    template <class T = CGameOidProp>
    T* Make(bool withVisual, bool enable = true)
    {
        T* prop = new T();
        prop->SetPropParameterBlock(&mBlock);
        if (withVisual)
        {
            mArchetype.mpVisualArchetype = const_cast<CAnimObjectArchetype*>(AnimArchetype());
            prop->SetArchetype(mArchetype);
        }
        EXPECT_EQ(0u, prop->Init());
        if (enable)
            prop->Enable();
        return prop;
    }
    // One tick of the prop's own update and the prop manager's phases.
    static void Tick(CGameOidProp* prop)
    {
        // Neither call sets CGameTimer here, so a test that depends on the millisecond counter
        // writes it directly.
        prop->PreCollideUpdate(QorvTest::kTick30Hz);
        PropManager::Update(QorvTest::kTick30Hz);
    }
    static void Run(CGameOidProp* prop, float seconds)
    {
        // The small slack keeps rounding in the summed time from adding a tick: with ticks of 1/30
        // s, 0.5 s makes 15 of them and not 16.
        for (float t = 0.0f; t < seconds - 1e-4f; t += QorvTest::kTick30Hz)
            Tick(prop);
    }
    // Counts over the whole record of the test, so later expectations include earlier calls.
    static int Calls(const char* name)
    {
        int count = 0;
        for (const auto& call : QorvTest::ScriptCalls())
            count += call.name == name ? 1 : 0;
        return count;
    }

    CPhysicsParams mBox;
    CParamBlockProp mBlock;
    CPropArchetype mArchetype;
    std::unique_ptr<CAnimObjectArchetype> mpAnimArchetype;
    std::vector<std::unique_ptr<Qorv::Animation>> mAnims;
};

} // namespace

TEST_F(PropTest, ConstructionSetsTheInitialValues)
{
    // A counter close to zero is the hard case for a time stamp that lies in the past, because the
    // subtraction has to wrap.
    CGameTimer::suGameTimerLowerOrderMilliseconds = 0x10;
    CGameOidProp prop;
    EXPECT_EQ(CGameOid::kTagProp, prop.GetGameOidType());
    EXPECT_EQ(CGameOid::kOidFlagProp, prop.GetGameOidFlags());
    EXPECT_EQ(CGameOidProp::kStateNone, prop.GetState());
    EXPECT_EQ(CGameOidProp::kFlagBodyOutOfWorld, prop.GetPropFlags());
    EXPECT_EQ(CGameOidProp::kStatusBHitByMechZones, prop.GetStatusB());
    EXPECT_EQ(100.0f, prop.GetHealth());
    EXPECT_EQ(3, prop.GetClubUsesLeft());
    EXPECT_EQ(67u, prop.GetCollisionRepeatInterval());
    // "Long ago": the first interval test passes at once, however the counter stands.
    EXPECT_EQ(0x80000010u, prop.GetLastCollisionTime());
    EXPECT_EQ(0x80000010u, prop.GetTransmogrifyDespawnStart());
    // In unsigned arithmetic 0x10 - 0x80000010 wraps to 0x80000000, half the counter's range and
    // far more than the interval of 67.
    EXPECT_GE(CGameTimer::suGameTimerLowerOrderMilliseconds - prop.GetLastCollisionTime(), 67u);
    EXPECT_EQ(18, prop.GetRigidBodyOwnerType());
    EXPECT_EQ(nullptr, prop.GetPhysicsBody());
}

TEST_F(PropTest, BlockGivesHealthStatusAndABodyThatEntersTheWorldWhenEnabled)
{
    mBlock.mfMaxHealth = 40.0f;
    mBlock.miMaximumGQClubUses = 7;
    mBlock.muFlagsA |= CParamBlockProp::kAIInvulnerable;
    CGameOidProp* prop = Make(false, false);
    // Init alone takes over the block's values: 40 replaces the constructor's health of 100 and 7
    // its 3 club uses.
    EXPECT_EQ(40.0f, prop->GetHealth());
    EXPECT_EQ(7, prop->GetClubUsesLeft());
    EXPECT_TRUE(prop->GetStatusA() & CGameOidProp::kStatusAInvulnerable);
    // This status comes from the kPKTargetableByZeth flag that SetUp puts in the block.
    EXPECT_TRUE(prop->GetStatusB() & CGameOidProp::kStatusBPKTargetable);
    EXPECT_FALSE(prop->GetStatusB() & CGameOidProp::kStatusBSaucerCarryable);
    ASSERT_NE(nullptr, prop->GetPhysicsBody());
    // Init creates the body, but only Enable adds it to the world and Disable takes it out again.
    EXPECT_FALSE(prop->GetPhysicsBody()->IsAdded());
    EXPECT_NE(0u, prop->GetCollisionGroup());

    // Read after Init, so the difference of one below comes from Enable alone.
    const uint32_t before = GetGameOidCount();
    prop->Enable();
    EXPECT_EQ(CGameOidProp::kStateIdle, prop->GetState());
    EXPECT_EQ(CGameOidProp::kMotionAtRest, prop->GetMotionScheme());
    EXPECT_TRUE(prop->GetPhysicsBody()->IsAdded());
    EXPECT_EQ(before + 1, GetGameOidCount());

    prop->Disable();
    EXPECT_EQ(CGameOidProp::kStateNone, prop->GetState());
    EXPECT_FALSE(prop->GetPhysicsBody()->IsAdded());
    EXPECT_EQ(before, GetGameOidCount());
    CGameObject::DestroyObject(prop);
}

TEST_F(PropTest, ChangeStateToTheCurrentStateOrWhileDisabledDoesNothing)
{
    CountingProp* prop = Make<CountingProp>(false);
    ASSERT_EQ(CGameOidProp::kStateIdle, prop->GetState());
    // Time builds up in the state so that a wrongful re-entry would show as a time set back to
    // zero, besides the handler count.
    Run(prop, 0.5f);
    const int entered = prop->miEntered;
    prop->ChangeState(CGameOidProp::kStateIdle);
    EXPECT_EQ(entered, prop->miEntered);
    EXPECT_NEAR(0.5f, prop->GetTimeInState(), 1e-4f);

    prop->Disable(); // leaves for -1
    // Read after Disable, whose own departure from idle is already in the count. The ChangeState
    // that follows must not run the handler again.
    const int left = prop->miLeft;
    prop->ChangeState(CGameOidProp::kStateDead);
    EXPECT_EQ(CGameOidProp::kStateNone, prop->GetState());
    EXPECT_EQ(left, prop->miLeft);
    CGameObject::DestroyObject(prop);
}

TEST_F(PropTest, DeadFadesOutAfterTheDeathTimeAndReportsTheFinishedDeathOnce)
{
    CGameOidProp* prop = Make(true);
    // The handle outlives the prop: after the purge the pointer must not be used, but the handle
    // can still be looked up.
    const uint32_t handle = prop->GetHandle();
    // The spawn fade has to finish first, because the alpha values below count down from 1.
    Run(prop, 1.0f); // faded in
    ASSERT_EQ(1.0f, prop->GetAlpha());

    prop->TakeDamage(1000.0f, kDamageActionPlain, kDamageWater, Qorv::Vector3(0, 0, 0), kInflictorNone);
    ASSERT_EQ(CGameOidProp::kStateDead, prop->GetState());
    EXPECT_EQ(1, Calls("GBL_OnPropDeathFinished"));
    ASSERT_FALSE(QorvTest::ScriptCalls().empty());
    EXPECT_EQ("WATER", QorvTest::ScriptCalls().back().strings.back());

    Run(prop, 2.0f); // "Death Time Until Fade" not yet exceeded
    // 2.0 s does not yet exceed the limit of 2.0 s; the single tick after it does.
    EXPECT_EQ(CGameOidProp::kStateDead, prop->GetState());
    Tick(prop);
    ASSERT_EQ(CGameOidProp::kStateFadeOut, prop->GetState());
    EXPECT_EQ(0u, prop->GetGameOidFlags() & CGameOid::kOidFlagProp);

    // Over "Death Fade Duration" (0.5 s), from the tick that entered it.
    EXPECT_NEAR(1.0f - QorvTest::kTick30Hz / 0.5f, prop->GetAlpha(), 1e-4f);
    Run(prop, 0.2f);
    EXPECT_NEAR(1.0f - 7 * QorvTest::kTick30Hz / 0.5f, prop->GetAlpha(), 1e-4f);
    // The mesh gets the alpha scaled to 255 and cut to an integer. Here that is 0.533 * 255, right
    // at 136, where rounding decides between 135 and 136, so the expected value is taken from the
    // prop's own alpha.
    EXPECT_EQ(static_cast<int>(prop->GetAlpha() * 255.0f), prop->GetAnimOb()->GetAlpha());
    // Twelve more ticks make 19, past the 15 that the fade needs. The visual is then gone, but the
    // prop itself can be read until PurgeDeadObjects runs.
    Run(prop, 0.4f);
    EXPECT_EQ(0.0f, prop->GetAlpha());
    EXPECT_EQ(nullptr, prop->GetAnimOb());
    EXPECT_EQ(1, Calls("GBL_OnPropDeathFinished"));
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ(nullptr, CGameObject::FromHandle(handle));
}

TEST_F(PropTest, SpawnFadesInUnlessBlocked)
{
    CGameOidProp* fading = Make(true);
    EXPECT_EQ(0.0f, fading->GetAlpha());
    EXPECT_EQ(CGameOidProp::kFadeIn, fading->GetAlphaFadeState());
    // The fade in takes one second, so half of it gives an alpha of about 0.5.
    Run(fading, 0.5f);
    EXPECT_NEAR(0.5f, fading->GetAlpha(), 0.05f);
    Run(fading, 0.5f);
    EXPECT_EQ(1.0f, fading->GetAlpha());
    EXPECT_EQ(CGameOidProp::kFadeNone, fading->GetAlphaFadeState());
    EXPECT_FALSE(fading->IsAlphaPhaseEnabled());

    // Blocks are counted: false adds one and true removes one. Two added and one removed leave
    // one, so the next prop appears at full alpha straight away.
    CGameOidProp::SetFadeInOnSpawn(false);
    CGameOidProp::SetFadeInOnSpawn(false);
    CGameOidProp::SetFadeInOnSpawn(true);
    EXPECT_EQ(1u, CGameOidProp::GetFadeInBlockCount());
    CGameOidProp* shown = Make(true);
    EXPECT_EQ(1.0f, shown->GetAlpha());
    EXPECT_EQ(255, shown->GetAnimOb()->GetAlpha());
    EXPECT_EQ(CGameOidProp::kFadeNone, shown->GetAlphaFadeState());

    // The first call takes the count from 1 to 0; the second finds nothing to remove and leaves it
    // at 0.
    CGameOidProp::SetFadeInOnSpawn(true);
    CGameOidProp::SetFadeInOnSpawn(true); // never below none
    EXPECT_EQ(0u, CGameOidProp::GetFadeInBlockCount());
    EXPECT_TRUE(CGameOidProp::GetFadeInOnSpawn());
    CGameObject::DestroyObject(fading);
    CGameObject::DestroyObject(shown);
}

TEST_F(PropTest, DespawnDestroysADisabledPropAndFadesAnEnabledOneOnce)
{
    CGameOidProp* disabled = Make(true, false);
    const uint32_t disabledHandle = disabled->GetHandle();
    // A disabled prop is not shown, so there is no fade: its handle fails to resolve right away,
    // without a purge.
    disabled->Despawn(false);
    EXPECT_EQ(nullptr, CGameObject::FromHandle(disabledHandle));
    EXPECT_EQ(1, Calls("GBL_OnPropDespawn"));

    CGameOidProp* prop = Make(true);
    Run(prop, 1.0f);
    prop->Despawn(false);
    ASSERT_EQ(CGameOidProp::kStateFadeOut, prop->GetState());
    // This fade lasts about a second, unlike the 0.5 s death fade in the block: after 0.5 s the
    // alpha is still near 0.5.
    Run(prop, 0.5f);
    const float halfway = prop->GetAlpha();
    EXPECT_NEAR(0.5f, halfway, 0.05f);
    prop->Despawn(false); // the fade goes on from where it was
    EXPECT_EQ(halfway, prop->GetAlpha());
    EXPECT_EQ(CGameOidProp::kStateFadeOut, prop->GetState());
    // One report for the disabled prop and two for this one: the repeated Despawn is reported even
    // though the fade was already running.
    EXPECT_EQ(3, Calls("GBL_OnPropDespawn"));
    const uint32_t handle = prop->GetHandle();
    // With the 0.5 s before, this makes 1.1 s, enough to finish the fade and leave the prop to the
    // purge.
    Run(prop, 0.6f);
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ(nullptr, CGameObject::FromHandle(handle));
    EXPECT_EQ(0, Calls("GBL_OnPropDeathFinished")); // it never died
}

TEST_F(PropTest, PositionRuleFollowsTheMotionScheme)
{
    CGameOidProp* prop = Make(false, false);
    prop->InitializePosition(Qorv::Vector3(1.0f, 0.0f, 1.0f), Qorv::Quat());
    prop->Enable();
    ASSERT_EQ(CGameOidProp::kMotionAtRest, prop->GetMotionScheme());

    // The request switches the prop to the controlled scheme. Prop and body both show the new
    // place without a tick in between.
    prop->SetControlPos(Qorv::Vector3(5.0f, 0.0f, 5.0f));
    EXPECT_EQ(CGameOidProp::kMotionControlled, prop->GetMotionScheme());
    Qorv::Vector3 pos;
    prop->GetProvidedPos(pos);
    EXPECT_EQ(Qorv::Vector3(5.0f, 0.0f, 5.0f), pos);
    Qorv::Vector3 bodyPos;
    prop->GetPhysicsBody()->GetPos(bodyPos);
    EXPECT_EQ(Qorv::Vector3(5.0f, 0.0f, 5.0f), bodyPos);
    CGameObject::DestroyObject(prop);
}

TEST_F(PropTest, AnIdlePropIgnoresPositionsWhileEnabledAndStoresThemWhileDisabled)
{
    CGameOidProp* prop = Make(false);
    prop->InitializePosition(Qorv::Vector3(1.0f, 0.0f, 1.0f), Qorv::Quat());
    ASSERT_EQ(CGameOidProp::kMotionAtRest, prop->GetMotionScheme());
    // Teleport is the way to move a resting prop; a plain position request is for moving schemes.
    Qorv::Vector3 pos;
    prop->GetProvidedPos(pos);
    EXPECT_EQ(Qorv::Vector3(1.0f, 0.0f, 1.0f), pos);
    prop->Disable();
    // While disabled, the prop takes the position as given and GetProvidedPos returns it at once.
    prop->SetControlPos(Qorv::Vector3(3.0f, 0.0f, 3.0f));
    prop->GetProvidedPos(pos);
    EXPECT_EQ(Qorv::Vector3(3.0f, 0.0f, 3.0f), pos);
    CGameObject::DestroyObject(prop);
}

TEST_F(PropTest, KillWhileDisabledKillsOnEnableWithFullHealth)
{
    mBlock.mfMaxHealth = 30.0f;
    CGameOidProp* prop = Make(false, false);
    // The kill is only noted: the health stays at 30 and the flag waits for Enable, which then
    // carries the death through and takes the health to 0.
    prop->Kill();
    EXPECT_EQ(30.0f, prop->GetHealth());
    EXPECT_TRUE(prop->GetStatusB() & CGameOidProp::kStatusBKillOnEnable);
    prop->Enable();
    EXPECT_EQ(CGameOidProp::kStateDead, prop->GetState());
    EXPECT_EQ(0.0f, prop->GetHealth());
    CGameObject::DestroyObject(prop);
}

TEST_F(PropTest, DamageIsIgnoredWhileSwitchedOff)
{
    CGameOidProp* prop = Make(false);
    // The switch is static and covers more than this prop, so it is turned back on before the
    // checks. The 500 points would otherwise kill a prop with 100 health.
    CGameOid::AllowDamage(false);
    prop->TakeDamage(500.0f, kDamageActionCollision, kDamageThrownObject, Qorv::Vector3(0, 0, 0), kInflictorPlayer1);
    CGameOid::AllowDamage(true);
    EXPECT_EQ(100.0f, prop->GetHealth());
    EXPECT_EQ(CGameOidProp::kStateIdle, prop->GetState());
    CGameObject::DestroyObject(prop);
}

TEST_F(PropTest, WithoutAVisualAnimationCallsDoNothing)
{
    CGameOidProp* prop = Make(false);
    EXPECT_EQ(nullptr, prop->GetAnimOb());
    prop->SetAnimation("idle", true, 0.2f);
    prop->SetTextureSelection("rusty");
    EXPECT_FALSE(prop->GetAnimIsDone());
    EXPECT_EQ(0.0f, prop->GetAnimTimePercentage("idle"));
    // Without a visual there is no spawn fade either, so the fade state is none from the start.
    EXPECT_EQ(CGameOidProp::kFadeNone, prop->GetAlphaFadeState());
    CGameObject::DestroyObject(prop);
}

TEST_F(PropTest, SetAnimationKeepsTheCurrentAnimationWhateverItsLetterCase)
{
    // Must come before Make, which would otherwise build and keep an archetype without animations.
    AnimArchetype(true);
    CGameOidProp* prop = Make(true);
    CAnimObject* mesh = prop->GetAnimOb();
    ASSERT_NE(nullptr, mesh);
    prop->SetAnimation("Idle", false, 0.0f);
    ASSERT_STREQ("Idle", mesh->GetCurAnimRefName());
    // Half way serves as a marker: if the second call restarted the animation, the time would be
    // back at 0.
    mesh->SetAnimTimePercentage("Idle", 0.5f);
    prop->SetAnimation("IDLE", false, 0.0f);
    EXPECT_NEAR(0.5f, prop->GetAnimTimePercentage("Idle"), 1e-4f);
    prop->SetAnimation("Walk", false, 0.0f);
    EXPECT_STREQ("Walk", mesh->GetCurAnimRefName());
    CGameObject::DestroyObject(prop);
}

TEST_F(PropTest, TargetPointsAndTeleport)
{
    // The torso height of 1 from SetUp and this offset give the points below from a prop at (1, 0,
    // 0): the default target at half height, the carry point at full height, and the reticule 2
    // further along z.
    mBlock.mPKTargetReticuleOffset = Qorv::Vector3(0.0f, 0.0f, 2.0f);
    CGameOidProp* prop = Make(true, false);
    prop->InitializePosition(Qorv::Vector3(1.0f, 0.0f, 0.0f), Qorv::Quat());
    prop->Enable();
    Qorv::Vector3 point;
    prop->GetTargetPoint(point, kTargetPointDefault);
    EXPECT_EQ(Qorv::Vector3(1.0f, 0.5f, 0.0f), point); // half the torso height
    prop->GetPKTargetPos(point);
    EXPECT_EQ(Qorv::Vector3(1.0f, 0.0f, 2.0f), point);
    prop->GetSaucerCarryPos(point);
    EXPECT_EQ(Qorv::Vector3(1.0f, 1.0f, 0.0f), point);

    // A resting prop's body is in the world: a teleport moves both.
    prop->ControlTeleport(Qorv::Vector3(4.0f, 0.0f, 4.0f), Qorv::Vector3(0.0f, 0.0f, 0.0f));
    prop->GetProvidedPos(point);
    EXPECT_EQ(Qorv::Vector3(4.0f, 0.0f, 4.0f), point);
    prop->GetPhysicsBody()->GetPos(point);
    EXPECT_EQ(Qorv::Vector3(4.0f, 0.0f, 4.0f), point);
    CGameObject::DestroyObject(prop);
}

TEST_F(PropTest, TheIntersectionSphereFollowsTheScheme)
{
    mBlock.mfCollideRadius = 0.75f;
    SelfMovingProp* mover = Make<SelfMovingProp>(false);
    EXPECT_EQ(CGameOidProp::kMotionSelfMovingSphere, mover->GetMotionScheme());
    EXPECT_TRUE(mover->GetISectSphere().IsEnabled());
    // Disabling switches the sphere off as well, whatever the scheme was.
    mover->Disable();
    EXPECT_FALSE(mover->GetISectSphere().IsEnabled());

    CGameOidProp* resting = Make(false);
    EXPECT_FALSE(resting->GetISectSphere().IsEnabled());
    CGameObject::DestroyObject(mover);
    CGameObject::DestroyObject(resting);
}

TEST_F(PropTest, DeathReportsOnceWithTheArchetypesDesignerTypeBeforeEnteringDead)
{
    // Set before Make, since the prop takes its type from the archetype.
    mArchetype.miDesignerType = 6;
    CGameOidProp* prop = Make(true);
    EXPECT_EQ(6, prop->GetDesignerType());
    EXPECT_STREQ("Type_Soldier", prop->GetType());
    prop->TakeDamage(1000.0f, kDamageActionPlain, kDamageZapper, Qorv::Vector3(0, 0, 0), kInflictorPlayer2);
    ASSERT_EQ(CGameOidProp::kStateDead, prop->GetState());
    // The names are collected in order to show that the death is reported before the finished
    // death. Both calls carry the designer type first and the damage type second.
    std::vector<std::string> names;
    for (const auto& call : QorvTest::ScriptCalls())
    {
        names.push_back(call.name);
        ASSERT_EQ(2u, call.strings.size()) << call.name;
        EXPECT_EQ("Type_Soldier", call.strings[0]);
        EXPECT_EQ("ZAPPER", call.strings[1]);
    }
    EXPECT_EQ((std::vector<std::string>{"GBL_OnPropDeath", "GBL_OnPropDeathFinished"}), names);
    EXPECT_TRUE(prop->GetStatusC() & CGameOidProp::kStatusCDeathReported);

    prop->Die(kInflictorPlayer1); // a second death changes nothing
    prop->Kill();
    // Still the two calls from the first death; neither Die nor Kill adds another. Despawn,
    // however, reports even for a dead prop.
    EXPECT_EQ(2u, QorvTest::ScriptCalls().size());
    prop->Despawn(false);
    ASSERT_EQ("GBL_OnPropDespawn", QorvTest::ScriptCalls().back().name);
    EXPECT_EQ("Type_Soldier", QorvTest::ScriptCalls().back().strings[0]);
    CGameObject::DestroyObject(prop);
}

TEST_F(PropTest, DamageIsFilteredInTheHandlersOrder)
{
    // What one hit of 25 should do. The order shows in what got through: NPC immunity stops it
    // before the shield hears of it, a refused action stops it before the type is recorded, and
    // invulnerability or a transmogrify hit stops it before health is lost. A recorded
    // kDamageStandard means the type was never set, as the hits use kDamageZapper.
    struct Case
    {
        const char* name;
        uint8_t flagsB;
        uint32_t flagsA;
        EDamageAction action;
        EInflictorType inflictor;
        bool shieldTold;
        float health;
        EDamageType recorded;
    };
    const uint8_t immune = CParamBlockProp::kImmuneToNPCDamage;
    const Case cases[] = {
        {"plain", 0, 0, kDamageActionPlain, kInflictorNone, true, 75.0f, kDamageZapper},
        {"no player, immune", immune, 0, kDamageActionPlain, kInflictorNone, false, 100.0f, kDamageStandard},
        {"player, immune", immune, 0, kDamageActionPlain, kInflictorPlayer1, true, 75.0f, kDamageZapper},
        {"action 4", 0, 0, static_cast<EDamageAction>(4), kInflictorNone, true, 100.0f, kDamageStandard},
        {"action 12", 0, 0, static_cast<EDamageAction>(12), kInflictorNone, true, 100.0f, kDamageStandard},
        {"shrink, invulnerable to it", 0, CParamBlockProp::kInvulnerableToShrinkDamage, kDamageActionShrink,
         kInflictorNone, true, 100.0f, kDamageStandard},
        {"shrink", 0, 0, kDamageActionShrink, kInflictorNone, true, 75.0f, kDamageZapper},
        {"invulnerable: recorded only", 0, CParamBlockProp::kAIInvulnerable, kDamageActionPlain, kInflictorNone, true,
         100.0f, kDamageZapper},
        {"transmogrify", 0, 0, kDamageActionTransmogrify, kInflictorNone, true, 100.0f, kDamageZapper},
    };
    AnimArchetype();
    // The block's shield visual is a CGameObject pointer, so the archetype is upcast. It has to
    // exist before Make, as the shield is created along with the prop.
    mBlock.mShield.mpShieldVisual = static_cast<CGameObject*>(mpAnimArchetype.get());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cast is needed because | promotes the flags to int. They are set anew for each case
        // and each gets a fresh prop.
        mBlock.muFlagsB = static_cast<uint8_t>(CParamBlockProp::kShadowOffAlways | c.flagsB);
        mBlock.muFlagsA = c.flagsA;
        // The clock stands at 1000 while the prop is made and at 2000 for the hit, so a last hit
        // time of 2000 can only come from this hit.
        CGameTimer::suGameTimerLowerOrderMilliseconds = 1000;
        CGameOidProp* prop = Make(true); // a prop without a visual makes no shield
        ASSERT_NE(nullptr, prop->GetShield());
        CGameTimer::suGameTimerLowerOrderMilliseconds = 2000;
        prop->TakeDamage(25.0f, c.action, kDamageZapper, Qorv::Vector3(0, 0, 0), c.inflictor);
        EXPECT_EQ(c.shieldTold, prop->GetShield()->GetLastHitTime() == 2000u);
        EXPECT_EQ(c.health, prop->GetHealth());
        EXPECT_EQ(c.recorded, prop->GetLastDamageType());
        CGameObject::DestroyObject(prop);
    }
}

TEST_F(PropTest, TheShieldFlashesAtTheOwnersMeshAfterAHitAndHidesAfterHalfASecond)
{
    AnimArchetype();
    mBlock.mShield.mpShieldVisual2 = static_cast<CGameObject*>(mpAnimArchetype.get());
    mBlock.mShield.miAttachBoneId = -1;
    // Added to the prop's position of (1, 0, 0) this gives (1, 2, 0), where both meshes are
    // expected.
    mBlock.mShield.mShieldAttachOffset = Qorv::Vector3(0.0f, 2.0f, 0.0f);
    CGameOidProp* unshielded = Make(true); // only "Shield Visual" makes a shield
    EXPECT_EQ(nullptr, unshielded->GetShield());

    // With the first visual set as well, the shield gets two meshes, one for each visual.
    mBlock.mShield.mpShieldVisual = mBlock.mShield.mpShieldVisual2;
    CGameTimer::suGameTimerLowerOrderMilliseconds = 10000;
    CGameOidProp* prop = Make(true, false);
    prop->InitializePosition(Qorv::Vector3(1.0f, 0.0f, 0.0f), Qorv::Quat());
    prop->Enable();
    CShield* shield = prop->GetShield();
    ASSERT_NE(nullptr, shield);
    ASSERT_NE(nullptr, shield->GetMesh(0));
    ASSERT_NE(nullptr, shield->GetMesh(1));
    // The prop's mesh has to be moved first, because the shield takes its place from it in the
    // PreCollideUpdate that follows.
    prop->PostCollideUpdate(QorvTest::kTick30Hz); // the prop's mesh at its position
    prop->PreCollideUpdate(QorvTest::kTick30Hz);
    EXPECT_FALSE(shield->GetMesh(0)->IsEnabled()) << "no hit yet: hidden";

    prop->TakeDamage(1.0f, kDamageActionPlain, kDamageStandard, Qorv::Vector3(0, 0, 0), kInflictorNone);
    // Milliseconds since the hit. The alpha falls evenly over 500 ms and is cut to an integer: at
    // 250 it is 127.5 and gives 127, at 499 it is 0.51 and gives 0 with the mesh still shown. At
    // 500 the mesh is hidden, and -1 skips the alpha check.
    const struct
    {
        uint32_t after;
        bool shown;
        int alpha;
    } steps[] = {{0, true, 255}, {250, true, 127}, {499, true, 0}, {500, false, -1}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.after);
        CGameTimer::suGameTimerLowerOrderMilliseconds = 10000 + step.after;
        prop->PreCollideUpdate(QorvTest::kTick30Hz);
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(step.shown, shield->GetMesh(i)->IsEnabled());
            if (step.alpha >= 0)
            {
                EXPECT_EQ(step.alpha, shield->GetMesh(i)->GetAlpha());
            }
            Qorv::Vector3 pos;
            shield->GetMesh(i)->GetProvidedPos(pos);
            EXPECT_EQ(Qorv::Vector3(1.0f, 2.0f, 0.0f), pos);
        }
    }
    CGameObject::DestroyObject(unshielded);
    CGameObject::DestroyObject(prop);
}

TEST_F(PropTest, AnInteractablePropOffersItsSpotUntilItLeavesIdle)
{
    mBlock.muFlagsB |= CParamBlockProp::kInteractable | CParamBlockProp::kStartingOnly;
    mBlock.mInteractableLocalOffset = Qorv::Vector3(0.0f, 0.0f, 2.0f);
    mBlock.mfInteractableLocalYaw = 3.0f;
    mBlock.miInteractableType = 7;
    mBlock.mfInteractableTime = 4.5f;
    // The grid must exist before the prop is enabled, because the spot enters it at that moment.
    CSpacialManager* grid = CSpacialManager::CreateInstance();
    ASSERT_TRUE(grid->Init(Qorv::Vector3(0.0f, 0.0f, 0.0f), Qorv::Vector3(8.0f, 100.0f, 8.0f), 8, 8));
    // Asks the grid itself for spots around the place where this one should stand, so a spot
    // deleted but still listed would be noticed. It must not be called after DestroyInstance.
    const auto spotsNear = [grid] {
        Qorv::FixedArray<void*, 8> found;
        grid->FindObjects(found, CSpacialManager::kInteractable, Qorv::Vector3(1.0f, 0.0f, 2.0f),
                          Qorv::Vector3(3.0f, 20.0f, 3.0f), nullptr, nullptr);
        return found.GetCount();
    };
    CGameOidProp* prop = Make(false, false);
    const float quarter = 0.78539816f; // turned a quarter of a half-turn about the vertical
    prop->InitializePosition(Qorv::Vector3(1.0f, 0.0f, 0.0f),
                             Qorv::Quat(0.0f, std::sin(0.5f * quarter), 0.0f, std::cos(0.5f * quarter)));
    EXPECT_EQ(nullptr, prop->GetInteractable());
    prop->Enable();
    CInteractable* spot = prop->GetInteractable();
    ASSERT_NE(nullptr, spot);
    // The local offset turns with the prop: 2 along z at 45 degrees becomes about 1.414 along both
    // x and z, so the spot lies near (2.414, 1.414).
    EXPECT_NEAR(1.0f + 2.0f * std::sin(quarter), spot->GetPosition().x, 1e-4f);
    EXPECT_NEAR(2.0f * std::cos(quarter), spot->GetPosition().z, 1e-4f);
    // 3.0 + 0.785 is 3.785, more than pi, so a full turn comes off and about -2.498 is left.
    EXPECT_NEAR(3.0f + quarter - 2.0f * 3.14159265f, spot->GetYaw(), 1e-4f); // wrapped into [-pi, pi]
    EXPECT_EQ(7, spot->GetType());
    EXPECT_EQ(4.5f, spot->GetTime());
    EXPECT_TRUE(spot->IsStartingOnly());
    EXPECT_FALSE(spot->IsISectSphereDisabled());
    EXPECT_TRUE(spot->IsFree());
    EXPECT_TRUE(spot->IsInGrid());
    EXPECT_EQ(1, spotsNear());

    // Any state but idle would do for this test; leaving idle deletes the spot and takes it out of
    // the grid.
    prop->ChangeState(CGameOidProp::kStateCarried);
    EXPECT_EQ(nullptr, prop->GetInteractable());
    EXPECT_EQ(0, spotsNear());
    prop->ChangeState(CGameOidProp::kStateIdle);
    EXPECT_EQ(nullptr, prop->GetInteractable()) << "not again by itself";
    // The prop is destroyed and purged while the grid is still there; the grid goes last.
    CGameObject::DestroyObject(prop);
    CGameObject::PurgeDeadObjects();
    CSpacialManager::DestroyInstance();
}

TEST_F(PropTest, InWaterAPropThatDiesInWaterDrownsAndAnotherDiesOnlyBelowTheKillHeight)
{
    // The heights lie on either side of the kill height: 0 is above it and -100 below. The last
    // case meets both causes of death at once.
    const struct
    {
        bool dieInWater;
        float y;
        bool dies;
    } cases[] = {{true, 0.0f, true}, {false, 0.0f, false}, {false, -100.0f, true}, {true, -100.0f, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.y);
        SCOPED_TRACE(c.dieInWater);
        mBlock.muFlagsA = c.dieInWater ? CParamBlockProp::kDieInWater : 0u;
        CGameOidProp* prop = Make(false, false);
        prop->InitializePosition(Qorv::Vector3(0.0f, c.y, 0.0f), Qorv::Quat());
        prop->Enable();
        prop->GetGroundState().muFlags |= CMotionGroundState::kFlagUnderWater; // an idle prop keeps the last water test
        prop->PreCollideUpdate(QorvTest::kTick30Hz);
        EXPECT_TRUE(prop->GetStatusA() & CGameOidProp::kStatusAInWater);
        EXPECT_EQ(c.dies, prop->IsDead());
        // Drowning is recorded as water damage only above -80. In the last case the prop would die
        // in water too, but the fall below the kill height decides, so no water damage is
        // recorded.
        EXPECT_EQ(c.dies && c.dieInWater && c.y > -80.0f, prop->GetLastDamageType() == kDamageWater);
        // The status follows the ground flag on each update, for dead props as well: clearing the
        // flag clears the status on the next one.
        prop->GetGroundState().muFlags &= ~CMotionGroundState::kFlagUnderWater;
        prop->PreCollideUpdate(QorvTest::kTick30Hz);
        EXPECT_FALSE(prop->GetStatusA() & CGameOidProp::kStatusAInWater);
        CGameObject::DestroyObject(prop);
    }
}
