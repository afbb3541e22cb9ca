// The mech as a vehicle: the summon's four steps onto a mech pad, the forced
// exit of a sinking mech and its death after it, what damage does to a driven
// and a parked mech, the knock-down's side, the respawn at the start.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/PhysicsManager.h"
#include "framework/motion/CMotionGroundState.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CObjectRegistry.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/world/CLandingPad.h"
#include "platform/physics/Body.h"
#include "platform/physics/GroupFilter.h"
#include "platform/physics/KitTypes.h"
#include "platform/physics/Shape.h"
#include "tests/game/vehicles/GorboMechTest.h"
#include "tests/support/LogCapture.h"

namespace {

using Qorv::Vector3;
namespace VehicleKit = Qorv::PhysicsKit;

// Marks the floor body as part of the world's collision. The body is given its address, so the
// fixture holds one that outlasts the bodies.
struct VehicleFloorOwner final : CRigidBodyOwner
{
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerCollisionWorld; }
};

class GorboVehicleTest : public QorvTest::GorboMechTest
{
protected:
    void TearDown() override
    {
        // MakeMechPad puts pads at the front of the list and the group at the back, so the pads
        // are destroyed before the group that lists them.
        for (CGameObject* object : mObjects)
            CGameObject::DestroyObject(object);
        mObjects.clear();
        for (CGameRigidBody* body : mBodies)
        {
            // Each body leaves the simulation while the test still holds its reference, and the
            // reference is given up afterwards.
            PhysicsManager::RemoveEntity(body);
            body->Release();
        }
        mBodies.clear();
        CSharedAvatarManager::SetAlwaysAllowGorbo(false);
        GorboMechTest::TearDown();
    }
    // A floor whose top is y = 0 about the origin.
    void Floor()
    {
        VehicleKit::BodyDesc desc;
        // The sizes are half extents: a half height of 1 around a centre at -1 puts the top at 0,
        // and 60 to each side reaches well past the pads at x = 20.
        desc.shape = VehicleKit::Shape::CreateBox(VehicleKit::Vec3{60.0f, 1.0f, 60.0f}, 0.0f);
        desc.position = VehicleKit::Vec3{0.0f, -1.0f, 0.0f};
        desc.motion = VehicleKit::MotionKind::Fixed;
        desc.filterInfo = VehicleKit::CalcFilterInfo(1, 0);
        CGameRigidBody* body = CGameRigidBody::Create(desc, &mFloorOwner);
        // Gives up the creator's reference once the body has been made from the shape; the body
        // keeps its own.
        desc.shape->RemoveReference();
        PhysicsManager::AddEntity(body);
        mBodies.push_back(body);
    }
    CLandingPadGorbo* MakeMechPad(const char* name, const Vector3& at)
    {
        if (!mPadArchetype.mpAnimObArchetype)
            mPadArchetype.mpAnimObArchetype = MakeMeshArchetype();
        const char* group = "GorboLandingPositions";
        // The group is looked up by name and made when there is none, so a second pad joins the
        // first one's group. A named object that is not a group counts as none. A group made here
        // is also listed for destruction.
        CNamedObject* named = CObjectRegistry::spCurrentManager->GetObjectByName(group);
        auto* members = named ? static_cast<CObGroup*>(named->GetAs(&CObGroup::s_ClassInfo)) : nullptr;
        if (!members)
        {
            members = CObGroup::CreateObjectGroup(group);
            mObjects.push_back(members);
        }
        auto* pad = new CLandingPadGorbo();
        pad->SetName(name);
        pad->mpArchetype = &mPadArchetype;
        pad->SetPlacement(at, Qorv::Quat());
        EXPECT_EQ(0u, pad->Init());
        pad->Enable();
        members->AddObject(pad);
        // Inserted at the front, ahead of the group, for the order TearDown depends on.
        mObjects.insert(mObjects.begin(), pad);
        return pad;
    }
    // Summon ticks until the state changes (at most the ticks given); the new state.
    int RunSummonUntilChange(int ticks)
    {
        // The clock and the step move together by one tick. When the ticks run out the old state
        // is returned, so a summon that hangs fails the caller's comparison instead of looping
        // forever.
        const int from = mMech.GetSummonState();
        for (int i = 0; i < ticks && mMech.GetSummonState() == from; ++i)
        {
            Advance(kTick);
            mMech._doSummoning(kTick);
        }
        return mMech.GetSummonState();
    }

    VehicleFloorOwner mFloorOwner;
    std::vector<CGameRigidBody*> mBodies;
    std::vector<CGameObject*> mObjects;
    CLandingPadArchetype mPadArchetype;
};

} // namespace

