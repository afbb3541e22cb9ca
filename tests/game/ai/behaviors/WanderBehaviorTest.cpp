// The wander behaviour and its block: free wander about home with pauses,
// path following on the wander mesh, the 20 s wait before a free
// interactable takes the human over, and chats between two wanderers.
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/game/ai/AIHumanFixture.h"
#include "tests/game/ai/behaviors/SolidGroundMap.h"
#include "tests/game/ai/navigation/NavigationTestSupport.h"
#include "tests/support/LogCapture.h"

#include "engine/ai/ProcessParameters.h"
#include "engine/core/math/Random.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/physics/CSpacialManager.h"
#include "game/ai/AIAiming.h"
#include "game/ai/behaviors/A_Wander.h"
#include "game/ai/behaviors/B_Wander.h"
#include "game/ai/behaviors/CSolidGroundChecker.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Wander.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/props/CInteractable.h"
#include "game/state/CParamBlockWorld.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Qorv::Vector3;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

constexpr uint32_t kWanderTestStart = 700000;

// A human the test can put anywhere, whose hand-over to an interactable is
// recorded and always taken.
class WanderHuman : public QorvTest::SteeredHuman
{
public:
    bool Interact(CInteractable* spot) override
    {
        mInteracted.push_back(spot);
        return true;
    }
    std::vector<CInteractable*> mInteracted;
};

class WanderBehavior : public QorvTest::AIHumanFixture<QorvTest::NavigationGraphFixture<QorvTest::PhysicsObjectTest>>
{
protected:
    void SetUp() override
    {
        AIHumanFixture::SetUp();
        CGameTimer::suGameTimerLowerOrderMilliseconds = kWanderTestStart;
        mpSavedGroundMap = CSolidGroundChecker::spGroundMap;
        CSolidGroundChecker::spGroundMap = &QorvTest::SolidGroundEverywhere;
        MakeFigure<CAnimObjectArchetype>({"idle", "walk", "run"}, 16);
        mAI.mfWalkRate = 2.0f;
        mAI.mfRunRate = 6.0f;
        mAI.mfMaxSpeed = 5.0f;
        mAI.mfMaxFear = 100.0f;
        mAI.mfFearFleeThreshold = 40.0f;
    }
    void TearDown() override
    {
        DestroyHumansAndFigure();
        if (mbGrid)
            CSpacialManager::DestroyInstance();
        CSolidGroundChecker::spGroundMap = mpSavedGroundMap;
        AIHumanFixture::TearDown();
    }
    // An enabled human standing at the point.
    WanderHuman* MakeHuman(const Vector3& at) { return PlaceHuman<WanderHuman>("Stroller", at, kWithAIBlock); }
    // A human whose current behaviour is a wander on the block, started where it stands.
    B_Wander* MakeWanderer(WanderHuman*& human, const Vector3& at, CParamBlockBehavior_Wander& block)
    {
        human = MakeHuman(at);
        human->SetDefaultBehavior(&block);
        human->UpdateAIState();
        EXPECT_EQ(CGameOidAI::kBehaviorDefault, human->GetCurrentBehavior());
        auto* wander = static_cast<B_Wander*>(human->GetBehaviorSlot(CGameOidAI::kBehaviorDefault));
        wander->GetAction().Reset(human);
        return wander;
    }
    void StartGrid()
    {
        CSpacialManager* grid = CSpacialManager::CreateInstance();
        ASSERT_NE(nullptr, grid);
        ASSERT_TRUE(grid->Init(Vector3(0, 0, 0), Vector3(10, 200, 10), 8, 8));
        mbGrid = true;
    }

    int32_t (*mpSavedGroundMap)(const Vector3&) = nullptr;
    bool mbGrid = false;
};

