// The travel, follow, guard and timed-move behaviours and their blocks, the
// actor's own travel, and the "qex" functions that set a navigation mesh and
// send an AI to a waypoint.
#include "tests/framework/script/ScriptTestSupport.h"
#include "tests/game/ai/RecordingBehavior.h"
#include "tests/game/ai/navigation/NavigationTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"

#include "engine/core/asset/UidRegistry.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/memory/Memory.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/behaviors/B_Follow.h"
#include "game/ai/behaviors/B_GenericCombatant.h"
#include "game/ai/behaviors/B_Guard.h"
#include "game/ai/behaviors/B_MoveTimed.h"
#include "game/ai/behaviors/B_Travel.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Combat.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Follow.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Guard.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Travel.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/script/LuaLibQex.h"
#include "game/bosses/cars/CGameOidAICar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Qorv::Vector3;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

// An AI actor that stands where the test puts it.
class Traveller : public CGameOidAI
{
public:
    Traveller()
    {
        SetGameOidType(kTagAIHuman);
        SetName("Traveller");
    }
    void MoveTo(const Vector3& pos) { mPosition = pos; }
};

class TravelBehaviors : public QorvTest::NavigationGraphFixture<QorvTest::GameWorldTest>
{
protected:
    void SetUp() override
    {
        NavigationGraphFixture::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        mpActor = std::make_unique<Traveller>();
    }
    void TearDown() override
    {
        for (CNamedObject* named : mRegistered)
            CObjectRegistry::spCurrentManager->RemoveObject(named);
        mpActor.reset();
        mCars.clear();
        NavigationGraphFixture::TearDown();
        QorvTest::StopObjectRecords();
    }
    // The custom slot's behaviour becomes the one the actor runs.
    void Install(B_Base* behavior)
    {
        mpActor->GotoCustomBehavior(behavior);
        behavior->Release();
        mpActor->UpdateAIState();
        ASSERT_EQ(CGameOidAI::kBehaviorCustom, mpActor->GetCurrentBehavior());
    }
    bool Arrived() const { return (mpActor->GetAIFlags() & CGameOidAI::kAIFlagReachedDestination) != 0; }
    CGameOidAICar* Car(const Vector3& pos, float yaw = 0.0f)
    {
        mCars.push_back(std::make_unique<CGameOidAICar>());
        mCars.back()->Drive(pos, yaw);
        return mCars.back().get();
    }
    void Register(CNamedObject* named, const char* name)
    {
        named->SetName(name);
        ASSERT_TRUE(CObjectRegistry::spCurrentManager->AddObject(named));
        mRegistered.push_back(named);
    }

    std::unique_ptr<Traveller> mpActor;
    std::vector<std::unique_ptr<CGameOidAICar>> mCars;
    std::vector<CNamedObject*> mRegistered;
};

// A travel follows the path; on the execution that finds no path left the
// actor announces its arrival, the travel reports itself done and the next
// behaviour takes over in that same execution.
TEST_F(TravelBehaviors, ATravelArrivesThenSwitchesToItsNextBehaviourInTheSameExecution)
{
    CWaypoint* a = Waypoint(0, 0);
    CWaypoint* b = Waypoint(0, 20);
    Chain({a, b});
    QorvTest::RecordingBehaviorBlock next("next");
    CParamBlockBehavior_Travel block;
    block.mpNavigationMesh = Mesh({a, b});
    block.mpNavigationTarget = b;
    block.mfWaypointDistanceThreshold = 25.0f;
    block.mpNextBehavior = &next;
    auto* travel = static_cast<B_Travel*>(block.MakeBehavior());
    ASSERT_NE(nullptr, travel);
    EXPECT_FALSE(travel->CanSwitchFrom());
    mpActor->MoveTo(Vector3(0.0f, 0.0f, -1.0f));
    Install(travel);
    travel->Begin(mpActor.get());
    EXPECT_EQ(a, travel->GetPathfinder()->GetCurrentWaypoint());

    mpActor->MoveTo(Vector3(0.0f, 0.0f, 10.0f));
    travel->Step(mpActor.get());
    EXPECT_EQ(a, travel->GetPathfinder()->GetCurrentWaypoint()) << "passed, but 10 units off";
    mpActor->MoveTo(Vector3(0.0f, 0.0f, 4.0f));
    travel->Step(mpActor.get());
    EXPECT_EQ(b, travel->GetPathfinder()->GetCurrentWaypoint()) << "passed within the threshold of 5";
    mpActor->MoveTo(Vector3(0.0f, 0.0f, 19.5f));
    travel->Step(mpActor.get());
    EXPECT_FALSE(Arrived()) << "the last waypoint reached; the arrival is the next execution's";
    EXPECT_EQ(0, next.miMade);

    travel->Step(mpActor.get());
    EXPECT_TRUE(Arrived());
    EXPECT_EQ(1, next.miMade);
    EXPECT_EQ(next.mpLast, mpActor->GetBehaviorSlot(CGameOidAI::kBehaviorCustom));
    EXPECT_EQ(CGameOidAI::kBehaviorNone, mpActor->GetCurrentBehavior()) << "the next selection runs it";
}

