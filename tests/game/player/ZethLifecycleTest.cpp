// The on-foot alien's life: what initialisation builds from the tuning block
// and the inventory, activation and deactivation, the tick's order as seen
// from its effects (the dead skip the middle of it, the inactive are hidden,
// suspended gameplay stops healing and the warning sound), changing the
// weapon in hand, costume changes and the height offset.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/system/Agent.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/anim/Animation.h"
#include "engine/sound/Event.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/camera/ViewManager.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/physics/CWaterHeightManager.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameState.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/visual/CRenderWorld.h"
#include "game/state/CGameModeMain.h"
#include "game/state/QexIni.h"
#include "game/state/CInventoryManager.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CLocalPlayer.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/state/CPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/player/zeth/CZethWeaponSelector.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/MotionExpect.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;

// One step of a thirtieth of a second, given both to the game clock and to the alien's update. The
// sound tests count on it: a regeneration rate of 30 health a second comes to exactly one health a
// tick.
constexpr float kZethTick = 1.0f / 30.0f;

// The alien with its protected weapon change and animated object in reach.
class ReachableZeth : public CGameOidZeth
{
public:
    using CGameOidZeth::_changeWeapon;
    // A plain overwrite of the slot: the weapon that was in it is not switched away first. A test
    // that puts a local weapon here must clear the slot before that weapon goes out of scope,
    // because the alien itself lives until TearDown.
    void UseWeapon(EWeaponType type, CWeapon* weapon) { mapWeapons[type] = weapon; }
    // A snatched body's animated object stands in for the alien's own.
    void WearBody(CAnimObject* body) { mpAnimOb = body; }
    void SetPKAbilityForTest(int ability) { miPKAbility = ability; }
};

// A weapon that may refuse to be put away, counting its switches.
class StubbornWeapon : public CWeapon
{
public:
    bool mbRefuse = false;
    int miSwitchesFrom = 0;

protected:
    // The flag is read at each attempt, so a test can change the answer between two weapon
    // changes.
    bool _canSwitchFrom() override { return !mbRefuse; }
    void _switchFrom() override
    {
        // The base class still does its own part; the count is only added in front of it.
        ++miSwitchesFrom;
        CWeapon::_switchFrom();
    }
};

// Counts the stops of the sound it is the completion agent of.
class ZethStopCounter : public Qorv::Agent
{
public:
    // The counter is borrowed, so the integer must outlive the sound that holds this agent.
    explicit ZethStopCounter(int* count) : mpCount(count) {}
    void Do(void*) override { ++*mpCount; }

private:
    int* mpCount;
};

// A player that only has an id: it drives without being a local player.
class ZethIdPlayer : public CPlayer
{
public:
    // The id is set here, so a test can pass the player straight to Activate without calling Init.
    // The empty overrides below keep the player from doing anything by itself.
    explicit ZethIdPlayer(int id) { miPlayerId = id; }
    void Init(int playerId) override { miPlayerId = playerId; }
    void Shutdown() override {}
    void SystemTickUpdate() override {}
    void GameSimTickUpdate(float) override {}
    void GameRunUpdate(float) override {}
    void BeginSuspendGameplay() override {}
    void EndSuspendGameplay() override {}
    void BeginCutscene() override {}
    void EndCutscene() override {}
};

