// The game's pickups and the brain's flight home: energy cells numbered in
// the order they initialise (a saved one stays out of the world, the 65th is
// refused), the re-ask of a touch outside a session, the item-acquired text in
// the taking player's window, the archetype check at link; and a brain that
// waits its delay, takes its avatar when the return starts, fades, flies along
// its curve and is handed over, is destroyed when its avatar leaves play, and
// stays a pickup when it cannot fly.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/effect/CEffect.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/prop/CBasePickupArchetype.h"
#include "framework/prop/CPickupManager.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/windows/CTextWindow.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMapID.h"
#include "game/pickups/CPickupBrain.h"
#include "game/pickups/CPickupBrainArchetype.h"
#include "game/pickups/CPickupObject.h"
#include "game/pickups/CPickupObjectArchetype.h"
#include "game/state/CPlayerManager.h"
#include "tests/framework/effect/EffectTestSupport.h"
#include "tests/framework/hud/HudTestSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

// A local avatar that may refuse pickups, counts what it is offered and takes it when told to.
class PickupTaker : public QorvTest::FakeActor
{
public:
    // Starts with the active flag set, so the avatar counts as in play until a test clears it.
    explicit PickupTaker(const Vector3& pos = Vector3(0.0f, 0.0f, 0.0f)) : FakeActor(0, pos) { SetInPlay(true); }
    bool CanAcceptPickup(CPickupObject*) override { return mbCanAccept; }
    // The offer is recorded before it is taken, so refused and taken offers are both counted.
    // Taking may destroy the pickup, so the tests read the size of mOffers and never follow its
    // pointers.
    void OfferPickup(CPickupObject* pickup) override
    {
        mOffers.push_back(pickup);
        if (mbTakes)
            pickup->AcceptPickup(GetPlayerId());
    }
    void SetInPlay(bool on)
    {
        // The complement of the flag is computed as an int, so the cast brings it back to the
        // width of the flags before the mask is applied.
        if (on)
            muAvatarFlags |= kAvatarFlagActive;
        else
            muAvatarFlags &= static_cast<uint8_t>(~kAvatarFlagActive);
    }
    // Yaw is in radians: with half of pi the avatar faces +x, and an offset of 2 along z ends up 2
    // along x.
    void Face(float yaw) { mfYaw = yaw; }

    bool mbCanAccept = true;
    // When false, the offer is still counted but the pickup is not accepted, which lets a test
    // touch the same pickup again.
    bool mbTakes = true;
    std::vector<CPickupObject*> mOffers;
};

// A pickup whose link a test runs by itself.
class LinkedPickup : public CPickupObject
{
public:
    using CPickupObject::_onLink;
};

// One script call about a taken pickup. The tag is copied into a string, so it can be compared
// after the call's arguments are gone.
struct SObtainedCall
{
    std::string mTag;
    // The pickup type arrives as a script number, hence a float; tests convert their integer type
    // before comparing.
    float mfType;
};
// Global because the recorder is handed over as a plain function pointer and has no fixture to
// write to. SetUp empties it, and a test with several cases empties it between them.
std::vector<SObtainedCall> sObtainedCalls;

// Stands in for the script caller. It keeps the obtained calls that have exactly two arguments and
// answers OK to everything else too, so unrelated script calls neither fail nor disturb the
// counts.
int pickupObtainedRecorder(const char* name, const SScriptArg* args, int count)
{
    // A null tag is stored as an empty string, since building a std::string from a null pointer is
    // undefined.
    if (std::string(name) == "GBL_OnPickupObtained" && count == 2)
        sObtainedCalls.push_back({args[0].mpString ? args[0].mpString : "", args[1].mfNumber});
    return CScriptCallSeam::kStatusOk;
}

// Narrows the window's 16-bit text by cutting each unit to a char, which is right for the ASCII
// texts used here. A null text gives an empty string, so a window with no text compares equal to
// "".
std::string PickupAscii(const unsigned short* text)
{
    std::string out;
    for (; text && *text; ++text)
        out.push_back(static_cast<char>(*text));
    return out;
}