// A travel without a mesh or target arrives at once; the actor's own travel
// (no block) reaches a waypoint only within 1.05 units.
TEST_F(TravelBehaviors, ATravelWithoutMeshArrivesAtOnceAndABlocklessOneIgnoresPassing)
{
    auto* lost = new B_Travel(nullptr, nullptr, false, true);
    EXPECT_TRUE(lost->CanSwitchFrom());
    Install(lost);
    lost->Begin(mpActor.get());
    lost->Step(mpActor.get());
    EXPECT_TRUE(Arrived());
    EXPECT_EQ(CGameOidAI::kBehaviorNone, mpActor->GetCurrentBehavior());
    EXPECT_EQ(nullptr, mpActor->GetBehaviorSlot(CGameOidAI::kBehaviorCustom));

    CWaypoint* a = Waypoint(0, 0);
    CWaypoint* b = Waypoint(0, 20);
    CWaypoint* c = Waypoint(0, 40);
    Chain({a, b, c});
    Traveller walker;
    walker.SetTraveling(c, true, true, nullptr);
    EXPECT_EQ(nullptr, walker.GetBehaviorSlot(CGameOidAI::kBehaviorCustom)) << "no mesh: nothing happens";
    walker.SetWanderNavigationMesh(Mesh({a, b, c}));
    walker.MoveTo(Vector3(0.0f, 0.0f, -1.0f));
    walker.SetTraveling(c, false, true, nullptr);
    auto* travel = static_cast<B_Travel*>(walker.GetBehaviorSlot(CGameOidAI::kBehaviorCustom));
    ASSERT_NE(nullptr, travel);
    EXPECT_EQ(nullptr, travel->GetBlock());
    EXPECT_TRUE(travel->IsRunning());
    EXPECT_FALSE(travel->CanSwitchFrom()) << "not interruptible";
    travel->Begin(&walker);
    walker.MoveTo(Vector3(0.0f, 0.0f, 4.0f));
    travel->Step(&walker);
    EXPECT_EQ(a, travel->GetPathfinder()->GetCurrentWaypoint()) << "pass radius 0";
    walker.MoveTo(Vector3(0.0f, 0.0f, 1.0f));
    travel->Step(&walker);
    ASSERT_EQ(b, travel->GetPathfinder()->GetCurrentWaypoint());
    walker.MoveTo(Vector3(3.0f, 0.0f, 22.0f)); // passed b, 3 units beside it
    travel->Step(&walker);
    EXPECT_EQ(b, travel->GetPathfinder()->GetCurrentWaypoint()) << "pass radius 0";
    walker.MoveTo(Vector3(0.5f, 0.0f, 20.5f));
    travel->Step(&walker);
    EXPECT_EQ(c, travel->GetPathfinder()->GetCurrentWaypoint());
}