// Builds a small world around the alien: an own render world, game mode, tuning block and one
// animated figure. The inventory, the water cheat, the current render world and the game mode are
// process-wide, so SetUp saves or resets them and TearDown puts them back. Tests fill in the block
// before they make an alien, because the alien reads it when it is initialised.
class ZethLifecycleTest : public QorvTest::GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        // Initialisation takes the maximum health from the shield level in the inventory, so a
        // level left by an earlier test would change the expected numbers.
        CInventoryManager::Instance()->Reset();
        // A level's ini may keep the alien alive in water.
        muSavedDontDieInWater = g_QexIniData.muCheatDontDieInWater;
        // The activation test expects the alien to drown, which needs the cheat off.
        g_QexIniData.muCheatDontDieInWater = 0;
        mpSavedWorld = CRenderWorld::spCurrent;
        mpRenderWorld = new CRenderWorld();
        CRenderWorld::spCurrent = mpRenderWorld;
        // Read before the new mode is constructed, so that TearDown can restore the mode that was
        // current until then.
        mpSavedMode = GameState::GetGameMode();
        mpMode = new CGameModeMain();
        mpBlock.reset(new CParamBlockZeth());
        // The mode gets a bare pointer while the fixture keeps ownership. TearDown therefore
        // deletes the mode before it frees the block.
        mpMode->mpZethParams = mpBlock.get();
        mSphere.muShapeKind = CPhysicsParams::kShapeSphere;
        mSphere.mDimensions = Vector3(0.5f, 0.5f, 0.5f);
        mSphere.muMotionType = CPhysicsParams::kMotionKeyframed;
        // The block points at a member of the fixture, which stays valid for the whole test.
        mpBlock->mpPhysicsParamBlock = &mSphere;
        mpBlock->mfIdleAnimationDelay = 4.0f;
        // A figure that plays "idle", as the level's animated archetype would make it.
        for (auto& slot : CAnimObjectArchetype::saSlots)
            slot = CAnimObjectArchetype::SSlot{};
        // The archetype is built from static scratch data, so leftovers of an earlier build are
        // cleared before the test model and the one animation are filled in.
        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        CMeshArchetype::sScratch.mapLodAssets[0] = mModel.Get();
        mpIdle = QorvTest::MakeTestAnimation(1.0f);
        std::snprintf(CAnimObjectArchetype::saSlots[0].macName, CAnimObjectArchetype::kNameSize, "idle");
        CAnimObjectArchetype::saSlots[0].mpAnim = mpIdle.get();
        mpFigure.reset(new CAnimObjectArchetype());
        // Has to run while slot 0 still names "idle" and points at its animation; the slots are
        // emptied straight afterwards so that nothing leaks into the next archetype built in this
        // process.
        mpFigure->PostStuff();
        for (auto& slot : CAnimObjectArchetype::saSlots)
            slot = CAnimObjectArchetype::SSlot{};
    }
    // Takes things down from user to used: first the players and aliens, then the figure they
    // show, then the animation the figure plays. The mode and the block follow, and the render
    // world goes last, since visuals may be in it until then.
    void TearDown() override
    {
        // Tracing is global, so it is switched off here too, whatever state the test left it in.
        Qorv::CallTrace::Enable(false);
        CPlayerManager::Shutdown();
        mZeths.clear();
        mpFigure.reset();
        mpIdle.reset();
        // The old mode becomes current before the test's own is deleted, so the game state does
        // not keep a pointer to a freed mode.
        GameState::SetGameMode(mpSavedMode);
        delete mpMode;
        mpBlock.reset();
        CInventoryManager::Instance()->Reset();
        delete mpRenderWorld;
        CRenderWorld::spCurrent = mpSavedWorld;
        g_QexIniData.muCheatDontDieInWater = muSavedDontDieInWater;
        GameWorldTest::TearDown();
    }
    // Gives the normal and the alternative archetype the same figure, so a costume gets a visual
    // from either one. The tests call it before they create an alien; without it the mode's
    // archetypes are not set by this fixture.
    void UseFigure()
    {
        mpMode->mpZethArchetype = mpFigure.get();
        mpMode->mpAltZethArchetype = mpFigure.get();
    }
    // The vector holds pointers, so a returned reference stays valid when a second alien is added
    // and the vector grows. It ends when the alien is destroyed, which TearDown does at the
    // latest. The check is an EXPECT because a failing ASSERT returns without a value, which this
    // function cannot do.
    ReachableZeth& MakeZeth()
    {
        mZeths.emplace_back(new ReachableZeth());
        EXPECT_EQ(0u, mZeths.back()->Init());
        return *mZeths.back();
    }
    // Local players driving their aliens, each with its view.
    static void StartPlayers(int count)
    {
        // Several tests start and shut down the players once per case, so the views are set up
        // only when there are none yet.
        if (ViewManager::GetMaxViews() == 0)
            ViewManager::Init(2);
        // The second argument has one bit for each player: for a count of 2, (1 << 2) - 1 is 3,
        // binary 11, which stands for players 0 and 1.
        CPlayerManager::Init(count, (1u << count) - 1u);
        // A failure here leaves only this helper, not the test that called it, so the callers
        // check for their alien themselves.
        ASSERT_EQ(count, CPlayerManager::smiNumLocalPlayers);
    }
    static CLocalPlayer* Player(int i) { return CPlayerManager::GetLocalPlayer(i); }
    static void Tick(CGameOidZeth& zeth, int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
        {
            // The clock moves first, so timers read inside the update already see the time of this
            // tick. It is the shared game clock: ticking two aliens in turn moves it two steps for
            // each step of either alien.
            CGameTimer::Advance(kZethTick);
            zeth.PreCollideUpdate(kZethTick);
        }
    }

    std::unique_ptr<CParamBlockZeth> mpBlock;
    CPhysicsParams mSphere;
    CGameMode* mpSavedMode = nullptr;
    CGameModeMain* mpMode = nullptr;
    CRenderWorld* mpRenderWorld = nullptr;
    CRenderWorld* mpSavedWorld = nullptr;
    std::unique_ptr<Qorv::Animation> mpIdle;
    std::unique_ptr<CAnimObjectArchetype> mpFigure;
    std::vector<std::unique_ptr<ReachableZeth>> mZeths;
    uint32_t muSavedDontDieInWater = 0;
};

// With the sound layer on the test bank: a fire-and-forget recharge sound and a
// looping low-health warning.
class ZethSoundTest : public ZethLifecycleTest
{
protected:
    // The archetypes are put into the block here, before a test makes its first alien. The base
    // SetUp must run first because it creates that block.
    void SetUp() override
    {
        ZethLifecycleTest::SetUp();
        SoundManager::SetForcedQuiet(false);
        // The helper reports failure with a negative number; zero and above count as success.
        ASSERT_LE(0, QorvTest::StartSoundWithTestBank(mDisc));
        mpRecharge.reset(QorvTest::MakeSingleArchetype("Recharge", SoundManager::kCategorySFX,
                                                       CSoundArchetype::kSoundTypeFireAndForget));
        mpWarning.reset(QorvTest::MakeSingleArchetype("Warning", SoundManager::kCategorySFX,
                                                      CSoundArchetype::kSoundTypeLooping, 1));
        mpBlock->mpShieldRechargeSound = mpRecharge.get();
        mpBlock->mpLowHealthWarningSound = mpWarning.get();
        // With no delay, healing begins on the first tick after the damage.
        mpBlock->mfRegenerationDelay = 0.0f;
        mpBlock->mfRegenerationRate = 30.0f; // one health a tick
        // With a maximum health of 100 the warning threshold lies at 60, so an alien brought down
        // to 50 is still below it after healing for a few ticks.
        mpBlock->mfHealthWarningThresholdRatio = 0.6f;
    }
    // The order matters: aliens first, then the sound layer, then the archetypes their sounds were
    // made from. The base TearDown comes last because it frees the block, which holds bare
    // pointers to those archetypes; its own calls to shut down the players and clear the aliens
    // then find nothing left.
    void TearDown() override
    {
        CPlayerManager::Shutdown(); // the aliens' sounds go before the sound layer
        mZeths.clear();
        SoundManager::Init(0);
        SoundManager::Reset(true);
        // This static state is shared between sound archetypes and would otherwise carry over into
        // the next test.
        CSoundArchetype::sShared = {};
        mpRecharge.reset();
        mpWarning.reset();
        ZethLifecycleTest::TearDown();
    }
    // Counts only entries from the given index on, and only those made from the recharge
    // archetype, so older sounds and other effects do not disturb the result. The caller takes the
    // index before the ticks it wants to watch.
    unsigned int RechargeSounds(unsigned int from) const
    {
        unsigned int count = 0;
        for (unsigned int i = from; i < SoundManager::GetFireAndForgetCount(); ++i)
            if (SoundManager::GetFireAndForget(i)->GetArchetype() == mpRecharge.get())
                ++count;
        return count;
    }
    // Started and wanted, audible or not. The engine ends a stopped voice at
    // its next update, so the tests settle the sounds first and read at once.
    static bool Sounding(const CSound* sound)
    {
        // Muted counts as sounding, because a voice may be started and wanted without being heard
        // in a test run.
        const Qorv::Sound::EEventStatus status = sound->GetEventStatus();
        return status == Qorv::Sound::kEventReady || status == Qorv::Sound::kEventPlaying ||
               status == Qorv::Sound::kEventMuted;
    }
    // A step of zero seconds lets the sound layer process pending starts and stops without moving
    // its time on.
    static void SettleSounds() { SoundManager::Update(0.0f); }

