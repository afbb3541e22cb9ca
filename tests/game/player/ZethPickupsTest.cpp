// The alien's pickups, upgrade notice and teleports: what each pickup type
// does to the alien and the inventory, which pickups it refuses, the touch
// that offers a pickup (and offers it again once the alien can take it), the
// throttled notice and the conditions that silence it, and a teleport that
// sets both yaws and carries the velocity.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/Quat.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/anim/Animation.h"
#include "framework/effect/CEffect.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/media/CCutscene.h"
#include "framework/media/CCutsceneData.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/prop/CPickupManager.h"
#include "framework/state/GameState.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/visual/CRenderWorld.h"
#include "game/state/CGameModeMain.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMapID.h"
#include "game/pickups/CPickupObject.h"
#include "game/pickups/CPickupObjectArchetype.h"
#include "game/state/CPlayerManager.h"
#include "game/state/CVibration.h"
#include "game/state/ProtoControls.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/pickups/CAmmoManager.h"
#include "game/weapons/CParamBlockWeaponDisintegrator.h"
#include "game/weapons/CWeaponDisintegrator.h"
#include "tests/framework/effect/EffectTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/MotionExpect.h"
#include "tests/support/RecordingVibrationDevice.h"
#include "tools/lib/stream/AssetPayloads.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;
using PickupSpec = CInventoryManager::InventoryItemSpec;

// A weapon with a set maximum and count.
class PickupAmmoWeapon : public CWeapon
{
public:
    // Writes the count straight in with no clamp to muMax, so a test can put the weapon at any
    // fill level, full or empty, without going through a pickup.
    void SetAmmo(uint32_t count) { muAmmoCount = count; }
    uint32_t muMax = 5;

protected:
    // Reads muMax at each call, so changing that field in the middle of a test takes effect at the
    // next question about room.
    uint32_t _getMaxAmmo() override { return muMax; }
};

// Opens up the avatar's protected state, so that tests can set the player, weapon, yaws and active
// flag directly instead of playing through the code that normally sets them.
class PickupZeth : public CGameOidZeth
{
public:
    using CGameOidZeth::_doTeleport;
    // Stores the player as a bare pointer and marks the avatar active. Both matter here: an
    // accepted pickup is accepted for this player, and an inactive alien shows no upgrade notice.
    void Drive(CPlayer* player)
    {
        mpPlayer = player;
        muAvatarFlags |= kAvatarFlagActive;
    }
    // Changes this one bit only. The cast brings the complement, which is an int after promotion,
    // back to the width of the flags.
    void SetActiveFlag(bool on)
    {
        if (on)
            muAvatarFlags |= kAvatarFlagActive;
        else
            muAvatarFlags &= static_cast<uint8_t>(~kAvatarFlagActive);
    }
    // Keeps a bare pointer, so the weapon has to outlive the alien. The fixture's mDisintegrator
    // does, since TearDown drops the alien while the fixture's members still exist.
    void UseWeapon(EWeaponType type, CWeapon* weapon) { mapWeapons[type] = weapon; }
    float MotionYaw() const { return mfMotionYaw; }
    void SetYaws(float yaw)
    {
        mfYaw = yaw;
        mfMotionYaw = yaw;
    }
};

struct SObtained
{
    std::string mTag;
    float mfType;
};
// Lives at namespace scope because the script caller is a plain function with no context argument.
// SetUp clears it so that calls recorded by one test don't reach the next.
std::vector<SObtained> sPickupScriptCalls;

// Answers OK to whatever script call comes in, but records only the pickup event with exactly two
// arguments. A null tag is stored as an empty string, since building a std::string from null is
// undefined.
int pickupsTestCaller(const char* name, const SScriptArg* args, int count)
{
    if (std::string(name) == "GBL_OnPickupObtained" && count == 2)
        sPickupScriptCalls.push_back({args[0].mpString ? args[0].mpString : "", args[1].mfNumber});
    return CScriptCallSeam::kStatusOk;
}

