// Pickups and the pickup manager: the grant inside the physics step, decay,
// settling, networked requests and a full slot table.
#include <gtest/gtest.h>

#include <memory>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/TriggerPhantomShape.h"
#include "engine/effects/EffectInstance.h"
#include "engine/effects/EffectsManager.h"
#include "framework/effect/CEffect.h"
#include "framework/event/EventRegistry.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/prop/CBasePickup.h"
#include "framework/prop/CBasePickupArchetype.h"
#include "framework/prop/CPickupManager.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameRandom.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/visual/CVisual.h"
#include "tests/framework/effect/EffectTestSupport.h"
#include "tests/framework/physics/PhysicsTestSupport.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/support/DiscScratch.h"

using namespace QorvTest;

namespace {

// The data pointer is the one handed over at registration, here an int that the test owns and that
// must outlive the event.
void CountEvent(Qorv::Event&, void* data)
{
    ++*static_cast<int*>(data);
}

// A session with players 0 to 7 in which this machine is player 1. Requests are recorded and get
// no answer, so a pickup requested through it is not granted until a test reports the request to
// the manager itself.
struct FakeLink : CPickupManager::INetLink
{
    std::vector<std::pair<uint32_t, uint32_t>> sent;
    bool IsInGame() const override { return true; }
    void RequestPickup(uint32_t slot, uint32_t player) override { sent.push_back({slot, player}); }
    uint16_t GetSenderID() const override { return 1; }
    bool IsLocalPlayer(uint32_t player) const override { return player == 1; }
    bool IsPlayerInSession(uint32_t player) const override { return player < 8; }
};

// Counts its requests; otherwise a plain pickup.
class CountingPickup : public CBasePickup
{
public:
    void OnPickupRequested() override
    {
        ++miRequested;
        // The base call is kept, so the pickup still reacts as usual and is disabled by the
        // request.
        CBasePickup::OnPickupRequested();
    }
    int miRequested = 0;
};

// Each test gets its own update manager and pickup manager, so slot numbers start from 0 again.
// The archetype is a member that a test changes before calling Make.
class PickupTest : public PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        mpSavedUpdates = CUpdateManager::spCurrent;
        mpUpdates = std::make_unique<CUpdateManager>();
        CPickupManager::Create();
        mDetect.muShapeKind = CPhysicsParams::kShapeBox;
        mDetect.mDimensions = Qorv::Vector3(2, 2, 2);
        mDetect.muFlags = 0; // a trigger volume
        // The dynamic body is described here but not yet put in the archetype. A test that wants a
        // falling pickup sets mpDynamicParams itself.
        mDynamic.muShapeKind = CPhysicsParams::kShapeSphere;
        mDynamic.mDimensions = Qorv::Vector3(0.25f, 0, 0);
        mArchetype.mpVisualArchetype = MakeMeshArchetype();
        mArchetype.mpDetectParams = &mDetect;
        CBasePickup::suPlayerDetectPhysicsLayer = 15;
        CBasePickup::suDynamicPhysicsLayer = 27;
    }
    void TearDown() override
    {
        // The dead pickups are purged first, because each gives its slot back to the manager,
        // which must still exist for that.
        CGameObject::PurgeDeadObjects();
        CPickupManager::Destroy();
        // The link is a local of the test that set it and is gone by now, so the pointer must not
        // stay behind for the next test.
        CPickupManager::SetNetLink(nullptr);
        mpUpdates.reset();
        CUpdateManager::spCurrent = mpSavedUpdates;
        PhysicsObjectTest::TearDown();
    }
    // Makes a run-time pickup and moves it after Init. The tick of 0 seconds uses up the control
    // flag without adding to the age that decay counts. With enable false the pickup is returned
    // unticked, so that a test can set more before enabling it.
    template <class T = CBasePickup>
    T* Make(const Qorv::Vector3& pos, bool enable = true)
    {
        T* pickup = new T();
        pickup->SetArchetype(mArchetype);
        EXPECT_EQ(0u, pickup->Init());
        pickup->SetControlPos(pos);
        if (enable)
        {
            pickup->Enable();
            pickup->PreCollideUpdate(0.0f); // the control flag lasts one tick
        }
        return pickup;
    }

    CUpdateManager* mpSavedUpdates = nullptr;
    std::unique_ptr<CUpdateManager> mpUpdates;
    CPhysicsParams mDetect;
    CPhysicsParams mDynamic;
    CBasePickupArchetype mArchetype;
};