    DiscScratch mDisc;
    std::unique_ptr<CSoundSingleArchetype> mpRecharge;
    std::unique_ptr<CSoundSingleArchetype> mpWarning;
};

// Each pass sets the shield level first and then makes a new alien, so the expected maximum can
// only come from what initialisation reads. The alien is destroyed at the end of the pass, which
// also shows that its upgrade callbacks go with it.
TEST_F(ZethLifecycleTest, InitialisationReadsTheBlockTheShieldLevelAndPutsTheZapperInHand)
{
    mpBlock->mfMaxHealthBase = 100.0f;
    mpBlock->mfMaxHealthLevel1 = 150.0f;
    mpBlock->mfMaxHealthLevel2 = 220.0f;
    mpBlock->mfHealthWarningThresholdRatio = 0.25f;
    mpBlock->mfHealthHiddenThresholdRatio = 0.1f;
    mpBlock->mfRegenerationDelay = 3.0f;
    mpBlock->mfRegenerationRate = 5.0f;
    mpBlock->mfKnockdownInvulnerableTime = 1.5f;
    // Neither a NaN nor the negative value below may reach the timers as it is; both must end up
    // as a duration of zero.
    mpBlock->mfKnockdownDebounceTime = std::numeric_limits<float>::quiet_NaN(); // becomes 0 ms
    mpBlock->mfMinNotificationInterval = -2.0f;                                 // becomes 0 ms
    mpBlock->mfIdleAnimationDelay = 4.0f;
    mpBlock->mfVisibilityRangeMultiplier = 0.7f;
    const char* const names[] = {"zapper",    "disintegrator", "deepprobe",    "ionmine",
                                 "shrinkray", "zombiegun",     "balllightning"};
    const char* const classes[] = {"CWeaponZapper",    "CWeaponDisintegrator", "CWeaponDeepProbe",    "CWeaponIonMine",
                                   "CWeaponShrinkRay", "CWeaponZombieGun",     "CWeaponBallLightning"};
    const float maxima[] = {100.0f, 150.0f, 220.0f};
    for (unsigned int level = 0; level < 3; ++level)
    {
        SCOPED_TRACE(testing::Message() << "shield level " << level);
        // The last argument makes the change silent, so no callback is involved and the level is
        // simply there when the alien looks it up.
        CInventoryManager::Instance()->SetUpgradeLevel(CInventoryManager::kUpgradeableZethShield, 0, level, false);
        ReachableZeth& zeth = MakeZeth();
        EXPECT_EQ(maxima[level], zeth.GetMaxHealth());
        EXPECT_EQ(maxima[level], zeth.GetHealth());
        // The thresholds are ratios of the maximum for this level, not of the base value: at level
        // 1 the warning lies at 0.25 * 150 = 37.5 and the hiding level at 0.1 * 150 = 15.
        EXPECT_FLOAT_EQ(0.25f * maxima[level], zeth.GetLowHealthLevel());
        EXPECT_FLOAT_EQ(0.1f * maxima[level], zeth.GetHealthHideLevel());
        EXPECT_EQ(3.0f, zeth.GetRegenDelay());
        EXPECT_EQ(5.0f, zeth.GetRegenRate());
        EXPECT_EQ(0.7f, zeth.GetVisibilityRangeMultiplier());
        EXPECT_EQ(1500u, zeth.GetKnockdownInvulnerableTimer().GetDuration());
        EXPECT_EQ(0u, zeth.GetKnockdownDebounceTimer().GetDuration());
        EXPECT_EQ(0u, zeth.GetUpgradeNotificationTimer().GetDuration());
        // This second and the half second of the action lockout below do not come from a block
        // field set in this test.
        EXPECT_EQ(1000u, zeth.GetFaceTargetTimer().GetDuration());
        EXPECT_FALSE(zeth.GetFaceTargetTimer().IsRunning()) << "set, not started";
        EXPECT_EQ(4000u, zeth.GetIdleTimer().GetDuration());
        EXPECT_TRUE(zeth.GetIdleTimer().IsRunning()) << "started by the initialisation";
        EXPECT_EQ(500u, zeth.GetActionLockoutTimer().GetDuration());
        EXPECT_FALSE(zeth.GetActionLockoutTimer().IsRunning()) << "a fresh timer is long expired";

        EXPECT_EQ(CGameOidZeth::kWeaponZapper, zeth.GetCurrentWeaponIndex());
        EXPECT_EQ(zeth.GetWeapon(CGameOidZeth::kWeaponZapper), zeth.GetCurrentWeapon());
        // The two name tables follow the order of the weapon enumeration, so index i selects the
        // type, its class name and its lookup name together.
        for (int i = 0; i < 7; ++i)
        {
            const auto type = static_cast<CGameOidZeth::EWeaponType>(i);
            CWeapon* weapon = zeth.GetWeapon(type);
            ASSERT_NE(nullptr, weapon) << i;
            EXPECT_STREQ(classes[i], weapon->GetClassID()->GetName());
            EXPECT_EQ(static_cast<CGameOid*>(&zeth), weapon->GetOwner());
            EXPECT_EQ(weapon, zeth.GetWeaponByName(names[i]));
        }
        // The lookup needs the exact name: different case, an unknown name and an empty one find
        // nothing, and a null name is answered with null as well.
        for (const char* other : {"standard", "ZAPPER", ""})
            EXPECT_EQ(nullptr, zeth.GetWeaponByName(other)) << other;
        EXPECT_EQ(nullptr, zeth.GetWeaponByName(nullptr));
        EXPECT_NE(nullptr, zeth.GetTargeting());
        EXPECT_NE(nullptr, zeth.GetPKTargeting());
        EXPECT_NE(nullptr, zeth.GetBrainBattle());
        EXPECT_EQ(CGameOidZeth::kPKAbilityNone, zeth.GetPKAbility());
        // Initialisation registers callbacks for the upgradeables 6 to 11, six in all.
        for (unsigned int u = 6; u <= 11; ++u)
            EXPECT_TRUE(CInventoryManager::Instance()->HasUpgradeCallback(u)) << u;
        mZeths.clear();
        for (unsigned int u = 6; u <= 11; ++u)
            EXPECT_FALSE(CInventoryManager::Instance()->HasUpgradeCallback(u)) << "unregistered: " << u;
    }
}