// A playing cutscene of five seconds; null when it cannot be made.
CCutscene* pickupsPlayCutscene(std::unique_ptr<CCutsceneData>& data, std::unique_ptr<Qorv::Animation>& animation)
{
    std::vector<uint8_t> payload = Qorv::Tools::AssetPayloads::CutsceneData("Skip", 2, {"go"}, {});
    Qorv::MemSerialData stream;
    // The stream is opened over the local payload, so everything needed from it is read before
    // this function returns.
    if (!stream.Open(payload.data(), static_cast<unsigned int>(payload.size()), nullptr))
        return nullptr;
    data.reset(new CCutsceneData());
    if (!data->Read(stream))
        return nullptr;
    Qorv::AnimFactory::Init(nullptr);
    // The cast is unchecked and relies on Create(1) giving a KeyframeAnimation.
    auto* keys = static_cast<Qorv::KeyframeAnimation*>(Qorv::Animation::Create(1));
    keys->AllocateTracks(3); // the least a cutscene's transform takes
    const float times[] = {0.0f, 5.0f};
    const Qorv::AnimKeyframe frames[] = {{}, {}};
    // Every track gets the same two default keys, one at 0 s and one at 5 s. The transform never
    // changes; only the length of the animation matters to the tests.
    for (unsigned int t = 0; t < 3; ++t)
        keys->SetTrackKeys(t, t, times, frames, 2);
    keys->SetDuration(5.0f);
    // The caller's pointer now owns the animation, while the CCutscene statics below hold bare
    // pointers to it and to the data. The caller must keep both alive for as long as the cutscene
    // exists.
    animation.reset(keys);
    // The constructor and Init take no arguments, so these statics carry the cutscene's inputs and
    // are filled in before it is created.
    CCutscene::spAnimation = keys;
    CCutscene::spKeyframeData = data.get();
    CCutscene::sfDuration = 5.0f;
    auto* cutscene = new CCutscene();
    cutscene->PostStuff();
    // Init reports success with 0. After a failure the cutscene is still returned, just not
    // playing, so a caller has to check GetActiveCutscene as well as the pointer.
    if (cutscene->Init() == 0)
        cutscene->Play(false);
    return cutscene;
}