// Sets up two local players, each driving its own avatar, in a private render world. Static state
// that outlives a test is reset at both ends, because cell numbers, collected bits and the clock
// would otherwise carry over into the next test.
class PickupObjectTest : public QorvTest::HudTest
{
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        CScriptCallSeam::SetCaller(&pickupObtainedRecorder);
        sObtainedCalls.clear();
        CGameTimer::Reset();
        // Cell numbering lives in statics, so it is flushed here; otherwise the first cell of a
        // test would not get slot 0.
        CPickupObject::FlushLevel();
        CInventoryManager::Instance()->Reset();
        // The map and the render world are remembered before anything replaces them, for TearDown
        // to put back.
        mSavedMap = CMapID::GetCurrentMapID();
        mpSavedWorld = CRenderWorld::spCurrent;
        mpRenderWorld.reset(new CRenderWorld());
        CRenderWorld::spCurrent = mpRenderWorld.get();
        mpMesh = new CMeshArchetype();
        // The mesh archetype takes its model from a shared scratch record when PostStuff runs. The
        // record is cleared first so nothing stale is read, and cleared again afterwards so the
        // next archetype does not pick up this model.
        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        CMeshArchetype::sScratch.mapLodAssets[0] = mModel.Get();
        mpMesh->PostStuff(); // placed: the purge deletes it
        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        for (int i = 0; i < 2; ++i)
        {
            // The taker learns its player before the player starts driving it, so the two refer to
            // each other once Drive returns.
            mPlayers[i].reset(new QorvTest::DrivingPlayer(i, CPlayer::kAvatarModeZeth));
            mTakers[i].reset(new PickupTaker());
            mTakers[i]->mpPlayer = mPlayers[i].get();
            mPlayers[i]->Drive(CPlayer::kAvatarModeZeth, mTakers[i].get());
            CPlayerManager::smapPlayerList[i] = mPlayers[i].get();
        }
        CPlayerManager::smiNumPlayers = 2;
    }
    // Objects go before what they point to: the purge removes pickups and brains while their
    // avatars, players and archetypes still exist. Freeing the archetypes first would leave live
    // pickups with dangling pointers.
    void TearDown() override
    {
        // The destruct list is locked just for the purge and released straight after it, so later
        // deletions work normally.
        CGameObject::LockDestructList(true);
        CGameObject::PurgeAllManagedObjects();
        CGameObject::LockDestructList(false);
        CEffect::PurgeFireAndForgets();
        // The static parameter pointer refers to a member of this fixture, so it is cleared before
        // the fixture goes away.
        CPickupBrain::SetAutoCollectParams(nullptr);
        CPickupBrain::Shutdown();
        CPickupManager::Destroy();
        for (int i = 0; i < 2; ++i)
            CPlayerManager::smapPlayerList[i] = nullptr;
        CPlayerManager::smiNumPlayers = 0;
        mTakers[0].reset();
        mTakers[1].reset();
        mSpareTakers.clear();
        mPlayers[0].reset();
        mPlayers[1].reset();
        mArchetypes.clear();
        // Both effect archetypes stay null in tests that never call UseAutoCollect, and deleting
        // null does nothing.
        delete mpReturnEffect;
        delete mpTransformEffect;
        // The saved world is put back before the private one is freed, so the current-world
        // pointer does not refer to a deleted world.
        CRenderWorld::spCurrent = mpSavedWorld;
        mpRenderWorld.reset();
        CPickupObject::FlushLevel();
        CInventoryManager::Instance()->Reset();
        CMapID::SetCurrentMapID(mSavedMap);
        CGameTimer::Reset();
        HudTest::TearDown();
    }

    // Builds an archetype owned by the fixture. The vector holds unique pointers, so the returned
    // address stays valid when more archetypes are added. The type is a plain int so that a test
    // can also pass a value past the last real type.
    CPickupObjectArchetype* Archetype(int type, const char* tag = "Tag", bool brain = false)
    {
        mArchetypes.emplace_back(brain ? new CPickupBrainArchetype() : new CPickupObjectArchetype());
        CPickupObjectArchetype* archetype = mArchetypes.back().get();
        archetype->meType = static_cast<CPickupObject::EPickupObjectType>(type);
        archetype->miValue = 5;
        // snprintf cuts a long tag to the size of the field and still terminates it.
        std::snprintf(archetype->macCustomTag, sizeof archetype->macCustomTag, "%s", tag);
        archetype->mpVisualArchetype = mpMesh;
        return archetype;
    }
    // An initialised pickup of the archetype, owned by the managed list; enabled as "Start Enabled" does.
    template <class T = CPickupObject>
    T* Make(CPickupObjectArchetype* archetype)
    {
        CGameObject* object = archetype->MakeObject();
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value; the null check below does the early exit.
        EXPECT_NE(nullptr, object);
        if (!object)
            return nullptr;
        CGameObject::ManageObject(object);
        // Enabling is requested for every pickup, so one that is still disabled afterwards, such
        // as a saved energy cell, was held back by its own state.
        object->UserEnable();
        // The class lookup decides whether the object really is a T; a caller that needs a certain
        // class checks the result for null.
        return static_cast<T*>(object->GetAs(&T::s_ClassInfo));
    }
    CTextWindow* Window(const char* name)
    {
        auto* window = HudTest::Make<CTextWindow>(name);
        EXPECT_EQ(0u, window->Init());
        return window;
    }
    // One simulation tick as the game runs it: the clock, the locked update, the deferred lists and deaths.
    void Step(float dt)
    {
        // The order matters: enabling and disabling is locked while the update walks its list, the
        // postponed changes are applied next, and dead objects are purged last. After Step
        // returns, a brain destroyed during the tick can no longer be found by its handle.
        CGameTimer::Advance(dt);
        CGameObject::LockEnableDisable(true);
        mpUpdates->PreCollideUpdate(dt);
        CGameObject::LockEnableDisable(false);
        CGameObject::MaintainDefferedLists();
        CGameObject::PurgeDeadObjects();
    }

    // The deep probe's record: a return effect, a second's fade, half the curve a second, 2 m ahead of the alien.
    void UseAutoCollect()
    {
        // Call this before making a brain. The parameters are handed over by address, so a test
        // can change mParams afterwards and the next return uses the new values.
        mpReturnEffect = QorvTest::TestEffectArchetype::Make("BrainReturn", 1.0f);
        mpTransformEffect = QorvTest::TestEffectArchetype::Make("BrainTransform", 0.5f, 0.1f);
        mParams.mfFadeTime = 1.0f;
        mParams.mpReturnEffect = static_cast<CGameObject*>(mpReturnEffect);
        mParams.mpTransformEffect = static_cast<CGameObject*>(mpTransformEffect);
        // In curve lengths a second: a tick of 0.25 s covers 0.125 of the way, so a full flight
        // takes eight ticks.
        mParams.mfReturnSpeed = 0.5f;
        mParams.mReturnOffset = Vector3(0.0f, 0.0f, 2.0f);
        mParams.mfMinCurvePitch = 0.2f;
        mParams.mfMaxCurvePitch = 0.6f;
        mParams.mfMinCurveDist = 1.0f;
        mParams.mfMaxCurveDist = 3.0f;
        CPickupBrain::SetAutoCollectParams(&mParams);
        CPickupBrain::Init();
    }
    // Makes a brain and arms its return: the delay is in seconds and the firer is a player index.
    // Null comes back when the archetype did not produce a brain.
    CPickupBrain* MakeBrain(float delay, int firer)
    {
        auto* brain = Make<CPickupBrain>(Archetype(CPickupObject::kPickupDNA, "Brain", true));
        if (brain)
            brain->EnableAutoCollect(delay, firer);
        return brain;
    }

    QorvTest::TestModel mModel;
    // Not deleted by the fixture: PostStuff placed it among the managed objects, and the purge
    // frees it.
    CMeshArchetype* mpMesh = nullptr;
    std::unique_ptr<CRenderWorld> mpRenderWorld;
    CRenderWorld* mpSavedWorld = nullptr;
    std::unique_ptr<QorvTest::DrivingPlayer> mPlayers[2];
    std::unique_ptr<PickupTaker> mTakers[2];
    // Further avatars that a player can switch to during a test; like the others they are freed
    // after the purge, so no brain outlives its target.
    std::vector<std::unique_ptr<PickupTaker>> mSpareTakers;
    std::vector<std::unique_ptr<CPickupObjectArchetype>> mArchetypes;
    // Read through a static pointer while brains exist, so it has to stay in the fixture and not
    // in a local of a test.
    CPickupBrain::SDNAAutoCollectParams mParams;
    QorvTest::TestEffectArchetype* mpReturnEffect = nullptr;
    QorvTest::TestEffectArchetype* mpTransformEffect = nullptr;
    int mSavedMap = 0;
};