TEST_F(ZethLifecycleTest, AShieldUpgradeRaisesAndRefillsHealthFromTheInventorysLevel)
{
    mpBlock->mfMaxHealthBase = 100.0f;
    mpBlock->mfMaxHealthLevel1 = 150.0f;
    mpBlock->mfHealthWarningThresholdRatio = 0.5f;
    ReachableZeth& zeth = MakeZeth();
    // Leaves 100 - 60 = 40 health, well away from both maxima, so a refill is easy to tell from no
    // change.
    zeth.ModifyHealth(-60.0f, kInflictorNone);
    CInventoryManager* inventory = CInventoryManager::Instance();
    inventory->SetUpgradeLevel(CInventoryManager::kUpgradeableZethShield, 0, 1, false);
    EXPECT_EQ(40.0f, zeth.GetHealth()) << "a silent upgrade tells nobody";
    // Goes back to level 0 just as silently, so that the next call is a real rise from 0 to 1 and
    // tells the alien about it.
    inventory->SetUpgradeLevel(CInventoryManager::kUpgradeableZethShield, 0, 0, false);
    inventory->SetUpgradeLevel(CInventoryManager::kUpgradeableZethShield, 0, 1);
    EXPECT_EQ(150.0f, zeth.GetMaxHealth());
    EXPECT_EQ(150.0f, zeth.GetHealth()) << "the upgrade heals fully";
    EXPECT_EQ(75.0f, zeth.GetLowHealthLevel());
    // Down to 140 of 150. A wrong refill in the next two checks would show as 150.
    zeth.ModifyHealth(-10.0f, kInflictorNone);
    inventory->SetUpgradeLevel(CInventoryManager::kUpgradeablePKCarry, 0, 1);
    EXPECT_EQ(140.0f, zeth.GetHealth()) << "other upgrades leave health alone";
    inventory->SetUpgradeLevel(CInventoryManager::kUpgradeableZethShield, 0, 1);
    EXPECT_EQ(140.0f, zeth.GetHealth()) << "the same level is no upgrade";

    // A new game's counts keep the alien's callbacks.
    inventory->Reset();
    EXPECT_EQ(0u, inventory->GetUpgradeLevel(CInventoryManager::kUpgradeableZethShield, 0));
    // Health was still 140, so reaching 150 shows that the callback registered before the reset
    // was called.
    inventory->SetUpgradeLevel(CInventoryManager::kUpgradeableZethShield, 0, 1);
    EXPECT_EQ(150.0f, zeth.GetHealth());
    // Sets count from zero, so the number of sets is itself the first index outside the table.
    // Writing there must change nothing, and reading there must give 0.
    inventory->SetUpgradeLevel(CInventoryManager::kUpgradeableZethShield, CInventoryManager::kUpgradeSets, 2);
    EXPECT_EQ(0u,
              inventory->GetUpgradeLevel(CInventoryManager::kUpgradeableZethShield, CInventoryManager::kUpgradeSets))
        << "a set outside the table is dropped";
}

TEST_F(ZethLifecycleTest, AnOlderAlienGoingDoesNotTakeAwayTheUpgradeCallbacksOfTheNewerOne)
{
    mpBlock->mfMaxHealthLevel1 = 150.0f;
    ReachableZeth& first = MakeZeth();
    ReachableZeth& second = MakeZeth();
    CInventoryManager* inventory = CInventoryManager::Instance();
    // The second initialisation replaced the first alien's entries. The older one may therefore
    // remove a callback on its way out only if it is still the registered user.
    EXPECT_EQ(static_cast<void*>(&second), inventory->GetUpgradeCallbackUser(6)) << "one callback per upgradeable";
    // Only the object goes; an empty pointer stays in the vector. The reference to the first alien
    // must not be used after this.
    mZeths.front().reset(); // the first alien goes
    (void)first;
    for (unsigned int u = 6; u <= 11; ++u)
        EXPECT_EQ(static_cast<void*>(&second), inventory->GetUpgradeCallbackUser(u)) << u;
    // Goes through the inventory once more, to show that the entry not only names the second alien
    // but still works.
    inventory->SetUpgradeLevel(CInventoryManager::kUpgradeableZethShield, 0, 1);
    EXPECT_EQ(150.0f, second.GetMaxHealth());
}

