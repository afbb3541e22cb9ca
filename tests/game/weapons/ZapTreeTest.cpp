// The zapper's zap tree over real props in a small grid: the target count and
// the grid's order, the strict segment and sphere tests and the cone, AI
// actors chained every tick but other props only after a target change, a
// kill during the damage pass, the AI-held zapper, the targetless zap and the
// node pool.
#include <vector>

#include "engine/core/memory/Memory.h"
#include "game/weapons/CWeaponZapper.h"
#include "tests/game/weapons/ZapperTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;
using SZapNode = CWeaponZapper::CZapArc::SZapNode;

class ZapTreeTest : public QorvTest::ZapperTestBase
{
protected:
    // The AI actors the tree's own query returns around a point, in the grid's order.
    static std::vector<CGameOid*> GridOrder(const Vector3& centre, float reach)
    {
        Qorv::FixedArray<void*, 256> found;
        CSpacialManager::Instance()->FindObjects(found, CSpacialManager::kProp, centre, Vector3(reach, reach, reach),
                                                 nullptr, nullptr);
        std::vector<CGameOid*> out;
        for (int32_t i = 0; i < found.GetCount(); ++i)
        {
            auto* prop = static_cast<CGameOidProp*>(found[i]);
            if (prop->GetAs(&CGameOidAI::s_ClassInfo))
                out.push_back(prop);
        }
        return out;
    }
};

TEST_F(ZapTreeTest, TheTargetCountCountsTheMainTargetAndTiesGoByTheGridsOrder)
{
    QorvTest::ZapTestProp* main = Make(Vector3(0, 0, 10));
    Make(Vector3(-1, 0, 13), true);
    Make(Vector3(1, 0, 13), true);
    const std::vector<CGameOid*> order = GridOrder(Vector3(0, 0, 10), 5.0f);
    ASSERT_EQ(2u, order.size());
    const struct
    {
        int32_t count;
        std::vector<CGameOid*> linked;
    } cases[] = {
        {1, {main}},
        {2, {main, order[0]}},
        {3, {main, order[0], order[1]}},
    };
    for (const auto& c : cases)
    {
        mTuning.maiTargets[0] = c.count;
        Arm();
        mpZapper->TriggerPress();
        Fire(main);
        EXPECT_EQ(c.linked, Linked()) << "target count " << c.count;
        EXPECT_EQ(c.linked.size(), mpZapper->GetZapArc().GetLinkedCount());
    }
}

// Segment and sphere are strict; the cone turns from the horizontal heading the chain arrived on.
TEST_F(ZapTreeTest, ACandidateAtTheSegmentLengthOnTheSphereOrStraightAboveIsRefused)
{
    const struct
    {
        const char* what;
        Vector3 main;
        Vector3 candidate;
        bool chained;
    } cases[] = {
        {"within the segment", {0, 0, 10}, {0, 0, 14.5f}, true},
        {"exactly the segment length away", {0, 0, 10}, {0, 0, 15}, false},
        {"inside the sphere", {0, 0, 26}, {0, 0, 29.5f}, true},
        {"exactly on the sphere", {0, 0, 26}, {0, 0, 30}, false},
        {"inside the cone", {0, 0, 10}, {1, 0, 12}, true},
        {"outside the cone", {0, 0, 10}, {3, 0, 12}, false},
        {"straight above", {0, 0, 10}, {0, 4, 10}, false},
        {"climbing gently ahead", {0, 0, 10}, {0, 1, 13}, true},
    };
    for (const auto& c : cases)
    {
        QorvTest::ZapTestProp* main = Make(c.main);
        QorvTest::ZapTestProp* candidate = Make(c.candidate, true);
        Arm();
        mpZapper->TriggerPress();
        Fire(main);
        EXPECT_EQ(c.chained ? 2u : 1u, mpZapper->GetZapArc().GetLinkedCount()) << c.what;
        mpZapper.reset();
        CGameObject::DestroyObject(main);
        CGameObject::DestroyObject(candidate);
    }
}

TEST_F(ZapTreeTest, PropsChainOnlyOnTheFirstTickAfterATargetChangeAndAIActorsAtOnce)
{
    QorvTest::ZapTestProp* main = Make(Vector3(0, 0, 10));
    QorvTest::ZapTestProp* other = Make(Vector3(-10, 0, 10));
    Arm();
    mpZapper->TriggerPress();
    Fire(main);
    ASSERT_EQ(1u, mpZapper->GetZapArc().GetLinkedCount());

    QorvTest::ZapTestProp* prop = Make(Vector3(-1, 0, 13));
    Fire(main, 3);
    EXPECT_EQ(std::vector<CGameOid*>({main}), Linked()) << "a prop walking in is not looked for";
    QorvTest::ZapTestProp* human = Make(Vector3(1, 0, 13), true);
    Fire(main);
    EXPECT_EQ(std::vector<CGameOid*>({main, human}), Linked()) << "an AI human is chained on the tick it comes";

    Fire(other);
    Fire(main);
    ASSERT_EQ(3u, Linked().size()) << "the target changed: the object pass runs once more";
    EXPECT_EQ(prop, Linked()[2]) << "the AI pass comes first";

    // Firing stops and starts again: the object pass is re-armed too.
    mpZapper->TriggerRelease();
    Fire(main);
    EXPECT_EQ(0u, mpZapper->GetZapArc().GetLinkedCount());
    mpZapper->TriggerPress();
    Fire(main);
    EXPECT_EQ(3u, mpZapper->GetZapArc().GetLinkedCount());
}