// The block reads every property by its label; one left out keeps its default.
TEST_F(WanderBehavior, TheBlockReadsItsPropertiesAndMakesAWander)
{
    ASSERT_TRUE(QorvTest::StartObjectRecords());
    SObjectRecord record{0x9501, "CParamBlockBehavior_Wander", "Stroll", {}};
    record.List("CParamBlockBehavior_Wander", PropertyListBuilder()
                                                  .Float("Wander Chance", 0.25f)
                                                  .Float("Wander Radius", 6.0f)
                                                  .Float("Human Interact Min Time", 2.5f)
                                                  .Float("Human Interact Max Time", 3.0f)
                                                  .Bool("Run", 1));
    auto* block = QorvTest::ReadObjectRecordAs<CParamBlockBehavior_Wander>(record);
    ASSERT_NE(nullptr, block);
    EXPECT_FLOAT_EQ(0.25f, block->mfWanderChance);
    EXPECT_FLOAT_EQ(6.0f, block->mfWanderRadius);
    EXPECT_FLOAT_EQ(0.8f, block->mfHumanInteractChance) << "left out";
    EXPECT_FLOAT_EQ(2.5f, block->mfHumanInteractMinTime);
    EXPECT_FLOAT_EQ(3.0f, block->mfHumanInteractMaxTime);
    EXPECT_TRUE(block->mbRun);

    B_Base* made = block->MakeBehavior();
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(&B_Wander::s_ClassInfo, made->GetClassID());
    EXPECT_EQ(made, made->GetAs(&B_Wander::s_ClassInfo));
    EXPECT_EQ(made, made->GetAs(&B_Base::s_ClassInfo));
    EXPECT_STREQ("B_Wander", made->GetDebugText());
    EXPECT_EQ(block, static_cast<B_Wander*>(made)->GetBlock());
    made->Release();
    QorvTest::StopObjectRecords();
}

// The schedule's entry names the agent: its human is the one the wander
// starts (home where it stands) and runs; an entry without one does nothing.
TEST_F(WanderBehavior, TheScheduleStartsAndRunsTheWanderForTheAgentsHuman)
{
    CParamBlockBehavior_Wander block;
    block.mfWanderChance = 1.0f;
    WanderHuman* human = MakeHuman(Vector3(3.0f, 0.0f, 4.0f));
    B_Wander wander(&block);
    Qorv::ProcessParameters nobody;
    wander.Start(nobody);
    EXPECT_EQ(0u, wander.Execute(nobody, 0.001f));
    EXPECT_FALSE(wander.GetAction().IsStarted());
    Qorv::ProcessParameters entry;
    entry.mpData = human->GetAgent();
    wander.Start(entry);
    EXPECT_TRUE(wander.GetAction().IsStarted());
    EXPECT_EQ(Vector3(3.0f, 0.0f, 4.0f), wander.GetAction().GetHome());
    EXPECT_EQ(0u, wander.Execute(entry, 0.001f)) << "never ends by itself";
    EXPECT_EQ(CGameOidAI::kStateMoving, human->GetState());
}