TEST_F(ZethSoundTest, TwoPlayersStartApartAndTheRechargeSoundPlaysOnceWhenHealthIsFullAgain)
{
    StartPlayers(2);
    CGameOidZeth* first = Player(0)->GetZeth();
    CGameOidZeth* second = Player(1)->GetZeth();
    ASSERT_TRUE(first && second);
    Vector3 at;
    first->GetProvidedPos(at);
    // The players' starting places are ten units apart along x, at 10 and at 20.
    QorvTest::ExpectNearVector(Vector3(10.0f, 0.0f, 0.0f), at, 1e-4f);
    second->GetProvidedPos(at);
    QorvTest::ExpectNearVector(Vector3(20.0f, 0.0f, 0.0f), at, 1e-4f);

    // At one health a tick the missing 2.5 shrinks to 1.5, then 0.5, and the third tick fills it
    // up. The remaining seven ticks run at full health and must not play the sound again.
    second->ModifyHealth(-2.5f, kInflictorNone);
    // Taken after the damage but before the ticks, so only sounds started by the ticks are
    // counted.
    const unsigned int before = SoundManager::GetFireAndForgetCount();
    for (int i = 0; i < 10; ++i)
    {
        Tick(*first);
        Tick(*second);
    }
    EXPECT_EQ(second->GetMaxHealth(), second->GetHealth());
    EXPECT_EQ(1u, RechargeSounds(before)) << "once, on the tick that filled it; none for the full alien";
}

TEST_F(ZethSoundTest, TheDeadSkipTheMiddleOfTheTickTheInactiveAreHiddenAndSuspensionStopsHealing)
{
    UseFigure();
    // The first three flags say what is done to the alien before the tick, the rest what one tick
    // must leave behind.
    struct SCase
    {
        const char* what;
        bool dead, inactive, suspended;
        bool heals, aimFollowsYaw, shown;
        int warning; // 1 sounding, 0 silent, -1 not asked (an inactive alien is normally not ticked)
        bool throwLockReleased;
    };
    // The rows show what the tick tests for: only death stops the aim from following the body,
    // both death and suspension stop the healing, and only inactivity hides the figure.
    const SCase cases[] = {
        {"driven", false, false, false, true, true, true, 1, true},
        {"dead", true, false, false, false, false, true, 0, true},
        {"inactive", false, true, false, true, true, false, -1, false}, // no player to release
        {"gameplay suspended", false, false, true, false, true, true, 0, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        StartPlayers(1);
        CLocalPlayer* player = Player(0);
        CGameOidZeth* zeth = player->GetZeth();
        ASSERT_NE(nullptr, zeth);
        // Leaves 50 health, below the warning threshold of 60. The tick below heals one, so at 51
        // the warning is still due when the case itself begins.
        zeth->ModifyHealth(-50.0f, kInflictorNone);
        SettleSounds();
        Tick(*zeth); // the warning starts below 60 health
        ASSERT_TRUE(Sounding(zeth->GetLowHealthSound()));
        // Kept from before the turn. The dead are expected to hold this aim, the others to take up
        // the new heading.
        const Vector3 startAim = zeth->GetAimVector();
        Qorv::Quat turned;
        Qorv::muBuildQuatFromYaw(turned, 1.0f);
        Vector3 pos;
        zeth->GetProvidedPos(pos);
        // Teleports to the place where the alien already stands, so only its heading changes, to a
        // yaw of 1.
        zeth->ControlTeleport(pos, turned, Vector3(0.0f, 0.0f, 0.0f));
        if (c.dead)
        {
            zeth->Die(kInflictorNone);
            // Stopped by hand, so that the later check shows whether the dead alien's tick starts
            // the warning again.
            zeth->GetLowHealthSound()->Stop();
        }
        if (c.inactive)
            player->SetAvatarMode(CPlayer::kAvatarModeNone);
        if (c.suspended)
            zeth->SetGameplaySuspended(true);
        // Set only after the alien may have been deactivated, because deactivation clears the lock
        // itself. What is left after the tick is then the tick's own doing.
        player->SetThrowLock(true);
        const float health = zeth->GetHealth();
        int stops = 0;
        // The sound gets a new agent with a pointer to this round's counter. The players are shut
        // down at the end of the loop body, while the counter still exists.
        zeth->GetLowHealthSound()->SetCompletionAgent(new ZethStopCounter(&stops));
        SettleSounds();

        Tick(*zeth);
        EXPECT_EQ(c.heals, zeth->GetHealth() > health);
        Vector3 heading;
        Qorv::muGetHeadingVecFromYaw(heading, 1.0f);
        QorvTest::ExpectNearVector(c.aimFollowsYaw ? heading : startAim, zeth->GetAimVector(), 1e-5f);
        ASSERT_NE(nullptr, zeth->GetVisual());
        EXPECT_EQ(c.shown, zeth->GetVisual()->IsEnabled());
        if (c.warning == 1)
        {
            EXPECT_TRUE(Sounding(zeth->GetLowHealthSound()));
            EXPECT_EQ(0, stops);
        }
        if (c.warning == 0)
        {
            // Either sign is enough: the agent has been called, or the sound no longer counts as
            // started. The voice itself may end only at the engine's next update.
            EXPECT_TRUE(stops > 0 || !Sounding(zeth->GetLowHealthSound())) << stops;
        }
        EXPECT_EQ(c.throwLockReleased, !player->GetThrowLock()) << "the lock follows its button even for the dead";
        CPlayerManager::Shutdown();
    }
}

TEST_F(ZethLifecycleTest, ActivationRefillsAndSelectsAndTheSaucerExitAndTheWaterChangeItsEnd)
{
    // The first two flags choose how the alien comes back, the last three what state the
    // activation must end in.
    struct SCase
    {
        const char* what;
        bool saucerExit, inWater;
        bool dead, pkDisabled, idle;
    };
    const SCase cases[] = {
        {"on land", false, false, false, false, true},
        {"dropping out of the saucer", true, false, false, true, false},
        {"in the water", false, true, true, false, false},
    };
    UseFigure();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        StartPlayers(1);
        CLocalPlayer* player = Player(0);
        CGameOidZeth* zeth = player->GetZeth();
        ASSERT_TRUE(zeth && zeth->IsActive());
        EXPECT_EQ(CZethWeaponSelector::GetInstance(0), zeth->GetWeaponSelector());

        // Leaving: the weapon put away, the body out, the throw lock and facing cleared.
        player->SetThrowLock(true);
        // Set by hand along with the throw lock, so that it shows whether deactivation really
        // clears them.
        zeth->FlagsB().mbFacingCamera = true;
        Qorv::CallTrace::Enable(true);
        player->SetAvatarMode(CPlayer::kAvatarModeNone);
        // The trace covers just this one change of avatar mode and is copied before tracing is
        // switched off.
        const std::vector<std::string> left = QorvTest::TraceSteps();
        Qorv::CallTrace::Enable(false);
        EXPECT_FALSE(zeth->IsActive());
        EXPECT_FALSE(zeth->GetCurrentWeapon()->IsSelected());
        EXPECT_FALSE(zeth->IsPhysicsBodyInWorld());
        EXPECT_FALSE(player->GetThrowLock());
        EXPECT_FALSE(zeth->GetFlagsB().mbFacingCamera);
        const auto deactivated = std::find(left.begin(), left.end(), "CGameOidZeth::_onDeactivate(0)");
        ASSERT_NE(left.end(), deactivated);
        // The search starts at the deactivation, not at the beginning of the trace, so an earlier
        // leaving of the mode would not count.
        EXPECT_NE(left.end(), std::find(deactivated, left.end(), "CGameOidZeth::ClearPKMode(1)"));

        // Coming back.
        zeth->FlagsA().mbSaucerExit = c.saucerExit;
        // The water manager is given the address of this variable, so it must stay alive until the
        // manager is shut down further below.
        float sea = 5.0f;
        if (c.inWater)
        {
            CWaterHeightManager::Init();
            CWaterHeightManager::Instance()->SetSeaLevelSource(&sea);
        }
        // Ten seconds are well beyond the idle delay of four, so an idle timer found running after
        // the activation must have been started again by it.
        CGameTimer::Advance(10.0f); // the idle timer has run out meanwhile
        player->SetAvatarMode(CPlayer::kAvatarModeZeth);
        ASSERT_TRUE(zeth->IsActive());
        EXPECT_EQ(!c.dead, zeth->GetCurrentWeapon()->IsSelected()) << "the drowned put the weapon away";
        EXPECT_EQ(1.0f, zeth->GetJetpackFuel());
        EXPECT_TRUE(zeth->IsPhysicsBodyInWorld());
        EXPECT_TRUE(zeth->GetIdleTimer().IsRunning());
        EXPECT_EQ(c.dead, zeth->IsAvatarDead());
        EXPECT_EQ(c.inWater, zeth->GetFlagsA().mbDiedInWater);
        EXPECT_EQ(c.pkDisabled, zeth->GetFlagsB().mbPKDisabled);
        if (c.idle)
        {
            EXPECT_STREQ("idle", zeth->GetAnimOb()->GetCurAnimRefName());
        }
        if (c.inWater)
        {
            // Reset on land, the next activation switches the camera as usual again.
            CWaterHeightManager::Shutdown();
            // Called only once the water is gone. The change of avatar mode that follows then
            // repeats an activation on land and must end like the first case, with the idle
            // animation.
            zeth->ResetAvatar();
            EXPECT_FALSE(zeth->IsAvatarDead());
            EXPECT_FALSE(zeth->GetFlagsA().mbDiedInWater);
            player->SetAvatarMode(CPlayer::kAvatarModeNone);
            player->SetAvatarMode(CPlayer::kAvatarModeZeth);
            EXPECT_FALSE(zeth->GetFlagsA().mbDiedInWater);
            EXPECT_STREQ("idle", zeth->GetAnimOb()->GetCurAnimRefName());
        }
        CPlayerManager::Shutdown();
    }
}

