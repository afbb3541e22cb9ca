// Landing pads: the light cones' timing and flicker, activation and delayed
// deactivation, the mech pad's fades, the saucer pads' numbering, locks,
// summon pillars and detection sphere, the closest-pad searches, the clearing
// explosion and the link failures.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/system/CallTrace.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/RenderObject.h"
#include "framework/event/EventRegistry.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CTriggerEvent.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/state/GameState.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CMeshArchetype.h"
#include "game/state/QexIni.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMapID.h"
#include "game/missions/CMissionUnlockStates.h"
#include "game/missions/CUnlockTriggers.h"
#include "game/props/CParamBlockStunAndDamage.h"
#include "game/world/CLandingPad.h"
#include "tests/game/world/GameWorldTestSupport.h"

using namespace QorvTest;

namespace {

// The load steps that the level's loading runs.
template <class Pad>
struct TestPad : Pad
{
    using Pad::_onLink;
    using Pad::_onPostStuff;
};

// Pads under test share one archetype, a member of the fixture, so it outlives the pads that point
// at it. A test changes the archetype or the global lock state, drives a pad through its calls and
// timer ticks, and reads back flags, models and bodies. TearDown destroys whatever is in mPads and
// puts the landing zone mask and the map back.
class LandingPadTest : public GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        // The flash test compares absolute timer values, the first being 50 ms, so the clock has
        // to start from zero.
        CGameTimer::Reset();
        // Saucer pads take their zone number from a running count; flushing makes the first one in
        // each test zone 0.
        CLandingPadUFO::FlushLevel();
        g_QexIniData.mbUnlockAllLandingZones = false; // a level's ini may have set it
        mSavedMask = CInventoryManager::Instance()->GetLandingZoneMask();
        mSavedMap = CMapID::GetCurrentMapID();
        mArchetype.mpAnimObArchetype = MakeMeshArchetype();
        mArchetype.miLightConeTransformID = 10; // the test model's bones 10, 11 and 12
        mArchetype.miNumLightCones = 3;
        // One cone takes 0.5 s lit and 0.25 s dark, so a round of the three cones lasts 2.25 s.
        mArchetype.mfFlashTimeOn = 0.5f;
        mArchetype.mfFlashTimeOff = 0.25f;
        mArchetype.mfPadAnimScale = 2.0f;
    }
    void TearDown() override
    {
        // A test that destroys one of its pads itself must also take it out of mPads, or it would
        // be destroyed a second time here.
        for (CGameObject* pad : mPads)
            CGameObject::DestroyObject(pad);
        CInventoryManager::Instance()->SetLandingZoneMask(mSavedMask);
        CMapID::SetCurrentMapID(mSavedMap);
        g_QexIniData.mbUnlockAllLandingZones = false;
        Qorv::CallTrace::Enable(false);
        GameWorldTest::TearDown();
    }
    // Runs the load steps in order, with the archetype and placement set before Init. The checks
    // are EXPECT because gtest's ASSERT macros need a function returning void. A test that must
    // set further fields before Init, such as mpGorboPad or mbStartsUnlocked, repeats these steps
    // by hand and adds the pad to mPads itself.
    template <class Pad>
    TestPad<Pad>* Make(const Qorv::Vector3& pos = Qorv::Vector3(0, 0, 0))
    {
        auto* pad = new TestPad<Pad>();
        EXPECT_EQ(0u, pad->_onPostStuff());
        pad->mpArchetype = &mArchetype;
        pad->SetPlacement(pos, Qorv::Quat());
        EXPECT_EQ(0u, pad->Init());
        mPads.push_back(pad);
        return pad;
    }
    // Whether the test model's rigid instance (on bone 11, cone 1) is shown.
    static bool Cone1Shown(const CLandingPad* pad)
    {
        const Qorv::RenderObject* object = pad->GetPadModel()->GetGfxObject()->GetActiveObject();
        return !(object->GetMeshInstance(0)->GetFlags() & Qorv::MeshInstance::kFlagHidden);
    }

    CLandingPadArchetype mArchetype;
    std::vector<CGameObject*> mPads;
    unsigned int mSavedMask = 0;
    int mSavedMap = 0;
};