// A quarter second is exact in binary, so four ticks add up to exactly one second and delays end
// on a known tick.
constexpr float kPickupTick = 0.25f;

// ---- pickups ----

TEST_F(PickupObjectTest, EnergyCellsTakeBitsInInitOrderAndASavedOneStaysOutOfTheWorld)
{
    CMapID::SetCurrentMapID(2);
    CInventoryManager* inventory = CInventoryManager::Instance();
    // The call takes a mask, not an index: 1 << 2 is 4 and stands for the third cell. It is set
    // before the cells are made, because a cell looks up its bit when it initialises.
    inventory->SetEnergyCellHasBeenCollected(uint64_t{1} << 2, true);
    CPickupObjectArchetype* cell = Archetype(CPickupObject::kPickupEnergyCell);
    CPickupObject* dna = Make(Archetype(CPickupObject::kPickupDNA)); // takes no bit
    std::vector<CPickupObject*> cells;
    for (int i = 0; i < 4; ++i)
        cells.push_back(Make(cell));
    ASSERT_TRUE(dna && cells[3]);
    // A slot of -1 means that the pickup holds no cell bit.
    EXPECT_EQ(-1, dna->GetEnergyCellSlot());
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(i, cells[i]->GetEnergyCellSlot());
        EXPECT_EQ(cells[i], inventory->GetRegisteredEnergyCell(static_cast<unsigned int>(i)));
        // The cell in slot 2 still takes its number and is registered; it just isn't enabled.
        // Skipping its number would shift the later cells onto the wrong saved bits.
        EXPECT_EQ(i != 2, cells[i]->IsEnabled()) << "cell " << i;
    }
    // The next bit is a mask as well: slots 0 to 3 are used, so it is 1 << 4, or 16.
    EXPECT_EQ(uint64_t{1} << 4, CPickupObject::GetNextEnergyCellBit());

    // Taking a cell marks its own bit.
    inventory->OnEnergyCellPickup(cells[3]);
    EXPECT_TRUE(inventory->GetEnergyCellHasBeenCollected(uint64_t{1} << 3));
    EXPECT_FALSE(inventory->GetEnergyCellHasBeenCollected(uint64_t{1} << 1));

    // A cell that goes leaves no address behind; a flushed level numbers from 0 again.
    CGameObject::DestroyObject(cells[1]);
    EXPECT_EQ(nullptr, inventory->GetRegisteredEnergyCell(1));
    // The other cells are still alive here, yet numbering restarts: the new cell takes slot 0 and
    // replaces the first cell in the registry.
    CPickupObject::FlushLevel();
    CPickupObject* next = Make(cell);
    ASSERT_NE(nullptr, next);
    EXPECT_EQ(0, next->GetEnergyCellSlot());
    EXPECT_EQ(next, inventory->GetRegisteredEnergyCell(0));
}

