// The alien's damage, stun and death: the states that drop a hit, the damage
// statistics by inflictor, the reactions by damage action (knockdown, bump)
// and the rumble by damage type, a fall from height, the stun that waits for
// the ground, the debounce, a death in a snatched body, the death kinds and
// what the body does while dead, drowning, and the respawn (without a saucer
// at a landing pad it stands at the given place).
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/system/CallTrace.h"
#include "engine/gfx/anim/Animation.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/anim/CAnimStateMachine.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/Event.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/physics/CWaterHeightManager.h"
#include "framework/state/GameState.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/visual/CRenderWorld.h"
#include "game/state/CGameModeMain.h"
#include "game/state/QexIni.h"
#include "game/state/CInventoryManager.h"
#include "game/script/LuaLibQex.h"
#include "game/state/CVibration.h"
#include "game/state/ProtoControls.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/state/CSharedAvatarManager.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingVibrationDevice.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;
using AISpec = CInventoryManager::InventoryItemSpec;

constexpr float kDamageTick = 1.0f / 30.0f;

// Opens the stun, water and death steps of the alien to the tests, which call them with a step
// length of their own instead of running a whole update.
class DamageZeth : public CGameOidZeth
{
public:
    using CGameOidAvatar::mGroundState;
    using CGameOidAvatar::mPosition;
    using CGameOidZeth::_checkForWaterDeath;
    using CGameOidZeth::_manageStunned;
    using CGameOidZeth::_onDeath;
    using CGameOidZeth::mfKnockdownYaw;
    using CGameOidZeth::mfStunTimeLeft;

    // The player is owned by the fixture and only lent to the alien, so the base destructors must
    // not find it here.
    ~DamageZeth() override { mpPlayer = nullptr; }
    void Drive(CPlayer* player)
    {
        mpPlayer = player;
        muAvatarFlags |= kAvatarFlagActive;
    }
    void SetActiveFlag(bool on)
    {
        if (on)
            muAvatarFlags |= kAvatarFlagActive;
        else
            muAvatarFlags &= static_cast<uint8_t>(~kAvatarFlagActive);
    }
    // Standing (or in the air) this high above the ground.
    void SetGround(float height, bool airborne)
    {
        mGroundState.mfHeightAboveGround = height;
        // The flags are overwritten as a whole, so ground flags other than the airborne one are
        // cleared as well.
        mGroundState.muFlags = airborne ? CMotionGroundState::kFlagAirborne : 0u;
    }
    // Takes the action as a plain number so that the case tables can list actions by value, and
    // puts the arguments into the order TakeDamage expects. By default the hit comes from the
    // origin and has no inflictor.
    void Hit(float amount, int action, EDamageType type = kDamageStandard, EInflictorType inflictor = kInflictorNone,
             const Vector3& from = Vector3(0.0f, 0.0f, 0.0f))
    {
        TakeDamage(amount, static_cast<EDamageAction>(action), type, from, inflictor);
    }
    // The null check allows the question before the alien has an animation object.
    const char* Anim() const { return mpAnimOb ? mpAnimOb->GetCurAnimRefName() : ""; }
    void SetYaw(float yaw) { mfYaw = yaw; }
    void SetHealth(float health) { mfHealth = health; }
    // Swaps the pointer only: the weapon that was in the slot is not freed, so the caller keeps it
    // and puts it back before its own weapon goes away.
    void UseWeapon(EWeaponType type, CWeapon* weapon) { mapWeapons[type] = weapon; }
};

// A weapon with room for 4 and 1 in it.
class DamageAmmoWeapon : public CWeapon
{
public:
    // Starting at 1 of 4 makes a refill visible, since a full weapon would look the same before
    // and after.
    DamageAmmoWeapon() { muAmmoCount = 1; }

protected:
    uint32_t _getMaxAmmo() override { return 4; }
};

// The script seam takes a plain function, which cannot carry a fixture, so what it hears is kept
// at file level and cleared by SetUp.
std::vector<std::string> sDamageScriptCalls;
CGameOid* sDamageContextual = nullptr;

// Writes each call as its name followed by its string arguments, each after a colon: the call
// GBL_OnPlayerDeath with "Zeth" becomes "GBL_OnPlayerDeath:Zeth". Arguments of other kinds are
// left out.
int damageTestCaller(const char* name, const SScriptArg* args, int count)
{
    std::string call = name;
    for (int i = 0; i < count; ++i)
        if (args[i].meType == SScriptArg::kString)
            call += std::string(":") + args[i].mpString;
    sDamageScriptCalls.push_back(call);
    // Holds the context of the latest call only, taken while that call is still running.
    sDamageContextual = LuaLibQex::GetContextualZeth();
    return CScriptCallSeam::kStatusOk;
}

