// Stun and damage zones: growth, the damage on opening, per second and at the
// end, who is spared (the source, held props), the reach of props and the box
// reach of buildings, avatars, hurling, and the 16-slot table.
#include <string>
#include <vector>

#include "engine/collision/PhysicsManager.h"
#include "engine/core/system/CallTrace.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/physics/CSpacialManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/props/PropManager.h"
#include "game/props/StunZoneManager.h"
#include "game/state/CParamBlockWorld.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"

#include <gtest/gtest.h>

namespace {

// An actor that records its hits: a building in the grid.
class HitOid : public CGameOid
{
public:
    // The tag decides what the zone takes this actor for, so one recorder can stand in for
    // different kinds of target.
    explicit HitOid(uint32_t tag) { SetGameOidType(tag); }
    void GetVelocity(Qorv::Vector3& out) const override { out = Qorv::Vector3(0.0f, 0.0f, 0.0f); }
    float GetHealth() const override { return 100.0f; }
    float GetMaxHealth() const override { return 100.0f; }
    void Kill() override {}
    void GetProvidedPos(Qorv::Vector3& pos) const override { pos = mPosition; }
    void Place(const Qorv::Vector3& pos) { mPosition = pos; }

    // Amounts in the order they arrive. A test that opens several zones clears the list between
    // them and reads the first entry.
    std::vector<float> mHits;

protected:
    // Only records the amount. Health stays at 100, so the same actor can be hit case after case
    // without dying.
    void _takeDamage(float amount, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType) override
    {
        mHits.push_back(amount);
    }
};

// Builds a world without gravity, with a grid and a prop block that all props share. mZone is the
// block Open uses unless a test passes its own, so a test usually changes mZone, makes its props
// and then opens a zone.
class StunZoneTest : public QorvTest::PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        CGameTimer::Reset();
        PropManager::Init();
        // Distances are reckoned from where Make puts a prop, so nothing may pull it down.
        PhysicsManager::SetGravity(0.0f);
        mGrid = CSpacialManager::CreateInstance();
        ASSERT_TRUE(mGrid->Init(Qorv::Vector3(0.0f, 0.0f, 0.0f), Qorv::Vector3(8.0f, 100.0f, 8.0f), 16, 16));
        mBox.muShapeKind = CPhysicsParams::kShapeBox;
        mBox.mDimensions = Qorv::Vector3(1.0f, 1.0f, 1.0f);
        mBox.muMotionType = CPhysicsParams::kMotionDynamic;
        mBlock.mpPhysicsParams = &mBox;
        // Puts the target point 0.5 above the prop's position, the same 0.5 that Make subtracts.
        // Change the two together.
        mBlock.mfTorsoHeight = 1.0f;
        // Lost measures from this 100.
        mBlock.mfMaxHealth = 100.0f;
        mBlock.mCollisionExtents = Qorv::Vector3(1.0f, 1.0f, 1.0f);
        mBlock.muFlagsB = CParamBlockProp::kShadowOffAlways;
        mWorld.mfLowVelocityThreshold = 1.0f;
        mWorld.mfHighVelocityThreshold = 11.0f;
        // The high threshold less the low one, 11 - 1 = 10. The three values must stay in step.
        mWorld.mfVelocityRange = 10.0f;
        Plain(mZone);
        DrainZones();
    }
    void TearDown() override
    {
        // Tests switch the trace on and leave it on, so it is switched off here, which also covers
        // a test that stopped early at an ASSERT.
        Qorv::CallTrace::Enable(false);
        // Draining runs Update, so it comes before the props, the PropManager and the grid are
        // taken down.
        DrainZones();
        // The list points at players that live on a test's stack, so it must not carry over into
        // the next test.
        CPlayerManager::smiNumLocalPlayers = 0;
        CPlayerManager::smapLocalPlayerList[0] = nullptr;
        CPlayerManager::smapLocalPlayerList[1] = nullptr;
        for (CGameOidProp* prop : mProps)
            CGameObject::DestroyObject(prop);
        CGameObject::PurgeDeadObjects();
        PropManager::Shutdown();
        CSpacialManager::DestroyInstance();
        PhysicsObjectTest::TearDown();
        CGameTimer::Reset();
    }
    // Radius 4 from the start, a second of life, no damage.
    static void Plain(CParamBlockStunAndDamage& block, float lifetime = 1.0f)
    {
        block.mfMaxRadius = 4.0f;
        // With no expansion time DeriveGrowth starts the zone at its maximum, so the radius is 4
        // at once and the growth rate is 0.
        block.mfExpansionTime = 0.0f;
        block.mfDamagePerSecond = 0.0f;
        block.mfPlayerDamagePerSecond = 0.0f;
        block.mfLifetime = lifetime;
        // Works from the fields above, so it comes after them. A test that changes the radii or
        // the expansion time afterwards has to call it again.
        block.DeriveGrowth();
    }
    // The table outlives the tests and a slot leaves the count only when it dies
    // last: fill every slot with a harmless zone and let them die from the end.
    static void DrainZones()
    {
        StunZoneManager::ResetStunZones();
        // Read after the reset: this is how many slots still have to be filled and left to die.
        const int used = StunZoneManager::GetUsedCount();
        for (int slot = 0; slot < used; ++slot)
        {
            CParamBlockStunAndDamage quiet;
            // Later slots live shorter. With three slots the lifetimes are 2.5, 1.5 and 0.5, so
            // one-second ticks end slot 2, then 1, then 0. The half second keeps each death clear
            // of a tick's edge.
            Plain(quiet, static_cast<float>(used - slot) - 0.5f);
            // Harmless because no flag is set, the block deals no damage, and the centre lies far
            // below anything the tests place.
            StunZoneManager::AddStunZone(Qorv::Vector3(0.0f, -1000.0f, 0.0f), Qorv::Vector3(0.0f, -1000.0f, 0.0f), 0,
                                         nullptr, false, &quiet, kInflictorNone, nullptr);
        }
        for (int tick = 0; tick < used; ++tick)
            StunZoneManager::Update(1.0f);
        // A fatal failure raised here during SetUp keeps the test body from running on a table
        // that is not empty.
        ASSERT_EQ(0, StunZoneManager::GetUsedCount());
    }
    // The prop's target point is half its torso height above its position.
    CGameOidProp* Make(const Qorv::Vector3& target)
    {
        CGameOidProp* prop = new CGameOidProp();
        prop->SetPropParameterBlock(&mBlock);
        // Takes off half the torso height, so that the target point lands exactly on the point
        // asked for.
        prop->InitializePosition(Qorv::Vector3(target.x, target.y - 0.5f, target.z), Qorv::Quat());
        EXPECT_EQ(0u, prop->Init());
        prop->Enable();
        // Remembered so that TearDown destroys it; tests never delete a prop themselves.
        mProps.push_back(prop);
        return prop;
    }
    // The default flags, 6, are 0x2 and 0x4 together: 0x2 alone does not reach a plain prop, so
    // 0x4 is the bit that matters for most tests here.
    void Open(const Qorv::Vector3& centre, int flags = 6, CGameOid* source = nullptr,
              const CParamBlockStunAndDamage* block = nullptr)
    {
        StunZoneManager::AddStunZone(centre, centre, flags, source, true, block ? block : &mZone, kInflictorPlayer1,
                                     nullptr);
    }
    // The total since the prop was made, not the damage of the last zone. A test that opens
    // several zones on one prop compares before and after.
    static float Lost(const CGameOidProp* prop) { return 100.0f - prop->GetHealth(); }

    CSpacialManager* mGrid = nullptr;
    // mBlock points at this and the props are given mBlock, so both are members, which outlast the
    // props that TearDown destroys.
    CPhysicsParams mBox;
    CParamBlockProp mBlock;
    CParamBlockWorld mWorld;
    CParamBlockStunAndDamage mZone;
    std::vector<CGameOidProp*> mProps;
};