TEST_F(PickupTest, PlayingAloneATouchGrantsThePickupInsideThePhysicsStepAndAsksOnce)
{
    // The second pass holds back enabling and disabling, as happens while a frame is simulated.
    // The grant must come out the same in both.
    for (bool locked : {false, true})
    {
        // The call list is shared, so it is emptied for each pass and entry 0 belongs to the
        // current pickup.
        ScriptCalls().clear();
        CBasePickup* pickup = Make(Qorv::Vector3(5, 0, 0));
        ASSERT_NE(nullptr, pickup->GetDetectBody());
        EXPECT_TRUE(pickup->GetVisual()->IsEnabled());
        // Slot 0 in the second pass as well shows that the first pickup gave its slot back.
        EXPECT_EQ(0, pickup->GetManagerSlot());
        int events = 0;
        Qorv::RegisterForEvent(pickup->GetOnPickupEventID(), CountEvent, &events);
        // Stands within the detect box around (5, 0, 0) before the first step, so a single poll is
        // enough to report the touch.
        Walker player(Qorv::Vector3(5, 0.5f, 0), false, 8);
        CGameObject::LockEnableDisable(locked); // as during the simulation of a frame
        PhysicsManager::Poll(1.0f / 30.0f);
        ASSERT_EQ(1u, ScriptCalls().size()) << "locked " << locked;
        EXPECT_EQ("GBL_OnPickup", ScriptCalls()[0].name);
        EXPECT_EQ(static_cast<CGameObject*>(pickup), ScriptCalls()[0].objects[0]);
        EXPECT_EQ("pickup", ScriptCalls()[0].strings[0]);
        // Without a session the player number handed to the script is 0.
        EXPECT_EQ(0.0f, ScriptCalls()[0].numbers[0]);
        EXPECT_EQ(1, events);
        EXPECT_TRUE(pickup->GetPickupFlags() & CBasePickup::kFlagRequested);
        EXPECT_TRUE(pickup->IsDead());
        // While locked, the disable is only queued, so the visual may still be on at this point
        // and is not checked.
        if (!locked)
        {
            EXPECT_FALSE(pickup->GetVisual()->IsEnabled()) << "the request disables the pickup";
        }
        TriggerPhantomShape::ProcessDeferredLeaves();
        // The player has not moved away, yet a second step adds no call: the pickup has already
        // been requested.
        PhysicsManager::Poll(1.0f / 30.0f);
        EXPECT_EQ(1u, ScriptCalls().size());
        // The lock is released first, then the queued changes are applied, and then the dead
        // pickup is deleted. Its slot is empty after that.
        CGameObject::LockEnableDisable(false);
        CGameObject::MaintainDefferedLists();
        CGameObject::PurgeDeadObjects();
        EXPECT_EQ(nullptr, CPickupManager::spInstance->GetSlot(0).mpPickup);
        TriggerPhantomShape::ProcessDeferredLeaves();
    }
}