TEST_F(LandingPadTest, ThreeConesFlashInTurnOnForHalfASecondThenAllDarkForAQuarter)
{
    auto* pad = Make<CLandingPad>();
    EXPECT_FALSE(Cone1Shown(pad)) << "the cones start hidden";
    pad->Activate(false);
    EXPECT_TRUE(pad->IsActive());
    EXPECT_FLOAT_EQ(2.0f, pad->GetPadModel()->GetShaderAnimTimeScale());
    // (time in ms when the state changes, cone index, lit)
    std::vector<std::pair<uint32_t, std::pair<unsigned int, bool>>> changes;
    // No cone has index 99, so the first tick is recorded as a change whatever state the pad is
    // in.
    unsigned int index = 99;
    bool lit = false;
    bool flickered = false;
    bool sawCone1Dark = false;
    // 50 ticks of 50 ms make 2.5 s, enough to see cone 0 light up a second time at 2300 ms.
    for (int tick = 0; tick < 50; ++tick)
    {
        Run(1, 0.05f);
        const bool nowLit = !(pad->GetPadFlags() & CLandingPad::kFlagConeDark);
        if (pad->GetConeIndex() != index || nowLit != lit)
        {
            index = pad->GetConeIndex();
            lit = nowLit;
            changes.push_back({CGameTimer::suGameTimerLowerOrderMilliseconds, {index, lit}});
        }
        // The test model shows only cone 1, so the flicker is sampled while that cone is the lit
        // one; both a shown and a hidden tick must turn up.
        if (lit && index == 1)
        {
            flickered |= Cone1Shown(pad);
            sawCone1Dark |= !Cone1Shown(pad);
        }
    }
    // The index moves on when a cone goes dark, not when the next one lights: cone 0 lights at 50,
    // at 550 the pad is dark with index 1 already, and at 800 cone 1 lights. After 3 x 750 ms, at
    // 2300, cone 0 is lit again.
    const std::vector<std::pair<uint32_t, std::pair<unsigned int, bool>>> expected = {
        {50, {0, true}},   {550, {1, false}},  {800, {1, true}},  {1300, {2, false}},
        {1550, {2, true}}, {2050, {0, false}}, {2300, {0, true}},
    };
    EXPECT_EQ(expected, changes);
    EXPECT_TRUE(flickered && sawCone1Dark) << "a lit cone flickers on alternate ticks";
}

TEST_F(LandingPadTest, ActivationAndDelayedDeactivationHappenOnlyOnce)
{
    auto* pad = Make<CLandingPad>();
    pad->Deactivate(0.0f); // idle: nothing
    EXPECT_EQ(0, pad->GetPadFlags());
    pad->Activate(false);
    Run(3, 0.1f);
    const unsigned int cone = pad->GetConeIndex();
    const uint8_t flags = pad->GetPadFlags();
    pad->Activate(true); // active: nothing
    EXPECT_EQ(cone, pad->GetConeIndex());
    EXPECT_EQ(flags, pad->GetPadFlags());

    // The delay is measured from the current timer value, as 300 ms have already run.
    const uint32_t start = CGameTimer::suGameTimerLowerOrderMilliseconds;
    pad->Deactivate(2.5f);
    EXPECT_TRUE(pad->GetPadFlags() & CLandingPad::kFlagDeactivatePending);
    // The 5000 ms limit ends the loop if the pad never stops. The pad has to stay active through
    // the delay: 25 ticks of 100 ms give exactly 2500, while a pad that stopped at once would give
    // 0.
    while (pad->IsActive() && CGameTimer::suGameTimerLowerOrderMilliseconds - start < 5000)
        Run(1, 0.1f);
    EXPECT_EQ(2500u, CGameTimer::suGameTimerLowerOrderMilliseconds - start);
    // Only these two bits are checked, so other flags may remain set.
    EXPECT_EQ(0, pad->GetPadFlags() & (CLandingPad::kFlagActive | CLandingPad::kFlagDeactivatePending));
    EXPECT_FLOAT_EQ(1.0f, pad->GetPadModel()->GetShaderAnimTimeScale());
    EXPECT_FALSE(Cone1Shown(pad));
}

