// The distance listener: entering and leaving the range once each, nothing
// exactly at it, actors already in range, a missing leave agent, and its end
// with either actor; the script functions that make it and fire trigger objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/object/CObjectRegistry.h"
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"
#include "game/state/CMissionManager.h"
#include "game/script/LuaLibQex.h"
#include "game/world/CDistanceListener.h"
#include "game/world/CTriggerObject.h"
#include "tests/framework/script/ScriptTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace QorvTest;

namespace {

// Each agent counts its runs through a pointer to an int in the test body, so the count can still
// be read once the listener and its agents are gone. The first tests place two fake actors, put a
// CDistanceListener on CGameObject's managed list, move an actor and tick with Run before
// comparing counts. The script tests create the listener through qex calls that look actors up by
// name, so the objects go into the current CObjectRegistry before the script runs and come out
// before they are destroyed.
class CountingAgent : public Qorv::Agent
{
public:
    explicit CountingAgent(int* count) : mpCount(count) {}
    void Do(void*) override { ++*mpCount; }
    int* mpCount;
};

class DistanceListenerTest : public GameWorldTest
{};

TEST_F(DistanceListenerTest, EntersOnceLeavesOnceAndNothingHappensExactlyAtTheRange)
{
    FakeActor a(CGameOid::kTagProp, Qorv::Vector3(0, 0, 0));
    FakeActor b(CGameOid::kTagProp, Qorv::Vector3(15, 0, 0));
    int enters = 0;
    int leaves = 0;
    auto* listener = new CDistanceListener(&a, &b, 10.0f, new CountingAgent(&enters), new CountingAgent(&leaves));
    ASSERT_TRUE(CGameObject::ManageObject(listener));
    Run(1, 0.1f);
    EXPECT_EQ(0, enters);
    // 9 is inside the range of 10. The second tick shows that the agent runs on the crossing, not
    // on each tick spent inside.
    b.SetPosition(Qorv::Vector3(9, 0, 0));
    Run(2, 0.1f);
    EXPECT_EQ(1, enters);
    // The distance is now exactly 10, which counts as neither entering nor leaving, so the
    // listener keeps its inside state.
    b.SetPosition(Qorv::Vector3(0, 10, 0));
    Run(1, 0.1f);
    EXPECT_EQ(0, leaves);
    EXPECT_FALSE(listener->IsOutside());
    b.SetPosition(Qorv::Vector3(0, 0, 10.5f));
    Run(2, 0.1f);
    EXPECT_EQ(1, leaves);
    EXPECT_EQ(1, enters);
    CGameObject::DestroyObject(listener); // before the actors on the stack
}

TEST_F(DistanceListenerTest, ActorsInRangeAtCreationEnterOnTheFirstTickAndNoLeaveAgentIsFine)
{
    FakeActor a(CGameOid::kTagProp, Qorv::Vector3(0, 0, 0));
    FakeActor b(CGameOid::kTagProp, Qorv::Vector3(5, 0, 0));
    int enters = 0;
    auto* listener = new CDistanceListener(&a, &b, 10.0f, new CountingAgent(&enters), nullptr);
    ASSERT_TRUE(CGameObject::ManageObject(listener));
    Run(1, 0.1f);
    EXPECT_EQ(1, enters);
    // With no leave agent there is nothing to count, so IsOutside shows that the crossing was
    // still noticed.
    b.SetPosition(Qorv::Vector3(50, 0, 0));
    Run(1, 0.1f);
    EXPECT_TRUE(listener->IsOutside());
    CGameObject::DestroyObject(listener);
}

TEST_F(DistanceListenerTest, DestroyingEitherActorEndsTheListenerWithoutRunningAnAgent)
{
    for (int which = 0; which < 2; ++which)
    {
        auto* a = new FakeActor(CGameOid::kTagProp, Qorv::Vector3(0, 0, 0));
        auto* b = new FakeActor(CGameOid::kTagProp, Qorv::Vector3(50, 0, 0));
        int enters = 0;
        auto* listener = new CDistanceListener(a, b, 10.0f, new CountingAgent(&enters), nullptr);
        ASSERT_TRUE(CGameObject::ManageObject(listener));
        FakeActor* gone = which == 0 ? a : b;
        FakeActor* kept = which == 0 ? b : a;
        // For which == 1 this puts b 1 away from a, well inside the range of 10, so a listener
        // that still measured would count an enter. For which == 0, a is still 49 away from b.
        gone->SetPosition(Qorv::Vector3(1, 0, 0));
        CGameObject::DestroyObject(gone);
        Run(1, 0.1f);
        // The dead listener is read before PurgeDeadObjects; its pointer must not be used after
        // that.
        EXPECT_TRUE(listener->IsDead()) << which;
        EXPECT_EQ(0, enters);
        EXPECT_FALSE(listener->IsActive());
        CGameObject::PurgeDeadObjects();
        EXPECT_EQ(0u, kept->GetListenerCount()) << "the listener let go of the other actor";
        CGameObject::DestroyObject(kept);
    }
}

class DistanceScriptTest : public DistanceListenerTest
{
protected:
    // Lua has to be up before the two libraries register with it. TearDown goes the other way and
    // shuts Lua down before the world beneath it.
    void SetUp() override
    {
        DistanceListenerTest::SetUp();
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        ASSERT_EQ(LuaLibGame::Init(), 0);
        LuaLibQex::Init();
    }
    void TearDown() override
    {
        Lua::Shutdown();
        DistanceListenerTest::TearDown();
    }
};

class CountingTrigger : public CTriggerObject
{
public:
    void Trigger() override { ++miFired; }
    int miFired = 0;
};

TEST_F(DistanceScriptTest, ScriptsMakeAManagedListenerAndFireTriggerObjectsByName)
{
    auto* a = new FakeActor(CGameOid::kTagProp, Qorv::Vector3(0, 0, 0));
    auto* b = new FakeActor(CGameOid::kTagProp, Qorv::Vector3(1, 0, 0));
    a->SetName("BarrelA");
    b->SetName("BarrelB");
    CObjectRegistry::spCurrentManager->AddObject(a);
    CObjectRegistry::spCurrentManager->AddObject(b);
    auto* trigger = new CountingTrigger();
    trigger->SetName("Lock1");
    CObjectRegistry::spCurrentManager->AddObject(trigger);
    // The barrels are 1 apart with a range of 2, so Near is due on the first tick. An unknown name
    // gives nil, and triggering BarrelA, which is no trigger object, does nothing; neither is a
    // script error, so the run still returns 0.
    ASSERT_EQ(0, RunScript("entered = 0 function Near() entered = entered + 1 end "
                           "l = qex.create_distance_listener(\"BarrelA\", \"BarrelB\", 2, \"Near\") "
                           "none = qex.create_distance_listener(\"BarrelA\", \"Nobody\", 2, \"Near\") "
                           "qex.trigger_triggerobject(\"Lock1\") qex.trigger_triggerobject(\"BarrelA\")"));
    EXPECT_EQ(1, trigger->miFired);
    const CGameObject::ObjectList* managed = CGameObject::GetManagedList();
    // The actors and the trigger were only registered, so the one managed object is the listener
    // the script made.
    ASSERT_EQ(1u, managed->GetCount());
    Run(1, 0.1f);
    ASSERT_EQ(0, RunScript("assert(entered == 1) assert(none == nil) assert(l ~= nil)"));
    for (CNamedObject* object :
         {static_cast<CNamedObject*>(a), static_cast<CNamedObject*>(b), static_cast<CNamedObject*>(trigger)})
    {
        CObjectRegistry::spCurrentManager->RemoveObject(object);
        CGameObject::DestroyObject(object);
    }
}

// In a mission a script's listener is the mission's too and dies with it; an
// eleventh is refused with a script error rather than outliving the mission.
TEST_F(DistanceScriptTest, AMissionKeepsItsListenersAndRefusesTheEleventh)
{
    auto* a = new FakeActor(CGameOid::kTagProp, Qorv::Vector3(0, 0, 0));
    a->SetName("BarrelA");
    CObjectRegistry::spCurrentManager->AddObject(a);
    CMissionManager::SetCurrentMission(true, false);
    // One actor may serve as both ends. Nothing ticks in this test, so Near needs no definition.
    ASSERT_EQ(0, RunScript("for i = 1, 10 do qex.create_distance_listener('BarrelA', 'BarrelA', 2, 'Near') end"));
    EXPECT_EQ(CMissionManager::kMaxDistanceListeners, CMissionManager::GetMissionDistanceListenerCount());
    {
        QorvTest::LogCapture log;
        EXPECT_NE(0, RunScript("qex.create_distance_listener('BarrelA', 'BarrelA', 2, 'Near', 'Far')"));
    }
    EXPECT_EQ(CMissionManager::kMaxDistanceListeners, CGameObject::GetManagedList()->GetCount())
        << "the refused one was not made";
    CMissionManager::ExitCurrentMission();
    CMissionManager::SetCurrentMission(false, false);
    // The mission lets go of its listeners on exit, but the managed list is checked only after the
    // purge has removed the dead ones.
    EXPECT_EQ(0u, CMissionManager::GetMissionDistanceListenerCount());
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ(0u, CGameObject::GetManagedList()->GetCount());
    CObjectRegistry::spCurrentManager->RemoveObject(a);
    CGameObject::DestroyObject(a);
}

} // namespace