// Without a mesh the human walks to points drawn within +-R of where the
// wander last started, on reaching each (or after 20 s) pausing 5-15 s with
// probability 1 - "Wander Chance".
TEST_F(WanderBehavior, WithoutAMeshPointsStayWithinTheRadiusOfTheLastStartAndPausesFollowTheChance)
{
    struct SCase
    {
        float mfChance;
        int miMinPauses;
        int miMaxPauses;
    };
    const SCase cases[] = {{1.0f, 0, 0}, {0.0f, 60, 60}, {0.5f, 15, 45}};
    for (const SCase& test : cases)
    {
        CParamBlockBehavior_Wander block;
        block.mfWanderRadius = 4.0f;
        block.mfWanderChance = test.mfChance;
        WanderHuman* human = nullptr;
        B_Wander* wander = MakeWanderer(human, Vector3(10.0f, 1.0f, -20.0f), block);
        A_Wander& action = wander->GetAction();
        int pauses = 0;
        for (int draw = 0; draw < 60; ++draw)
        {
            if (draw == 30)
            {
                human->Place(Vector3(-30.0f, 2.0f, 5.0f));
                action.Reset(human);
            }
            const Vector3 home = draw < 30 ? Vector3(10.0f, 1.0f, -20.0f) : Vector3(-30.0f, 2.0f, 5.0f);
            Advance(15000);                                                        // past any pause
            human->Place(action.GetFreeWanderPoint() + Vector3(0.3f, 0.0f, 0.3f)); // 0.18 away: reached
            action.Execute(human);
            const Vector3 point = action.GetFreeWanderPoint();
            EXPECT_LE(std::fabs(point.x - home.x), 4.0f) << test.mfChance << " draw " << draw;
            EXPECT_LE(std::fabs(point.z - home.z), 4.0f) << test.mfChance << " draw " << draw;
            EXPECT_EQ(home.y, point.y);
            if (!action.GetPauseTimer().HasExpired())
            {
                ++pauses;
                EXPECT_GE(action.GetPauseTimer().muDuration, 5000u);
                EXPECT_LE(action.GetPauseTimer().muDuration, 15000u);
                EXPECT_EQ(CGameOidAI::kStateMoving, human->GetState()) << "the step walked, then drew";
                action.Execute(human);
                EXPECT_EQ(CGameOidProp::kStateIdle, human->GetState()) << "paused";
                EXPECT_EQ(point, action.GetFreeWanderPoint()) << "nothing drawn while paused";
            }
        }
        EXPECT_GE(pauses, test.miMinPauses) << test.mfChance;
        EXPECT_LE(pauses, test.miMaxPauses) << test.mfChance;
    }
}

// A walk to one point that has not arrived in 20 s gives up on it; the walk
// heads for the point, walking unless "Run" is set or a car is coming.
TEST_F(WanderBehavior, AFreeWanderWalksToThePointGivesUpAfterTwentySecondsAndRunsFromCars)
{
    CParamBlockBehavior_Wander block;
    block.mfWanderChance = 1.0f;
    WanderHuman* human = nullptr;
    A_Wander& action = MakeWanderer(human, Vector3(0.0f, 0.0f, 0.0f), block)->GetAction();
    action.Execute(human); // the first step draws the first point
    const Vector3 first = action.GetFreeWanderPoint();
    human->Place(Vector3(50.0f, 0.0f, 50.0f));
    Advance(19999);
    action.Execute(human);
    EXPECT_EQ(first, action.GetFreeWanderPoint());
    EXPECT_FLOAT_EQ(GetYawToTarget(first, human), action.GetLastFreeWanderYaw());
    EXPECT_EQ(CGameOidAI::kStateMoving, human->GetState());
    EXPECT_EQ(CGameOidAI::kMovingWalk, human->GetMovingSubState());
    human->AddIncomingCarWarning();
    Advance(1);
    action.Execute(human);
    EXPECT_EQ(CGameOidAI::kMovingRun, human->GetMovingSubState());
    EXPECT_NE(first, action.GetFreeWanderPoint()) << "20 s on one point";
    human->RemoveIncomingCarWarning();
    block.mbRun = true;
    action.Execute(human);
    EXPECT_EQ(CGameOidAI::kMovingRun, human->GetMovingSubState());
}

