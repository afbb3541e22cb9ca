// The corpse manager: the limit despawns the longest-lying body, a body added
// again starts over, lifetimes that end in one tick all despawn, removal
// despawns nothing.
#include <gtest/gtest.h>

#include <vector>

#include "game/props/CGameOidProp.h"
#include "game/ai/CCorpseManager.h"
#include "tests/game/world/GameWorldTestSupport.h"

using namespace QorvTest;

namespace {

class CorpseManagerTest : public GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        mpManager = new CCorpseManager();
        mpManager->Enable();
        EXPECT_EQ(mpManager, CCorpseManager::Instance());
    }
    void TearDown() override
    {
        CGameObject::DestroyObject(mpManager);
        EXPECT_EQ(nullptr, CCorpseManager::Instance());
        for (CGameOidProp* prop : mProps)
            if (!IsDespawned(prop))
                CGameObject::DestroyObject(prop);
        GameWorldTest::TearDown();
    }
    // A body dead at the current time; not enabled, so a despawn destroys it at once.
    CGameOidProp* Die()
    {
        auto* prop = new CGameOidProp();
        mProps.push_back(prop);
        mpManager->Add(prop);
        return prop;
    }
    static bool IsDespawned(const CGameOidProp* prop)
    {
        for (const ScriptCall& call : ScriptCalls())
            if (call.name == "GBL_OnPropDespawn" && call.objects[0] == static_cast<const CGameObject*>(prop))
                return true;
        return false;
    }

    CCorpseManager* mpManager = nullptr;
    std::vector<CGameOidProp*> mProps;
};

TEST_F(CorpseManagerTest, TheSixthDeathDespawnsTheBodyThatHasLainLongest)
{
    std::vector<CGameOidProp*> bodies;
    for (int i = 0; i < 5; ++i)
    {
        bodies.push_back(Die());
        Run(1, 1.0f);
    }
    mpManager->Add(bodies[0]); // the first body dies again: its time starts over
    Run(1, 1.0f);
    CGameOidProp* sixth = Die();
    EXPECT_EQ(5, mpManager->GetCount());
    EXPECT_FALSE(IsDespawned(bodies[0]));
    ASSERT_TRUE(IsDespawned(bodies[1]));
    EXPECT_EQ(sixth, mpManager->GetBody(1)) << "the new body takes the evicted one's place";
    for (int i = 2; i < 5; ++i)
        EXPECT_FALSE(IsDespawned(bodies[i]));
}

TEST_F(CorpseManagerTest, LifetimesEndingInOneTickAllDespawnAndRemovalDespawnsNothing)
{
    mpManager->mfCorpseLifetime = 2.0f;
    CGameOidProp* a = Die();
    CGameOidProp* b = Die();
    Run(1, 1.0f);
    CGameOidProp* c = Die();
    CGameOidProp* d = Die();
    mpManager->Remove(d);
    mpManager->Remove(d); // unlisted: ignored
    EXPECT_EQ(3, mpManager->GetCount());
    Run(1, 1.0f); // a and b reach 2 s together
    EXPECT_TRUE(IsDespawned(a));
    EXPECT_TRUE(IsDespawned(b));
    EXPECT_FALSE(IsDespawned(c));
    EXPECT_EQ(1, mpManager->GetCount());
    EXPECT_EQ(c, mpManager->GetBody(0));
    Run(1, 1.0f);
    EXPECT_TRUE(IsDespawned(c));
    EXPECT_FALSE(IsDespawned(d));
    EXPECT_EQ(0, mpManager->GetCount());
}

TEST_F(CorpseManagerTest, MaxBodiesAboveTwentyCountsAsTwenty)
{
    mpManager->miMaxBodies = 50;
    for (int i = 0; i < 21; ++i)
        Die();
    EXPECT_EQ(20, mpManager->GetCount());
    EXPECT_TRUE(IsDespawned(mProps[0]));
}

} // namespace