// The second parameter is the address of the counter given at registration; the tests pass the
// same address again to unregister.
void countDamageEvent(Qorv::Event&, void* count)
{
    ++*static_cast<int*>(count);
}

// Gives each test a driven alien with 100 health, standing on the ground, with short round stun
// times to calculate with. Unlike its parameter blocks, the inventory, the ini data, the game mode
// and the script caller are global, so TearDown puts them back.
class ZethDamageTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        CInventoryManager::Instance()->Reset();
        mpSavedWorld = CRenderWorld::spCurrent;
        mpRenderWorld = new CRenderWorld();
        CRenderWorld::spCurrent = mpRenderWorld;
        // Taken before the new mode is constructed, so that it is the earlier mode that TearDown
        // restores.
        mpSavedMode = GameState::GetGameMode();
        mpMode = new CGameModeMain();
        mBlock.mpPhysicsParamBlock = &mSphere;
        mSphere.muShapeKind = CPhysicsParams::kShapeSphere;
        mSphere.mDimensions = Vector3(0.5f, 0.5f, 0.5f);
        mSphere.muMotionType = CPhysicsParams::kMotionKeyframed;
        // A knockdown lasts 3 seconds in all, 2 stunned and 1 getting up, while the debounce is 5;
        // a test can therefore finish a knockdown and still be inside the debounce.
        mBlock.mfStunTime = 2.0f;
        mBlock.mfStunGetUpTime = 1.0f;
        mBlock.mfKnockdownInvulnerableTime = 1.0f;
        mBlock.mfKnockdownDebounceTime = 5.0f;
        // Thrown-object damage knocks down from exactly this amount on: the action table below has
        // 20.0 falling and 19.9 staying up.
        mBlock.mfThrowDamageKnockdownThreshold = 20.0f;
        mBlock.mfMaxHealthBase = 100.0f;
        mBlock.mfHealthHiddenThresholdRatio = 0.0f;
        // Long enough that regeneration does not disturb the exact health values the tests
        // compare.
        mBlock.mfRegenerationDelay = 100.0f;
        mpMode->mpZethParams = &mBlock;

        // The figure, with the animations a knockdown and the deaths request.
        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        // The scratch and the slots are static, so they are reset before the figure is made from
        // them.
        CMeshArchetype::sScratch.mapLodAssets[0] = mModel.Get();
        for (auto& slot : CAnimObjectArchetype::saSlots)
            slot = CAnimObjectArchetype::SSlot{};
        mpFigure.reset(new CAnimObjectArchetype(16));
        mpFigure->PostStuff();
        for (const char* name :
             {"idle", "death", "death_fall_start", "death_fall_cycle", "death_fall_land", "death_water"})
        {
            // The animations are owned here and the figure keeps bare pointers to them, so they
            // have to outlive it.
            mAnims.push_back(QorvTest::MakeTestAnimation(1.0f));
            mpFigure->AddReferenceAnim(name, mAnims.back().get(), CAnimStateMachine::kKindState);
        }
        mpMode->mpZethArchetype = mpFigure.get();
        mpMode->mpAltZethArchetype = mpFigure.get();

        // The earlier state is remembered because TearDown switches these controls off only if
        // they were off before.
        mbSavedProto = ProtoControls::IsEnabled();
        ProtoControls::Enable();
        // A copy of the whole structure, so a test may change any switch in it and TearDown undoes
        // the change.
        mSavedIni = g_QexIniData;
        mPlayer.reset(new QorvTest::DrivingPlayer(0, CPlayer::kAvatarModeZeth));
        mpZeth.reset(new DamageZeth());
        ASSERT_EQ(0u, mpZeth->Init());
        mpZeth->Drive(mPlayer.get());
        mPlayer->Drive(CPlayer::kAvatarModeZeth, mpZeth.get());
        mpZeth->SetGround(0.0f, false);
        // Cleared and hooked up at the very end, so calls made while the alien is set up are not
        // recorded.
        sDamageScriptCalls.clear();
        sDamageContextual = nullptr;
        CScriptCallSeam::SetCaller(&damageTestCaller);
    }
    void TearDown() override
    {
        CScriptCallSeam::SetCaller(nullptr);
        // A test that stops at a failed assertion may leave its local saucer registered here, so
        // the pointer is dropped before anything else is destroyed.
        CSharedAvatarManager::Instance()->SetUfo(nullptr);
        mpZeth.reset();
        mPlayer.reset();
        g_QexIniData = mSavedIni;
        if (!mbSavedProto)
            ProtoControls::Disable();
        Qorv::CallTrace::Enable(false);
        // The saved mode is set before the test's own is deleted, so GameState is never left with
        // a deleted mode.
        GameState::SetGameMode(mpSavedMode);
        delete mpMode;
        mpFigure.reset();
        mAnims.clear();
        CInventoryManager::Instance()->Reset();
        delete mpRenderWorld;
        CRenderWorld::spCurrent = mpSavedWorld;
        CGameTimer::Reset();
        GameWorldTest::TearDown();
    }
    static void Advance(float seconds)
    {
        // Moves the game clock in steps of a tenth until their sum reaches the time asked for, so
        // it may run past it by up to one step.
        for (float t = 0.0f; t < seconds; t += 0.1f)
            CGameTimer::Advance(0.1f);
    }
    static unsigned int DamageFrom(unsigned int designerType)
    {
        // The inventory keeps damage to the alien per designer type; this reads the count of one
        // type.
        return CInventoryManager::Instance()->GetItemCount(AISpec(
            static_cast<CInventoryManager::EDesignerType>(designerType), CInventoryManager::kAIEventDamageToZeth));
    }

    CParamBlockZeth mBlock;
    CPhysicsParams mSphere;
    CGameMode* mpSavedMode = nullptr;
    CGameModeMain* mpMode = nullptr;
    CRenderWorld* mpRenderWorld = nullptr;
    CRenderWorld* mpSavedWorld = nullptr;
    std::unique_ptr<CAnimObjectArchetype> mpFigure;
    std::vector<std::unique_ptr<Qorv::Animation>> mAnims;
    std::unique_ptr<QorvTest::DrivingPlayer> mPlayer;
    std::unique_ptr<DamageZeth> mpZeth;
    QorvTest::RecordingVibrationDevice mRumble{0};
    SQexIniData mSavedIni;
    bool mbSavedProto = false;
};