TEST_F(LandingPadTest, TheMechPadFadesInAndOutInHalfASecond)
{
    auto* pad = Make<CLandingPadGorbo>();
    pad->Activate(true);
    ASSERT_NE(nullptr, pad->GetSummonedBody());
    EXPECT_TRUE(pad->GetSummonedBody()->IsAdded());
    EXPECT_TRUE(pad->GetPadModel()->IsEnabled());
    // Four ticks reach 0.4 s of the 0.5 s fade, so the alpha is still below 255; the fifth
    // completes it.
    Run(4, 0.1f);
    EXPECT_GT(255, pad->GetPadModel()->GetAlpha());
    Run(1, 0.1f);
    EXPECT_EQ(255, pad->GetPadModel()->GetAlpha());
    // The body goes at once, but the model stays enabled and the object keeps being updated until
    // the fade out has run its five ticks. Stopping the updates earlier would leave the model half
    // faded.
    pad->Deactivate(0.0f);
    EXPECT_EQ(nullptr, pad->GetSummonedBody());
    Run(4, 0.1f);
    EXPECT_TRUE(pad->GetPadModel()->IsEnabled());
    EXPECT_TRUE(pad->CUpdateObject::IsActive());
    Run(1, 0.1f);
    EXPECT_FALSE(pad->GetPadModel()->IsEnabled());
    EXPECT_FALSE(pad->CUpdateObject::IsActive());
}

TEST_F(LandingPadTest, SaucerPadsNumberInLoadOrderFromZeroAfterEachFlush)
{
    g_QexIniData.mbUnlockAllLandingZones = true;
    EXPECT_EQ(0u, Make<CLandingPadUFO>()->GetLandingZoneIndex());
    EXPECT_EQ(1u, Make<CLandingPadUFO>()->GetLandingZoneIndex());
    EXPECT_EQ(2u, Make<CLandingPadUFO>()->GetLandingZoneIndex());
    Qorv::CallTrace::Enable(true);
    CLandingPadUFO::FlushLevel();
    // The three earlier pads still exist, as mPads holds them until TearDown; the flush alone
    // restarts the numbering.
    EXPECT_EQ(0u, Make<CLandingPadUFO>()->GetLandingZoneIndex());
}

TEST_F(LandingPadTest, ASaucerPadIsUserDisabledWhileItsLandingZoneIsLocked)
{
    CMapID::SetCurrentMapID(2);
    CInventoryManager::Instance()->SetLandingZoneMask(0);
    // The mech pad is made first, since the saucer pad's Init needs mpGorboPad in place to pass
    // its own lock state on to it.
    auto* gorbo = Make<CLandingPadGorbo>();
    gorbo->Enable();
    auto* first = new TestPad<CLandingPadUFO>();
    ASSERT_EQ(0u, first->_onPostStuff());
    first->mpArchetype = &mArchetype;
    first->mpGorboPad = gorbo;
    ASSERT_EQ(0u, first->Init());
    mPads.push_back(first);
    EXPECT_FALSE(first->IsEnabled());
    EXPECT_FALSE(gorbo->IsEnabled()) << "its mech pad goes with it";

    auto* second = new TestPad<CLandingPadUFO>();
    ASSERT_EQ(0u, second->_onPostStuff());
    second->mpArchetype = &mArchetype;
    // With this set, Init unlocks the zone itself: the mask was 0 and afterwards holds this zone's
    // bit.
    second->mbStartsUnlocked = true;
    ASSERT_EQ(0u, second->Init());
    mPads.push_back(second);
    EXPECT_TRUE(second->IsEnabled());
    EXPECT_EQ(1u << 7, CInventoryManager::Instance()->GetLandingZoneMask()) << "map 2, zone 1";
    EXPECT_TRUE(second->GetDetectionZone()->IsEnabled());

    // Bit 6 is zone 0 of map 2, just below the bit 7 seen for zone 1. ResetForLock makes the pad
    // take up the new mask, and the mech pad follows it.
    CInventoryManager::Instance()->SetLandingZoneMask(1u << 6);
    first->ResetForLock();
    EXPECT_TRUE(first->IsEnabled());
    EXPECT_TRUE(gorbo->IsEnabled());
    CInventoryManager::Instance()->SetLandingZoneMask(0);
    g_QexIniData.mbUnlockAllLandingZones = true;
    second->ResetForLock();
    EXPECT_TRUE(second->IsEnabled()) << "the debug key unlocks every zone";

    // A level torn down may destroy the mech pad first.
    CGameObject::DestroyObject(gorbo);
    // The mech pad is the first entry because Make added it before the saucer pads were pushed.
    mPads.erase(mPads.begin());
    // No check follows: both calls just have to return while the mech pad they would pass the
    // state on to is gone.
    first->Disable();
    first->ResetForLock();
}