TEST(StunZoneBlock, GrowthIsDerivedFromTheRadiiAndTheExpansionTime)
{
    // The rate is (max - initial) / time: (5 - 1) / 2 = 2, and (2 - 6) / 2 = -2 for the shrinking
    // zone. A time of zero or less is not divided by: the zone starts at its maximum and stays
    // there.
    const struct
    {
        float initial, max, time;
        float startRadius, rate;
    } cases[] = {
        {1.0f, 5.0f, 2.0f, 1.0f, 2.0f},
        {1.0f, 5.0f, 0.0f, 5.0f, 0.0f},
        {1.0f, 5.0f, -1.0f, 5.0f, 0.0f},
        {6.0f, 2.0f, 2.0f, 6.0f, -2.0f}, // shrinks
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.time);
        CParamBlockStunAndDamage block;
        EXPECT_EQ(0.0f, block.GetGrowthRate());
        block.mfInitialRadius = c.initial;
        block.mfMaxRadius = c.max;
        block.mfExpansionTime = c.time;
        block.DeriveGrowth();
        EXPECT_EQ(c.startRadius, block.mfInitialRadius);
        EXPECT_EQ(c.rate, block.GetGrowthRate());
    }
}

TEST_F(StunZoneTest, AZoneGrowsToItsMaximumAndItsLastTickDealsOnlyTheFinalDamage)
{
    mZone.mfInitialRadius = 1.0f;
    mZone.mfMaxRadius = 5.0f;
    mZone.mfExpansionTime = 2.0f;
    mZone.mfLifetime = 3.0f;
    mZone.mfInitialDamage = 3.0f;
    mZone.mfDamagePerSecond = 2.0f;
    mZone.mfFinalDamage = 7.0f;
    // Needed again because Plain had already derived a fixed radius of 4. Now the rate is (5 - 1)
    // / 2 = 2 per second, or 1 per half-second tick.
    mZone.DeriveGrowth();
    // Half a unit off the centre, inside even the starting radius of 1, so the opening and every
    // tick reach it.
    CGameOidProp* prop = Make(Qorv::Vector3(0.5f, 0.0f, 0.0f));
    Open(Qorv::Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_EQ(1, StunZoneManager::GetUsedCount());
    EXPECT_EQ(3.0f, Lost(prop));
    const float radii[] = {2.0f, 3.0f, 4.0f, 5.0f, 5.0f};
    for (float radius : radii)
    {
        StunZoneManager::Update(0.5f);
        EXPECT_FLOAT_EQ(radius, StunZoneManager::GetZone(0).radius);
    }
    EXPECT_FLOAT_EQ(3.0f + 5.0f, Lost(prop)) << "2 per second for 2.5 s";
    // The sixth tick brings the age to the lifetime of 3 s. A share of the damage per second would
    // have added 1 more, making 16 instead of 15.
    StunZoneManager::Update(0.5f);
    EXPECT_FLOAT_EQ(3.0f + 5.0f + 7.0f, Lost(prop)) << "the final damage alone";
    EXPECT_EQ(0u, StunZoneManager::GetZone(0).flags & DamageZone::kActive);
    EXPECT_EQ(0, StunZoneManager::GetUsedCount());
    // A dead zone must not deal its final damage again.
    StunZoneManager::Update(0.5f);
    EXPECT_FLOAT_EQ(15.0f, Lost(prop));
}

TEST_F(StunZoneTest, APropIsReachedWhenItsTargetPointIsWithinTheRadiusPlusItsCollideRadius)
{
    mZone.mfInitialDamage = 10.0f;
    const struct
    {
        // The prop is 4.5 away and the zone's radius is 4. A collide radius of 0.6 gives a reach
        // of 4.6, a hit; 0.5 gives exactly 4.5, a miss, so the comparison is strict.
        float collideRadius;
        bool hit;
    } cases[] = {{0.6f, true}, {0.5f, false}, {0.0f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.collideRadius);
        // Set before Make, so that the new prop is built with it. Props of earlier cases stay at
        // the same spot, but only the new one is read.
        mBlock.mfCollideRadius = c.collideRadius;
        CGameOidProp* prop = Make(Qorv::Vector3(4.5f, 0.0f, 0.0f));
        Open(Qorv::Vector3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(c.hit ? 10.0f : 0.0f, Lost(prop));
        StunZoneManager::ResetStunZones();
    }
}

TEST_F(StunZoneTest, TheSourceAndHeldPropsAreNeitherHurtNorHurledWhileOthersFlyAway)
{
    mZone.mfInitialDamage = 10.0f;
    mZone.mfThrowSpeed = 6.0f;
    // Added to the offset from the centre before scaling, not to the speed: (3, 4) has length 5,
    // so the velocity is (3.6, 4.8) and its length stays 6.
    mZone.mfThrowUpAmount = 4.0f;
    CGameOidProp* source = Make(Qorv::Vector3(0.0f, 0.0f, 0.0f));
    CGameOidProp* held = Make(Qorv::Vector3(-2.0f, 0.0f, 0.0f));
    // Moving the prop this way puts it in the carried state. The position is 0.5 below the target
    // point, as in Make, so it stays 2 from the centre, well within reach.
    held->ControlMotionUpdate(Qorv::Vector3(-2.0f, -0.5f, 0.0f), Qorv::Quat(), 0.0f);
    ASSERT_TRUE(held->IsBeingCarried());
    CGameOidProp* loose = Make(Qorv::Vector3(3.0f, 0.0f, 0.0f));
    Open(Qorv::Vector3(0.0f, 0.0f, 0.0f), 6, source);

    EXPECT_EQ(0.0f, Lost(source));
    EXPECT_EQ(CGameOidProp::kStateIdle, source->GetState());
    EXPECT_EQ(0.0f, Lost(held));
    EXPECT_EQ(CGameOidProp::kStateCarried, held->GetState());
    EXPECT_EQ(10.0f, Lost(loose));
    ASSERT_EQ(CGameOidProp::kStateThrown, loose->GetState());
    // Away from the centre and up: (3, 4) scaled to the throw speed.
    EXPECT_NEAR(6.0f * 0.6f, loose->GetThrowVelocity().x, 1e-4f);
    EXPECT_NEAR(6.0f * 0.8f, loose->GetThrowVelocity().y, 1e-4f);
    EXPECT_EQ(0.0f, loose->GetThrowVelocity().z);
}

TEST_F(StunZoneTest, TheFlagsChooseWhoIsHitAndBuildingsAreReachedByTheBoxAlone)
{
    // Three different amounts, so a wrong figure also shows which kind of damage was dealt.
    mZone.mfInitialDamage = 10.0f;
    mZone.mfBuildingInitialDamage = 30.0f;
    mZone.mfPlayerInitialDamage = 20.0f;
    CGameOidProp* prop = Make(Qorv::Vector3(1.0f, 0.0f, 0.0f));
    HitOid building(CGameOid::kTagBuilding);
    void* record = mGrid->AddObject(static_cast<CGameOid*>(&building), CSpacialManager::kBuilding,
                                    Qorv::Vector3(0.0f, 0.0f, 0.0f));
    mGrid->UpdateObject(record, Qorv::Vector3(3.5f, 3.5f, 3.5f)); // in the box, 6 from the centre
    QorvTest::FakeActor near(CGameOid::kTagUfo, Qorv::Vector3(0.0f, 3.9f, 0.0f), 100.0f);
    QorvTest::FakeActor far(CGameOid::kTagUfo, Qorv::Vector3(0.0f, 4.0f, 0.0f), 100.0f); // on the sphere: not inside
    near.Enable();
    far.Enable();
    QorvTest::DrivingPlayer one(0, CPlayer::kAvatarModeUfo), two(1, CPlayer::kAvatarModeUfo);
    one.Drive(CPlayer::kAvatarModeUfo, &near);
    two.Drive(CPlayer::kAvatarModeUfo, &far);
    CPlayerManager::smiNumLocalPlayers = 2;
    CPlayerManager::smapLocalPlayerList[0] = &one;
    CPlayerManager::smapLocalPlayerList[1] = &two;

    const struct
    {
        // One bit for each kind of target: 0x2 humans, 0x4 other props, 0x8 the players' avatars,
        // 0x10 buildings. 0x1E is all four.
        int flags;
        float prop, building, avatar;
    } cases[] = {
        {0x6, 10.0f, 0.0f, 0.0f},  {0x2, 0.0f, 0.0f, 0.0f}, // humans only: a plain prop is not one
        {0x10, 0.0f, 30.0f, 0.0f}, {0x8, 0.0f, 0.0f, 20.0f}, {0x1E, 10.0f, 30.0f, 20.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flags);
        // The prop keeps its damage from case to case, so the difference is compared; the
        // recorders are simply cleared.
        const float before = Lost(prop);
        building.mHits.clear();
        near.mHits.clear();
        Open(Qorv::Vector3(0.0f, 0.0f, 0.0f), c.flags);
        EXPECT_EQ(c.prop, Lost(prop) - before);
        EXPECT_EQ(c.building, building.mHits.empty() ? 0.0f : building.mHits[0]);
        EXPECT_EQ(c.avatar, near.mHits.empty() ? 0.0f : near.mHits[0].amount);
        EXPECT_TRUE(far.mHits.empty());
        StunZoneManager::ResetStunZones();
    }
    // The building is a local, while the grid lives until TearDown, so its record has to go first.
    mGrid->RemoveObject(record);
}

TEST_F(StunZoneTest, ASeventeenthZoneDoesNothingAndAFreedSlotIsTakenFirst)
{
    CParamBlockStunAndDamage brief;
    Plain(brief, 0.5f);
    mZone.mfLifetime = 10.0f;
    // The table starts empty, so zone i lands in slot i. All lie 50 up, out of reach of the prop
    // made below, and only slot 3 is short-lived.
    for (int i = 0; i < StunZoneManager::kMaxZones; ++i)
        Open(Qorv::Vector3(static_cast<float>(i), 50.0f, 0.0f), 6, nullptr, i == 3 ? &brief : &mZone);
    ASSERT_EQ(16, StunZoneManager::GetUsedCount());

    CParamBlockStunAndDamage hurts;
    Plain(hurts, 10.0f);
    hurts.mfInitialDamage = 10.0f;
    CGameOidProp* prop = Make(Qorv::Vector3(0.0f, 0.0f, 0.0f));
    // Switched on only now, so that the opening of the sixteen zones is not in the trace.
    Qorv::CallTrace::Enable(true);
    Open(Qorv::Vector3(0.0f, 0.0f, 0.0f), 6, nullptr, &hurts);
    EXPECT_EQ(0.0f, Lost(prop));
    for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
        EXPECT_NE(std::string("CGameOidAI::InstantaneousScaryObject"), Qorv::CallTrace::Step(i));

    // Past the 0.5 s of slot 3 but far short of the others' 10 s, so a single slot comes free.
    StunZoneManager::Update(0.6f);
    EXPECT_EQ(0u, StunZoneManager::GetZone(3).flags & DamageZone::kActive);
    EXPECT_EQ(16, StunZoneManager::GetUsedCount()) << "a dead slot in the middle stays counted";
    Open(Qorv::Vector3(0.0f, 0.0f, 0.0f), 6, nullptr, &hurts);
    EXPECT_EQ(10.0f, Lost(prop));
    EXPECT_NE(0u, StunZoneManager::GetZone(3).flags & DamageZone::kActive);
    // The old zone in this slot lay at height 50, so 0 proves that the new one took its place.
    EXPECT_EQ(0.0f, StunZoneManager::GetZone(3).centre.y);
}

TEST_F(StunZoneTest, WithoutEffectsTheHumansAreStillScared)
{
    mZone.mfFear = 2.5f;
    Qorv::CallTrace::Enable(true);
    // Called directly because Open always asks for effects and passes one point twice; here
    // effects are off and the two points differ.
    StunZoneManager::AddStunZone(Qorv::Vector3(0.0f, 0.0f, 0.0f), Qorv::Vector3(1.0f, 0.0f, 0.0f), 6, nullptr, false,
                                 &mZone, kInflictorNone, nullptr);
    // One matching step is enough, whatever else was traced. The fear of 2.5 appears in the trace
    // as 250, in hundredths.
    bool scared = false;
    for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
        scared |= std::string(Qorv::CallTrace::Step(i)) == "CGameOidAI::InstantaneousScaryObject" &&
                  Qorv::CallTrace::Arg(i, 0) == 250 && Qorv::CallTrace::Arg(i, 1) == 100;
    EXPECT_TRUE(scared);
}

} // namespace
