// Damage trigger zones: the alien's entry hit and periodic hits with their
// effects, the mech's death, one hit per human, remote actors left alone, and
// the required parameter block.
#include <gtest/gtest.h>

#include "framework/visual/CVisualArchetype.h"
#include "game/world/CDamageTriggerZone.h"
#include "tests/game/world/GameWorldTestSupport.h"

using namespace QorvTest;

namespace {

// Counts the effects it is asked for; makes none.
class CountingEffect : public CVisualArchetype
{
public:
    // Returns null, so a test can tell that an effect was asked for only by the count.
    CVisual* MakeVisual() const override
    {
        ++miMade;
        return nullptr;
    }
    // Mutable because MakeVisual is const yet has to count its calls.
    mutable int miMade = 0;
};

// The using-declaration makes _onLink public here, so the last test can call it directly and read
// its result.
struct LinkableZone : CDamageTriggerZone
{
    using CDamageTriggerZone::_onLink;
};

class DamageTriggerZoneTest : public GameWorldTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first. The human damage and the mech's death flag are left unset,
        // as the third test expects them to start at 0 and false.
        GameWorldTest::SetUp();
        mParams.mfZethDamageOnEnter = 10.0f;
        mParams.mfZethPeriodicDamage = 5.0f;
        mParams.mfZethDamagePeriod = 1.0f;
        mParams.mpZethDamageEffect = &mZethEffect;
        mParams.mpHumanDamageEffect = &mHumanEffect;
        mpZone = new LinkableZone();
        // The zone keeps a pointer to the fixture's block, so a test can change mParams after Init
        // and the next BodyEnter sees the new value.
        mpZone->mpParams = &mParams;
        mpZone->mDimensions = Qorv::Vector3(2, 2, 2);
        EXPECT_EQ(0u, mpZone->Init());
        mpZone->Enable();
    }
    void TearDown() override
    {
        // The zone goes before the base teardown, while the block and effects it points to are
        // still alive as members of the fixture.
        CGameObject::DestroyObject(mpZone);
        GameWorldTest::TearDown();
    }
    // Sums the hits and also checks that each has the zone's damage type and no inflictor, so a
    // wrong kind of hit fails even if the total is right.
    static float Total(const FakeActor& actor)
    {
        float sum = 0.0f;
        for (const SActorHit& hit : actor.mHits)
        {
            EXPECT_EQ(kDamageTriggerZone, hit.type);
            EXPECT_EQ(kInflictorNone, hit.inflictor);
            sum += hit.amount;
        }
        return sum;
    }

    CDamageTriggerZoneParams mParams;
    CountingEffect mZethEffect;
    CountingEffect mHumanEffect;
    LinkableZone* mpZone = nullptr;
};

TEST_F(DamageTriggerZoneTest, AnAlienStandingThreeAndAHalfSecondsTakesTenThenFiveEachSecond)
{
    EXPECT_EQ(17u, mpZone->GetDefaultCollisionLayer());
    FakeActor zeth(CGameOid::kTagZeth);
    mpZone->BodyEnter(&zeth);
    EXPECT_EQ(1u, mpZone->GetOccupantCount()) << "the base enter runs too";
    EXPECT_FLOAT_EQ(10.0f, Total(zeth));
    // 3.5 s at a period of 1 s gives hits at about 1, 2 and 3 s: 10 + 3 * 5 = 25 in four hits.
    // Stopping mid-period keeps rounding in the 0.1 steps from shifting the count.
    Run(35, 0.1f);
    ASSERT_EQ(4u, zeth.mHits.size());
    EXPECT_NEAR(25.0f, Total(zeth), 1e-4f);
    EXPECT_EQ(4, mZethEffect.miMade) << "an effect with every hit";

    // Leaving ends the periodic damage.
    mpZone->BodyLeave(&zeth);
    EXPECT_FALSE(mpZone->IsActive());
    // Three more periods' worth of time, enough for three hits had the countdown kept running.
    Run(30, 0.1f);
    EXPECT_EQ(4u, zeth.mHits.size());
}

