// The boss mech's rock summon, heal, jump, landing-pad attack and taunt.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/collision/maths/MathUtil.h"
#include "framework/object/CGameObject.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/props/CPropArchetype.h"
#include "game/props/StunZoneManager.h"
#include "game/state/CMissionManager.h"
#include "game/world/CLandingPad.h"
#include "tests/game/bosses/MechBossFixture.h"
#include "tests/game/bosses/OpenStunZones.h"
#include "tests/game/bosses/cars/CarGround.h"

using namespace MechBossTesting;

namespace {

// Opens the jump and the summoned rock to the tests, and stands in for the
// movement pass that carries out a forced velocity.
class SupportMech : public ProbeMech
{
public:
    CGameOidProp* Rock() const { return _getSummonedRock(); }
    float JumpDuration() const { return mfJumpDuration; }
    float JumpProgress() const { return mfJumpProgress; }
    int JumpPhase() const { return miJumpPhase; }
    int TauntPhase() const { return miTauntPhase; }
    const Vector3& SummonPoint() const { return mSummonPoint; }
    bool ForcePending() const { return (muStatusA & kStatusAForcedMovement) != 0; }
    const Vector3& Forced() const { return mForcedMovement; }
    // Adds one tick's worth of velocity to the position, then lowers the flag, so a forced
    // velocity counts once and the jump has to force a new one on its next tick.
    void Move(float dt)
    {
        // The vector keeps its last value after a move; without this test an old velocity would be
        // applied again.
        if (!ForcePending())
            return;
        mPosition = mPosition + mForcedMovement * dt;
        // The mask is worked out as an int, hence the cast back to the byte the flags are kept in.
        muStatusA = static_cast<uint8_t>(muStatusA & ~kStatusAForcedMovement);
    }
};

// The using-declaration makes _onPostStuff public here, so MakePad can call it by hand.
struct PostedPad : CLandingPad
{
    using CLandingPad::_onPostStuff;
};

// Tests fill the mMech block first and call Place afterwards. Place and MakePad note what they
// create, and TearDown uses those lists to destroy the rocks and pads.
class MechSupportTest : public MechBossTest
{
protected:
    void SetUp() override
    {
        MechBossTest::SetUp();
        StunZoneManager::ResetStunZones();
        // The event names are static pointers shared by every mech. Place aims them at arrays
        // inside this fixture, so the old values are kept here and put back before those arrays
        // are gone.
        mpSavedSummonStomp = Mech::smaeId_SUMMON_STOMP;
        mpSavedStompBig = Mech::smaeId_STOMPBIG;
        mpSavedJumpLand = Mech::smaeId_JUMP_LAND;
        QorvTest::DrawNextMeshWith(mModel.Get());
        MakeFigure({"idle", "walk", "run", "Melee", "death", "rock_summon_stomp", "rock_healing_suck", "jump_begin",
                    "jump_idle", "jump_end", "landingpad_stomp", "taunt", "taunt2", "taunt3", "taunt_idle"});
        // The heal test counts on this 50: drained over 3 s, half of it is left after 1.5 s.
        mRockBlock.mfMaxHealth = 50.0f;
        mRockBlock.muFlagsB = CParamBlockProp::kShadowOffAlways;
        mRockArchetype.SetName("HealRock");
        mRockArchetype.mpParamBlock = &mRockBlock;
        mMech.mpRockSummonRockArchetype = static_cast<CNamedObject*>(&mRockArchetype);
        mMech.mpRockSummonStunAndDamage = static_cast<CGameObject*>(&mZone);
        // The summon tests expect three clips and three zones from this; the heal test lowers it
        // to 1 to get its rock sooner.
        mMech.miRockSummonNumStomps = 3;
    }
    void TearDown() override
    {
        // The rocks are reached through their mechs, so this runs before the base class tears
        // down. A mech without a rock returns null and is skipped.
        for (SupportMech* mech : mMechs)
            if (CGameOidProp* rock = mech->Rock())
                CGameObject::DestroyObject(rock);
        for (CLandingPad* pad : mPads)
            CGameObject::DestroyObject(pad);
        // Rocks and pads point at archetypes that are members of this fixture, so the destroyed
        // ones are purged while those still exist.
        CGameObject::PurgeDeadObjects();
        Mech::smaeId_SUMMON_STOMP = mpSavedSummonStomp;
        Mech::smaeId_STOMPBIG = mpSavedStompBig;
        Mech::smaeId_JUMP_LAND = mpSavedJumpLand;
        StunZoneManager::ResetStunZones();
        // The mission state is static and would outlast the pad test that sets it.
        CMissionManager::SetCurrentMission(false, false);
        MechBossTest::TearDown();
    }
    // The names are set once the mech has been placed. The tests raise events with the very same
    // arrays, so the mech sees both the same address and the same text.
    SupportMech* Place(const Vector3& at = Vector3(0.0f, 0.0f, 0.0f))
    {
        auto* mech = PlaceMech<SupportMech>(at);
        mMechs.push_back(mech);
        // The level's event names, as its anim events carry them.
        Mech::smaeId_SUMMON_STOMP = mSummonStomp;
        Mech::smaeId_STOMPBIG = mStompBig;
        Mech::smaeId_JUMP_LAND = mJumpLand;
        return mech;
    }
    // Archetype and placement are set before Init, which needs them in place. With initialise
    // false the pad gets neither a mesh nor Init, which is the uninitialised pad that
    // DestroyLandingPadImmediate has to ignore. Either way it is listed for TearDown.
    CLandingPad* MakePad(const Vector3& at, bool initialise = true)
    {
        auto* pad = new PostedPad();
        EXPECT_EQ(0u, pad->_onPostStuff());
        pad->mpArchetype = &mPadArchetype;
        pad->SetPlacement(at, Qorv::Quat());
        mPads.push_back(pad);
        if (initialise)
        {
            mPadArchetype.mpAnimObArchetype = MakeMeshArchetype();
            EXPECT_EQ(0u, pad->Init());
        }
        return pad;
    }
    // Ticks while the mech stays in the state, raising the event half way
    // through each clip of the animation; the clips begun.
    int RunClips(SupportMech* mech, int state, const char* clip, char* event, int maxTicks = 600)
    {
        int clips = 0;
        // Starting at 1 means the first tick can't count as a crossing; a time below one half has
        // to be seen first.
        float before = 1.0f;
        // The tick limit ends the loop if the mech never leaves the state; at 30 ticks a second,
        // 600 are 20 s.
        for (int tick = 0; tick < maxTicks && mech->GetState() == state; ++tick)
        {
            Tick(mech);
            const float now = mech->GetAnimTimePercentage(clip);
            // Counts a clip once, on the tick that passes its middle: 0.48 to 0.52 counts, the
            // wrap from 0.98 to 0.02 does not, and the next pass through one half counts again.
            // The name check ties the crossing to the clip being played.
            if (std::string(Anim(mech)) == clip && before < 0.5f && now >= 0.5f)
            {
                ++clips;
                mech->HandleAnimNotificationEvent(event);
            }
            before = now;
        }
        return clips;
    }
    // Compares whole strings, so a call recorded with arguments is counted only if they are given
    // too.
    static int Count(const std::string& call) { return static_cast<int>(std::count(sCalls.begin(), sCalls.end(), call)); }