TEST_F(PickupObjectTest, TheSixtyFifthEnergyCellIsNotRegisteredAndLogged)
{
    CMapID::SetCurrentMapID(1);
    // With all 64 bits saved, any cell that gets a bit stays disabled, so the one without a bit
    // stands out by being enabled.
    CInventoryManager::Instance()->SetEnergyCellHasBeenCollected(~uint64_t{0}, true);
    CPickupObjectArchetype* cell = Archetype(CPickupObject::kPickupEnergyCell);
    CPickupObject* last = nullptr;
    for (int i = 0; i < 64; ++i)
        last = Make(cell);
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(63, last->GetEnergyCellSlot());
    EXPECT_FALSE(last->IsEnabled()) << "bit 63 saved";
    // After bit 63 a 64-bit mask has no further bit, so the next one is 0, and that marks the
    // level as full.
    EXPECT_EQ(0u, CPickupObject::GetNextEnergyCellBit());

    // Capturing starts after the first 64 cells, so the single warning expected below can only
    // come from the extra one.
    QorvTest::LogCapture log;
    CPickupObject* extra = Make(cell);
    ASSERT_NE(nullptr, extra);
    EXPECT_EQ(-1, extra->GetEnergyCellSlot());
    EXPECT_TRUE(extra->IsEnabled()) << "no bit can say it was collected";
    const std::vector<std::string> warnings = log.Texts(Qorv::Log::kWarning);
    ASSERT_EQ(1u, warnings.size());
    EXPECT_NE(std::string::npos, warnings[0].find("energy cell 65")) << warnings[0];
}