TEST_F(ZethLifecycleTest, ChangingTheWeaponInHandIsRefusedOnlyByAWeaponThatWillNotBePutAway)
{
    ZethIdPlayer driver(0);
    ReachableZeth& zeth = MakeZeth();
    StubbornWeapon stubborn;
    StubbornWeapon other;
    zeth.UseWeapon(CGameOidZeth::kWeaponIonMine, &stubborn);
    zeth.UseWeapon(CGameOidZeth::kWeaponZombieGun, &other);

    // Inactive: only the choice is recorded.
    EXPECT_TRUE(zeth._changeWeapon(CGameOidZeth::kWeaponIonMine));
    EXPECT_EQ(&stubborn, zeth.GetCurrentWeapon());
    EXPECT_FALSE(stubborn.IsSelected()) << "nothing is switched to while inactive";
    EXPECT_FALSE(zeth.GetWeapon(CGameOidZeth::kWeaponZapper)->IsSelected());

    zeth.Activate(&driver);
    ASSERT_TRUE(zeth.IsActive());
    EXPECT_TRUE(stubborn.IsSelected()) << "the activation switches to the recorded weapon";

    struct SCase
    {
        const char* what;
        bool refuse;
        CGameOidZeth::EWeaponType to;
        bool result;
        CGameOidZeth::EWeaponType held;
    };
    // The cases build on each other, each starting with the weapon the one before left in hand.
    // Asking for the weapon already held succeeds even when it refuses, since nothing has to be
    // put away; a refused change keeps the old weapon.
    const SCase cases[] = {
        {"the same weapon", true, CGameOidZeth::kWeaponIonMine, true, CGameOidZeth::kWeaponIonMine},
        {"refused", true, CGameOidZeth::kWeaponZombieGun, false, CGameOidZeth::kWeaponIonMine},
        {"allowed", false, CGameOidZeth::kWeaponZombieGun, true, CGameOidZeth::kWeaponZombieGun},
        {"put away", false, CGameOidZeth::kWeaponNone, true, CGameOidZeth::kWeaponNone},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both get the same answer, so it does not matter which of them is in hand.
        stubborn.mbRefuse = c.refuse;
        other.mbRefuse = c.refuse;
        const int switchesBefore = stubborn.miSwitchesFrom + other.miSwitchesFrom;
        EXPECT_EQ(c.result, zeth._changeWeapon(c.to));
        EXPECT_EQ(c.held, zeth.GetCurrentWeaponIndex());
        // Index and pointer must agree after each change, also after a refused one and when no
        // weapon is held.
        EXPECT_EQ(zeth.GetWeapon(c.held), zeth.GetCurrentWeapon());
        if (zeth.GetCurrentWeapon())
        {
            EXPECT_TRUE(zeth.GetCurrentWeapon()->IsSelected());
        }
        if (c.to == CGameOidZeth::kWeaponIonMine)
        {
            EXPECT_EQ(switchesBefore, stubborn.miSwitchesFrom + other.miSwitchesFrom) << "no switch at all";
        }
    }
    EXPECT_FALSE(stubborn.IsSelected());
    EXPECT_FALSE(other.IsSelected());
    zeth.Deactivate();
    // The stand-ins go before the alien: it must not switch them again.
    zeth.UseWeapon(CGameOidZeth::kWeaponIonMine, nullptr);
    zeth.UseWeapon(CGameOidZeth::kWeaponZombieGun, nullptr);
}