// A follower keeps to its side of the followed object, stands within the
// follow distance, moves again only half a metre beyond it, and a following
// car's throttle rises over the interpolate distance.
TEST_F(TravelBehaviors, AFollowerHasHysteresisKeepsItsSideAndACarsThrottleInterpolates)
{
    CParamBlockBehavior_Follow block;
    EXPECT_FLOAT_EQ(3.0f, block.mfFollowDistance);
    EXPECT_FLOAT_EQ(10.0f, block.mfInterpolateDistance);
    CGameOidAICar* leader = Car(Vector3(0.0f, 0.0f, 0.0f));
    B_Follow follow(&block);
    EXPECT_EQ(nullptr, follow.GetFollowedGameOid()) << "no object of that name";
    follow.SetFollowedGameOid(leader);
    EXPECT_TRUE(follow.CanSwitchFrom());

    // The follow point on the +x side is (3, 0, 3); the follower comes from behind it.
    CGameOidAICar* car = Car(Vector3(3.0f, 0.0f, 6.4f));
    struct SCase
    {
        float mfZ;
        bool mbMoving;
        float mfThrottle;
    };
    const SCase steps[] = {
        {6.4f, false, 0.0f}, // F + 0.4, standing: stays
        {6.6f, true, 0.06f}, // F + 0.6: moves
        {6.4f, true, 0.04f}, // back within F + 0.5 while moving: keeps moving
        {5.9f, false, 0.0f}, // within F: stands
        {11.0f, true, 0.5f}, // F + I/2
        {20.0f, true, 1.0f}, // beyond F + I
    };
    for (const SCase& step : steps)
    {
        car->Drive(Vector3(3.0f, 0.0f, step.mfZ), 0.0f);
        follow.Step(car);
        EXPECT_EQ(step.mbMoving, follow.IsMoving()) << step.mfZ;
        EXPECT_EQ(step.mbMoving ? CGameOidAICar::kDesireDrive : CGameOidAICar::kDesireIdle, car->GetDriveDesire())
            << step.mfZ;
        EXPECT_NEAR(step.mfThrottle, car->GetDesiredThrottle(), 1e-4f) << step.mfZ;
        if (step.mbMoving)
        {
            EXPECT_NEAR(Qorv::kPi, std::fabs(car->GetRequestedYaw()), 1e-5f) << step.mfZ;
        }
    }

    // From the -x side the follow point is (-3, 0, 3).
    car->Drive(Vector3(-16.0f, 0.0f, 3.0f), 0.0f);
    follow.Step(car);
    EXPECT_NEAR(Qorv::kPi * 0.5f, car->GetRequestedYaw(), 1e-5f);
    EXPECT_NEAR(1.0f, car->GetDesiredThrottle(), 1e-5f);

    // Gone, the followed object ends the follow at the actor's next run.
    Install(new B_Follow(&block));
    auto* running = static_cast<B_Follow*>(mpActor->GetBehaviorSlot(CGameOidAI::kBehaviorCustom));
    running->Step(mpActor.get());
    EXPECT_EQ(CGameOidAI::kBehaviorNone, mpActor->GetCurrentBehavior());
    follow.OnGameObjectDestroyed(leader);
    EXPECT_EQ(nullptr, follow.GetFollowedGameOid());
}

// A follow block names its object, looked up when the behaviour is made; the
// block's properties are read from a record.
TEST_F(TravelBehaviors, AFollowBlockFromARecordFindsItsObjectByName)
{
    CGameOidAICar* leader = Car(Vector3(0.0f, 0.0f, 0.0f));
    Register(leader, "Leader");
    SObjectRecord record{0x9301, "CParamBlockBehavior_Follow", "FollowLeader", {}};
    record.List("CParamBlockBehavior_Follow", PropertyListBuilder()
                                                  .String("Follow Target's Name", "Leader")
                                                  .Float("Follow Distance", 2.0f)
                                                  .Bool("Don't fight", 1)
                                                  .Bool("Face away when idle", 1));
    auto* block = QorvTest::ReadObjectRecordAs<CParamBlockBehavior_Follow>(record);
    ASSERT_NE(nullptr, block);
    EXPECT_STREQ("Leader", block->macFollowTargetName);
    EXPECT_FLOAT_EQ(2.0f, block->mfFollowDistance);
    EXPECT_FLOAT_EQ(3.0f, block->mfSideOffset);
    B_Base* made = block->MakeBehavior();
    auto* follow = static_cast<B_Follow*>(made);
    EXPECT_EQ(leader, follow->GetFollowedGameOid());
    EXPECT_FALSE(follow->CanSwitchFrom()) << "\"Don't fight\"";
    made->Release();
}