// A mission's temporary state decides the pad while it lasts: an unlock opens
// a locked zone, a lock shuts an open one. Relocking a zone that a state
// opens changes only the stored bit; the pad locks when the state ends.
TEST_F(LandingPadTest, AMissionsTemporaryStateDecidesThePadAndARelockMeanwhileChangesOnlyTheStoredBit)
{
    CMapID::SetCurrentMapID(2);
    CInventoryManager& store = *CInventoryManager::Instance();
    store.SetLandingZoneMask(0);
    auto* pad = Make<CLandingPadUFO>(); // zone 0 of map 2
    ASSERT_FALSE(pad->IsEnabled());
    const bool levelWasPresent = GameState::IsLevelPresent();
    GameState::SetLevelPresent(true);

    CMissionTempLockLandingZone open;
    open.SetPad(pad);
    open.Enable();
    EXPECT_TRUE(pad->IsEnabled()) << "the state opens the locked zone";
    // The stored bit is set while the temporary state lasts, so that the relock has something to
    // clear.
    store.SetLandingZoneUnlocked(2, 0, true);
    CTriggerRelockLandingZone relock;
    relock.SetPad(pad);
    relock.Trigger();
    // With the last argument true the store answers from the saved bit; without it a running
    // temporary state takes precedence.
    EXPECT_FALSE(store.IsLandingZoneUnlocked(2, 0, true)) << "the stored bit is cleared";
    EXPECT_TRUE(store.IsLandingZoneUnlocked(2, 0)) << "the state still answers";
    EXPECT_TRUE(pad->IsEnabled());
    open.Disable();
    EXPECT_FALSE(pad->IsEnabled()) << "locked once the state ends";

    store.SetLandingZoneUnlocked(2, 0, true);
    pad->ResetForLock();
    ASSERT_TRUE(pad->IsEnabled());
    CMissionTempLockLandingZone shut;
    // The state opens a zone unless this is cleared; `open` above was left at its default.
    shut.mbUnlocked = false;
    shut.SetPad(pad);
    shut.Enable();
    EXPECT_FALSE(pad->IsEnabled()) << "the state shuts the open zone";
    shut.Disable();
    // The stored bit was set before the state began and is untouched by it, so the pad opens
    // again.
    EXPECT_TRUE(pad->IsEnabled());
    GameState::SetLevelPresent(levelWasPresent);
}

TEST_F(LandingPadTest, SummoningTheSaucerRaisesAPillarPerConeTransformAndTheSphereSeesTheAlien)
{
    g_QexIniData.mbUnlockAllLandingZones = true;
    auto* pad = Make<CLandingPadUFO>(Qorv::Vector3(5, 0, 0));
    // The argument asks for the summoning: each of the three cone transforms gets its own body.
    pad->Activate(true);
    for (unsigned int i = 0; i < 3; ++i)
    {
        ASSERT_NE(nullptr, pad->GetSummonedBody(i)) << i;
        EXPECT_TRUE(pad->GetSummonedBody(i)->IsAdded());
    }
    EXPECT_EQ(nullptr, pad->GetSummonedBody(3)) << "the model has no fourth cone";
    pad->Deactivate(0.0f);
    EXPECT_EQ(nullptr, pad->GetSummonedBody(0));
    // Updates stop at once here, whereas the mech pad goes on being updated through its fade out.
    EXPECT_FALSE(pad->CUpdateObject::IsActive());
    pad->Activate(false);
    EXPECT_EQ(nullptr, pad->GetSummonedBody(0)) << "no pillars when the alien just leaves the saucer";

    FakeActor zeth(CGameOid::kTagZeth);
    FakeActor human(CGameOid::kTagAIHuman);
    // The zone is called directly, with no physics step. It filters by tag, so the human entering
    // leaves the result null.
    pad->GetDetectionZone()->BodyEnter(&human);
    EXPECT_EQ(nullptr, pad->GetZethInZone());
    pad->GetDetectionZone()->BodyEnter(&zeth);
    EXPECT_EQ(&zeth, pad->GetZethInZone());
    pad->GetDetectionZone()->BodyLeave(&zeth);
    EXPECT_EQ(nullptr, pad->GetZethInZone());
}