TEST_F(PickupTest, ARunTimePickupFadesOverItsLastSecondAndIsRemovedAtTheEnd)
{
    mArchetype.mbDecayEnabled = true;
    CBasePickup* pickup = Make(Qorv::Vector3());
    EXPECT_TRUE(pickup->GetPickupFlags() & CBasePickup::kFlagDecays);
    // The pickup lives 5 seconds. At age 4 the last second begins and alpha is still 255. At 4.5
    // half a second is left, and 0.5 * 255 = 127.5 is cut to 127. The next 0.6 brings the age to
    // 5.1, past the end.
    pickup->PreCollideUpdate(4.0f);
    EXPECT_EQ(255, pickup->GetVisual()->GetAlpha());
    pickup->PreCollideUpdate(0.5f);
    EXPECT_EQ(127, pickup->GetVisual()->GetAlpha());
    EXPECT_FALSE(pickup->IsDead());
    pickup->PreCollideUpdate(0.6f);
    EXPECT_TRUE(pickup->IsDead());

    CBasePickup* placed = new CBasePickup();
    placed->SetArchetype(mArchetype);
    // This step is what makes the pickup count as placed and not as made at run time. It then does
    // not decay although the archetype asks for it, so 10 seconds, twice the lifetime, leave it
    // alive.
    ASSERT_TRUE(CGameObject::StaticPostStuffOf<CBasePickup>(placed));
    ASSERT_EQ(0u, placed->Init());
    placed->Enable();
    placed->PreCollideUpdate(10.0f);
    EXPECT_FALSE(placed->GetPickupFlags() & CBasePickup::kFlagDecays);
    EXPECT_FALSE(placed->IsDead());
}

TEST_F(PickupTest, ADroppedPickupSettlesOnTheFourthStillTickAndAFastTickRestartsTheCount)
{
    mArchetype.mpDynamicParams = &mDynamic;
    // Made disabled, because the pickup has to be marked as simulated before Enable builds its
    // dynamic body.
    CBasePickup* pickup = Make(Qorv::Vector3(0, 3, 0), false);
    pickup->SetPhysicallySimulated(true);
    pickup->Enable();
    ASSERT_NE(nullptr, pickup->GetDynamicBody());
    // The detect body is keyframed while it has to follow the falling one; once the pickup has
    // settled it becomes fixed, as checked at the end.
    EXPECT_EQ(Qorv::PhysicsKit::MotionKind::Keyframed, pickup->GetDetectBody()->GetRigidBody()->GetMotionKind());
    const float dt = 1.0f / 30.0f;
    pickup->PreCollideUpdate(dt);
    pickup->PreCollideUpdate(dt);
    // A squared speed of 0.04 resets the count while 0.0081 passes as still, so the limit lies
    // between the two. Without the reset the two ticks before would count as well, and the dynamic
    // body would be gone on the second slow tick.
    pickup->GetDynamicBody()->SetVelocity(Qorv::Vector3(0, 0, 0.2f)); // squared speed 0.04
    pickup->PreCollideUpdate(dt);
    EXPECT_EQ(0u, pickup->GetRestTicks());
    pickup->GetDynamicBody()->SetVelocity(Qorv::Vector3(0, 0, 0.09f)); // squared speed 0.0081
    for (int tick = 1; tick <= 3; ++tick)
    {
        pickup->PreCollideUpdate(dt);
        ASSERT_NE(nullptr, pickup->GetDynamicBody()) << "tick " << tick;
    }
    // This place differs from the start at (0, 3, 0) and is set on the body alone, so the pickup
    // and its visual can only have it from the dynamic body as that is removed.
    pickup->GetDynamicBody()->SetPos(Qorv::Vector3(1, 2, 3)); // where it came to rest
    pickup->PreCollideUpdate(dt);
    EXPECT_EQ(nullptr, pickup->GetDynamicBody());
    // With the flag cleared the pickup is an ordinary resting one again and no longer counts still
    // ticks.
    EXPECT_FALSE(pickup->GetPickupFlags() & CBasePickup::kFlagSimulated);
    Qorv::Vector3 pos;
    pickup->GetVisual()->GetProvidedPos(pos);
    EXPECT_EQ(Qorv::Vector3(1, 2, 3), pos) << "the visual follows the dynamic body";
    pickup->GetProvidedPos(pos);
    EXPECT_EQ(Qorv::Vector3(1, 2, 3), pos);
    EXPECT_EQ(Qorv::PhysicsKit::MotionKind::Fixed, pickup->GetDetectBody()->GetRigidBody()->GetMotionKind());
    CGameObject::DestroyObject(pickup);
}