TEST_F(DamageTriggerZoneTest, ATickLongerThanThePeriodLeavesTheCountdownOwingAHit)
{
    FakeActor zeth(CGameOid::kTagZeth);
    mpZone->BodyEnter(&zeth);
    // The countdown goes 1 - 2.5 = -1.5, and the single hit adds one period back: a tick deals at
    // most one periodic hit, however long it is.
    Run(1, 2.5f); // one hit, the countdown at -0.5
    EXPECT_EQ(2u, zeth.mHits.size());
    EXPECT_NEAR(-0.5f, mpZone->GetCountdown(), 1e-5f);
    // Still below zero, the countdown yields the owed hit on the very next tick, however short.
    Run(1, 0.01f);
    EXPECT_EQ(3u, zeth.mHits.size());
    mpZone->BodyLeave(&zeth);
}

TEST_F(DamageTriggerZoneTest, TheMechHumansAndRemoteActorsAsTheBlockSays)
{
    FakeActor gorbo(CGameOid::kTagGorbo);
    mpZone->BodyEnter(&gorbo);
    EXPECT_EQ(0, gorbo.miDeaths) << "\"Gorbo Death On Enter\" false";
    mParams.mbGorboDeathOnEnter = true;
    // Enters again without leaving, since the flag is read on entry.
    mpZone->BodyEnter(&gorbo);
    EXPECT_EQ(1, gorbo.miDeaths);

    FakeActor human(CGameOid::kTagAIHuman);
    mpZone->BodyEnter(&human);
    EXPECT_TRUE(human.mHits.empty()) << "\"Human Damage On Enter\" 0";
    EXPECT_EQ(0, mHumanEffect.miMade);
    mParams.mfHumanDamageOnEnter = 7.0f;
    mpZone->BodyEnter(&human);
    Run(30, 0.1f);
    EXPECT_FLOAT_EQ(7.0f, Total(human)) << "one hit, no periodic damage";
    EXPECT_EQ(1, mHumanEffect.miMade);

    FakeActor remoteZeth(CGameOid::kTagRemoteZeth);
    FakeActor remoteHuman(CGameOid::kTagRemoteAIHuman);
    // The mech and the human have not left, so the check below compares against this count, not
    // zero.
    const uint32_t before = mpZone->GetOccupantCount();
    mpZone->BodyEnter(&remoteZeth);
    mpZone->BodyEnter(&remoteHuman);
    Run(30, 0.1f);
    EXPECT_TRUE(remoteZeth.mHits.empty());
    EXPECT_TRUE(remoteHuman.mHits.empty());
    EXPECT_EQ(before + 2, mpZone->GetOccupantCount()) << "only the base events";
    EXPECT_EQ(0, mZethEffect.miMade);
}

TEST_F(DamageTriggerZoneTest, AnAlienDestroyedInsideIsLetGoAndHurtNoMore)
{
    // On the heap, because the test destroys it itself through DestroyObject.
    auto* zeth = new FakeActor(CGameOid::kTagZeth);
    mpZone->BodyEnter(zeth);
    EXPECT_EQ(zeth, mpZone->GetZethInside());
    CGameObject::DestroyObject(zeth);
    EXPECT_EQ(nullptr, mpZone->GetZethInside());
    Run(30, 0.1f); // no hit on a destroyed actor
    EXPECT_FALSE(mpZone->IsActive());
}

TEST_F(DamageTriggerZoneTest, AZoneWithoutParamsFailsItsLink)
{
    EXPECT_EQ(0u, mpZone->_onLink());
    mpZone->mpParams = nullptr;
    EXPECT_NE(0u, mpZone->_onLink());
    // Puts the block back so that TearDown destroys a zone set up as in the other tests.
    mpZone->mpParams = &mParams;
}

} // namespace