// Outside a session every touch asks the pickup manager again, also with two
// local players on one console (the fixture's split screen).
TEST_F(PickupObjectTest, ATouchAsksAgainOutsideASessionEvenWithTwoLocalPlayers)
{
    CPickupManager::Create();
    // The two touches below have no exit between them, so an answer remembered from the first
    // touch would show as one offer instead of two.
    mTakers[1]->mbTakes = false; // offered, not taken: the pickup stays
    CPickupObject* pickup = Make(Archetype(CPickupObject::kPickupDNA));
    ASSERT_NE(nullptr, pickup);
    pickup->BodyEnter(mTakers[1].get());
    pickup->BodyEnter(mTakers[1].get());
    EXPECT_EQ(2u, mTakers[1]->mOffers.size());
    EXPECT_TRUE(pickup->IsEnabled());
    EXPECT_TRUE(mTakers[0]->mOffers.empty());
}

TEST_F(PickupObjectTest, TakingShowsTheTypesTextInThePlayersWindowForASecond)
{
    CPickupManager::Create();
    SetTexts({{"PICKUP_DNA", "DNA!"}, {"PICKUP_ENERGY_CELL", "Cell!"}, {"PICKUP_DATACORE", "Core!"}});
    CTextWindow* first = Window("TextWindow_ItemAcquired");

    // No window for player 2 yet: the script still hears of it.
    Make(Archetype(CPickupObject::kPickupDNA, "Lone"))->BodyEnter(mTakers[1].get());
    ASSERT_EQ(1u, sObtainedCalls.size());
    EXPECT_EQ("Lone", sObtainedCalls[0].mTag);
    // The text meant for player 2 must not fall back to player 1's window when player 2 has none.
    EXPECT_FALSE(first->IsShown());

    CTextWindow* second = Window("TextWindow_ItemAcquired2");
    // An empty text means that the player's window must stay hidden and empty.
    struct SCase
    {
        int type;
        int player;
        const char* firstText;
        const char* secondText;
    };
    const SCase cases[] = {
        {CPickupObject::kPickupDNA, 0, "DNA!", ""},  {CPickupObject::kPickupEnergyCell, 1, "", "Cell!"},
        {CPickupObject::kPickupNoEffect, 0, "", ""}, {CPickupObject::kNumPickupTypes, 1, "", ""}, // past the table
        {CPickupObject::kPickupNone, 0, "", ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", player " + std::to_string(c.player));
        // Both windows are cleared and hidden before each case, otherwise the text or the visible
        // state of the previous one could satisfy the checks.
        for (CTextWindow* window : {first, second})
        {
            window->SetText(nullptr);
            window->FastHide();
        }
        sObtainedCalls.clear();
        CPickupObject* pickup = Make(Archetype(c.type, "Mine"));
        ASSERT_NE(nullptr, pickup);
        pickup->BodyEnter(mTakers[c.player].get());
        EXPECT_FALSE(pickup->IsEnabled()) << "taken";
        ASSERT_EQ(1u, sObtainedCalls.size());
        EXPECT_EQ("Mine", sObtainedCalls[0].mTag);
        EXPECT_EQ(static_cast<float>(c.type), sObtainedCalls[0].mfType);
        EXPECT_EQ(c.firstText, PickupAscii(first->GetText()));
        EXPECT_EQ(c.secondText, PickupAscii(second->GetText()));
        // At most one of the two texts is set in a case. When neither is, this is null and both
        // comparisons below expect a hidden window.
        CTextWindow* shown = *c.firstText ? first : *c.secondText ? second : nullptr;
        EXPECT_EQ(shown == first, first->IsShown());
        EXPECT_EQ(shown == second, second->IsShown());
        if (shown)
        {
            EXPECT_FLOAT_EQ(1.0f, shown->GetShowTime());
        }
    }
}