TEST_F(PickupTest, AnArchetypeWithAShadowWidthGivesTheMeshABlobFadedByTheHeightAboveTheGround)
{
    // Returns null both for a visual that is no mesh and for a mesh without a blob, so callers
    // need no check of their own.
    auto blobOf = [](CBasePickup* pickup) {
        auto* mesh = static_cast<CMesh*>(pickup->GetVisual()->GetAs(&CMesh::s_ClassInfo));
        return mesh ? mesh->GetShadowBlob() : nullptr;
    };
    // Made while the archetype still has no shadow width. Setting the width afterwards affects the
    // pickups made later.
    CBasePickup* plain = Make(Qorv::Vector3(-10, 1, 0));
    EXPECT_EQ(blobOf(plain), nullptr) << "no width, no blob";
    mArchetype.mfShadowWidth = 1.2f;
    mArchetype.mfShadowLength = 0.8f;
    mArchetype.mfShadowAlphaMax = 0.6f;
    // Both grounds are at the same height, so the pickups at y 1 and y 4 differ in altitude by
    // exactly the 3 between them. The test compares that difference and so does not depend on
    // where the top of the ground is.
    PlainOwner groundLow(Qorv::Vector3(0, -1, 0));
    PlainOwner groundHigh(Qorv::Vector3(10, -1, 0));
    CBasePickup* low = Make(Qorv::Vector3(0, 1, 0));
    CBasePickup* high = Make(Qorv::Vector3(10, 4, 0));
    CBasePickup* overNothing = Make(Qorv::Vector3(50, 2, 50));
    ASSERT_NE(blobOf(low), nullptr);
    ASSERT_NE(blobOf(high), nullptr);
    EXPECT_NEAR(blobOf(high)->GetAltitude() - blobOf(low)->GetAltitude(), 3.0f, 1e-3f);
    EXPECT_GE(blobOf(low)->GetAltitude(), 0.0f);
    // The colour must carry the alpha that the blob's own formula gives for its altitude. Checking
    // against the formula keeps the fade curve out of the test.
    EXPECT_NEAR(blobOf(low)->GetColor().a, blobOf(low)->AlphaFromAltitude(blobOf(low)->GetAltitude()), 1e-6f);
    EXPECT_GT(blobOf(low)->GetColor().a, blobOf(high)->GetColor().a);
    EXPECT_EQ(blobOf(low)->GetMaximumAlpha(), 0.6f);
    EXPECT_EQ(blobOf(overNothing)->GetColor().a, 0.0f) << "no ground in reach: faded to the least";
    for (CBasePickup* pickup : {plain, low, high, overNothing})
        CGameObject::DestroyObject(pickup);
}

TEST_F(PickupTest, NotDetectableWhileDisabledOnlyClearsTheFlagAndTheNextEnableMakesNoDetectBody)
{
    CBasePickup* pickup = Make(Qorv::Vector3(), false);
    // There is no detect body to remove yet, so the flag is all that changes. Enable reads it and
    // skips the body.
    pickup->SetDetectable(false);
    EXPECT_FALSE(pickup->GetPickupFlags() & CBasePickup::kFlagDetectable);
    EXPECT_EQ(nullptr, pickup->GetDetectBody());
    pickup->Enable();
    EXPECT_EQ(nullptr, pickup->GetDetectBody());
    // On an enabled pickup the call works at once: the body appears without another Enable.
    pickup->SetDetectable(true);
    EXPECT_NE(nullptr, pickup->GetDetectBody());
    CGameObject::DestroyObject(pickup);
}