TEST_F(ZethDamageTest, HitsDuringSequencesSuspensionInactivityOrTheGettingUpGraceAreDropped)
{
    // Each case puts a fresh alien into one state through a lambda without captures, which
    // converts to the plain function pointer.
    struct SCase
    {
        const char* what;
        void (*set)(DamageZeth&);
    };
    const SCase cases[] = {
        {"body-snatch transition", [](DamageZeth& z) { z.FlagsB().mbBodySnatchTransition = true; }},
        {"gameplay suspended", [](DamageZeth& z) { z.FlagsB().mbGameplaySuspended = true; }},
        {"saucer entry", [](DamageZeth& z) { z.FlagsA().mbSaucerEntry = true; }},
        {"saucer exit", [](DamageZeth& z) { z.FlagsA().mbSaucerExit = true; }},
        {"mech entry", [](DamageZeth& z) { z.FlagsA().mbMechEntry = true; }},
        {"inactive", [](DamageZeth& z) { z.SetActiveFlag(false); }},
        {"getting up",
         [](DamageZeth& z) {
             z.KnockDown(Vector3(0, 0, 0));
             z._manageStunned(3.0f); // the stun ends: invulnerable while getting up
         }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new alien for each case keeps the state of one case out of the next.
        DamageZeth zeth;
        ASSERT_EQ(0u, zeth.Init());
        zeth.Drive(mPlayer.get());
        zeth.SetGround(0.0f, false);
        c.set(zeth);
        const float before = zeth.GetHealth();
        // Emptied after the state is set, so that only the hit itself could add a rumble.
        mRumble.mCalls.clear();
        // Inflictor -13 stands for designer type 1, which is counted when a hit lands, so a count
        // of zero shows that the hit was dropped before the statistics.
        zeth.Hit(30.0f, kDamageActionMelee, kDamageMelee, static_cast<EInflictorType>(-13));
        EXPECT_EQ(before, zeth.GetHealth());
        EXPECT_EQ(0u, DamageFrom(1));
        EXPECT_TRUE(mRumble.mCalls.empty());
    }
    // The counter-check: the fixture's alien is in none of these states, so the same 30 points
    // take it from 100 to 70.
    mpZeth->Hit(30.0f, kDamageActionPlain);
    EXPECT_EQ(70.0f, mpZeth->GetHealth()) << "a plain hit counts";
}

// The don't-drop switch (on by default) keeps what the alien carries through a
// knockdown; off, the knockdown ends psychokinesis. Either way it is barred.
TEST_F(ZethDamageTest, AKnockdownEndsPsychokinesisOnlyWithTheDontDropSwitchOff)
{
    // Both settings run the same knockdown on a new alien, and the call trace shows whether
    // psychokinesis was ended.
    const uint32_t saved = g_QexIniData.muCheatDontDropWhenHit;
    for (const uint32_t dontDrop : {1u, 0u})
    {
        SCOPED_TRACE(dontDrop);
        g_QexIniData.muCheatDontDropWhenHit = dontDrop;
        DamageZeth zeth;
        ASSERT_EQ(0u, zeth.Init());
        zeth.Drive(mPlayer.get());
        zeth.SetGround(0.0f, false);
        // The trace covers the knockdown alone, so setting up the alien adds no steps to the
        // count.
        Qorv::CallTrace::Enable(true);
        zeth.KnockDown(Vector3(0, 0, 0));
        unsigned int clears = 0;
        for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
            clears += std::string(Qorv::CallTrace::Step(i)) == "CGameOidZeth::ClearPKMode";
        Qorv::CallTrace::Enable(false);
        EXPECT_TRUE(zeth.FlagsB().mbKnockedDown);
        // Exactly one clear with the switch off, not merely some, so ending psychokinesis twice
        // would fail as well.
        EXPECT_EQ(dontDrop ? 0u : 1u, clears);
        EXPECT_TRUE(zeth.FlagsB().mbPKDisabled);
    }
    g_QexIniData.muCheatDontDropWhenHit = saved;
}

// An AI inflictor is a negative number that becomes its designer type by adding 14: -13 gives type
// 1 and -2 gives type 12. At the lower edge -14 gives type 0, which is not counted, and -15 gives
// -1, which is no type at all.
TEST_F(ZethDamageTest, DamageFromAIDesignerTypesIsCountedExceptNoneVantariAndBombAndPlayers)
{
    const struct
    {
        int inflictor;
        bool counted;
    } cases[] = {{1, false},  {0, false},  {-1, false}, {-14, false}, {-10, false},
                 {-5, false}, {-13, true}, {-2, true},  {-15, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.inflictor);
        // The counts add up in a global inventory, so they are cleared for each inflictor.
        CInventoryManager::Instance()->Reset();
        mpZeth->SetHealth(100.0f);
        // The statistics hold whole points: 7.9 is recorded as 7, not rounded to 8.
        mpZeth->Hit(7.9f, kDamageActionPlain, kDamageStandard, static_cast<EInflictorType>(c.inflictor));
        unsigned int total = 0;
        // Summing over the types also catches damage that was booked under a wrong one.
        for (unsigned int d = 0; d < CInventoryManager::kDesignerTypes; ++d)
            if (d != CInventoryManager::kDesignerTypeFarmer) // reads the civilians' count
                total += DamageFrom(d);
        EXPECT_EQ(c.counted ? 7u : 0u, total);
        if (c.counted)
        {
            EXPECT_EQ(7u, DamageFrom(static_cast<unsigned int>(c.inflictor + 14)));
        }
    }
    // A healing (negative) or NaN amount adds nothing rather than wrapping.
    CInventoryManager::Instance()->Reset();
    mpZeth->Hit(-5.0f, kDamageActionPlain, kDamageStandard, static_cast<EInflictorType>(-13));
    mpZeth->Hit(std::nanf(""), kDamageActionPlain, kDamageStandard, static_cast<EInflictorType>(-13));
    EXPECT_EQ(0u, DamageFrom(1));
}

// Sends each action through the full hit path. The two vibrations have different levels, 0.75 for
// the knockdown and 0.25 for melee damage, so the recorded calls show which of them played and in
// which order.
TEST_F(ZethDamageTest, ActionsKnockDownOrBumpAndTheTypeRumbles)
{
    CVibration melee;
    melee.mfLevel = 0.25f;
    mBlock.mpMeleeDamageVib = &melee;
    CVibration knockdown;
    knockdown.mfLevel = 0.75f;
    mBlock.mpKnockdownVib = &knockdown;
    // Actions 5, 9 and 15 knock down even at 1 point, action 6 needs the threshold of 20, action
    // 14 bumps, and 0 and 11 leave the alien standing.
    const struct
    {
        int action;
        float amount;
        bool down;
        bool bumped;
    } cases[] = {
        {5, 1.0f, true, false},   {9, 1.0f, true, false}, {15, 1.0f, true, false}, {6, 20.0f, true, false},
        {6, 19.9f, false, false}, {14, 1.0f, true, true}, {0, 1.0f, false, false}, {11, 1.0f, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "action " << c.action << " amount " << c.amount);
        DamageZeth zeth;
        ASSERT_EQ(0u, zeth.Init());
        zeth.Drive(mPlayer.get());
        zeth.SetGround(0.0f, false);
        // With the alien at the origin facing +z, a hit from (0, 0, -3) comes from straight
        // behind.
        zeth.mPosition = Vector3(0.0f, 0.0f, 0.0f);
        zeth.SetYaw(0.0f); // facing +z
        mRumble.mCalls.clear();
        int knockedDown = 0;
        // The event ID is made from this alien, so the counter hears this alien's knockdown.
        const uint64_t event = zeth.MakeEventID(CGameOidZeth::sKnockedDownEvent);
        Qorv::RegisterForEvent(event, countDamageEvent, &knockedDown);
        zeth.Hit(c.amount, c.action, kDamageMelee, kInflictorNone, Vector3(0.0f, 0.0f, -3.0f));
        // Unregistered inside the loop, because both the alien and the counter end with the
        // iteration.
        Qorv::UnregisterForEvent(event, countDamageEvent, &knockedDown);
        EXPECT_EQ(c.down, zeth.GetFlagsB().mbKnockedDown);
        // A bump also sets the knocked-down flag, so the two flags are checked separately.
        EXPECT_EQ(c.bumped, zeth.GetFlagsB().mbBumped);
        EXPECT_EQ(c.down && !c.bumped ? 1 : 0, knockedDown) << "only a knockdown sends \"KnockedDown\"";
        // A knockdown gives two rumbles, its own and the damage type's; a bump or a plain hit
        // gives the type's alone. This is an ASSERT because the next check reads the last entry,
        // which must exist.
        ASSERT_EQ(c.down && !c.bumped ? 2u : 1u, mRumble.mCalls.size());
        EXPECT_FLOAT_EQ(0.25f, mRumble.mCalls.back().mfLevel) << "the damage type's rumble comes last";
        // This holds for bumps too: they disable the same abilities and start the same 2-second
        // stun.
        if (c.down)
        {
            EXPECT_TRUE(zeth.GetFlagsB().mbWeaponsDisabled);
            EXPECT_TRUE(zeth.GetFlagsB().mbJetpackDisabled);
            EXPECT_TRUE(zeth.GetFlagsB().mbPKDisabled);
            EXPECT_FLOAT_EQ(2.0f, zeth.mfStunTimeLeft);
        }
        if (c.bumped)
        {
            // Pushed along +z from behind: it falls forward along the push.
            EXPECT_NEAR(0.0f, zeth.mfKnockdownYaw, 1e-5f);
            EXPECT_TRUE(zeth.GetFlagsB().mbKnockdownForward);
        }
    }
}

// 150 points against 100 health kill in one hit. The single rumble at 0.5 is the zapper's, so the
// damage type still has its effect on the hit that kills.
TEST_F(ZethDamageTest, AKillingHitStillRumblesButTheDeadAlienDoesNotTopple)
{
    CVibration zapper;
    zapper.mfLevel = 0.5f;
    mBlock.mpZapperDamageVib = &zapper;
    mpZeth->Hit(150.0f, kDamageActionMelee, kDamageZapper);
    EXPECT_TRUE(mpZeth->IsAvatarDead());
    EXPECT_FALSE(mpZeth->GetFlagsB().mbKnockedDown);
    ASSERT_EQ(1u, mRumble.mCalls.size());
    EXPECT_FLOAT_EQ(0.5f, mRumble.mCalls[0].mfLevel);
}

// Follows one knockdown from the air through its three phases, falling, stunned on the ground and
// getting up, and then compares it with one from a lower height.
TEST_F(ZethDamageTest, AKnockdownFromHeightFallsAndGetsUpForwardOnceLanded)
{
    // A height of 1.6 counts as a fall, while the 1.5 used at the end of this test does not.
    mpZeth->SetGround(1.6f, true);
    mpZeth->KnockDown(Vector3(0, 0, 0));
    EXPECT_TRUE(mpZeth->GetFlagsB().mbFellFromHeight);
    EXPECT_TRUE(mpZeth->GetFlagsB().mbKnockdownForward);
    EXPECT_STREQ("death_fall_start", mpZeth->Anim());

    // In the air the stun does not run down.
    for (int i = 0; i < 120; ++i)
        mpZeth->_manageStunned(kDamageTick);
    EXPECT_FLOAT_EQ(2.0f, mpZeth->mfStunTimeLeft);
    EXPECT_TRUE(mpZeth->GetFlagsB().mbFellFromHeight);

    mpZeth->SetGround(0.0f, false);
    // On the ground a step of exactly 2 seconds uses up the stun and starts the getting up, which
    // lasts 1 second more.
    mpZeth->_manageStunned(2.0f);
    EXPECT_TRUE(mpZeth->GetFlagsB().mbGettingUp);
    EXPECT_FALSE(mpZeth->GetFlagsB().mbFellFromHeight);
    EXPECT_TRUE(mpZeth->GetFlagsB().mbKnockdownForward) << "the forward get-up";
    EXPECT_TRUE(mpZeth->GetKnockdownInvulnerableTimer().IsRunning());
    // Getting up ends here, and everything the knockdown had barred must be allowed again.
    mpZeth->_manageStunned(1.0f);
    EXPECT_FALSE(mpZeth->GetFlagsB().mbKnockedDown);
    EXPECT_FALSE(mpZeth->GetFlagsB().mbKnockdownForward);
    EXPECT_FALSE(mpZeth->GetFlagsB().mbWeaponsDisabled);
    EXPECT_FALSE(mpZeth->GetFlagsB().mbJetpackDisabled);
    EXPECT_FALSE(mpZeth->GetFlagsB().mbPKDisabled);

    // Just above the limit a knockdown stays on the spot.
    Advance(6.0f);
    mpZeth->SetGround(1.5f, false);
    mpZeth->KnockDown(Vector3(0, 0, 0));
    EXPECT_TRUE(mpZeth->GetFlagsB().mbKnockedDown);
    EXPECT_FALSE(mpZeth->GetFlagsB().mbFellFromHeight);
    EXPECT_FALSE(mpZeth->GetFlagsB().mbKnockdownForward);
}

// The stun runs on the step lengths handed to it and the debounce on the game clock, so a test can
// finish the first without moving the second.
TEST_F(ZethDamageTest, WithinTheDebounceNeitherAKnockdownNorABumpStarts)
{
    mpZeth->KnockDown(Vector3(0, 0, 0));
    // Two seconds of stun and one of getting up complete the knockdown, while the game clock
    // stands still and the debounce has not begun to run out.
    mpZeth->_manageStunned(2.0f);
    mpZeth->_manageStunned(1.0f);
    ASSERT_FALSE(mpZeth->GetFlagsB().mbKnockedDown);
    mpZeth->KnockDown(Vector3(0, 0, 0));
    EXPECT_FALSE(mpZeth->GetFlagsB().mbKnockedDown);
    mpZeth->Bump(Vector3(1, 0, 0), Vector3(0, 0, 0));
    // A bump sets this flag as well when it starts, so false shows that it was refused.
    EXPECT_FALSE(mpZeth->GetFlagsB().mbKnockedDown);
    // The full debounce passes on the game clock, after which the same bump is accepted.
    Advance(5.0f);
    mpZeth->Bump(Vector3(1, 0, 0), Vector3(0, 0, 0));
    EXPECT_TRUE(mpZeth->GetFlagsB().mbBumped) << "after the debounce";
}

// While the alien wears a body, Die only notes who did it: health, the script and the death count
// stay untouched. A player is kept as the inflictor, any other, here -5, is noted as none.
TEST_F(ZethDamageTest, DyingInASnatchedBodyOnlyRecordsAPlayerInflictor)
{
    mpZeth->FlagsB().mbInBodySnatch = true;
    const struct
    {
        EInflictorType given;
        EInflictorType kept;
    } cases[] = {{kInflictorPlayer2, kInflictorPlayer2}, {static_cast<EInflictorType>(-5), kInflictorNone}};
    // Both cases use the same alien, so the second also shows that a later call replaces the
    // inflictor noted before.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.given);
        mpZeth->Die(c.given);
        EXPECT_EQ(c.kept, mpZeth->GetPendingDeathInflictor());
        EXPECT_FALSE(mpZeth->IsAvatarDead());
        EXPECT_EQ(100.0f, mpZeth->GetHealth());
        EXPECT_TRUE(sDamageScriptCalls.empty());
    }
    EXPECT_EQ(0u, CInventoryManager::Instance()->GetItemCount(AISpec(CInventoryManager::kItemOnFootDeaths)));
}