TEST_F(PickupObjectTest, InitTakesThePhysicsLayersAndTheRespawnTimeInMilliseconds)
{
    // Zeroed first, so the layer numbers checked at the end must have been written by the
    // initialisations in this test.
    CBasePickup::suPlayerDetectPhysicsLayer = CBasePickup::suDynamicPhysicsLayer = 0;
    struct SCase
    {
        float seconds;
        bool respawns;
        uint32_t milliseconds;
    };
    // 2.5 s becomes 2500 ms and zero means no respawn. A negative time still respawns, with its
    // delay held at 0. 1e10 s would be 1e13 ms, more than 32 bits hold, so it stops at the largest
    // value instead of wrapping.
    const SCase cases[] = {{0.0f, false, 0u}, {2.5f, true, 2500u}, {-1.0f, true, 0u}, {1.0e10f, true, 0xFFFFFFFFu}};
    for (const SCase& c : cases)
    {
        CPickupObjectArchetype* archetype = Archetype(CPickupObject::kPickupDNA);
        archetype->mfRespawnTime = c.seconds;
        CPickupObject* pickup = Make(archetype);
        ASSERT_NE(nullptr, pickup);
        EXPECT_EQ(c.respawns, pickup->GetRespawns()) << c.seconds;
        EXPECT_EQ(c.milliseconds, pickup->GetRespawnTime()) << c.seconds;
    }
    EXPECT_EQ(15u, CBasePickup::suPlayerDetectPhysicsLayer);
    EXPECT_EQ(27u, CBasePickup::suDynamicPhysicsLayer);
}

TEST_F(PickupObjectTest, AnArchetypeThatIsNoPickupObjectArchetypeFailsTheLink)
{
    // Handed to the managed list so that the purge in TearDown frees it.
    auto* plain = new CBasePickupArchetype();
    CGameObject::ManageObject(plain);
    auto* brainType = static_cast<CGameObject*>(Archetype(CPickupObject::kPickupDNA, "Brain", true));
    struct SCase
    {
        CGameObject* archetype;
        bool links;
    };
    for (const SCase& c : {SCase{plain, false}, SCase{brainType, true}})
    {
        LinkedPickup pickup;
        // The pointer is written without conversion or check, so the link itself has to find out
        // whether the object is of a suitable class.
        pickup.mpArchetype = reinterpret_cast<CBasePickupArchetype*>(c.archetype); // as the loader writes it
        QorvTest::LogCapture log;
        // A link returns 0 on success; the failing case must also leave exactly one warning.
        EXPECT_EQ(c.links, pickup._onLink() == 0);
        EXPECT_EQ(c.links ? 0u : 1u, log.Texts(Qorv::Log::kWarning).size());
    }
    EXPECT_NE(nullptr, Make<CPickupBrain>(Archetype(CPickupObject::kPickupDNA, "Brain", true)))
        << "a brain archetype makes brains";
}

// ---- the brain's flight ----

// The brain waits its delay; the player's avatar when the return starts is
// its target; it flies there (the end follows the avatar, the offset turned
// with its yaw) and is handed over on arrival; its curve goes back to the pool.
TEST_F(PickupObjectTest, ABrainFliesToTheAvatarInPlayWhenItsReturnStarts)
{
    UseAutoCollect();
    ASSERT_EQ(CPickupBrain::kSplinePoolSize, CPickupBrain::GetFreeSplineCount());
    CPickupBrain* brain = MakeBrain(1.0f, 0);
    ASSERT_NE(nullptr, brain);
    // The brain is deleted when it arrives, so from then on the test asks by handle and doesn't
    // touch the pointer.
    const uint32_t handle = brain->GetHandle();

    mSpareTakers.emplace_back(new PickupTaker(Vector3(8.0f, 0.0f, 0.0f)));
    PickupTaker* later = mSpareTakers.back().get();
    later->mpPlayer = mPlayers[0].get();
    later->Face(0.5f * 3.14159265f);
    Step(kPickupTick);
    Step(kPickupTick);
    mPlayers[0]->Drive(CPlayer::kAvatarModeZeth, later); // before the delay runs out
    Step(kPickupTick);
    EXPECT_FALSE(brain->IsReturning()) << "0.75 s of 1";
    // Taken right before the tick that starts the return, so the increase by one belongs to that
    // tick.
    const unsigned int fireAndForget = CEffect::GetFireAndForgetCount();
    Step(kPickupTick);
    ASSERT_TRUE(brain->IsReturning());
    EXPECT_EQ(later, brain->GetTarget());
    EXPECT_EQ(fireAndForget + 1u, CEffect::GetFireAndForgetCount()) << "the transform effect";
    ASSERT_NE(nullptr, brain->GetReturnEffect());
    EXPECT_TRUE(brain->GetReturnEffect()->IsEnabled());
    EXPECT_EQ(CPickupBrain::kSplinePoolSize - 1u, CPickupBrain::GetFreeSplineCount());
    // The starting tick already moves the brain: 0.5 a second times 0.25 s is 0.125.
    EXPECT_NEAR(0.125f, brain->GetProgress(), 1e-6f) << "half the curve a second, from the first tick";

    later->SetPosition(Vector3(10.0f, 0.0f, 0.0f)); // it moves on: the end follows
    // Seven more ticks of 0.125 bring the progress from 0.125 to exactly 1. The loop ends early if
    // the brain is already gone.
    for (int i = 0; i < 7 && CGameObject::FromHandle(handle); ++i)
        Step(kPickupTick);
    EXPECT_EQ(nullptr, CGameObject::FromHandle(handle)) << "handed over and gone";
    ASSERT_EQ(1u, later->mOffers.size());
    EXPECT_TRUE(mTakers[0]->mOffers.empty()) << "not the avatar of the enable";
    ASSERT_EQ(1u, sObtainedCalls.size());
    EXPECT_EQ("Brain", sObtainedCalls[0].mTag);
    EXPECT_EQ(CPickupBrain::kSplinePoolSize, CPickupBrain::GetFreeSplineCount());
}