// On a wander mesh the human follows a path to a random waypoint, a waypoint
// passed within 5 m counting as reached; the first start sends it to its
// start waypoint, later starts do not.
TEST_F(WanderBehavior, OnAMeshItFollowsPathsAndGoesToItsStartWaypointOnlyOnce)
{
    CWaypoint* a = Waypoint(0, 0);
    CWaypoint* b = Waypoint(0, 20);
    CWaypoint* c = Waypoint(20, 20);
    Chain({a, b, c});
    CParamBlockBehavior_Wander block;
    WanderHuman* human = MakeHuman(Vector3(0.0f, 0.0f, -2.0f));
    human->SetWanderNavigationMesh(Mesh({a, b, c}));
    human->SetStartWaypoint(c);
    B_Wander wander(&block);
    A_Wander& action = wander.GetAction();
    action.Reset(human);
    ASSERT_NE(nullptr, action.GetPathfinder());
    EXPECT_EQ(c, action.GetPathfinder()->GetCurrentWaypoint()) << "forced to the start waypoint";
    action.Execute(human);
    EXPECT_EQ(CGameOidAI::kStateMoving, human->GetState());
    EXPECT_EQ(CGameOidAI::kMovingWalk, human->GetMovingSubState());

    human->Place(Vector3(0.0f, 0.0f, 1.0f));
    action.Reset(human);
    EXPECT_EQ(nullptr, action.GetPathfinder()->GetCurrentWaypoint()) << "no second trip to the start waypoint";
    EXPECT_EQ(Vector3(0.0f, 0.0f, 1.0f), action.GetHome());
    // A draw of the nearest waypoint itself may leave no path for that step.
    for (int attempt = 0; attempt < 16 && !action.GetPathfinder()->GetCurrentWaypoint(); ++attempt)
        action.Execute(human);
    ASSERT_NE(nullptr, action.GetPathfinder()->GetCurrentWaypoint()) << "a path to a random waypoint";
    EXPECT_EQ(CGameOidAI::kStateMoving, human->GetState());
    const Vector3 point = action.GetFreeWanderPoint();

    // Walk the path by passing each waypoint 4 m beyond it.
    for (int step = 0; step < 6 && action.GetPathfinder()->GetCurrentWaypoint(); ++step)
    {
        const CWaypoint* current = action.GetPathfinder()->GetCurrentWaypoint();
        const Vector3 along = current->GetPosition() - human->GetPositionReference();
        const float length = std::sqrt(along.x * along.x + along.z * along.z);
        ASSERT_GT(length, 0.0f);
        human->Place(current->GetPosition() + along * (4.0f / length));
        action.Execute(human);
        EXPECT_NE(current, action.GetPathfinder()->GetCurrentWaypoint()) << "passed within 5 m";
        EXPECT_EQ(point, action.GetFreeWanderPoint()) << "no free wander on a path";
    }
}

// Once 20 s have passed since the start, a free interactable within 10 m
// takes the human over; until one is found the search runs on every step.
TEST_F(WanderBehavior, AFreeInteractableWithinTenMetresTakesTheHumanAfterTwentySeconds)
{
    StartGrid();
    CParamBlockBehavior_Wander block;
    WanderHuman* human = nullptr;
    A_Wander& action = MakeWanderer(human, Vector3(0.0f, 0.0f, 0.0f), block)->GetAction();
    CInteractable far(Vector3(10.5f, 0.0f, 0.0f), 0.0f, 1, 3.0f, false, false);
    Advance(19999);
    action.Execute(human);
    EXPECT_TRUE(human->mInteracted.empty());
    Advance(1);
    action.Execute(human);
    EXPECT_TRUE(human->mInteracted.empty()) << "10.5 m away";

    CInteractable bench(Vector3(0.0f, 0.0f, 6.0f), 0.0f, 1, 3.0f, false, false);
    Advance(33);
    human->Place(Vector3(0.0f, 0.0f, 0.0f));
    const Vector3 point = action.GetFreeWanderPoint();
    action.Execute(human);
    ASSERT_EQ(1u, human->mInteracted.size());
    EXPECT_EQ(&bench, human->mInteracted[0]);
    EXPECT_EQ(point, action.GetFreeWanderPoint()) << "the step ends with the hand-over";
}

