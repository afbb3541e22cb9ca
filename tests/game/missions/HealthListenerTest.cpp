// The health listener and its script function: crossings in either direction fire once each and
// equality changes nothing; an actor already below fires on the first tick; a
// destroyed actor makes the listener go without running anything; the running
// mission kills the listeners it was given when it exits.
#include "engine/core/system/Agent.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"
#include "game/missions/CHealthListener.h"
#include "game/state/CMissionManager.h"
#include "game/script/LuaLibQex.h"
#include "game/actors/CGameOid.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/framework/script/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class HealthActor : public CGameOid
{
public:
    explicit HealthActor(float health) : mfHealth(health) {}
    void GetVelocity(Qorv::Vector3& out) const override { out = Qorv::Vector3(0.0f, 0.0f, 0.0f); }
    float GetHealth() const override { return mfHealth; }
    float GetMaxHealth() const override { return 100.0f; }
    void Kill() override {}
    float mfHealth;

protected:
    void _takeDamage(float, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType) override {}
};

// Writes its letter into the shared record each time it runs.
class RecordingAgent : public Qorv::Agent
{
public:
    // The record is kept by reference, so the string passed in must outlive the agent. Here it is
    // the fixture's mRecord.
    RecordingAgent(std::string& record, char letter) : mRecord(record), mcLetter(letter) {}
    void Do(void*) override { mRecord.push_back(mcLetter); }

private:
    std::string& mRecord;
    char mcLetter;
};

class HealthListenerTest : public QorvTest::ObjectModelTest
{
protected:
    void TearDown() override
    {
        // The mission state is static and outlives the fixture, so it is put back here for the
        // next test. Dead objects are purged before the base fixture is torn down.
        CMissionManager::SetCurrentMission(false, false);
        CGameObject::PurgeDeadObjects();
        ObjectModelTest::TearDown();
    }
    // A managed actor and a managed listener on it with threshold 50.
    CHealthListener* Listen(float health)
    {
        // A second call in one test replaces mpActor; the earlier actor stays managed but is no
        // longer reachable through the fixture.
        mpActor = new HealthActor(health);
        CGameObject::ManageObject(mpActor);
        // The agent for falling below comes first and writes 'b'; the one for rising above comes
        // second and writes 'a'.
        auto* listener =
            new CHealthListener(mpActor, 50.0f, new RecordingAgent(mRecord, 'b'), new RecordingAgent(mRecord, 'a'));
        CGameObject::ManageObject(listener);
        return listener;
    }
    // Letters in the order the agents ran, so one string checks both how often and in what order
    // they fired.
    std::string mRecord;
    // The actor last made by Listen. It is handed to ManageObject, never deleted here, and not
    // cleared when a test destroys it.
    HealthActor* mpActor = nullptr;
};

} // namespace

TEST_F(HealthListenerTest, EachCrossingFiresOnceAndEqualityChangesNothing)
{
    CHealthListener* listener = Listen(100.0f);
    // Against threshold 50: 100 is no crossing, 40 writes 'b', the second 40 nothing, 50 is equal
    // and keeps the state, 60 writes 'a', the second 60 and the last 50 nothing. That leaves "ba".
    for (float health : {100.0f, 40.0f, 40.0f, 50.0f, 60.0f, 60.0f, 50.0f})
    {
        mpActor->mfHealth = health;
        listener->PreCollideUpdate(1.0f / 30.0f);
    }
    EXPECT_EQ("ba", mRecord);
}

TEST_F(HealthListenerTest, AnActorCreatedBelowFiresOnTheFirstTick)
{
    CHealthListener* listener = Listen(10.0f);
    // The listener starts as above even though the actor has 10 health, which is why the first
    // tick counts as a crossing.
    EXPECT_TRUE(listener->IsAbove());
    listener->PreCollideUpdate(1.0f / 30.0f);
    EXPECT_EQ("b", mRecord);
}

TEST_F(HealthListenerTest, ADestroyedActorTakesTheListenerAlongWithoutAnAgent)
{
    CHealthListener* listener = Listen(10.0f);
    CGameObject::DestroyObject(mpActor);
    CGameObject::MaintainDefferedLists();
    EXPECT_EQ(nullptr, listener->GetActor());
    // Health was 10, below 50, so a tick with the actor still there would write 'b'. The empty
    // record shows that the missing actor is noticed before any health comparison runs an agent.
    listener->PreCollideUpdate(1.0f / 30.0f);
    EXPECT_EQ("", mRecord);
    EXPECT_TRUE(listener->IsDead());
}