TEST_F(PickupObjectTest, TheReturnEndsAtTheAvatarWithTheOffsetTurnedByItsYaw)
{
    UseAutoCollect();
    // One flight in 0.75 s, so each tick covers a third of the curve.
    mParams.mfReturnSpeed = 1.0f / (3.0f * kPickupTick); // three ticks
    mTakers[0]->SetPosition(Vector3(4.0f, 1.0f, -2.0f));
    mTakers[0]->Face(0.5f * 3.14159265f); // facing +x: 2 m ahead is +x
    mTakers[0]->mbTakes = false;
    CPickupBrain* brain = MakeBrain(0.0f, 0);
    ASSERT_NE(nullptr, brain);
    Step(kPickupTick);
    Step(kPickupTick);
    ASSERT_NE(nullptr, brain->GetReturnEffect());
    // The avatar stands at x = 4 and the 2 m offset is turned onto +x, which gives 6; y and z are
    // unchanged.
    const Vector3 end(6.0f, 1.0f, -2.0f);
    // The last tick hands the brain over; the effect goes with the clean-up, so track it just before.
    Step(kPickupTick * 0.999f);
    // Two full ticks and 0.999 of a third leave about 0.0003 of the curve, well inside the
    // tolerance of 0.01, while the effect still exists to be asked.
    Vector3 at;
    brain->GetReturnEffect()->GetProvidedPos(at);
    EXPECT_NEAR(end.x, at.x, 0.01f);
    EXPECT_NEAR(end.y, at.y, 0.01f);
    EXPECT_NEAR(end.z, at.z, 0.01f);
    Step(kPickupTick);
    EXPECT_EQ(1u, mTakers[0]->mOffers.size());
}