// Two wanderers chat only when both accept; the asked side never asks back.
// An offer from the partner, or from a human farther than the partner, is
// refused; with "Human Interact Chance" 0 no chat starts but the offering
// human is still remembered; after a chat none starts for 20 s.
TEST_F(WanderBehavior, ChatsNeedBothSidesKeepTheNearerPartnerAndCoolDown)
{
    CParamBlockBehavior_Wander sociable;
    sociable.mfHumanInteractChance = 1.0f;
    sociable.mfHumanInteractMinTime = 2.0f;
    sociable.mfHumanInteractMaxTime = 3.0f;
    CParamBlockBehavior_Wander shy;
    shy.mfHumanInteractChance = 0.0f;
    WanderHuman* ann = nullptr;
    WanderHuman* bob = nullptr;
    WanderHuman* cid = nullptr;
    WanderHuman* dee = nullptr;
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
    QorvTest::LogCapture log;
    B_Wander* annWander = MakeWanderer(ann, Vector3(0.0f, 0.0f, 0.0f), sociable);
    B_Wander* bobWander = MakeWanderer(bob, Vector3(2.0f, 0.0f, 0.0f), sociable);
    B_Wander* cidWander = MakeWanderer(cid, Vector3(0.0f, 0.0f, 5.0f), shy);
    MakeWanderer(dee, Vector3(-1.0f, 0.0f, 0.0f), sociable);

    // Cid cannot be talked to: Ann remembers him, no chat.
    EXPECT_FALSE(annWander->HumanInteract(ann, cid, false));
    EXPECT_EQ(cid, annWander->GetAction().GetChatPartner());
    EXPECT_EQ(ann, cidWander->GetAction().GetChatPartner()) << "the asked side remembers too";
    EXPECT_TRUE(annWander->GetAction().GetChatCooldownTimer().HasExpired()) << "no chat, no cooldown";

    // Bob is nearer than Cid: he replaces him, both agree and face each other.
    EXPECT_TRUE(ann->HumanInteract(bob, false));
    EXPECT_EQ(bob, annWander->GetAction().GetChatPartner());
    EXPECT_EQ(ann, bobWander->GetAction().GetChatPartner());
    for (B_Wander* side : {annWander, bobWander})
    {
        EXPECT_TRUE(side->GetAction().IsChatting());
        EXPECT_GE(side->GetAction().GetChatTimer().muDuration, 2000u);
        EXPECT_LE(side->GetAction().GetChatTimer().muDuration, 3000u);
    }
    ann->AIDesireMove(CGameOidAI::kMovingWalk, 0.0f);
    annWander->GetAction().Execute(ann);
    EXPECT_EQ(CGameOidProp::kStateIdle, ann->GetState()) << "facing Bob";

    EXPECT_FALSE(bob->HumanInteract(ann, false)) << "the partner's offer";
    EXPECT_FALSE(annWander->HumanInteract(ann, cid, false)) << "farther than Bob";
    EXPECT_EQ(bob, annWander->GetAction().GetChatPartner());

    // Dee is nearer, but Ann's cooldown runs: Dee becomes the partner, no chat.
    Advance(19999);
    EXPECT_FALSE(dee->HumanInteract(ann, false));
    EXPECT_EQ(dee, annWander->GetAction().GetChatPartner());
    EXPECT_FALSE(annWander->GetAction().IsChatting());
    // Cooled down 20 s after the chat began: Eve, nearer than Dee, gets one.
    Advance(1);
    WanderHuman* eve = nullptr;
    MakeWanderer(eve, Vector3(0.0f, 0.0f, 0.5f), sociable);
    EXPECT_TRUE(eve->HumanInteract(ann, false));
    EXPECT_EQ(eve, annWander->GetAction().GetChatPartner());
    EXPECT_TRUE(annWander->GetAction().IsChatting());

    // Each chat is told once, by the side that asked.
    std::vector<std::string> chats;
    for (const std::string& line : log.Texts(Qorv::Log::kDebug))
        if (line.find(" chats with ") != std::string::npos)
            chats.push_back(line);
    const std::vector<std::string> expected = {
        std::string("AIHuman: ") + ann->GetName() + " chats with " + bob->GetName(),
        std::string("AIHuman: ") + eve->GetName() + " chats with " + ann->GetName()};
    EXPECT_EQ(expected, chats);
}