// Builds one alien with its player, parameter block, ammunition manager and a nearly empty
// disintegrator. The map, pause flags, render world and game mode are global, so SetUp saves them
// and TearDown puts them back.
class ZethPickupsTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        // The inventory is a single shared instance. Item counts or upgrade levels left in it
        // would shift the totals the tests expect, so it is reset both here and in TearDown.
        CInventoryManager::Instance()->Reset();
        mSavedMap = CMapID::GetCurrentMapID();
        mSavedPause = GameState::GetPauseFlags();
        // Pause flags silence upgrade notices, so the tests start with none set.
        GameState::SetPauseFlags(0);
        mpSavedWorld = CRenderWorld::spCurrent;
        mpRenderWorld = new CRenderWorld();
        CRenderWorld::spCurrent = mpRenderWorld;
        // Read before the new mode is constructed, so that TearDown can put back the mode that was
        // current before this fixture.
        mpSavedMode = GameState::GetGameMode();
        mpMode = new CGameModeMain();
        mpBlock.reset(new CParamBlockZeth());
        // The mode only borrows the block; mpBlock keeps ownership. The block is filled in before
        // the alien's Init, and a test that changes health values afterwards makes a new alien to
        // pick them up.
        mpMode->mpZethParams = mpBlock.get();
        mSphere.muShapeKind = CPhysicsParams::kShapeSphere;
        mSphere.mDimensions = Vector3(0.5f, 0.5f, 0.5f);
        mSphere.muMotionType = CPhysicsParams::kMotionKeyframed;
        mpBlock->mpPhysicsParamBlock = &mSphere;
        // The cap on carried DNA, which the pickup cases cross: 30 + 30 would be 60, but the alien
        // holds 50.
        mpBlock->miMaxDNACapacity = 50;
        mRumbleVib.mfLevel = 0.6f;
        mpBlock->mpAcceptPickupVib = &mRumbleVib;
        // In seconds. Tests move the clock on by 2.1 to get just past it.
        mpBlock->mfMinNotificationInterval = 2.0f;
        mpNotice = QorvTest::TestEffectArchetype::Make("UpgradeNotice", 0.5f, 0.1f);
        mpBlock->mpUpgradeNotificationEffectArchetype = mpNotice;
        ProtoControls::Enable();

        mpAmmo.reset(new CAmmoManager());
        ASSERT_EQ(0u, mpAmmo->Init());
        mPlayer.reset(new QorvTest::DrivingPlayer(0, CPlayer::kAvatarModeZeth));
        mpZeth.reset(new PickupZeth());
        ASSERT_EQ(0u, mpZeth->Init());
        // The link is made in both directions: the alien learns its player here, and the player
        // its avatar on the next line.
        mpZeth->Drive(mPlayer.get());
        mPlayer->Drive(CPlayer::kAvatarModeZeth, mpZeth.get());
        mpZeth->UseWeapon(CGameOidZeth::kWeaponDisintegrator, &mDisintegrator);
        // One round of a maximum of five leaves room for a pickup of three, and then for only part
        // of a second one.
        mDisintegrator.SetAmmo(1);
        sPickupScriptCalls.clear();
        CScriptCallSeam::SetCaller(&pickupsTestCaller);
    }
    void TearDown() override
    {
        // Detached first, so that nothing destroyed below can still call into the recorder.
        CScriptCallSeam::SetCaller(nullptr);
        // The touch test registers mPlayer here as a bare pointer, so the slot is emptied before
        // the player is deleted.
        CPlayerManager::smapPlayerList[0] = nullptr;
        CPlayerManager::smiNumPlayers = 0;
        CGameObject::LockDestructList(true);
        // Pickups belong to the managed list and were made from the archetypes in mArchetypes, so
        // they are destroyed before those archetypes are cleared.
        CGameObject::PurgeAllManagedObjects();
        CGameObject::LockDestructList(false);
        // Notices still running were made from mpNotice, so they go before that archetype is
        // deleted.
        CEffect::PurgeFireAndForgets();
        CPickupManager::Destroy();
        mpZeth.reset();
        mPlayer.reset();
        mpAmmo.reset();
        mArchetypes.clear();
        delete mpNotice;
        Qorv::CallTrace::Enable(false);
        // Puts the earlier mode back before mpMode is deleted, so the current mode never points at
        // freed memory.
        GameState::SetGameMode(mpSavedMode);
        delete mpMode;
        mpBlock.reset();
        CInventoryManager::Instance()->Reset();
        delete mpRenderWorld;
        CRenderWorld::spCurrent = mpSavedWorld;
        GameState::SetPauseFlags(mSavedPause);
        CMapID::SetCurrentMapID(mSavedMap);
        CGameTimer::Reset();
        GameWorldTest::TearDown();
    }

    // An initialised pickup of the type and value (not in the world), owned by the managed list.
    CPickupObject* MakePickup(CPickupObject::EPickupObjectType type, int32_t value)
    {
        // Kept in the fixture so that the archetype outlives its pickup. Each one has its own heap
        // allocation, so growth of the vector moves only the pointers and the reference below
        // stays valid.
        mArchetypes.emplace_back(new CPickupObjectArchetype());
        CPickupObjectArchetype& archetype = *mArchetypes.back();
        archetype.meType = type;
        archetype.miValue = value;
        // Puts the type's number into the tag, so a test can tell from the recorded script call
        // which pickup was reported.
        std::snprintf(archetype.macCustomTag, sizeof archetype.macCustomTag, "tag%d", static_cast<int>(type));
        archetype.mpVisualArchetype = MakeMeshArchetype();
        CGameObject* object = archetype.MakeObject();
        // A fatal ASSERT needs a function returning void, so the failure is only recorded here.
        // Null is returned instead, for the caller to check.
        EXPECT_NE(nullptr, object);
        if (!object)
            return nullptr;
        CGameObject::ManageObject(object);
        return static_cast<CPickupObject*>(object->GetAs(&CPickupObject::s_ClassInfo));
    }
    // Compares whole step names over everything traced so far. Enable(true) clears the trace, so a
    // caller that wants the steps of one action alone calls it just before.
    static bool Traced(const char* step)
    {
        for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
            if (std::string(Qorv::CallTrace::Step(i)) == step)
                return true;
        return false;
    }
    static unsigned int Count(const PickupSpec& spec) { return CInventoryManager::Instance()->GetItemCount(spec); }
    static unsigned int DNATotal() { return Count(PickupSpec(CInventoryManager::kItemDNACollected)); }
    // Asks for one level above the current one in set 0, so repeated calls for the same item are
    // each a real change rather than a repeat of the same level.
    static void Upgrade(CInventoryManager::EUpgradeable which)
    {
        CInventoryManager* inventory = CInventoryManager::Instance();
        inventory->SetUpgradeLevel(which, 0, inventory->GetUpgradeLevel(which, 0) + 1);
    }
    // Moves the clock in steps of a tenth until at least the given time has been covered. It can
    // overshoot by up to about one step, which is harmless because the tests only need to be past
    // the interval.
    static void Advance(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += 0.1f)
            CGameTimer::Advance(0.1f);
    }

    std::unique_ptr<CParamBlockZeth> mpBlock;
    CPhysicsParams mSphere;
    CVibration mRumbleVib;
    // Owned through a bare pointer and deleted in TearDown, after the effects made from it.
    QorvTest::TestEffectArchetype* mpNotice = nullptr;
    CGameMode* mpSavedMode = nullptr;
    CGameModeMain* mpMode = nullptr;
    CRenderWorld* mpRenderWorld = nullptr;
    CRenderWorld* mpSavedWorld = nullptr;
    std::unique_ptr<CAmmoManager> mpAmmo;
    std::unique_ptr<QorvTest::DrivingPlayer> mPlayer;
    std::unique_ptr<PickupZeth> mpZeth;
    PickupAmmoWeapon mDisintegrator;
    std::vector<std::unique_ptr<CPickupObjectArchetype>> mArchetypes;
    QorvTest::RecordingVibrationDevice mRumble{0};
    int mSavedMap = 0;
    uint32_t mSavedPause = 0;
};