TEST_F(PickupObjectTest, ABrainFadesOutOverItsFadeTimeAndNeverWrapsBackToOpaque)
{
    UseAutoCollect();
    struct SCase
    {
        float fadeTime;
        std::vector<int> alphas; // after each tick from the return's start
    };
    // Alpha is 255 times the remaining fraction, cut to an integer: after one tick of a 1 s fade,
    // 0.75 × 255 = 191.25 gives 191. With 0.3 s, 0.05 / 0.3 × 255 gives 42. A fade time of 0 must
    // be clear at once, without a division by zero.
    const SCase cases[] = {
        {1.0f, {191, 127, 63, 0, 0}},
        {0.3f, {42, 0, 0}}, // the second tick would leave -0.2 s: clear, not 86
        {0.0f, {0, 0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("fade time " + std::to_string(c.fadeTime));
        mParams.mfFadeTime = c.fadeTime;
        // Five ticks at this speed cover about 0.0125 of the curve, so the brain does not arrive
        // and vanish during the fade.
        mParams.mfReturnSpeed = 0.01f; // still flying throughout
        CPickupBrain* brain = MakeBrain(0.0f, 0);
        ASSERT_NE(nullptr, brain);
        ASSERT_NE(nullptr, brain->GetVisual());
        for (size_t i = 0; i < c.alphas.size(); ++i)
        {
            Step(kPickupTick);
            EXPECT_EQ(c.alphas[i], brain->GetVisual()->GetAlpha()) << "tick " << i;
        }
        CGameObject::DestroyObject(brain);
    }
    EXPECT_EQ(CPickupBrain::kSplinePoolSize, CPickupBrain::GetFreeSplineCount()) << "destroyed brains give back";
}

TEST_F(PickupObjectTest, ABrainWhoseAvatarLeavesPlayIsDestroyedOnTheNextTick)
{
    UseAutoCollect();
    CPickupBrain* brain = MakeBrain(0.0f, 1);
    ASSERT_NE(nullptr, brain);
    const uint32_t handle = brain->GetHandle();
    Step(kPickupTick);
    ASSERT_TRUE(brain->IsReturning());
    EXPECT_EQ(mTakers[1].get(), brain->GetTarget());
    // Counted after the return has started, so the brain's return effect is included and its loss
    // shows as one less.
    const unsigned int effects = CEffect::GetEffectCount();
    mTakers[1]->SetInPlay(false); // into the saucer
    Step(kPickupTick);
    EXPECT_EQ(nullptr, CGameObject::FromHandle(handle));
    EXPECT_EQ(effects - 1u, CEffect::GetEffectCount()) << "its return effect went with it";
    EXPECT_EQ(CPickupBrain::kSplinePoolSize, CPickupBrain::GetFreeSplineCount());
    EXPECT_TRUE(mTakers[1]->mOffers.empty());
}

// A brain that cannot fly (every curve out, no avatar, no return effect) is
// logged and stays an ordinary pickup, visible where it lies.
TEST_F(PickupObjectTest, ABrainThatCannotFlyStaysAPickupAndIsLogged)
{
    UseAutoCollect();
    CPickupManager::Create();
    // A firer of -1 or 2 names no player in a game of two, so no avatar can be found. flyingFirst
    // is the number of brains sent off beforehand to use up the curves.
    struct SCase
    {
        const char* what;
        int firer;
        bool returnEffect;
        unsigned int flyingFirst;
    };
    const SCase cases[] = {
        {"ninth brain", 0, true, CPickupBrain::kSplinePoolSize},
        {"no firer", -1, true, 0},
        {"firer past the players", 2, true, 0},
        {"no return effect", 0, false, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        mParams.mpReturnEffect = c.returnEffect ? static_cast<CGameObject*>(mpReturnEffect) : nullptr;
        // Slow enough that the brains sent off first are still flying, and still holding their
        // curves, when the tested one tries.
        mParams.mfReturnSpeed = 0.01f;
        std::vector<CPickupBrain*> flying;
        for (unsigned int i = 0; i < c.flyingFirst; ++i)
            flying.push_back(MakeBrain(0.0f, 0));
        Step(kPickupTick);
        for (CPickupBrain* other : flying)
            EXPECT_TRUE(other->IsReturning());
        CPickupBrain* brain = MakeBrain(0.0f, c.firer);
        ASSERT_NE(nullptr, brain);
        // Opened after the earlier brains have started, so the one warning belongs to the brain
        // under test.
        QorvTest::LogCapture log;
        Step(kPickupTick);
        // The second tick shows that the failed brain does not try again: it would log a second
        // warning.
        Step(kPickupTick);
        EXPECT_FALSE(brain->IsReturning());
        EXPECT_FALSE(brain->IsAutoCollecting());
        EXPECT_TRUE(brain->IsEnabled());
        EXPECT_EQ(255, brain->GetVisual()->GetAlpha());
        const std::vector<std::string> warnings = log.Texts(Qorv::Log::kWarning);
        ASSERT_EQ(1u, warnings.size());
        EXPECT_NE(std::string::npos, warnings[0].find("stays a pickup")) << warnings[0];
        // An ordinary touch still collects it, which needs the pickup manager created at the top.
        brain->BodyEnter(mTakers[0].get());
        EXPECT_FALSE(brain->IsEnabled()) << "the alien can still walk to it";
        // Destroying the flying brains gives their curves back, so the next case fails for its own
        // reason and not for lack of a curve.
        for (CPickupBrain* other : flying)
            CGameObject::DestroyObject(other);
    }
}

} // namespace