TEST_F(GorboVehicleTest, ASummonEndsTheEMPFillsTheBatteryAndRunsItsFourStepsOntoThePad)
{
    Floor();
    MakeMechPad("GorboPad1", Vector3(20.0f, 0.0f, 0.0f));
    CSharedAvatarManager::SetAlwaysAllowGorbo(true);
    mParams.mfSummonMinRadius = 3.0f;
    mParams.mfSummonedWaitTime = 0.5f;
    mParams.mfSummonedHeightFadeIn = 4.0f;
    mParams.mfSummonedFallSpeed = 5.0f;
    mParams.mfSummonedLandAnimTime = 1.0f;
    mParams.mfGravity = 20.0f;

    // The mech's own distance to the pad decides here, as the argument is the same in both calls:
    // from x = 18 the pad at 20 is 2 m off and refused, from 0 it is 20 m off and allowed.
    mMech.SetPosition(Vector3(18.0f, 0.0f, 0.0f));
    EXPECT_FALSE(mMech.CanBeSummoned(Vector3(0.0f, 0.0f, 0.0f))) << "2 m from the pad, within its 3 m";
    mMech.SetPosition(Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(mMech.CanBeSummoned(Vector3(0.0f, 0.0f, 0.0f)));

    mMech.mbDriven = true;
    mMech.Summon(Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(0, mMech.GetSummonState()) << "a driven mech is not summoned";
    mMech.mbDriven = false;

    // An endless EMP and an empty battery are set up first, so the checks after Summon show that
    // the call itself ends one and fills the other.
    mMech.SetEMPEffect(CGameOidLocalAvatar::kEMPUntilCleared);
    ASSERT_TRUE(mMech.IsEMPActive());
    mMech.SetCharge(0.0f);
    mMech.GetFlags().mbDischarged = true;
    QorvTest::LogCapture log;
    mMech.Summon(Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(mMech.IsEMPActive());
    EXPECT_FLOAT_EQ(100.0f, mMech.GetCharge());
    EXPECT_TRUE(mMech.IsFullyCharged());
    EXPECT_EQ(1, mMech.GetSummonState());
    EXPECT_FALSE(mMech.CanBeSummoned(Vector3(0.0f, 0.0f, 0.0f))) << "one summon at a time";

    // The budgets leave room to spare: 20 ticks are about 0.67 s for a quarter-second fade, 30
    // ticks are 1 s for a wait of 0.5 s.
    EXPECT_EQ(2, RunSummonUntilChange(20)) << "faded out in a quarter second";
    EXPECT_FLOAT_EQ(0.0f, mMech.GetSummonAlpha());
    EXPECT_EQ(3, RunSummonUntilChange(30)) << "after the wait";
    Vector3 at;
    mMech.GetProvidedPos(at);
    EXPECT_FLOAT_EQ(20.0f, at.x);
    EXPECT_FLOAT_EQ(4.0f, at.y) << "raised over the pad";
    // The 4 m drop takes 0.8 s at a steady 5 m/s, against a budget of 4 s.
    EXPECT_EQ(4, RunSummonUntilChange(120)) << "landed";
    mMech.GetProvidedPos(at);
    EXPECT_NEAR(0.0f, at.y, 0.05f);
    EXPECT_FLOAT_EQ(255.0f, mMech.GetSummonAlpha());
    EXPECT_EQ(0, RunSummonUntilChange(60)) << "after the landing animation's time";

    const std::vector<std::string> lines = log.Texts(Qorv::Log::kInfo);
    const auto summoned = std::find(lines.begin(), lines.end(), "Gorbo: summoned to GorboPad1");
    const auto landed = std::find(lines.begin(), lines.end(), "Gorbo: landed on GorboPad1");
    // Both lines must be found before their order means anything: a missing landing line would be
    // the end iterator and still compare as later.
    EXPECT_NE(lines.end(), summoned);
    EXPECT_NE(lines.end(), landed);
    EXPECT_LT(summoned, landed);
}

// The pad raises a 20 m pillar while it is summoned to; a mech dropped from
// its top or above still falls through it onto the pad, and the pillar still
// stands in everything else's way.
TEST_F(GorboVehicleTest, ASummonFromAboveThePadsPillarFallsThroughItOntoThePad)
{
    Floor();
    CLandingPadGorbo* pad = MakeMechPad("GorboPad1", Vector3(20.0f, 0.0f, 0.0f));
    CSharedAvatarManager::SetAlwaysAllowGorbo(true);
    mParams.mfSummonedWaitTime = 0.0f;
    mParams.mfSummonedFallSpeed = 5.0f;
    mParams.mfGravity = 20.0f;
    ASSERT_NE(nullptr, PhysicsManager::gpFilter);
    // The mech needs a system group of its own so that the collision filter can let it through the
    // pillar without opening the pillar to others.
    mMech.SetISectGroup(static_cast<uint16_t>(PhysicsManager::gpFilter->GetNewSystemGroup()));
    // One drop starts level with the pillar's top and the other 4 m above it, where the fall has
    // to pass through the top face.
    for (const float height : {20.0f, 24.0f})
    {
        SCOPED_TRACE(height);
        mParams.mfSummonedHeightFadeIn = height;
        mMech.SetPosition(Vector3(0.0f, 0.0f, 0.0f));
        mMech.Summon(Vector3(0.0f, 0.0f, 0.0f));
        ASSERT_NE(nullptr, pad->GetSummonedBody());
        EXPECT_EQ(2, RunSummonUntilChange(20));
        EXPECT_EQ(3, RunSummonUntilChange(20));
        Vector3 at;
        mMech.GetProvidedPos(at);
        EXPECT_FLOAT_EQ(height, at.y);
        // From 24 m at a steady 5 m/s the fall takes 4.8 s, or 144 of the 180 ticks. A mech
        // stopped by the pillar would rest near 20 instead of 0.
        EXPECT_EQ(4, RunSummonUntilChange(180)) << "landed";
        mMech.GetProvidedPos(at);
        EXPECT_NEAR(0.0f, at.y, 0.05f) << "on the pad, not on the pillar";
        EXPECT_EQ(0, RunSummonUntilChange(60));
    }

    // The pillar keeps out a ray of another group.
    mMech.Summon(Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(nullptr, pad->GetSummonedBody());
    CMotionGroundState other;
    float groundY = 0.0f, above = 0.0f, shadow = 0.0f;
    Vector3 from(20.0f, 30.0f, 0.0f);
    // Looking down from 30 m, another motion state finds the pillar's top at 20 and not the floor
    // at 0.
    other.FindGround(from, 0.0f, 0, nullptr, groundY, above, shadow, false);
    EXPECT_NEAR(20.0f, groundY, 0.05f);
}

TEST_F(GorboVehicleTest, SummonWithoutAMechPadDoesNothing)
{
    mMech.SetCharge(0.0f);
    // The charge is 0 beforehand and stays 0, so the call gives up before it refills the battery,
    // not after.
    mMech.Summon(Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(0, mMech.GetSummonState());
    EXPECT_FLOAT_EQ(0.0f, mMech.GetCharge());
    EXPECT_FALSE(mMech.CanBeSummoned(Vector3(0.0f, 0.0f, 0.0f)));
}

TEST_F(GorboVehicleTest, ASinkingMechThrowsTheAlienOutDischargedWithoutTheExitVoiceAndDiesAfterTheExit)
{
    void* voice = Sound("ExitVoice");
    void* splash = Sound("WaterDeath");
    mParams.mpExitVoiceLineRef = voice;
    mParams.mpWaterDeathSoundRef = splash;
    mMech.mbDriven = true;
    // The kill height alone triggers this death: the test puts no floor or water under the mech.
    mpRenderWorld->SetKillHeight(0.0f);
    mMech.SetPosition(Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_FALSE(mMech._checkForWaterDeath()) << "above the kill height";

    mMech.SetPosition(Vector3(0.0f, -0.5f, 0.0f));
    ASSERT_TRUE(mMech._checkForWaterDeath()) << "below the kill height, over dry ground";
    EXPECT_TRUE(mMech.GetFlags().mbKnockedOut);
    EXPECT_TRUE(mMech.GetFlags().mbDischarged);
    EXPECT_FLOAT_EQ(0.0f, mMech.GetCharge());
    EXPECT_TRUE(mMech.IsZethForcedOutOfGorbo());
    EXPECT_EQ(1, Played(splash));
    // The mech is still below the height, but a knocked-out one is not caught again, so the splash
    // plays once.
    EXPECT_FALSE(mMech._checkForWaterDeath()) << "once";

    mMech._startExitFromGorbo();
    EXPECT_TRUE(mMech.GetFlags().mbHatchTransition);
    EXPECT_EQ(0, Played(voice)) << "a knocked-out mech says nothing";
    EXPECT_FALSE(mMech.IsAvatarDead());
    // Death waits for the end of the exit, so the alien is out before the mech is marked dead and
    // its respawn countdown starts.
    mMech._finishExitTransition();
    EXPECT_EQ(1, Traced("CGameOidGorbo::_doExitFromBigGorbo"));
    EXPECT_EQ(1, LastArg("CGameOidGorbo::_doExitFromBigGorbo")) << "out with the powered-down velocity";
    EXPECT_TRUE(mMech.IsAvatarDead()) << "dies once the alien is out";
    EXPECT_FLOAT_EQ(CGameOidGorbo::kRespawnDelay, mMech.GetRespawnCountdown());

    // A standing exit plays the voice.
    mMech.GetFlags().mbKnockedOut = false;
    mMech._startExitFromGorbo();
    EXPECT_EQ(1, Played(voice));
}

TEST_F(GorboVehicleTest, DamageNeverWoundsTheMechAndDoesNothingToAParkedOne)
{
    void* small = Sound("SmallArm");
    void* tank = Sound("Tank");
    void* energy = Sound("Energy");
    mParams.mpSmallArmHitSoundRef = small;
    mParams.mpTankHitSoundRef = tank;
    mParams.mpEnergyHitSoundRef = energy;
    // Each blow of 5000 is five times this life, so any wound at all would show in the health
    // checks.
    mMech.SetLife(1000.0f);
    const float health = mMech.GetHealth();
    const Vector3 source(0.0f, 0.0f, -10.0f);

    // The second blow uses action 17, which drains a driven mech's battery further down, so the
    // unchanged charge shows that being parked blocks the drain too.
    mMech._takeDamage(5000.0f, static_cast<EDamageAction>(7), kDamageHeavyWeapons, source, kInflictorPlayer2);
    mMech._takeDamage(5000.0f, static_cast<EDamageAction>(17), kDamageStandard, source, kInflictorPlayer2);
    EXPECT_EQ(0u, SoundManager::GetFireAndForgetCount()) << "parked: no sound";
    EXPECT_FLOAT_EQ(100.0f, mMech.GetCharge()) << "parked: no drain";
    EXPECT_FLOAT_EQ(health, mMech.GetHealth());

    mMech.mbDriven = true;
    const struct
    {
        int action;
        void* sound; // null: none
    } cases[] = {{7, small}, {8, energy}, {9, tank}, {14, tank}, {18, small}, {1, nullptr}, {5, nullptr}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.action);
        // Sounds pile up over the loop, so each case compares the count with the one taken just
        // before its own blow.
        const unsigned int before = SoundManager::GetFireAndForgetCount();
        mMech._takeDamage(5000.0f, static_cast<EDamageAction>(c.action), kDamageStandard, source, kInflictorPlayer2);
        EXPECT_EQ(c.sound ? 1u : 0u, SoundManager::GetFireAndForgetCount() - before);
        if (c.sound)
        {
            EXPECT_EQ(1, Played(c.sound, before));
        }
        EXPECT_FLOAT_EQ(health, mMech.GetHealth());
    }
    // The flags are not cleared between cases, so they can be checked after the loop; each label
    // names the action that raised the flag.
    EXPECT_TRUE(mMech.GetFlags().mbHitReactionRequested) << "action 9";
    EXPECT_TRUE(mMech.GetFlags().mbPushBackRunning) << "action 14";

    // For action 17 the damage amount comes straight off the charge: 30 - 12 leaves 18, and 5000
    // more stops at 0.
    mMech.SetCharge(30.0f);
    mMech._takeDamage(12.0f, static_cast<EDamageAction>(17), kDamageStandard, source, kInflictorPlayer2);
    EXPECT_FLOAT_EQ(18.0f, mMech.GetCharge());
    mMech._takeDamage(5000.0f, static_cast<EDamageAction>(17), kDamageStandard, source, kInflictorPlayer2);
    EXPECT_FLOAT_EQ(0.0f, mMech.GetCharge()) << "drained to 0, not below";
    EXPECT_FLOAT_EQ(health, mMech.GetHealth());
}

TEST_F(GorboVehicleTest, AKnockDownFromBehindTheHeadingFallsBackwardsAndAPerpendicularOneForwards)
{
    mMech.mbDriven = true;
    mMech.SetHeadingYaw(0.0f); // heading +z
    // The sign of the direction along the heading decides. (0.3, -0.2) has -0.2 along +z and falls
    // backwards; the sideways and the zero direction both give 0 and fall forwards. Length does
    // not matter, so 2 acts like 1.
    const struct
    {
        Vector3 direction;
        bool backwards;
    } cases[] = {
        {Vector3(0.0f, 0.0f, -1.0f), true},
        {Vector3(0.3f, 0.0f, -0.2f), true},
        {Vector3(1.0f, 0.0f, 0.0f), false},
        {Vector3(0.0f, 0.0f, 0.0f), false},
        {Vector3(0.0f, 0.0f, 2.0f), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.direction.x << ", " << c.direction.z);
        mMech.KnockDown(c.direction);
        EXPECT_EQ(c.backwards, mMech.GetFlags().mbKnockedBackwards);
        EXPECT_TRUE(mMech.GetFlags().mbKnockDownRequested);
        // Cleared by hand so that the next case has to raise the request itself.
        mMech.GetFlags().mbKnockDownRequested = false;
    }
    // The melee control turns the request into the knock-down state.
    mMech.KnockDown(Vector3(0.0f, 0.0f, 1.0f));
    mMech.HandleMeleeLogic(kTick);
    EXPECT_TRUE(mMech.GetFlags().mbKnockedDown);
    EXPECT_TRUE(mMech.GetFlags().mbAttackBusy);
    EXPECT_EQ(1, mMech.GetMeleePhase());

    mMech.mbDriven = false;
    // Starts from default flags, since the knock-down above left several set.
    mMech.GetFlags() = CGameOidGorbo::SFlags();
    mMech.KnockDown(Vector3(0.0f, 0.0f, -1.0f));
    EXPECT_FALSE(mMech.GetFlags().mbKnockDownRequested) << "a parked mech is not knocked down";
}

TEST_F(GorboVehicleTest, ADeadMechComesBackHomeAfterFiveSecondsAndAtOnceWhenForced)
{
    mMech.SetLife(1000.0f);
    mMech.SetPosition(Vector3(30.0f, 0.0f, 5.0f));
    mMech.SetCharge(0.0f);
    mMech.GetFlags().mbDischarged = true;
    mMech.Die(kInflictorNone);
    EXPECT_TRUE(mMech.IsAvatarDead());
    // 4.9 s is just short of the five-second delay and the next 0.2 s brings it to 5.1 s. The
    // respawn happens inside this update and restores position, battery and health together.
    mMech.PreRenderUpdate(4.9f);
    EXPECT_TRUE(mMech.IsAvatarDead()) << "4.9 s";
    mMech.PreRenderUpdate(0.2f);
    EXPECT_FALSE(mMech.IsAvatarDead());
    Vector3 at;
    mMech.GetProvidedPos(at);
    EXPECT_EQ(mMech.GetStartPosition(), at);
    EXPECT_FALSE(mMech.GetFlags().mbDischarged);
    EXPECT_FLOAT_EQ(mMech.GetMaxCharge(), mMech.GetCharge());
    EXPECT_FLOAT_EQ(1000.0f, mMech.GetHealth());

    mMech.SetPosition(Vector3(-8.0f, 0.0f, 1.0f));
    // The call marks the mech dead without moving it. The next update brings it home even though a
    // single tick is far shorter than the normal delay.
    mMech.ForceInstantRespawn();
    EXPECT_TRUE(mMech.IsAvatarDead()) << "marked dead";
    mMech.PreRenderUpdate(kTick);
    EXPECT_FALSE(mMech.IsAvatarDead());
    mMech.GetProvidedPos(at);
    EXPECT_EQ(mMech.GetStartPosition(), at) << "home on the next frame";
}

TEST_F(GorboVehicleTest, TheVoluntaryExitWaitsForAttacksAndHatchAnimationsAndEndsTheBeamsAiming)
{
    mMech.mbDriven = true;
    mMech.Hold(ProtoControls::ACTION_EXIT_GORBO);
    // Each obstacle is set alone, with the exit button held throughout, so a refusal can come from
    // that obstacle only.
    mMech.GetFlags().mbAttackBusy = true;
    EXPECT_FALSE(mMech.ManageExitToZeth()) << "an attack runs";
    mMech.GetFlags().mbAttackBusy = false;
    mMech.GetFlags().mbHatchPartialPlaying = true;
    EXPECT_FALSE(mMech.ManageExitToZeth()) << "a hatch animation runs";
    mMech.GetFlags().mbHatchPartialPlaying = false;
    // Aiming the beam does not block the exit as an attack does; the exit switches it off and goes
    // ahead.
    mMech.GetFlags().mbHeatBeamActive = true;
    EXPECT_TRUE(mMech.ManageExitToZeth());
    EXPECT_FALSE(mMech.GetFlags().mbHeatBeamActive) << "the beam's aiming ends";
    EXPECT_TRUE(mMech.GetFlags().mbExitStarted);
    EXPECT_TRUE(mMech.GetFlags().mbHatchTransition);
    // The button is still held, but the hatch transition is already running, so the exit is not
    // started twice.
    EXPECT_FALSE(mMech.ManageExitToZeth()) << "once the hatch moves";
}