TEST_F(PickupTest, NetworkedRequestsOfOneTickAreRecordedAndOneWinnerIsDrawn)
{
    FakeLink link;
    CPickupManager::SetNetLink(&link);
    CountingPickup* pickup = Make<CountingPickup>(Qorv::Vector3());
    const uint32_t slot = static_cast<uint32_t>(pickup->GetManagerSlot());
    CPickupManager& manager = *CPickupManager::spInstance;
    // Both requests are recorded, but only the first reaches the pickup, which it disables. The
    // second just joins the draw.
    EXPECT_TRUE(manager.OnPickupRequested(slot, 2));
    EXPECT_TRUE(manager.OnPickupRequested(slot, 3));
    EXPECT_EQ(1, pickup->miRequested);
    EXPECT_FALSE(pickup->IsEnabled());
    EXPECT_EQ(2u, manager.GetSlot(static_cast<int>(slot)).muRequestCount);
    // Requests from outside the table or the session touch nothing.
    EXPECT_FALSE(manager.OnPickupRequested(256, 2));
    // This is what slot -1, that of a pickup without a place in the table, becomes as an unsigned
    // number. The 256 above is one past the last slot, and player 9 is outside the session's 0 to
    // 7.
    EXPECT_FALSE(manager.OnPickupRequested(0xFFFFFFFFu, 2));
    EXPECT_FALSE(manager.OnPickupRequested(slot, 9));
    // The refused requests took up no room: players 4 and 5 still fit as the third and fourth, and
    // the next is turned away.
    EXPECT_TRUE(manager.OnPickupRequested(slot, 4));
    EXPECT_TRUE(manager.OnPickupRequested(slot, 5));
    EXPECT_FALSE(manager.OnPickupRequested(slot, 6)); // a fifth request in one tick

    // A copy taken before the tick makes the same draw as the manager without disturbing the
    // shared generator. It holds as long as the manager draws once, from 4, and keeps the requests
    // in order of arrival.
    Qorv::Random expected = gNetRandom;
    const uint32_t players[4] = {2, 3, 4, 5};
    const uint32_t winner = players[expected.urand(4)];
    // The tick closes the round: it draws the winner, grants the pickup to that player and empties
    // the slot's request list for the next round.
    manager.GameSimTickUpdate(1.0f / 30.0f);
    ASSERT_EQ(1u, ScriptCalls().size());
    EXPECT_EQ(static_cast<float>(winner), ScriptCalls()[0].numbers[0]);
    EXPECT_EQ(0u, manager.GetSlot(static_cast<int>(slot)).muRequestCount);
    EXPECT_TRUE(pickup->IsDead());

    // A touch in a networked game goes to the session with this machine's id.
    CBasePickup* touched = Make(Qorv::Vector3(20, 0, 0));
    Walker player(Qorv::Vector3(20, 0, 0), false, 8);
    Tick();
    // The touch is only sent on. No answer comes from this link, so the pickup is not granted and
    // has to be destroyed by hand below.
    ASSERT_EQ(1u, link.sent.size());
    EXPECT_EQ(static_cast<uint32_t>(touched->GetManagerSlot()), link.sent[0].first);
    EXPECT_EQ(1u, link.sent[0].second);
    CGameObject::DestroyObject(touched);
}

TEST_F(PickupTest, APickupWithoutASlotNeverIndexesTheTable)
{
    // The fillers are registered directly, without Init, just to occupy slots 0 to 255. The next
    // pickup gets -1, which must not be used as an index.
    std::vector<std::unique_ptr<CBasePickup>> fillers;
    for (int i = 0; i < CPickupManager::kSlotCount; ++i)
    {
        fillers.push_back(std::make_unique<CBasePickup>());
        CPickupManager::spInstance->RegisterPickup(fillers.back().get());
    }
    EXPECT_EQ(255, fillers.back()->GetManagerSlot());
    CBasePickup* extra = Make(Qorv::Vector3());
    EXPECT_EQ(-1, extra->GetManagerSlot());

    FakeLink link;
    CPickupManager::SetNetLink(&link);
    // A session names a pickup by its slot number, so without one the request is refused and the
    // pickup stays as it was, enabled and free to be taken later.
    EXPECT_FALSE(CPickupManager::spInstance->RequestPickup(extra, 1)); // cannot be named to the session
    EXPECT_TRUE(extra->IsEnabled());
    CPickupManager::SetNetLink(nullptr);
    EXPECT_TRUE(CPickupManager::spInstance->RequestPickup(extra, 0)); // alone: granted directly
    ASSERT_EQ(1u, ScriptCalls().size());
    EXPECT_TRUE(extra->IsDead());
    CGameObject::PurgeDeadObjects();
    // The vector deletes the fillers at the end of the test, so they are taken out of the table
    // first and leave no pointers behind.
    for (auto& filler : fillers)
        CPickupManager::spInstance->UnregisterPickup(filler.get());
}

} // namespace