// The combat block keeps its five distances squared once loaded and makes a
// combatant bound to it; "Melee Attack Chance" is kept as read.
TEST_F(TravelBehaviors, TheCombatBlockSquaresItsDistancesAndMakesACombatant)
{
    SObjectRecord record{0x9402, "CParamBlockBehavior_Combat", "SoldierCombat", {}};
    record.List("CParamBlockBehavior_Combat", PropertyListBuilder()
                                                  .Float("Melee Attack Range", 2.0f)
                                                  .Float("Max Shoot Distance", 16.0f)
                                                  .Float("Max Chase And Shoot Distance", 20.0f)
                                                  .Float("Melee Attack Chance", 10.0f)
                                                  .Float("Dodge Chance", 0.3f)
                                                  .Float("Time Between Shots", 1.5f));
    auto* block = QorvTest::ReadObjectRecordAs<CParamBlockBehavior_Combat>(record);
    ASSERT_NE(nullptr, block);
    EXPECT_FLOAT_EQ(4.0f, block->mfMeleeAttackRange);
    EXPECT_FLOAT_EQ(25.0f, block->mfMinShootDistance) << "the default, squared";
    EXPECT_FLOAT_EQ(256.0f, block->mfMaxShootDistance);
    EXPECT_FLOAT_EQ(400.0f, block->mfMaxChaseAndShootDistance);
    EXPECT_FLOAT_EQ(2500.0f, block->mfMaxChaseDistance);
    EXPECT_FLOAT_EQ(10.0f, block->mfMeleeAttackChance);
    EXPECT_FLOAT_EQ(0.3f, block->mfDodgeChance);
    B_Base* made = block->MakeBehavior();
    ASSERT_NE(nullptr, made);
    EXPECT_STREQ("B_GenericCombatant", made->GetDebugText());
    auto* combatant = static_cast<B_GenericCombatant*>(made);
    EXPECT_EQ(1500u, combatant->GetAction().GetShotSpacingTimer().muDuration);
    EXPECT_TRUE(combatant->GetAction().GetShotSpacingTimer().HasExpired());
    made->Release();
}

// A guard's post (0, 0, 0) is where it stands when the guard starts, with its
// facing then; height does not count; "Face Yaw" is read in degrees.
TEST_F(TravelBehaviors, AGuardTakesItsStartSpotIgnoresHeightAndReadsItsYawInDegrees)
{
    SObjectRecord record{0x9401, "CParamBlockBehavior_Guard", "Post", {}};
    record.List("CParamBlockBehavior_Guard", PropertyListBuilder()
                                                 .Vector("Guard Position", 0.0f, 0.0f, 0.0f)
                                                 .Float("Face Yaw", 270.0f)
                                                 .Float("Distance Allowance", 1.0f)
                                                 .Bool("Don't fight", 1));
    auto* block = QorvTest::ReadObjectRecordAs<CParamBlockBehavior_Guard>(record);
    ASSERT_NE(nullptr, block);
    EXPECT_NEAR(-Qorv::kPi * 0.5f, block->mfFaceYaw, 1e-5f);
    EXPECT_FLOAT_EQ(1.0f, block->mfDistanceAllowance);

    B_Base* made = block->MakeBehavior();
    auto* guard = static_cast<B_Guard*>(made);
    EXPECT_FALSE(guard->CanSwitchFromAsDefault());
    CGameOidAICar* car = Car(Vector3(4.0f, 0.0f, 7.0f), 0.3f);
    guard->Begin(car);
    EXPECT_EQ(Vector3(4.0f, 0.0f, 7.0f), guard->GetPost());
    EXPECT_FLOAT_EQ(0.3f, guard->GetFacingYaw());
    car->Drive(Vector3(4.5f, 3.0f, 7.5f), 0.0f);
    guard->Step(car);
    EXPECT_EQ(CGameOidAICar::kDesireIdle, car->GetDriveDesire()) << "3 m above, within the allowance";
    car->Drive(Vector3(10.0f, 0.0f, 7.0f), 0.0f);
    guard->Step(car);
    EXPECT_EQ(CGameOidAICar::kDesireDriveFast, car->GetDriveDesire());
    EXPECT_NEAR(-Qorv::kPi * 0.5f, car->GetRequestedYaw(), 1e-5f);
    made->Release();

    CParamBlockBehavior_Guard placed;
    placed.mGuardPosition = Vector3(1.0f, 0.0f, 1.0f);
    placed.mfFaceYaw = 2.0f;
    B_Guard kept(&placed);
    kept.Begin(car);
    EXPECT_EQ(Vector3(1.0f, 0.0f, 1.0f), kept.GetPost());
    EXPECT_FLOAT_EQ(2.0f, kept.GetFacingYaw());
    EXPECT_TRUE(kept.CanSwitchFromAsDefault());
}