TEST_F(ZethLifecycleTest, ACostumeChangesOnTheTickEvenWhenDeadButWaitsForTheEndOfABodySnatch)
{
    UseFigure();
    // A local that is gone before TearDown destroys the alien, so the test ends by deactivating
    // it.
    ZethIdPlayer driver(0);
    ReachableZeth* zeth = &MakeZeth();
    zeth->Activate(&driver);
    CVisual* own = zeth->GetVisual();
    ASSERT_NE(nullptr, own);
    EXPECT_EQ(0, zeth->GetCostume());

    // Snatched: another figure is the animated object; the costume waits.
    std::unique_ptr<CVisual, void (*)(CVisual*)> body(mpFigure->MakeVisual(), CVisual::DestroyObject);
    // The cast is valid only after the runtime type query has found an animated object in the
    // visual; the check below catches a null answer.
    auto* bodyFigure = static_cast<CAnimObject*>(body->GetAs(&CAnimObject::s_ClassInfo));
    ASSERT_NE(nullptr, bodyFigure);
    zeth->WearBody(bodyFigure);
    CInventoryManager::Instance()->SetUnlockSelection(CInventoryManager::kUnlockableCostume2, true);
    // Two ticks, so that a change put off by just one tick would show up as well.
    Tick(*zeth, 2);
    EXPECT_EQ(0, zeth->GetCostume());
    EXPECT_EQ(own, zeth->GetVisual());

    // Back in its own body, and dead: the last selected costume wins at once.
    zeth->WearBody(static_cast<CAnimObject*>(own->GetAs(&CAnimObject::s_ClassInfo)));
    own->SetAlpha(77); // tells the old figure from a new one, which may reuse its memory
    // Costume 2 is still waiting from before. The next tick must go straight to 4, the later
    // choice.
    CInventoryManager::Instance()->SetUnlockSelection(CInventoryManager::kUnlockableCostume4, true);
    zeth->Die(kInflictorNone);
    Tick(*zeth);
    EXPECT_EQ(4, zeth->GetCostume());
    ASSERT_NE(nullptr, zeth->GetVisual());
    EXPECT_EQ(255, zeth->GetVisual()->GetAlpha()) << "a new figure";
    // The visual and the animated object have to be replaced together, otherwise the alien would
    // go on animating the figure it has given up.
    EXPECT_EQ(static_cast<CVisual*>(zeth->GetAnimOb()), zeth->GetVisual());
    EXPECT_STREQ("idle", zeth->GetAnimOb()->GetCurAnimRefName()) << "the animation carries over";
    zeth->Deactivate();
}

TEST_F(ZethLifecycleTest, TranslateMovesOnlyTheHeightAndNeverBelowZero)
{
    struct SCase
    {
        Vector3 offset;
        float height;
    };
    // Starting from height 1, the offsets give 1 + 2 = 3 and 1 - 0.5 = 0.5, while 1 - 5 = -4 is
    // held at 0. The last row shows that x and z offsets are ignored.
    const SCase cases[] = {
        {Vector3(0.0f, 2.0f, 0.0f), 3.0f},
        {Vector3(0.0f, -0.5f, 0.0f), 0.5f},
        {Vector3(0.0f, -5.0f, 0.0f), 0.0f},
        {Vector3(7.0f, 0.0f, -3.0f), 1.0f},
    };
    ReachableZeth& zeth = MakeZeth();
    for (const SCase& c : cases)
    {
        // Back to the same place before each case, so that the offsets do not add up.
        zeth.ControlTeleport(Vector3(4.0f, 1.0f, 6.0f), Vector3(0.0f, 0.0f, 0.0f));
        zeth.Translate(c.offset);
        Vector3 at;
        zeth.GetProvidedPos(at);
        QorvTest::ExpectNearVector(Vector3(4.0f, c.height, 6.0f), at, 1e-6f);
    }
}