TEST_F(PickupTest, AGrantedPickupPlaysItsSoundOnceWhereItLay)
{
    DiscScratch disc;
    ASSERT_EQ(0, QorvTest::StartSoundWithTestBank(disc));
    // The archetype and the sound both refer to this local object, so both references have to be
    // dropped before the test ends: Reset ends the sound, and the pointer is cleared last.
    std::unique_ptr<CSoundSingleArchetype> chime(QorvTest::MakeSingleArchetype("Chime", 1, 0));
    mArchetype.mpPickupSound = chime.get();
    CBasePickup* pickup = Make(Qorv::Vector3(5, 0, 0));
    Walker player(Qorv::Vector3(5, 0.5f, 0), false, 8);
    PhysicsManager::Poll(1.0f / 30.0f);
    ASSERT_TRUE(pickup->IsDead());
    // The sound is kept by the sound manager and not by the pickup, which is already dead at this
    // point.
    ASSERT_EQ(1u, SoundManager::GetFireAndForgetCount());
    EXPECT_EQ(chime.get(), SoundManager::GetFireAndForget(0)->GetArchetype());
    // The place is the pickup's own and not that of the player, who stands at y 0.5.
    EXPECT_EQ(Qorv::Vector3(5, 0, 0), SoundManager::GetFireAndForget(0)->GetPosition());
    EXPECT_EQ(1.0f, SoundManager::GetFireAndForget(0)->GetVolumeScale());
    SoundManager::Reset(true);
    EXPECT_EQ(0u, SoundManager::GetFireAndForgetCount());
    mArchetype.mpPickupSound = nullptr;
}

namespace {

// A render world of its own, current while the test runs.
class PickupEffectTest : public PickupTest
{
protected:
    void SetUp() override
    {
        PickupTest::SetUp();
        mpSavedWorld = CRenderWorld::spCurrent;
        mpWorld = new CRenderWorld();
        CRenderWorld::spCurrent = mpWorld;
        // Effects are counted across the whole process, so the tests compare with this starting
        // value and not with 0.
        muEffectsBefore = CEffect::GetEffectCount();
    }
    void TearDown() override
    {
        // The order matters: pickups go first with the idle effects they own, then the effects
        // that run by themselves. Only when the count is back at its start can the archetypes and
        // the render world be deleted, since nothing made from them is left.
        CGameObject::PurgeDeadObjects();
        CEffect::PurgeFireAndForgets();
        EXPECT_EQ(CEffect::GetEffectCount(), muEffectsBefore);
        mArchetype.mpIdleEffect = nullptr;
        mArchetype.mpPickupEffect = nullptr;
        for (CEffectArchetype* archetype : mEffectArchetypes)
            delete archetype;
        delete mpWorld;
        CRenderWorld::spCurrent = mpSavedWorld;
        PickupTest::TearDown();
    }
    // The fixture owns the archetype and deletes it in TearDown, so a test only hands the pointer
    // to the pickup archetype.
    CEffectArchetype* MakeEffectArchetype(const char* name, float lifetime, float lifespan)
    {
        mEffectArchetypes.push_back(TestEffectArchetype::Make(name, lifetime, lifespan));
        return mEffectArchetypes.back();
    }