// The cases sit on both sides of each limit: 1.5 is a death on the ground and 1.6 a fall, while in
// water 0.3 is a drowning and 0.25 is not. The water flag alone therefore does not decide the
// kind.
TEST_F(ZethDamageTest, TheDeathKindFollowsWaterAndHeightAndTellsTheScriptWithTheAlienInContext)
{
    const struct
    {
        const char* what;
        bool water;
        float height;
        CGameOidZeth::EDeathKind kind;
        const char* anim;
    } cases[] = {
        {"on the ground", false, 1.5f, CGameOidZeth::kDeathOnGround, "death"},
        {"from height", false, 1.6f, CGameOidZeth::kDeathFalling, "death_fall_start"},
        {"drowned", true, 0.3f, CGameOidZeth::kDeathInWater, "death_water"},
        {"in shallow water", true, 0.25f, CGameOidZeth::kDeathOnGround, "death"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        sDamageScriptCalls.clear();
        DamageZeth zeth;
        ASSERT_EQ(0u, zeth.Init());
        zeth.Drive(mPlayer.get());
        // The alien dies in the middle of a knockdown, so the checks below can show that death
        // clears the knockdown and its weapon bar.
        zeth.FlagsB().mbKnockedDown = true;
        zeth.FlagsB().mbWeaponsDisabled = true;
        zeth.FlagsA().mbDiedInWater = c.water;
        zeth.SetGround(c.height, c.height > 0.0f);
        zeth.Die(static_cast<EInflictorType>(-13));
        EXPECT_TRUE(zeth.IsAvatarDead());
        EXPECT_EQ(c.kind, zeth.GetDeathKind());
        EXPECT_STREQ(c.anim, zeth.Anim());
        EXPECT_FALSE(zeth.GetFlagsB().mbKnockedDown);
        EXPECT_FALSE(zeth.GetFlagsB().mbWeaponsDisabled);
        EXPECT_EQ((std::vector<std::string>{"GBL_OnPlayerDying"}), sDamageScriptCalls);
        // The alien is in context while the script call runs, and the context is null again once
        // Die has returned.
        EXPECT_EQ(static_cast<CGameOid*>(&zeth), sDamageContextual);
        EXPECT_EQ(nullptr, LuaLibQex::GetContextualZeth());
    }
    // The inventory is not reset between the cases, so each of the four deaths adds one.
    EXPECT_EQ(4u, CInventoryManager::Instance()->GetItemCount(AISpec(CInventoryManager::kItemOnFootDeaths)));
}

// Runs the water check with the cheat on and then off from the same place, then moves the dead
// body by fixed steps.
TEST_F(ZethDamageTest, UnderWaterTheAlienDrownsAndItsBodyFloatsJustBelowTheSurface)
{
    const float sea = 5.0f;
    CWaterHeightManager::Init();
    // The manager is given the address of the local sea level, so it is shut down before that
    // variable goes out of scope.
    CWaterHeightManager::Instance()->SetSeaLevelSource(&sea);
    // One unit under a surface at 5, with the ground another unit below, which is deep enough to
    // count as drowning.
    mpZeth->mPosition = Vector3(0.0f, 4.0f, 0.0f);
    mpZeth->SetGround(1.0f, false);

    g_QexIniData.muCheatDontDieInWater = 1;
    mpZeth->_checkForWaterDeath();
    EXPECT_FALSE(mpZeth->IsAvatarDead()) << "the cheat keeps it alive";

    g_QexIniData.muCheatDontDieInWater = 0;
    mpZeth->_checkForWaterDeath();
    ASSERT_TRUE(mpZeth->IsAvatarDead());
    EXPECT_TRUE(mpZeth->GetFlagsA().mbDiedInWater);
    EXPECT_EQ(CGameOidZeth::kDeathInWater, mpZeth->GetDeathKind());
    // 1 below the surface: it rises at 1 unit a second until within 0.2 of it.
    for (int i = 0; i < 30; ++i)
        mpZeth->_onDeath(0.05f);
    EXPECT_NEAR(4.8f, mpZeth->mPosition.y, 0.051f);
    // At 4.95 the body is only 0.05 below the surface, inside the 0.2 margin, so one step lowers
    // it by 0.05 to 4.9.
    mpZeth->mPosition.y = 4.95f;
    mpZeth->_onDeath(0.05f);
    EXPECT_NEAR(4.9f, mpZeth->mPosition.y, 1e-4f) << "too near the surface: it sinks";
    CWaterHeightManager::Shutdown();
}

// Follows a respawn at a given point through its effects: the state of the alien, the ammunition,
// the event for code and the calls to the script.
TEST_F(ZethDamageTest, ARespawnRestoresTheAlienFillsTheWeaponsAndTellsTheScript)
{
    DamageAmmoWeapon mine;
    // The replaced weapon is kept, because the test's own one is a local that ends before the
    // fixture's alien does.
    CWeapon* const saved = mpZeth->GetWeapon(CGameOidZeth::kWeaponIonMine);
    mpZeth->UseWeapon(CGameOidZeth::kWeaponIonMine, &mine);
    int respawns = 0;
    const uint64_t event = mpZeth->MakeEventID(CGameOidZeth::sRespawnEvent);
    Qorv::RegisterForEvent(event, countDamageEvent, &respawns);
    // A level script that registered for the event hears it too, after the death call.
    ASSERT_TRUE(Qorv::RegisterScriptCallback(event, "Level_Respawned"));
    mpZeth->FlagsA().mbDiedInWater = true;
    mpZeth->Die(kInflictorNone);
    // Drops the call that Die made, so the list below holds the calls of the respawn alone.
    sDamageScriptCalls.clear();
    mpZeth->Respawn(Vector3(3.0f, 1.0f, 2.0f), 0.5f, CGameOidLocalAvatar::kRespawnAtPoint);
    // Both registrations are global and one points to a local counter, so they are removed as soon
    // as the respawn is over.
    Qorv::UnRegisterScriptCallback(event);
    Qorv::UnregisterForEvent(event, countDamageEvent, &respawns);
    EXPECT_FALSE(mpZeth->IsAvatarDead());
    EXPECT_EQ(100.0f, mpZeth->GetHealth());
    EXPECT_FALSE(mpZeth->GetFlagsA().mbDiedInWater);
    EXPECT_EQ(Vector3(3.0f, 1.0f, 2.0f), mpZeth->mPosition);
    EXPECT_NEAR(0.5f, mpZeth->GetYaw(), 1e-5f);
    EXPECT_EQ(1, respawns);
    // The comparison covers the order too: the global death call comes first and the level's
    // callback second.
    EXPECT_EQ((std::vector<std::string>{"GBL_OnPlayerDeath:Zeth", "Level_Respawned"}), sDamageScriptCalls);
    for (int w = 0; w < static_cast<int>(CGameOidZeth::kNumWeapons); ++w)
    {
        CWeapon* weapon = mpZeth->GetWeapon(static_cast<CGameOidZeth::EWeaponType>(w));
        // An ASSERT, because the next line reads the weapon; every slot has to be filled.
        ASSERT_NE(nullptr, weapon);
        EXPECT_EQ(weapon->GetMaxAmmo(), weapon->GetAmmoCount()) << w;
    }
    // The test's weapon went from 1 to its full 4, which shows that the respawn did the filling.
    EXPECT_EQ(4u, mine.GetAmmoCount());
    mpZeth->UseWeapon(CGameOidZeth::kWeaponIonMine, saved);
}

// The same request is made twice, first without and then with a saucer registered, and the call
// trace tells whether the exit from the saucer was used.
TEST_F(ZethDamageTest, ALandingPadRespawnWithoutASaucerStandsAtThePlaceAndSaysSo)
{
    // The first half depends on there being no saucer, so a leftover one stops the test here
    // instead of giving a misleading result.
    ASSERT_EQ(nullptr, CSharedAvatarManager::Instance()->GetUfo());
    mpZeth->Die(kInflictorNone);
    QorvTest::LogCapture log;
    Qorv::CallTrace::Enable(true);
    mpZeth->Respawn(Vector3(8.0f, 0.0f, -4.0f), 0.0f, CGameOidLocalAvatar::kRespawnAtLandingPad);
    EXPECT_FALSE(mpZeth->IsAvatarDead());
    EXPECT_EQ(Vector3(8.0f, 0.0f, -4.0f), mpZeth->mPosition);
    bool said = false;
    // The warning is searched by a part of its text, so the rest of its wording may change.
    for (const std::string& line : log.Texts(Qorv::Log::kWarning))
        said = said || line.find("without a saucer") != std::string::npos;
    EXPECT_TRUE(said);
    for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
        EXPECT_STRNE("CGameOidZeth::SetMotionControlledUfoExit", Qorv::CallTrace::Step(i));

    // With a saucer the alien drops out of its hatch (half a unit below it), wherever it was asked to stand.
    CGameOidUfo saucer;
    saucer.SetPosition(Vector3(20.0f, 6.0f, 1.0f));
    CSharedAvatarManager::Instance()->SetUfo(&saucer);
    // The first respawn brought the alien back to life, so it has to die again before the second.
    mpZeth->Die(kInflictorNone);
    Qorv::CallTrace::Enable(true);
    mpZeth->Respawn(Vector3(8.0f, 0.0f, -4.0f), 0.0f, CGameOidLocalAvatar::kRespawnAtLandingPad);
    // The saucer is at height 6, so half a unit below gives 5.5; x and z are the saucer's and not
    // those of the place asked for.
    EXPECT_EQ(Vector3(20.0f, 5.5f, 1.0f), mpZeth->mPosition);
    bool exited = false;
    for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
        exited = exited || std::string(Qorv::CallTrace::Step(i)) == "CGameOidZeth::SetMotionControlledUfoExit";
    EXPECT_TRUE(exited);
    // The saucer is a local object, so the shared manager must let go of it before the test
    // returns.
    CSharedAvatarManager::Instance()->SetUfo(nullptr);
}

} // namespace