// Chat lengths from the block: min + a draw up to (max - min), whichever
// way round they are; a length below zero lasts no time.
TEST_F(WanderBehavior, AChatLastsBetweenItsTimesAndANegativeLengthNone)
{
    struct SCase
    {
        float mfMin;
        float mfMax;
        uint32_t muLow;
        uint32_t muHigh;
    };
    const SCase cases[] = {{2.0f, 2.0f, 2000, 2000}, {4.0f, 1.0f, 1000, 4000}, {-3.0f, -1.0f, 0, 0}};
    for (const SCase& test : cases)
    {
        CParamBlockBehavior_Wander block;
        block.mfHumanInteractChance = 1.0f;
        block.mfHumanInteractMinTime = test.mfMin;
        block.mfHumanInteractMaxTime = test.mfMax;
        WanderHuman* ann = nullptr;
        WanderHuman* bob = nullptr;
        B_Wander* annWander = MakeWanderer(ann, Vector3(0.0f, 0.0f, 0.0f), block);
        MakeWanderer(bob, Vector3(1.0f, 0.0f, 0.0f), block);
        EXPECT_TRUE(ann->HumanInteract(bob, false)) << test.mfMin << ", " << test.mfMax;
        const uint32_t length = annWander->GetAction().GetChatTimer().muDuration;
        EXPECT_GE(length, test.muLow) << test.mfMin << ", " << test.mfMax;
        EXPECT_LE(length, test.muHigh) << test.mfMin << ", " << test.mfMax;
        EXPECT_EQ(length > 0, annWander->GetAction().IsChatting()) << test.mfMin << ", " << test.mfMax;
    }
}

// A partner that goes away ends the facing at once.
TEST_F(WanderBehavior, APartnerDestroyedDuringAChatEndsIt)
{
    CParamBlockBehavior_Wander block;
    block.mfHumanInteractChance = 1.0f;
    WanderHuman* ann = nullptr;
    WanderHuman* bob = nullptr;
    B_Wander* annWander = MakeWanderer(ann, Vector3(0.0f, 0.0f, 0.0f), block);
    MakeWanderer(bob, Vector3(1.0f, 0.0f, 0.0f), block);
    ASSERT_TRUE(ann->HumanInteract(bob, false));
    ASSERT_TRUE(annWander->GetAction().IsChatting());
    mHumans.erase(std::find(mHumans.begin(), mHumans.end(), bob));
    CGameObject::DestroyObject(bob);
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ(nullptr, annWander->GetAction().GetChatPartner());
    EXPECT_FALSE(annWander->GetAction().IsChatting());
    annWander->GetAction().Execute(ann);
    EXPECT_EQ(CGameOidAI::kStateMoving, ann->GetState()) << "wandering again";
}

// A wanderer that sees a walking human within the world's "Human Interact
// Distance" (stored squared) offers it a chat; one at the distance does not.
TEST_F(WanderBehavior, SightOfAWalkingHumanWithinTheInteractDistanceOffersAChat)
{
    CParamBlockWorld world;
    world.mfHumanInteractDistance = 9.0f;
    CParamBlockBehavior_Wander block;
    block.mfHumanInteractChance = 1.0f;
    WanderHuman* ann = nullptr;
    WanderHuman* bob = nullptr;
    B_Wander* annWander = MakeWanderer(ann, Vector3(0.0f, 0.0f, 0.0f), block);
    MakeWanderer(bob, Vector3(3.0f, 0.0f, 0.0f), block);
    ann->SeeObject(bob, kInterestWalkingActor, 9.0f, CGameOidAI::kFocusInterest);
    EXPECT_EQ(nullptr, annWander->GetAction().GetChatPartner());
    ann->SeeObject(bob, kInterestWalkingActor, 8.99f, CGameOidAI::kFocusInterest);
    EXPECT_EQ(bob, annWander->GetAction().GetChatPartner());
    EXPECT_TRUE(annWander->GetAction().IsChatting());
}

} // namespace