    CRenderWorld* mpSavedWorld = nullptr;
    CRenderWorld* mpWorld = nullptr;
    std::vector<CEffectArchetype*> mEffectArchetypes;
    unsigned int muEffectsBefore = 0;
};

TEST_F(PickupEffectTest, TheIdleEffectIsEnabledMovedAndDisabledWithThePickup)
{
    mArchetype.mpIdleEffect = MakeEffectArchetype("Idle Glow", 1.0f, -1.0f);
    CBasePickup* pickup = Make(Qorv::Vector3(5, 0, 0), false);
    // The idle effect is made along with the pickup, even a disabled one, but does not run before
    // Enable.
    CEffect* idle = pickup->GetIdleEffect();
    ASSERT_NE(nullptr, idle);
    EXPECT_FALSE(idle->IsFireAndForget());
    EXPECT_FALSE(idle->IsEnabled());
    pickup->Enable();
    EXPECT_TRUE(idle->IsEnabled());
    const Qorv::EffectInstance* instance =
        Qorv::EffectsManager::GetInstance()->mEffectMap.GetEffectInstance(idle->GetInstanceId());
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ(Qorv::Vector3(5, 0, 0), instance->mPosition);

    const Qorv::Quat turned(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    // The effect object takes the new placement at once. The running instance gets it when the
    // render world updates before drawing, which is why its position is checked only after that
    // call.
    pickup->SetControlPosRot(Qorv::Vector3(6, 1, 0), turned);
    Qorv::Vector3 pos;
    Qorv::Quat rot;
    idle->GetProvidedPos(pos);
    idle->GetProvidedRot(rot);
    EXPECT_EQ(Qorv::Vector3(6, 1, 0), pos);
    EXPECT_EQ(turned.y, rot.y);
    mpWorld->PreRenderUpdate(1.0f / 60.0f);
    EXPECT_EQ(Qorv::Vector3(6, 1, 0), instance->mPosition);

    pickup->Disable();
    EXPECT_FALSE(idle->IsEnabled());
    // The running instance is gone now, so the instance pointer from above must not be read any
    // more. The effect object itself lives on until the pickup is destroyed.
    EXPECT_EQ(0u, Qorv::EffectsManager::GetInstance()->GetActiveCount());
    CGameObject::DestroyObject(pickup);
    EXPECT_EQ(muEffectsBefore, CEffect::GetEffectCount());
}

TEST_F(PickupEffectTest, TheGrantStartsThePickupEffectWhereThePickupLayAndItGoesWhenItHasEnded)
{
    mArchetype.mpPickupEffect = MakeEffectArchetype("Sparkle", 0.5f, 0.5f); // ends at age 1
    CBasePickup* pickup = Make(Qorv::Vector3(5, 0, 0));
    // The archetype names no idle effect, so the pickup has none; the effect counted below can
    // only come from the grant.
    EXPECT_EQ(nullptr, pickup->GetIdleEffect());
    Walker player(Qorv::Vector3(5, 0.5f, 0), false, 8);
    PhysicsManager::Poll(1.0f / 30.0f);
    ASSERT_TRUE(pickup->IsDead());
    ASSERT_EQ(1u, CEffect::GetFireAndForgetCount());
    ASSERT_EQ(1u, mpWorld->GetCount(4));
    const Qorv::EffectsManager* effects = Qorv::EffectsManager::GetInstance();
    ASSERT_EQ(1u, effects->GetActiveCount());
    CGameObject::PurgeDeadObjects(); // the pickup goes; its effect plays on
    // Four frames of 0.25 bring the effect to age 1, its end. The instance stops in the last of
    // them, but the effect object still counts and is removed one frame later.
    for (int frame = 0; frame < 4; ++frame)
        mpWorld->PreRenderUpdate(0.25f);
    EXPECT_EQ(0u, effects->GetActiveCount());
    EXPECT_EQ(muEffectsBefore + 1, CEffect::GetEffectCount());
    mpWorld->PreRenderUpdate(0.25f);
    EXPECT_EQ(muEffectsBefore, CEffect::GetEffectCount());
    EXPECT_EQ(0u, CEffect::GetFireAndForgetCount());
}

} // namespace