TEST_F(HealthListenerTest, TheMissionKillsItsListenersWhenItExits)
{
    // A mission has to be running before the listener is added; without one a listener is not
    // kept.
    CMissionManager::SetCurrentMission(true, false);
    CHealthListener* listener = Listen(100.0f);
    ASSERT_TRUE(CMissionManager::AddMissionHealthListener(listener));
    EXPECT_TRUE(CMissionManager::AddMissionHealthListener(listener)) << "a second add changes nothing";
    EXPECT_EQ(1u, CMissionManager::GetMissionHealthListenerCount());
    CMissionManager::ExitCurrentMission();
    EXPECT_EQ(0u, CMissionManager::GetMissionHealthListenerCount());
    // Exiting marks the listener dead but leaves the object in place, so it can still be read
    // until the purge in TearDown.
    EXPECT_TRUE(listener->IsDead());
    // One destroyed while the mission runs leaves the list.
    CHealthListener* other = Listen(100.0f);
    ASSERT_TRUE(CMissionManager::AddMissionHealthListener(other));
    CGameObject::DestroyObject(other);
    CGameObject::MaintainDefferedLists();
    EXPECT_EQ(0u, CMissionManager::GetMissionHealthListenerCount());
}

namespace {

// The script function on a named actor.
class HealthCallbackScriptTest : public HealthListenerTest
{
protected:
    void SetUp() override
    {
        HealthListenerTest::SetUp();
        mpGuard = new HealthActor(100.0f);
        mpGuard->SetName("Guard");
        CObjectRegistry::spCurrentManager->AddObject(mpGuard);
        CGameObject::ManageObject(mpGuard);
        // Lua comes up before the libraries register with it, and the script defining Low runs
        // last. A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        ASSERT_EQ(LuaLibGame::Init(), 0);
        LuaLibQex::Init();
        ASSERT_EQ(QorvTest::RunScript("low = 0 function Low() low = low + 1 end"), 0);
    }
    void TearDown() override
    {
        Lua::Shutdown();
        HealthListenerTest::TearDown();
    }
    // The managed health listeners.
    static std::vector<CHealthListener*> Listeners()
    {
        std::vector<CHealthListener*> found;
        for (auto* node = CGameObject::GetManagedList()->GetHead(); node; node = CGameObject::ObjectList::GetNext(node))
            if (auto* listener = static_cast<CHealthListener*>(node->data->GetAs(&CHealthListener::s_ClassInfo)))
                if (!listener->IsDead())
                    found.push_back(listener);
        return found;
    }
    HealthActor* mpGuard = nullptr;
};

} // namespace

TEST_F(HealthCallbackScriptTest, TheScriptMakesAManagedListenerThatARunningMissionKeeps)
{
    // An unknown actor name is not a script error: the call still returns 0 and simply makes
    // nothing.
    ASSERT_EQ(QorvTest::RunScript("qex.set_gameoid_health_callback('Nobody', 15, 'Low')"), 0);
    EXPECT_TRUE(Listeners().empty()) << "no actor, no listener";
    ASSERT_EQ(QorvTest::RunScript("qex.set_gameoid_health_callback('Guard', 15, 'Low')"), 0);
    ASSERT_EQ(1u, Listeners().size());
    EXPECT_EQ(0u, CMissionManager::GetMissionHealthListenerCount()) << "no mission runs";
    CHealthListener* listener = Listeners().front();
    EXPECT_FLOAT_EQ(15.0f, listener->GetThreshold());
    // 10 is below the threshold of 15, so one tick calls Low once and low goes from 0 to 1.
    mpGuard->mfHealth = 10.0f;
    listener->PreCollideUpdate(1.0f / 30.0f);
    EXPECT_EQ("1", QorvTest::GlobalText("low"));
    // No mission holds this listener, so no mission exit would kill it. Left alive, it would still
    // be found by the last check that Listeners is empty.
    CGameObject::DestroyObject(listener);
    CGameObject::MaintainDefferedLists();

    CMissionManager::SetCurrentMission(true, false);
    ASSERT_EQ(QorvTest::RunScript("qex.set_gameoid_health_callback('Guard', 15, 'Low', '')"), 0);
    // The script function itself gave the listener to the mission; the test never calls
    // AddMissionHealthListener.
    EXPECT_EQ(1u, CMissionManager::GetMissionHealthListenerCount());
    CMissionManager::ExitCurrentMission();
    EXPECT_TRUE(Listeners().empty()) << "the mission's end kills it";
    // Without objectives the objective functions do nothing.
    EXPECT_EQ(QorvTest::RunScript("qex.mission_set_description('X') qex.objectives_show_display() "
                                  "qex.objective_set_active(0) qex.objective_set_complete(0) "
                                  "qex.sub_objective_set_active(0, 1) qex.sub_objective_set_complete(0, 1) "
                                  "qex.add_objective_beacon('Guard') qex.mission_report_show_start() "
                                  "qex.set_mission_report_start_state_done_callback('F')"),
              0);
}
