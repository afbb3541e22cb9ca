// The bomber behaviour and its block: a run along the mesh to the target
// waypoint, one bomb where the path ends (also across restarts), and a bomb
// planted where the human stands when no path can be planned.
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/game/ai/AIHumanFixture.h"
#include "tests/game/ai/behaviors/SolidGroundMap.h"
#include "tests/game/ai/navigation/NavigationTestSupport.h"

#include "engine/ai/ProcessParameters.h"
#include "framework/hooks/CGameTimer.h"
#include "game/ai/behaviors/B_Bomber.h"
#include "game/ai/behaviors/CSolidGroundChecker.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Bomber.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/ai/navigation/CPathfinder.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Qorv::Vector3;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;
using H = CGameOidAIHuman;

using BomberHuman = QorvTest::SteeredHuman;

class BomberBehavior : public QorvTest::AIHumanFixture<QorvTest::NavigationGraphFixture<QorvTest::PhysicsObjectTest>>
{
protected:
    void SetUp() override
    {
        AIHumanFixture::SetUp();
        CGameTimer::suGameTimerLowerOrderMilliseconds = 900000;
        mpSavedGroundMap = CSolidGroundChecker::spGroundMap;
        CSolidGroundChecker::spGroundMap = &QorvTest::SolidGroundEverywhere;
        MakeFigure<CAnimObjectArchetype>({"idle", "walk", "run", "plantbomb"}, 16);
        mAI.mfWalkRate = 2.0f;
        mAI.mfRunRate = 6.0f;
        mAI.mfMaxSpeed = 5.0f;
        mpHuman = PlaceHuman<BomberHuman>("Bomber", Vector3(0.0f, 0.0f, -2.0f), kWithAIBlock);
        mEntry.mpData = mpHuman->GetAgent();
    }
    void TearDown() override
    {
        DestroyHumansAndFigure();
        CSolidGroundChecker::spGroundMap = mpSavedGroundMap;
        AIHumanFixture::TearDown();
    }
    // The bomber becomes the human's current behaviour (custom slot) and starts.
    B_Bomber* Install(CParamBlockBehavior_Bomber& block)
    {
        auto* bomber = static_cast<B_Bomber*>(block.MakeBehavior());
        mpHuman->GotoCustomBehavior(bomber);
        bomber->Release();
        mpHuman->UpdateAIState();
        EXPECT_EQ(CGameOidAI::kBehaviorCustom, mpHuman->GetCurrentBehavior());
        bomber->Start(mEntry);
        return bomber;
    }

    BomberHuman* mpHuman = nullptr;
    Qorv::ProcessParameters mEntry;
    int32_t (*mpSavedGroundMap)(const Vector3&) = nullptr;
};

// The block is placed by class name; a record without its references makes a
// bomber that plants where it stands.
TEST_F(BomberBehavior, TheBlockIsPlacedByNameAndMakesABomber)
{
    ASSERT_TRUE(QorvTest::StartObjectRecords());
    SObjectRecord record{0x9601, "CParamBlockBehavior_Bomber", "BombRun", {}};
    record.List("CParamBlockBehavior_Bomber", PropertyListBuilder());
    auto* block = QorvTest::ReadObjectRecordAs<CParamBlockBehavior_Bomber>(record);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(nullptr, block->mpNavigationMesh);
    EXPECT_EQ(nullptr, block->mpBombTarget);
    B_Base* made = block->MakeBehavior();
    ASSERT_NE(nullptr, made);
    EXPECT_STREQ("B_Bomber", made->GetDebugText());
    EXPECT_FALSE(made->CanSwitchFrom());
    EXPECT_EQ(block, static_cast<B_Bomber*>(made)->GetBlock());
    made->Release();
    QorvTest::StopObjectRecords();
}

// The human runs the path; where it ends the bomb is asked for once and the
// behaviour ends; restarted, it plants no second bomb.
TEST_F(BomberBehavior, RunsToTheTargetPlantsOneBombAndEndsAlsoAfterARestart)
{
    CWaypoint* a = Waypoint(0.0f, 0.0f);
    CWaypoint* b = Waypoint(0.0f, 30.0f);
    Chain({a, b});
    CParamBlockBehavior_Bomber block;
    block.mpNavigationMesh = Mesh({a, b});
    block.mpBombTarget = b;
    B_Bomber* bomber = Install(block);
    ASSERT_FALSE(bomber->GetPathfinder().GetPath().empty());

    EXPECT_EQ(0u, bomber->Execute(mEntry, 0.001f));
    EXPECT_EQ(H::kStateMoving, mpHuman->GetState());
    EXPECT_EQ(CGameOidAI::kMovingRun, mpHuman->GetMovingSubState());
    EXPECT_FALSE(bomber->IsBombRequested());

    mpHuman->Place(Vector3(0.0f, 0.0f, 1.0f));
    bomber->Execute(mEntry, 0.001f);
    mpHuman->Place(Vector3(0.0f, 0.0f, 29.5f));
    bomber->Execute(mEntry, 0.001f);
    ASSERT_TRUE(bomber->GetPathfinder().GetPath().empty());
    bomber->Execute(mEntry, 0.001f);
    EXPECT_TRUE(bomber->IsBombRequested());
    EXPECT_EQ(H::kStatePlantBomb, mpHuman->GetState());
    EXPECT_EQ(CGameOidAI::kBehaviorNone, mpHuman->GetCurrentBehavior()) << "done";

    mpHuman->ChangeState(H::kStateIdle);
    bomber->Start(mEntry);
    for (int run = 0; run < 3; ++run)
        bomber->Execute(mEntry, 0.001f);
    EXPECT_TRUE(bomber->GetPathfinder().GetPath().empty());
    EXPECT_NE(H::kStatePlantBomb, mpHuman->GetState()) << "one bomb per bomber";
}

// Without a mesh (or a target) there is no path: the bomb goes down where the
// human stands on the first run.
TEST_F(BomberBehavior, WithoutAMeshOrTargetTheBombIsPlantedWhereTheHumanStands)
{
    CWaypoint* a = Waypoint(0.0f, 0.0f);
    CWaypoint* b = Waypoint(0.0f, 30.0f);
    Chain({a, b});
    CNavigationMesh* mesh = Mesh({a, b});
    struct SCase
    {
        CNavigationMesh* mesh;
        CWaypoint* target;
    };
    for (const SCase& c : {SCase{nullptr, b}, SCase{mesh, nullptr}})
    {
        mpHuman->ChangeState(H::kStateIdle);
        CParamBlockBehavior_Bomber block;
        block.mpNavigationMesh = c.mesh;
        block.mpBombTarget = c.target;
        B_Bomber* bomber = Install(block);
        EXPECT_TRUE(bomber->GetPathfinder().GetPath().empty());
        bomber->Execute(mEntry, 0.001f);
        EXPECT_TRUE(bomber->IsBombRequested()) << (c.mesh ? "no target" : "no mesh");
        EXPECT_EQ(H::kStatePlantBomb, mpHuman->GetState());
        EXPECT_EQ(CGameOidAI::kBehaviorNone, mpHuman->GetCurrentBehavior());
    }
}

} // namespace
