// The health listener: crossings in either direction fire once each and
// equality changes nothing; an actor already below fires on the first tick; a
// destroyed actor makes the listener go without running anything; the running
// mission kills the listeners it was given when it exits.
#include "engine/core/system/Agent.h"
#include "game/missions/CHealthListener.h"
#include "game/missions/CMissionManager.h"
#include "game/props/CGameOid.h"
#include "tests/framework/object/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <string>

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
        CMissionManager::SetCurrentMission(false, false);
        CGameObject::PurgeDeadObjects();
        ObjectModelTest::TearDown();
    }
    // A managed actor and a managed listener on it with threshold 50.
    CHealthListener* Listen(float health)
    {
        mpActor = new HealthActor(health);
        CGameObject::ManageObject(mpActor);
        auto* listener = new CHealthListener(mpActor, 50.0f, new RecordingAgent(mRecord, 'b'),
                                             new RecordingAgent(mRecord, 'a'));
        CGameObject::ManageObject(listener);
        return listener;
    }
    std::string mRecord;
    HealthActor* mpActor = nullptr;
};

} // namespace

TEST_F(HealthListenerTest, EachCrossingFiresOnceAndEqualityChangesNothing)
{
    CHealthListener* listener = Listen(100.0f);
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
    listener->PreCollideUpdate(1.0f / 30.0f);
    EXPECT_EQ("", mRecord);
    EXPECT_TRUE(listener->IsDead());
}

TEST_F(HealthListenerTest, TheMissionKillsItsListenersWhenItExits)
{
    CMissionManager::SetCurrentMission(true, false);
    CHealthListener* listener = Listen(100.0f);
    ASSERT_TRUE(CMissionManager::AddMissionHealthListener(listener));
    EXPECT_TRUE(CMissionManager::AddMissionHealthListener(listener)) << "a second add changes nothing";
    EXPECT_EQ(1u, CMissionManager::GetMissionHealthListenerCount());
    CMissionManager::ExitCurrentMission();
    EXPECT_EQ(0u, CMissionManager::GetMissionHealthListenerCount());
    EXPECT_TRUE(listener->IsDead());
    // One destroyed while the mission runs leaves the list.
    CHealthListener* other = Listen(100.0f);
    ASSERT_TRUE(CMissionManager::AddMissionHealthListener(other));
    CGameObject::DestroyObject(other);
    CGameObject::MaintainDefferedLists();
    EXPECT_EQ(0u, CMissionManager::GetMissionHealthListenerCount());
}