TEST_F(LandingPadTest, TheClosestEnabledPadWinsAndTiesGoToTheEarlierMember)
{
    EXPECT_EQ(nullptr, CLandingPad::FindClosestGorboLandingPad(Qorv::Vector3(0, 0, 0))) << "no group";
    CObGroup* group = CObGroup::CreateObjectGroup("GorboLandingPositions");
    ASSERT_NE(nullptr, group);
    auto* far = Make<CLandingPadGorbo>(Qorv::Vector3(10, 0, 0));
    auto* left = Make<CLandingPadGorbo>(Qorv::Vector3(-3, 0, 0));
    auto* right = Make<CLandingPadGorbo>(Qorv::Vector3(3, 0, 0));
    for (CLandingPad* pad :
         {static_cast<CLandingPad*>(far), static_cast<CLandingPad*>(left), static_cast<CLandingPad*>(right)})
    {
        // The order in the group, far, left, right, is what settles a tie.
        group->AddObject(pad);
        pad->Disable();
    }
    EXPECT_EQ(nullptr, CLandingPad::FindClosestGorboLandingPad(Qorv::Vector3(0, 0, 0))) << "none enabled";
    far->Enable();
    left->Enable();
    right->Enable();
    // Left and right are both 3 away, so left wins as the earlier member. From x = 1 the distances
    // are 4 and 2, and right wins.
    EXPECT_EQ(left, CLandingPad::FindClosestGorboLandingPad(Qorv::Vector3(0, 0, 0)));
    EXPECT_EQ(right, CLandingPad::FindClosestGorboLandingPad(Qorv::Vector3(1, 0, 0)));
    left->Disable();
    // From x = -1 left would be nearest at 2, but it is disabled, so right at 4 beats far at 11.
    EXPECT_EQ(right, CLandingPad::FindClosestGorboLandingPad(Qorv::Vector3(-1, 0, 0)));
    EXPECT_EQ(nullptr, CLandingPad::FindClosestUFOLandingPad(Qorv::Vector3(0, 0, 0)));
}

TEST_F(LandingPadTest, TheClearingExplosionNeedsItsBlockAndLinkingNeedsBothArchetypes)
{
    auto* pad = Make<CLandingPad>();
    Qorv::CallTrace::Enable(true);
    pad->TriggerClearingExplosion();
    EXPECT_EQ(0u, Qorv::CallTrace::Count());
    CParamBlockStunAndDamage block;
    mArchetype.mpClearParams = &block;
    pad->TriggerClearingExplosion();
    // The zone's own effects (the scare it spreads) follow in the trace.
    ASSERT_GE(Qorv::CallTrace::Count(), 1u);
    EXPECT_STREQ("StunZoneManager::AddStunZone", Qorv::CallTrace::Step(0));
    EXPECT_EQ(6, Qorv::CallTrace::Arg(0, 0));
    EXPECT_EQ(0, Qorv::CallTrace::Arg(0, 1));
    // The block is a local, while the archetype lives on until the fixture is gone, so the pointer
    // must not stay behind.
    mArchetype.mpClearParams = nullptr;

    // Zero means that the link succeeded. The pad fails without its archetype, and below an
    // archetype fails when it has no mesh archetype of its own.
    EXPECT_EQ(0u, pad->_onLink());
    pad->mpArchetype = nullptr;
    EXPECT_NE(0u, pad->_onLink());
    pad->mpArchetype = &mArchetype;
    struct LinkableArchetype : CLandingPadArchetype
    {
        using CLandingPadArchetype::_onLink;
    } bare;
    EXPECT_NE(0u, bare._onLink());
}

} // namespace