TEST_F(ZethLifecycleTest, ModesStatesAndSwitchesFollowTheFlags)
{
    ReachableZeth& zeth = MakeZeth();
    struct SModeCase
    {
        bool pk;
        int ability;
        int mode;
        const char* tag;
    };
    // The ability counts only while the psychokinesis flag is set: the first row has the carry
    // ability but the flag off and must give mode 0. With the flag on and no ability the mode is
    // 1.
    const SModeCase modes[] = {
        {false, CGameOidZeth::kPKAbilityCarry, 0, "HUD_MODE_INVALID_NAME"},
        {true, CGameOidZeth::kPKAbilityNone, 1, "HUD_MODE_PK"},
        {true, CGameOidZeth::kPKAbilityTarget, 2, "HUD_MODE_PKTARGET"},
        {true, CGameOidZeth::kPKAbilityCarry, 3, "HUD_MODE_PKCARRY"},
        {true, CGameOidZeth::kPKAbilityHypnotize, 4, "HUD_MODE_PKHYPNO"},
        {true, CGameOidZeth::kPKAbilityExtract, 5, "HUD_MODE_PKEXTRACT"},
        {true, CGameOidZeth::kPKAbilityTransmogrify, 6, "HUD_MODE_PKTRANSMOGRIFY"},
        {true, CGameOidZeth::kPKAbilityBodySnatch, 7, "HUD_MODE_PKBODYSNATCH"},
    };
    for (const SModeCase& c : modes)
    {
        zeth.FlagsB().mbPKMode = c.pk;
        zeth.SetPKAbilityForTest(c.ability);
        EXPECT_EQ(c.mode, zeth.GetZethMode()) << c.tag;
        EXPECT_STREQ(c.tag, zeth.GetZethModeTagName());
    }
    zeth.FlagsB().mbPKMode = false;

    EXPECT_EQ(CGameOidZeth::kPhysicalNormal, zeth.GetPhysicalState());
    zeth.FlagsB().mbKnockedDown = true;
    EXPECT_EQ(CGameOidZeth::kPhysicalKnockedDown, zeth.GetPhysicalState());
    // Takes the full maximum, so no health is left, while the knockdown flag set above stays on.
    // Both states apply now and death must be the one reported.
    zeth.ModifyHealth(-zeth.GetMaxHealth(), kInflictorNone);
    EXPECT_EQ(CGameOidZeth::kPhysicalDead, zeth.GetPhysicalState()) << "death before the knockdown";

    // The alien stays dead from here on; the jetpack and psychokinesis switches have to work
    // regardless.
    zeth.FlagsB().mbJetpackThrusting = true;
    zeth.EnableJetpack(false);
    EXPECT_TRUE(zeth.GetFlagsB().mbJetpackDisabled);
    EXPECT_FALSE(zeth.GetFlagsB().mbJetpackThrusting) << "switching the jetpack off stops its thrust";
    zeth.EnableJetpack(true);
    EXPECT_FALSE(zeth.GetFlagsB().mbJetpackDisabled);

    zeth.FlagsB().mbPKMode = true;
    zeth.EnablePK(false);
    EXPECT_TRUE(zeth.GetFlagsB().mbPKDisabled);
    EXPECT_FALSE(zeth.GetFlagsB().mbPKMode) << "switching psychokinesis off leaves its mode";
    zeth.EnablePK(true);
    EXPECT_FALSE(zeth.GetFlagsB().mbPKDisabled);
}

TEST_F(ZethLifecycleTest, WeaponsCannotBeSwitchedOnOrOffUnderAnEMP)
{
    ZethIdPlayer driver(0);
    ReachableZeth& zeth = MakeZeth();
    zeth.Activate(&driver);
    zeth.EnableWeapons(false);
    EXPECT_TRUE(zeth.GetFlagsB().mbWeaponsDisabled);
    // No tick runs in this test, so the effect cannot wear off by itself; setting it to 0 below is
    // what ends it.
    zeth.SetEMPEffect(2.0f);
    zeth.EnableWeapons(true);
    EXPECT_TRUE(zeth.GetFlagsB().mbWeaponsDisabled) << "ignored while the EMP lasts";
    zeth.SetEMPEffect(0.0f);
    zeth.EnableWeapons(true);
    EXPECT_FALSE(zeth.GetFlagsB().mbWeaponsDisabled);
    zeth.Deactivate();
}

TEST(ZethGameClockTimer, ANewTimerIsExpiredARunningOneLastsItsDurationAcrossTheClocksWrap)
{
    // This test has no fixture to clean up after it, so it saves the global clock and restores it
    // at the end.
    const uint32_t saved = CGameTimer::suGameTimerLowerOrderMilliseconds;
    struct SSpan
    {
        float seconds;
        uint32_t ms;
    };
    // The odd values are limited instead of converted as they are: a negative number or a NaN
    // gives 0, and a value far too large gives the longest duration allowed.
    const SSpan spans[] = {
        {1.5f, 1500u},
        {-2.0f, 0u},
        {std::numeric_limits<float>::quiet_NaN(), 0u},
        {1e12f, CGameClockTimer::kMaxDuration}, // a fresh timer must still count as expired
    };
    // The second start lies 256 ms before the 32-bit clock wraps. Adding 1499 there gives 1243, a
    // smaller number than the start, so comparing plain end times would go wrong.
    for (uint32_t now : {1000u, 0xFFFFFF00u})
        for (const SSpan& span : spans)
        {
            SCOPED_TRACE(testing::Message() << now << " ms, " << span.seconds << " s");
            // Set before the timer is constructed, because a new timer has to count as expired at
            // either clock value.
            CGameTimer::suGameTimerLowerOrderMilliseconds = now;
            CGameClockTimer timer;
            timer.SetDurationSeconds(span.seconds);
            EXPECT_EQ(span.ms, timer.GetDuration());
            EXPECT_FALSE(timer.IsRunning()) << "new";
            timer.Start();
            // A duration of zero is over in the same millisecond it starts.
            EXPECT_EQ(span.ms > 0, timer.IsRunning());
            CGameTimer::suGameTimerLowerOrderMilliseconds = now + 1499u; // wraps from the second start
            EXPECT_EQ(span.ms > 1499u, timer.IsRunning());
            CGameTimer::suGameTimerLowerOrderMilliseconds = now + 1500u;
            // A timer is no longer running once exactly its duration has passed: the 1500 ms one
            // still runs at 1499 and has expired at 1500. Only the longest duration is still
            // running here.
            EXPECT_EQ(span.ms > 1500u, timer.IsRunning());
        }
    CGameTimer::suGameTimerLowerOrderMilliseconds = saved;
}

} // namespace