// Each type's effect on the alien and the inventory; whatever the type, the
// controller rumbles once and the pickup is accepted for the alien's player.
TEST_F(ZethPickupsTest, AnOfferedPickupAppliesItsTypeRumblesAndIsAccepted)
{
    // Must match the mission set 3 used in the counts below: cells and cores are expected under
    // the current map as well as under kMissionSetAll.
    CMapID::SetCurrentMapID(3);
    struct SCase
    {
        const char* what;
        CPickupObject::EPickupObjectType type;
        int32_t value;
        // Expected values are running totals, because the cases share one alien and one inventory
        // and their order matters. Carried DNA and collected DNA differ: after two pickups of 30
        // the alien holds 50, its capacity, while the collected total is 60.
        uint32_t dna, dnaTotal, ammo;
        unsigned int cells0, cellsMap, cores0, coresMap;
        bool cellMarked;
    };
    // Ammunition starts at 1. The first pickup of 3 brings it to 4; the second would make 7 and
    // stops at the maximum of 5, yet is still accepted because there was room for one.
    const SCase cases[] = {
        {"DNA", CPickupObject::kPickupDNA, 30, 30, 30, 1, 0, 0, 0, 0, false},
        {"DNA past capacity", CPickupObject::kPickupDNA, 30, 50, 60, 1, 0, 0, 0, 0, false},
        {"negative DNA gives nothing", CPickupObject::kPickupDNA, -5, 50, 60, 1, 0, 0, 0, 0, false},
        {"no effect", CPickupObject::kPickupNoEffect, 7, 50, 60, 1, 0, 0, 0, 0, false},
        {"energy cell", CPickupObject::kPickupEnergyCell, 2, 50, 60, 1, 2, 2, 0, 0, true},
        {"data core", CPickupObject::kPickupDataCore, 1, 50, 60, 1, 2, 2, 1, 1, false},
        {"disintegrator ammunition", CPickupObject::kPickupDisintegratorAmmo, 3, 50, 60, 4, 2, 2, 1, 1, false},
        {"ammunition past the maximum", CPickupObject::kPickupDisintegratorAmmo, 3, 50, 60, 5, 2, 2, 1, 1, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Qorv::CallTrace::Enable(true); // and cleared
        mRumble.mCalls.clear();
        sPickupScriptCalls.clear();
        CPickupObject* pickup = MakePickup(c.type, c.value);
        ASSERT_NE(nullptr, pickup);
        // Enabled first, so that finding it disabled after the offer shows that accepting it took
        // it out.
        pickup->Enable();
        mpZeth->OfferPickup(pickup);
        EXPECT_EQ(c.dna, mpZeth->GetDNACount());
        EXPECT_EQ(c.dnaTotal, DNATotal());
        EXPECT_EQ(c.ammo, mDisintegrator.GetAmmoCount());
        EXPECT_EQ(c.cells0,
                  Count(PickupSpec(CInventoryManager::kMissionSetAll, CInventoryManager::kMissionDataEnergyCells)));
        EXPECT_EQ(c.cellsMap, Count(PickupSpec(static_cast<CInventoryManager::EMissionSet>(3),
                                               CInventoryManager::kMissionDataEnergyCells)));
        EXPECT_EQ(c.cores0,
                  Count(PickupSpec(CInventoryManager::kMissionSetAll, CInventoryManager::kMissionDataDataCores)));
        EXPECT_EQ(c.coresMap, Count(PickupSpec(static_cast<CInventoryManager::EMissionSet>(3),
                                               CInventoryManager::kMissionDataDataCores)));
        // The trace was cleared at the start of this case, so the earlier energy cell can't make
        // the data core case look marked.
        EXPECT_EQ(c.cellMarked, Traced("CInventoryManager::OnEnergyCellPickup"));
        // Fatal on a wrong count, because the next line indexes the first call.
        ASSERT_EQ(1u, mRumble.mCalls.size());
        EXPECT_FLOAT_EQ(0.6f, mRumble.mCalls[0].mfLevel);
        EXPECT_FALSE(pickup->IsEnabled()) << "accepted: out of the world";
        EXPECT_TRUE(pickup->IsDead());
        ASSERT_EQ(1u, sPickupScriptCalls.size());
        EXPECT_EQ("tag" + std::to_string(static_cast<int>(c.type)), sPickupScriptCalls[0].mTag);
        // The script receives the type as a number; small integers like these are exact in a
        // float, so plain equality holds.
        EXPECT_EQ(static_cast<float>(c.type), sPickupScriptCalls[0].mfType);
    }
}

TEST_F(ZethPickupsTest, OnlyAmmunitionForAWeaponBelowItsMaximumCanBeRefused)
{
    mDisintegrator.SetAmmo(4);
    struct SCase
    {
        CPickupObject::EPickupObjectType type;
        bool accepted;
    };
    const SCase cases[] = {
        {CPickupObject::kPickupDNA, true},
        {CPickupObject::kPickupNoEffect, true},
        {CPickupObject::kPickupEnergyCell, true},
        {CPickupObject::kPickupDataCore, true},
        {CPickupObject::kPickupDisintegratorAmmo, true}, // 4 of 5
        {CPickupObject::kPickupIonMineAmmo, false},      // the ion mine's maximum is 0 without its block
        {CPickupObject::kPickupNone, false},             // refills no weapon
    };
    for (const SCase& c : cases)
    {
        CPickupObject* pickup = MakePickup(c.type, 1);
        ASSERT_NE(nullptr, pickup);
        EXPECT_EQ(c.accepted, mpZeth->CanAcceptPickup(pickup)) << "type " << static_cast<int>(c.type);
    }
    // The same pickup is asked about under three conditions, so only the weapon or the manager can
    // account for each refusal.
    CPickupObject* ammo = MakePickup(CPickupObject::kPickupDisintegratorAmmo, 1);
    mDisintegrator.SetAmmo(5);
    EXPECT_FALSE(mpZeth->CanAcceptPickup(ammo)) << "full";
    // With 0 of 0 the count is not below the maximum, which is the same test that refuses a weapon
    // at 5 of 5.
    mDisintegrator.muMax = 0;
    mDisintegrator.SetAmmo(0);
    EXPECT_FALSE(mpZeth->CanAcceptPickup(ammo)) << "a weapon without ammunition is always full";
    mpAmmo.reset();
    // Room is given back, 0 of 5, so this refusal can only come from the missing manager.
    mDisintegrator.muMax = 5;
    EXPECT_FALSE(mpZeth->CanAcceptPickup(ammo)) << "without the ammunition manager nothing maps to a weapon";
}

// A touch asks the alien; a refused pickup stays and is offered again on a
// later tick, once the weapon has room, unless the alien has left it.
TEST_F(ZethPickupsTest, ATouchOffersThePickupAndARefusedOneWaitsForRoom)
{
    CPickupManager::Create();
    // Registers the alien's player as the one local player, so that a touch by the alien counts as
    // one by a local avatar.
    CPlayerManager::smapPlayerList[0] = mPlayer.get();
    CPlayerManager::smiNumPlayers = 1;
    mDisintegrator.SetAmmo(5);
    CPickupObject* ammo = MakePickup(CPickupObject::kPickupDisintegratorAmmo, 2);
    // Twin of the first pickup. The two differ only in that the alien leaves this one, so any
    // difference later comes from that.
    CPickupObject* other = MakePickup(CPickupObject::kPickupDisintegratorAmmo, 2);
    ASSERT_TRUE(ammo && other);
    ammo->Enable();
    other->Enable();

    ammo->BodyEnter(mpZeth.get());
    other->BodyEnter(mpZeth.get());
    EXPECT_TRUE(ammo->IsEnabled()) << "refused: it stays";
    EXPECT_EQ(mpZeth.get(), ammo->GetPendingToucher());
    other->BodyLeave(mpZeth.get());
    EXPECT_EQ(nullptr, other->GetPendingToucher());
    // A tick with the weapon still full: the offer is refused again and the toucher stays pending
    // for the next tick.
    ammo->PreCollideUpdate(1.0f / 30.0f);
    EXPECT_TRUE(ammo->IsEnabled()) << "still full";

    // Room for three, with each pickup worth two. Taking one gives 4; had the abandoned one been
    // taken too, the count would have reached 5.
    mDisintegrator.SetAmmo(2);
    ammo->PreCollideUpdate(1.0f / 30.0f);
    other->PreCollideUpdate(1.0f / 30.0f);
    EXPECT_FALSE(ammo->IsEnabled()) << "taken once there is room";
    EXPECT_EQ(4u, mDisintegrator.GetAmmoCount()) << "the alien that left is not offered the other";
    EXPECT_TRUE(other->IsEnabled());
    EXPECT_EQ(nullptr, ammo->GetPendingToucher());
    EXPECT_EQ(1u, sPickupScriptCalls.size());

    // A touch by something that is no local avatar offers nothing.
    other->BodyEnter(nullptr);
    EXPECT_TRUE(other->IsEnabled());
    // A fresh touch makes the abandoned pickup available again. The weapon is at 4 of 5, so only
    // one of its two rounds fits, and it is still taken whole.
    other->BodyEnter(mpZeth.get());
    EXPECT_FALSE(other->IsEnabled());
    EXPECT_EQ(5u, mDisintegrator.GetAmmoCount());
}

// A shield upgrade heals fully; every upgrade shows the notice, at most once
// per interval and never while paused, in a cutscene, inactive or silent.
TEST_F(ZethPickupsTest, UpgradeNoticesAreThrottledAndSilencedWhereTheGameIsNotPlayed)
{
    mpBlock->mfMaxHealthBase = 100.0f;
    mpBlock->mfMaxHealthLevel1 = 150.0f;
    mpZeth.reset(new PickupZeth()); // the block's new health and interval
    ASSERT_EQ(0u, mpZeth->Init());
    mpZeth->Drive(mPlayer.get());
    // Leaves 40 of 100. Adding only the 50 gained in maximum would give 90, so finding 150 shows a
    // full heal.
    mpZeth->ModifyHealth(-60.0f, kInflictorNone);

    // Effects are counted against a baseline, so others already alive don't matter.
    unsigned int effects = CEffect::GetEffectCount();
    Upgrade(CInventoryManager::kUpgradeableZethShield);
    EXPECT_EQ(150.0f, mpZeth->GetHealth()) << "healed fully";
    Upgrade(CInventoryManager::kUpgradeablePKCarry);
    EXPECT_EQ(effects + 1u, CEffect::GetEffectCount()) << "two upgrades within the interval: one notice";
    Advance(2.1f);
    Upgrade(CInventoryManager::kUpgradeablePKHypno);
    EXPECT_EQ(effects + 2u, CEffect::GetEffectCount()) << "the interval has passed";

    struct SCase
    {
        const char* what;
        // A plain function pointer, so the lambdas can't capture anything and the alien is passed
        // in. True brings the silencing condition about and false lifts it, which is why the last
        // two cases invert the flag.
        void (*set)(PickupZeth&, bool);
    };
    const SCase cases[] = {
        {"paused", [](PickupZeth&, bool on) { GameState::SetPauseFlags(on ? GameState::kPauseFlagPaused : 0u); }},
        {"simulation paused",
         [](PickupZeth&, bool on) { GameState::SetPauseFlags(on ? GameState::kPauseFlagSimPaused : 0u); }},
        {"inactive", [](PickupZeth& z, bool on) { z.SetActiveFlag(!on); }},
        {"silent upgrades", [](PickupZeth&, bool on) { CInventoryManager::Instance()->SetNotifyOnUpgrade(!on); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Lets the interval run out first, so that only the condition under test can hold the
        // notice back.
        Advance(2.1f);
        c.set(*mpZeth, true);
        effects = CEffect::GetEffectCount();
        Upgrade(CInventoryManager::kUpgradeablePKTransmog);
        EXPECT_EQ(effects, CEffect::GetEffectCount());
        // The clock does not move between the two upgrades. If the silenced one had started the
        // interval, the next would be throttled and no effect would appear.
        c.set(*mpZeth, false);
        Upgrade(CInventoryManager::kUpgradeablePKTransmog);
        EXPECT_EQ(effects + 1u, CEffect::GetEffectCount()) << "the refused notice did not start the interval";
    }

    Advance(2.1f);
    // Declared ahead of the cutscene and still alive when it is destroyed at the end of the test,
    // since the cutscene's statics only borrow them.
    std::unique_ptr<CCutsceneData> data;
    std::unique_ptr<Qorv::Animation> animation;
    CCutscene* cutscene = pickupsPlayCutscene(data, animation);
    ASSERT_NE(nullptr, cutscene);
    // Also catches a cutscene whose Init failed, which the helper returns without playing; the
    // silence checked below would then prove nothing.
    ASSERT_EQ(cutscene, CCutscene::GetActiveCutscene());
    effects = CEffect::GetEffectCount();
    Upgrade(CInventoryManager::kUpgradeablePKBrainBattle);
    EXPECT_EQ(effects, CEffect::GetEffectCount()) << "in a cutscene";
    cutscene->EndCutscene(true);
    ASSERT_EQ(nullptr, CCutscene::GetActiveCutscene());
    Upgrade(CInventoryManager::kUpgradeablePKBrainBattle);
    EXPECT_EQ(effects + 1u, CEffect::GetEffectCount()) << "after the cutscene";
    CGameObject::DestroyObject(cutscene);
}

// The ray gun's upgrades, of either set, show the notice of the alien holding it.
TEST_F(ZethPickupsTest, ADisintegratorUpgradeShowsTheNoticeOfTheAlienHoldingIt)
{
    // Declared before the gun, so it is destroyed after it; the gun is given only its address.
    CParamBlockWeaponDisintegrator block;
    CWeaponDisintegrator gun;
    ASSERT_TRUE(gun.Initialize(mpZeth.get(), &block, false));
    CInventoryManager* inventory = CInventoryManager::Instance();
    const unsigned int effects = CEffect::GetEffectCount();
    inventory->SetUpgradeLevel(CWeaponDisintegrator::kUpgradeable, CWeaponDisintegrator::kUpgradeSetDamage, 1);
    EXPECT_EQ(effects + 1u, CEffect::GetEffectCount());
    // Without this wait the second upgrade would fall inside the two-second interval and be
    // throttled, whichever set it belongs to.
    Advance(2.1f);
    inventory->SetUpgradeLevel(CWeaponDisintegrator::kUpgradeable, CWeaponDisintegrator::kUpgradeSetAmmo, 1);
    EXPECT_EQ(effects + 2u, CEffect::GetEffectCount());
}

TEST_F(ZethPickupsTest, ATeleportWithARotationSetsBothYawsAndTheVelocity)
{
    // Starts both yaws well away from the target, so that reaching 1 shows the teleport changed
    // each of them. Both angles lie within half a turn of zero, so no wrapping enters the
    // comparison.
    mpZeth->SetYaws(-2.0f);
    Qorv::Quat turned;
    Qorv::muBuildQuatFromYaw(turned, 1.0f);
    mpZeth->ControlTeleport(Vector3(3.0f, 1.0f, -4.0f), turned, Vector3(0.0f, 0.0f, 2.0f));
    EXPECT_NEAR(1.0f, mpZeth->GetYaw(), 1e-5f);
    EXPECT_NEAR(1.0f, mpZeth->MotionYaw(), 1e-5f);
    Vector3 at;
    mpZeth->GetProvidedPos(at);
    QorvTest::ExpectNearVector(Vector3(3.0f, 1.0f, -4.0f), at, 1e-5f);
    Vector3 velocity;
    // The qualified name picks CGameOidAvatar's own version of GetVelocity, whatever a derived
    // class may declare.
    mpZeth->CGameOidAvatar::GetVelocity(velocity);
    QorvTest::ExpectNearVector(Vector3(0.0f, 0.0f, 2.0f), velocity, 1e-5f);

    // The overload without a rotation takes only a position and a velocity. The yaw of 1 left by
    // the first teleport must survive, while the old velocity is replaced, not added to.
    mpZeth->ControlTeleport(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(1.0f, mpZeth->GetYaw(), 1e-5f) << "without a rotation the yaw stays";
    mpZeth->CGameOidAvatar::GetVelocity(velocity);
    QorvTest::ExpectNearVector(Vector3(1.0f, 0.0f, 0.0f), velocity, 1e-5f);
}

} // namespace