// The heat manager files what it spawns under its own client type: the chain
// takes such an AI actor on as it does a placed one.
TEST_F(ZapTreeTest, TheChainTakesOnHeatSpawnedActors)
{
    QorvTest::ZapTestProp* main = Make(Vector3(0, 0, 10));
    QorvTest::ZapTestProp* spawned = Make(Vector3(1, 0, 13), true);
    CSpacialManager* grid = CSpacialManager::Instance();
    void* record = grid->AddObject(spawned, CSpacialManager::kHeatSpawnedProp, Vector3(0.5f, 1.0f, 0.5f));
    ASSERT_NE(nullptr, record);
    grid->UpdateObject(record, Vector3(1, 0, 13));
    spawned->SetSpatialEntry(record);
    ASSERT_TRUE(GridOrder(Vector3(0, 0, 10), 5.0f).empty()) << "filed only as a spawn";
    Arm();
    mpZapper->TriggerPress();
    Fire(main);
    EXPECT_EQ(std::vector<CGameOid*>({main, spawned}), Linked());
}

// main -> doomed -> beyond, a chain formed in one tick; doomed dies of its
// first hit. Its branch loses its targets at once, is freed on the next tick,
// and the kill counts once.
TEST_F(ZapTreeTest, AKillDuringTheDamagePassCutsTheBranchFreesItNextTickAndCountsOnce)
{
    QorvTest::ZapTestProp* main = Make(Vector3(0, 0, 10));
    QorvTest::ZapTestProp* doomed = Make(Vector3(0, 0, 13), true);
    QorvTest::ZapTestProp* beyond = Make(Vector3(0, 0, 16), true);
    doomed->mbDieOnHit = true;
    Arm();
    mpZapper->TriggerPress();
    Fire(main);
    EXPECT_EQ(1u, main->mHits.size());
    EXPECT_EQ(1u, doomed->mHits.size());
    EXPECT_TRUE(beyond->mHits.empty()) << "the pass does not go on past the killed target";
    EXPECT_EQ(std::vector<CGameOid*>({main}), Linked());
    EXPECT_EQ(1u, mpZapper->GetKillsThisBurst());
    const SZapNode* cut = mpZapper->GetZapArc().GetRoot()->mpFirstChild;
    ASSERT_NE(nullptr, cut) << "the nodes stay until the next prune";
    EXPECT_FALSE(cut->mZap.IsEnabled());
    EXPECT_EQ(0u, mpZapper->GetZapArc().GetPooledCount());

    Fire(main);
    EXPECT_EQ(nullptr, mpZapper->GetZapArc().GetRoot()->mpFirstChild);
    EXPECT_EQ(2u, mpZapper->GetZapArc().GetPooledCount());
    EXPECT_EQ(1u, mpZapper->GetKillsThisBurst());
    EXPECT_EQ(2u, main->mHits.size());

    // The burst ends: the longest chain of kills is kept.
    mpZapper->TriggerRelease();
    EXPECT_EQ(1u, CInventoryManager::Instance()->GetItemCount(
                      CInventoryManager::InventoryItemSpec(CWeaponZapper::kItemLongestZapChain)));
}

// With the unlimited-energy bonus every firing tick starts full, and the kills
// of such a burst are no record.
TEST_F(ZapTreeTest, TheUnlimitedBonusKeepsTheEnergyFullAndTheKillsOffTheRecord)
{
    constexpr auto kUnlimited = static_cast<CInventoryManager::EUnlockable>(6);
    mTuning.mfMaxEnergy = 0.5f;
    mTuning.mfDischargePerSecond = 3.0f; // 0.1 a tick
    QorvTest::ZapTestProp* main = Make(Vector3(0, 0, 10));
    main->mbDieOnHit = true;
    Arm();
    CInventoryManager::Instance()->SetUnlockSelection(kUnlimited, true);
    mpZapper->TriggerPress();
    Fire(nullptr, 10);
    EXPECT_NEAR(0.4f, mpZapper->GetEnergy(), 1e-6f) << "full before each tick's drain";
    EXPECT_TRUE(mpZapper->IsWeaponFiring());
    Fire(main);
    EXPECT_EQ(1u, mpZapper->GetKillsThisBurst());
    mpZapper->TriggerRelease();
    EXPECT_EQ(0u, mpZapper->GetKillsThisBurst());
    EXPECT_EQ(0u, CInventoryManager::Instance()->GetItemCount(
                      CInventoryManager::InventoryItemSpec(CWeaponZapper::kItemLongestZapChain)));
}