    // Writable arrays, because the static names and the event argument are plain char pointers,
    // which a string literal can't initialise. Each size is the text plus its terminator: 12 + 1
    // here.
    char mSummonStomp[13] = "SUMMON_STOMP";
    char mStompBig[10] = "STOMP_BIG";
    char mJumpLand[10] = "JUMP_LAND";
    char* mpSavedSummonStomp = nullptr;
    char* mpSavedStompBig = nullptr;
    char* mpSavedJumpLand = nullptr;
    CParamBlockStunAndDamage mZone;
    CParamBlockStunAndDamage mPadZone;
    CParamBlockProp mRockBlock;
    CPropArchetype mRockArchetype;
    CLandingPadArchetype mPadArchetype;
    // Kept so that TearDown can find each mech's rock; the mechs themselves are not destroyed from
    // this list.
    std::vector<SupportMech*> mMechs;
    std::vector<CLandingPad*> mPads;
};

// Three stomps, a zone each; the rock rises at the first clear direction
// only after the third, and a new summon destroys the old rock first.
TEST_F(MechSupportTest, ThreeSummonStompsRaiseTheRockAfterTheLast)
{
    QorvTest::CarGround ground;
    SupportMech* mech = Place();
    mech->AIDesireSummonRock();
    ASSERT_EQ(Mech::kStateHealRockSummon, mech->GetState());
    EXPECT_EQ(16, mech->GetPhysicalState());
    EXPECT_STREQ("rock_summon_stomp", Anim(mech));
    int clips = 0;
    float before = 1.0f;
    // RunClips is written out here because the rock has to be checked before every tick. The tick
    // that ends the state may raise the rock, and the loop stops before looking again.
    for (int tick = 0; tick < 600 && mech->GetState() == Mech::kStateHealRockSummon; ++tick)
    {
        EXPECT_EQ(nullptr, mech->Rock()) << "no rock before the stomps are done";
        Tick(mech);
        const float now = mech->GetAnimTimePercentage("rock_summon_stomp");
        if (before < 0.5f && now >= 0.5f)
        {
            ++clips;
            mech->HandleAnimNotificationEvent(mSummonStomp);
        }
        before = now;
    }
    EXPECT_EQ(3, clips);
    EXPECT_EQ(3, QorvTest::OpenStunZones());
    EXPECT_EQ(CGameOidAIHuman::kStateIdle, mech->GetState());
    CGameOidProp* rock = mech->Rock();
    ASSERT_NE(nullptr, rock);
    EXPECT_TRUE(rock->IsEnabled());
    Vector3 at;
    rock->GetProvidedPos(at);
    EXPECT_NEAR(0.0f, at.x, 1e-4f);
    EXPECT_NEAR(4.0f, at.z, 1e-4f) << "the first probe looks straight ahead";
    EXPECT_TRUE(mech->IsInHealingRange());

    // No tick follows: the old rock is destroyed within the call itself. It can still be asked
    // whether it is dead because the purge comes later.
    mech->AIDesireSummonRock();
    EXPECT_TRUE(rock->IsDead()) << "the old rock goes first";
    EXPECT_EQ(nullptr, mech->Rock());
}

// One probe a tick, each a quarter turn on from the last: a wall ahead costs
// one tick and sends the point to the first turn's side.
TEST_F(MechSupportTest, AWallAheadTurnsTheProbeAQuarter)
{
    QorvTest::CarGround ground;
    QorvTest::CarGround wall(0.5f, 3.0f, Vector3(0.0f, 0.0f, 3.0f), 3.0f);
    SupportMech* mech = Place();
    mech->AIDesireSummonRock();
    Tick(mech);
    EXPECT_EQ(0, mech->GetMechFlags() & Mech::kMechFlagSummonPointFound) << "ahead is walled";
    Tick(mech);
    ASSERT_NE(0, mech->GetMechFlags() & Mech::kMechFlagSummonPointFound);
    Vector3 side;
    // A quarter turn is half pi of yaw. Taking the side from the heading function keeps the test
    // free of a sign convention; the distance is 4, the same as for the rock straight ahead.
    Qorv::muGetHeadingVecFromYaw(side, 0.5f * kPiF);
    EXPECT_NEAR(4.0f * side.x, mech->SummonPoint().x, 1e-4f);
    EXPECT_NEAR(4.0f * side.z, mech->SummonPoint().z, 1e-4f);
}

// Walls all round within 4, or ground 3 below every candidate: the stomps and
// their zones still come, the rock does not.
TEST_F(MechSupportTest, NoSummonPointMeansStompsButNoRock)
{
    struct SCase
    {
        const char* mpName;
        bool mbWalls;
        float mfMechHeight;
    };
    for (const SCase& c : {SCase{"walls on four sides", true, 0.0f}, SCase{"ground 3 below", false, 3.0f}})
    {
        SCOPED_TRACE(c.mpName);
        // Both cases run in one fixture, so zones left from the first would be added to the
        // second's three.
        StunZoneManager::ResetStunZones();
        QorvTest::CarGround ground;
        // Declared inside the loop, so the walls are gone before the second case, which must fail
        // on height alone.
        std::vector<std::unique_ptr<QorvTest::CarGround>> walls;
        if (c.mbWalls)
            for (const Vector3& centre : {Vector3(3.0f, 0.0f, 0.0f), Vector3(-3.0f, 0.0f, 0.0f),
                                          Vector3(0.0f, 0.0f, 3.0f), Vector3(0.0f, 0.0f, -3.0f)})
                walls.push_back(std::make_unique<QorvTest::CarGround>(0.5f, 3.0f, centre, 3.0f));
        SupportMech* mech = Place(Vector3(0.0f, c.mfMechHeight, 0.0f));
        mech->AIDesireSummonRock();
        // Finding no point does not cut the summon short: all three clips play and the mech still
        // returns to Idle.
        EXPECT_EQ(3, RunClips(mech, Mech::kStateHealRockSummon, "rock_summon_stomp", mSummonStomp));
        EXPECT_EQ(CGameOidAIHuman::kStateIdle, mech->GetState());
        EXPECT_EQ(3, QorvTest::OpenStunZones());
        EXPECT_EQ(0, mech->GetMechFlags() & Mech::kMechFlagSummonPointFound);
        EXPECT_EQ(nullptr, mech->Rock());
    }
}

// 60 over 3 s drains a 50 rock in 3 s and gives the shield 20 a second; the
// heal ends when the rock dies.
TEST_F(MechSupportTest, AHealDrainsTheRockOverItsTotalTime)
{
    QorvTest::CarGround ground;
    mMech.mShieldParams.mfMaxHealth = 100.0f;
    mMech.mfHealingLifeGainTotal = 60.0f;
    mMech.mfHealingTotalTime = 3.0f;
    mMech.mfHealRate = 20.0f; // as the block's load works it out
    mMech.miRockSummonNumStomps = 1;
    SupportMech* mech = Place();
    mech->AIDesireSummonRock();
    RunClips(mech, Mech::kStateHealRockSummon, "rock_summon_stomp", mSummonStomp);
    CGameOidProp* rock = mech->Rock();
    ASSERT_NE(nullptr, rock);
    // Leaves the shield at 100 - 90 = 10, with room for the whole gain of 60.
    mech->GetShield().TakeDamage(90.0f, Vector3());
    // Drops the calls made so far, so the comparison below sees only what the heal itself sends.
    sCalls.clear();

    mech->AIDesireHeal();
    ASSERT_EQ(Mech::kStateHeal, mech->GetState());
    EXPECT_EQ(17, mech->GetPhysicalState());
    EXPECT_EQ(std::vector<std::string>{"GBL_ShieldRecharging"}, sCalls);
    EXPECT_NEAR(0.0f, mech->GetTargetFacingYaw(), 1e-4f) << "it faces the rock";
    // 45 ticks are 1.5 s: the shield goes from 10 to 10 + 20 x 1.5 = 40, and the rock from 50 to
    // 50 - 50 / 3 x 1.5 = 25.
    for (int tick = 0; tick < 45; ++tick)
        Tick(mech);
    EXPECT_NEAR(40.0f, mech->GetShield().GetHealth(), 0.01f);
    EXPECT_NEAR(25.0f, rock->GetHealth(), 0.01f);
    int ticks = 45;
    while (!rock->IsDead() && ticks < 200)
    {
        Tick(mech);
        ++ticks;
    }
    // One tick of slack, since the summed float steps may reach zero a tick early or late.
    EXPECT_NEAR(90, ticks, 1) << "dead at 3 s";
    EXPECT_NEAR(70.0f, mech->GetShield().GetHealth(), 0.05f);
    // The state is checked after one more tick, which gives the mech the chance to notice that its
    // rock is dead.
    Tick(mech);
    EXPECT_EQ(CGameOidAIHuman::kStateIdle, mech->GetState());
    EXPECT_EQ("GBL_ActionCompleted heal 0", sCalls.back());
    EXPECT_FALSE(mech->IsInHealingRange());

    sCalls.clear();
    mech->AIDesireHeal();
    EXPECT_TRUE(sCalls.empty()) << "without a rock the heal does nothing";
    Tick(mech);
    EXPECT_EQ(CGameOidAIHuman::kStateIdle, mech->GetState());
}

// 4 at speed 10 lasts the minimum 0.8 s; it takes off after 500 ms, lands
// from progress 0.625, peaks "Jump Height" above the line half way and ends
// on the target.
TEST_F(MechSupportTest, AJumpFollowsItsParabolaByForcedVelocity)
{
    mMech.mfJumpSpeed = 10.0f;
    mMech.mfJumpHeight = 5.0f;
    mMech.mpJumpingLandStunAndDamage = static_cast<CGameObject*>(&mZone);
    SupportMech* mech = Place();
    const Vector3 target(4.0f, 0.0f, 0.0f);
    mech->AIDesireJump(target);
    ASSERT_EQ(Mech::kStateJump, mech->GetState());
    EXPECT_FLOAT_EQ(0.8f, mech->JumpDuration());
    EXPECT_NEAR(0.5f * kPiF, mech->Heading(), 1e-4f);
    EXPECT_STREQ("jump_begin", Anim(mech));
    // Read after the jump is asked for and before the first tick, so the 500 ms on the ground are
    // measured from the jump's start.
    const uint32_t start = CGameTimer::GetMilliseconds();
    float peak = 0.0f;
    float landingFrom = -1.0f;
    float before = 0.0f;
    for (int tick = 0; tick < 200 && mech->GetState() == Mech::kStateJump; ++tick)
    {
        Tick(mech);
        const uint32_t elapsed = CGameTimer::GetMilliseconds() - start;
        if (elapsed < 500)
            EXPECT_FALSE(mech->ForcePending()) << elapsed << " ms: still on the ground";
        // Takes the progress from before this tick, the value the change to phase 3 is measured
        // against, and only the first time; -1 means not landing yet.
        if (landingFrom < 0.0f && mech->JumpPhase() == 3)
            landingFrom = before;
        before = mech->JumpProgress();
        // Moves after the tick, so the position belongs to the progress just reached and can be
        // compared with the parabola.
        mech->Move(kMechTick);
        // A tick of 1/30 s in a 0.8 s jump is 1/24 of progress, so the twelfth step lands on 0.5
        // and its neighbours, near 0.458 and 0.542, fall outside the window. If no step fell
        // inside, peak would stay 0 and the check below would fail.
        if (std::fabs(mech->JumpProgress() - 0.5f) < 0.01f)
            peak = PosOf(mech).y;
    }
    EXPECT_EQ(CGameOidAIHuman::kStateIdle, mech->GetState());
    EXPECT_GE(landingFrom, 0.625f - 1e-5f);
    // Landing may start at most one step of 1/24 past the threshold.
    EXPECT_LT(landingFrom, 0.625f + 1.0f / 24.0f);
    EXPECT_NEAR(5.0f, peak, 1e-3f);
    const Vector3 end = PosOf(mech);
    EXPECT_NEAR(4.0f, end.x, 1e-4f);
    EXPECT_NEAR(0.0f, end.y, 1e-4f);
    EXPECT_FLOAT_EQ(1.0f, mech->JumpProgress());

    // The landing event opens its zone even though the mech is already back in Idle.
    mech->HandleAnimNotificationEvent(mJumpLand);
    EXPECT_EQ(1, QorvTest::OpenStunZones());

    // Cut short in the air, the jump leaves the mech at rest.
    mech->AIDesireJump(Vector3(4.0f, 0.0f, 8.0f));
    // 20 ticks are about 667 ms: past the take-off at 500 ms and well short of the end at about
    // 1300 ms. Move is not called, so the last velocity is still pending.
    for (int tick = 0; tick < 20; ++tick)
        Tick(mech);
    ASSERT_TRUE(mech->ForcePending());
    mech->Kill();
    EXPECT_EQ(CGameOidAIHuman::kStateDying, mech->GetState());
    // The flag stays raised with a zero vector, so the movement pass carries out a stop instead of
    // the last airborne velocity.
    EXPECT_TRUE(mech->ForcePending());
    EXPECT_FLOAT_EQ(0.0f, mech->Forced().x);
    EXPECT_FLOAT_EQ(0.0f, mech->Forced().y);
    EXPECT_FLOAT_EQ(0.0f, mech->Forced().z);
}

// 3 stomps, one "STOMP_BIG" a clip: the first clip's event stomps (a zone),
// the second's destroys the pad, since the clip's end counts too.
TEST_F(MechSupportTest, ThePadFallsAtTheSecondClipsEvent)
{
    mMech.miLandingPadNumStomps = 3;
    mMech.mpLandingStompStunAndDamage = static_cast<CGameObject*>(&mZone);
    mMech.mpLandingZoneStunAndDamage = static_cast<CGameObject*>(&mPadZone);
    CLandingPad* pad = MakePad(Vector3(0.0f, 0.0f, 6.0f));
    pad->Enable();
    CGameObject::MaintainDefferedLists();
    SupportMech* mech = Place();
    mech->AIDesireAttackLandingPad(pad);
    ASSERT_EQ(Mech::kStateAttackLandingPad, mech->GetState());
    EXPECT_EQ(20, mech->GetPhysicalState());
    // The count goes 1 at the first event, 2 at that clip's end and 3 at the second event, so a
    // third clip never starts.
    EXPECT_EQ(2, RunClips(mech, Mech::kStateAttackLandingPad, "landingpad_stomp", mStompBig));
    EXPECT_EQ(CGameOidAIHuman::kStateIdle, mech->GetState());
    EXPECT_EQ(1u, mech->GetLandingPadsDestroyed());
    EXPECT_EQ(nullptr, mech->GetLandingPadTarget());
    EXPECT_EQ(2, QorvTest::OpenStunZones()) << "the first stomp's and the pad's";
    EXPECT_EQ(1, Count("GBL_LandingPadDestroy"));
    CGameObject::MaintainDefferedLists();
    EXPECT_FALSE(pad->IsEnabled());

    mech->HandleAnimNotificationEvent(mStompBig);
    EXPECT_EQ(2, QorvTest::OpenStunZones()) << "outside the attack the event is not the pad's";
}

// Null and uninitialised pads count for nothing; the fourth destroyed pad
// makes the mission fail on the player's death, the first three do not.
TEST_F(MechSupportTest, TheFourthPadSetsFailOnDeath)
{
    CMissionManager::SetCurrentMission(true, false);
    SupportMech* mech = Place();
    mech->DestroyLandingPadImmediate(nullptr);
    mech->DestroyLandingPadImmediate(MakePad(Vector3(), false));
    EXPECT_EQ(0u, mech->GetLandingPadsDestroyed());
    EXPECT_EQ(0, Count("GBL_LandingPadDestroy"));
    for (int i = 0; i < 4; ++i)
    {
        // Checked before each pad goes, so the last look comes after three; the fourth is checked
        // below the loop.
        EXPECT_FALSE(CMissionManager::IsMissionFailOnDeath()) << "after " << i << " pads";
        mech->DestroyLandingPadImmediate(MakePad(Vector3(10.0f * static_cast<float>(i), 0.0f, 0.0f)));
    }
    EXPECT_EQ(4u, mech->GetLandingPadsDestroyed());
    EXPECT_EQ(4, Count("GBL_LandingPadDestroy"));
    EXPECT_TRUE(CMissionManager::IsMissionFailOnDeath());

    CGameOidAIMech unborn; // never initialised: the pad goes, the script hears nothing
    sCalls.clear();
    unborn.DestroyLandingPadImmediate(MakePad(Vector3(50.0f, 0.0f, 0.0f)));
    // The count belongs to the mech: this one has 1, not a fifth.
    EXPECT_EQ(1u, unborn.GetLandingPadsDestroyed());
    EXPECT_TRUE(sCalls.empty());
}

// Pre-idle 2 and post-idle 1: 2 s idle, the taunt, 1 s idle, Idle; the idles
// were for that taunt only.
TEST_F(MechSupportTest, ATauntsIdlesAreUsedOnce)
{
    SupportMech* mech = Place();
    mech->SetTauntBehaviorParams(1, 2.0f, 1.0f);
    mech->AIDesireSpecialTaunt(0.5f);
    ASSERT_EQ(Mech::kStateMechTaunt, mech->GetState());
    EXPECT_EQ(21, mech->GetPhysicalState());
    const uint32_t start = CGameTimer::GetMilliseconds();
    // The clip already playing is entered with time 0, so clips and changes stay the same length
    // and share their indices.
    std::vector<std::string> clips{Anim(mech)};
    std::vector<uint32_t> changes{0};
    for (int tick = 0; tick < 300 && mech->GetState() == Mech::kStateMechTaunt; ++tick)
    {
        Tick(mech);
        // The state is checked again after the tick, or Idle's own animation would be recorded as
        // a fourth clip.
        if (mech->GetState() == Mech::kStateMechTaunt && clips.back() != Anim(mech))
        {
            clips.push_back(Anim(mech));
            changes.push_back(CGameTimer::GetMilliseconds() - start);
        }
    }
    const uint32_t end = CGameTimer::GetMilliseconds() - start;
    EXPECT_EQ((std::vector<std::string>{"taunt_idle", "taunt2", "taunt_idle"}), clips);
    ASSERT_EQ(3u, changes.size());
    // A change is seen only at a tick, up to 33 ms late, so 40 covers one. The later limits are 80
    // because the delays add up; the taunt clip itself takes the second from 2000 to 3000.
    EXPECT_NEAR(2000.0, changes[1], 40.0);
    EXPECT_NEAR(3000.0, changes[2], 80.0);
    EXPECT_NEAR(4000.0, end, 80.0);
    EXPECT_EQ("GBL_ActionCompleted taunt 0", sCalls.back());
    // -1 stands for no idle, so the used values are back to that once the taunt is over.
    EXPECT_FLOAT_EQ(-1.0f, mech->GetTauntPreIdle());
    EXPECT_FLOAT_EQ(-1.0f, mech->GetTauntPostIdle());

    mech->AIDesireSpecialTaunt(0.5f);
    EXPECT_STREQ("taunt2", Anim(mech)) << "no idle the second time";
    EXPECT_EQ(2, mech->TauntPhase());
}

// Types 0 to 2 name their taunt; any other picks one of the three.
TEST_F(MechSupportTest, TheTauntTypeChoosesTheAnimation)
{
    SupportMech* mech = Place();
    const std::vector<std::string> all{"taunt", "taunt2", "taunt3"};
    for (int type : {0, 1, 2, 7, -3})
    {
        // Back to Idle first, so each type starts a fresh taunt instead of asking for one during
        // the last.
        mech->ChangeState(CGameOidAIHuman::kStateIdle);
        // Without a pre-idle the taunt's own clip starts at once and can be read without a tick.
        mech->SetTauntBehaviorParams(type, -1.0f, -1.0f);
        mech->AIDesireSpecialTaunt(0.0f);
        const std::string anim = Anim(mech);
        // For types outside 0 to 2 the choice is not fixed, so only membership in the three is
        // checked.
        if (type >= 0 && type <= 2)
            EXPECT_EQ(all[static_cast<size_t>(type)], anim);
        else
            EXPECT_NE(std::find(all.begin(), all.end(), anim), all.end()) << type << ": " << anim;
    }
}

} // namespace