// A timed move runs until its time is up, then reports itself done.
TEST_F(TravelBehaviors, ATimedMoveEndsWhenItsTimeIsUp)
{
    auto* move = new B_MoveTimed(1.0f, 0.6f);
    EXPECT_EQ(600u, move->GetDurationMs());
    EXPECT_STREQ("B_MoveTimed", move->GetDebugText());
    Install(move);
    move->Begin();
    Advance(599);
    move->Step(mpActor.get());
    EXPECT_EQ(CGameOidAI::kBehaviorCustom, mpActor->GetCurrentBehavior());
    Advance(1);
    move->Step(mpActor.get());
    EXPECT_EQ(CGameOidAI::kBehaviorNone, mpActor->GetCurrentBehavior());
}

// A human moving away from a point runs for 0.6 s along the way from the
// point to it, turned by at most a radian, as its custom behaviour.
TEST_F(TravelBehaviors, AHumanMovesAwayFromAPointForSixTenthsOfASecond)
{
    CGameOidAIHuman human;
    human.InitializePosition(Vector3(0.0f, 0.0f, 10.0f), Qorv::Quat());
    for (int i = 0; i < 8; ++i)
    {
        human.MoveAwayFrom(Vector3(0.0f, 0.0f, 0.0f));
        auto* move = static_cast<B_MoveTimed*>(human.GetBehaviorSlot(CGameOidAI::kBehaviorCustom));
        ASSERT_NE(nullptr, move);
        EXPECT_STREQ("B_MoveTimed", move->GetDebugText());
        EXPECT_EQ(600u, move->GetDurationMs());
        EXPECT_LE(std::fabs(move->GetYaw()), 1.0f) << "away is yaw 0";
        EXPECT_EQ(1, move->GetReferenceCount()) << "the slot's only";
    }
}

// "set_navigation_mesh" gives the AI its wander mesh; "travel_to_waypoint"
// runs only for an absent speed or exactly "RUN", and is interruptible unless
// told otherwise.
TEST_F(TravelBehaviors, ScriptsSetTheMeshAndTravelRunningOnlyForRUN)
{
    CWaypoint* a = Waypoint(0, 0);
    CWaypoint* b = Waypoint(0, 20);
    Chain({a, b});
    CNavigationMesh* mesh = Mesh({a, b});
    Register(mpActor.get(), "Soldier");
    Register(mesh, "SquareNav");
    Register(b, "WP_Well");
    ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
    ASSERT_EQ(0, LuaLibGame::Init());
    LuaLibQex::Init();
    EXPECT_EQ(0, QorvTest::RunScript("qex.set_navigation_mesh(\"Soldier\", \"SquareNav\")"));
    EXPECT_EQ(mesh, mpActor->GetWanderNavigationMesh());
    struct SCase
    {
        const char* mpCall;
        bool mbRun;
        bool mbInterruptible;
    };
    const SCase cases[] = {
        {"qex.travel_to_waypoint(\"Soldier\", \"WP_Well\")", true, true},
        {"qex.travel_to_waypoint(\"Soldier\", \"WP_Well\", \"RUN\", false)", true, false},
        {"qex.travel_to_waypoint(\"Soldier\", \"WP_Well\", \"run\")", false, true},
        {"qex.travel_to_waypoint(\"Soldier\", \"WP_Well\", \"WALK\")", false, true},
    };
    for (const SCase& test : cases)
    {
        EXPECT_EQ(0, QorvTest::RunScript(test.mpCall)) << test.mpCall;
        auto* travel = static_cast<B_Travel*>(mpActor->GetBehaviorSlot(CGameOidAI::kBehaviorCustom));
        ASSERT_NE(nullptr, travel) << test.mpCall;
        EXPECT_EQ(b, travel->GetTarget()) << test.mpCall;
        EXPECT_EQ(test.mbRun, travel->IsRunning()) << test.mpCall;
        EXPECT_EQ(test.mbInterruptible, travel->CanSwitchFrom()) << test.mpCall;
    }
    EXPECT_NE(0, QorvTest::RunScript("qex.travel_to_waypoint(\"Soldier\")")) << "the waypoint is required";
    Lua::Shutdown();
}

} // namespace