// Its main target lingering at no health after a hit is one kill, not one per tick.
TEST_F(ZapTreeTest, ATargetLeftAtNoHealthIsCountedOnce)
{
    QorvTest::ZapTestProp* main = Make(Vector3(0, 0, 10));
    main->mfFakeHealth = 0.5f; // a tick's hit is 1
    Arm();
    mpZapper->TriggerPress();
    Fire(main, 3);
    EXPECT_EQ(3u, main->mHits.size());
    EXPECT_EQ(1u, mpZapper->GetKillsThisBurst());
}

TEST_F(ZapTreeTest, AnAIHeldZapperDrawsButNeitherDamagesNorChains)
{
    QorvTest::ZapTestProp* main = Make(Vector3(0, 0, 10));
    QorvTest::ZapTestProp* human = Make(Vector3(0, 0, 13), true);
    Arm(true);
    mpZapper->TriggerPress();
    Fire(main, 2);
    EXPECT_TRUE(mpZapper->GetZapArc().GetRoot()->mZap.IsEnabled());
    EXPECT_EQ(std::vector<CGameOid*>({main}), Linked());
    EXPECT_TRUE(main->mHits.empty());
    EXPECT_TRUE(human->mHits.empty());
}

// A branch record below two points builds no zap: the link and its damage stay.
TEST_F(ZapTreeTest, AnUndrawableBranchStillLinksAndDamages)
{
    mTuning.mBranchParams.muSegments = 1;
    QorvTest::ZapTestProp* main = Make(Vector3(0, 0, 10));
    QorvTest::ZapTestProp* human = Make(Vector3(0, 0, 13), true);
    Arm();
    mpZapper->TriggerPress();
    Fire(main);
    ASSERT_EQ(std::vector<CGameOid*>({main, human}), Linked());
    EXPECT_FALSE(mpZapper->GetZapArc().GetRoot()->mpFirstChild->mZap.IsBuilt());
    ASSERT_EQ(1u, human->mHits.size());
    EXPECT_FLOAT_EQ(main->mHits[0], human->mHits[0]) << "every linked target takes the same";
}

TEST_F(ZapTreeTest, WithoutATargetTheZapRunsAlongTheAimAndAZeroAimDrawsNothing)
{
    Arm();
    mpZapper->SetAimDirection(Vector3(0, 0, 0));
    mpZapper->TriggerPress();
    Fire(nullptr);
    EXPECT_FALSE(mpZapper->GetZapArc().GetRoot()->mZap.IsEnabled());

    mpZapper->SetAimDirection(Vector3(0, 0, 2));
    Fire(nullptr);
    const CEffectZap& zap = mpZapper->GetZapArc().GetRoot()->mZap;
    ASSERT_TRUE(zap.IsEnabled());
    const CEffectZap::SZapNode* nodes = zap.GetStrand(0)->GetNodes();
    QorvTest::ExpectNearVector(Vector3(0, 0, 0), nodes[0].mPosition, 1e-5f);
    QorvTest::ExpectNearVector(Vector3(0, 0, 6), nodes[1].mPosition, 1e-5f);

    // The main target dies: the next tick without a new one draws the targetless zap.
    QorvTest::ZapTestProp* main = Make(Vector3(0, 0, 10));
    Fire(main);
    CGameObject::MarkObjectForDeath(main);
    EXPECT_EQ(0u, mpZapper->GetZapArc().GetLinkedCount());
    Fire(nullptr);
    QorvTest::ExpectNearVector(Vector3(0, 0, 6), zap.GetStrand(0)->GetNodes()[1].mPosition, 1e-5f);
}

// Switching between two chained targets reuses the pooled nodes: nothing is allocated.
TEST_F(ZapTreeTest, ASteadyOrSwitchingChainAllocatesNothingOnceThePoolIsFilled)
{
    QorvTest::ZapTestProp* first = Make(Vector3(0, 0, 10));
    QorvTest::ZapTestProp* second = Make(Vector3(8, 0, 10));
    Make(Vector3(0, 0, 13), true);
    Make(Vector3(8, 0, 13), true);
    Arm();
    mpZapper->TriggerPress();
    Fire(first);
    Fire(second);
    ASSERT_EQ(2u, mpZapper->GetZapArc().GetLinkedCount());
    const uint64_t before = Qorv::Memory::GetAllocationCount();
    for (int i = 0; i < 4; ++i)
    {
        Fire(first, 2);
        Fire(second, 2);
    }
    EXPECT_EQ(before, Qorv::Memory::GetAllocationCount());
    EXPECT_EQ(2u, mpZapper->GetZapArc().GetLinkedCount());
}

} // namespace
