// The level's shared saucer and mech: made with the players under their level
// names, the enable-saucer switch, the switch permissions with the unlocks
// and the always-allow switches, the one-player minimap refresh, and the two
// script functions.
#include "tests/framework/main/GameTestSupport.h"

#include "framework/camera/ViewManager.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"
#include "game/state/CInventoryManager.h"
#include "game/script/LuaLibQex.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/state/CSharedAvatarManager.h"
#include "tests/framework/script/ScriptTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// A saucer that counts the minimap refreshes asked of it.
class MinimapCountingSaucer : public CGameOidUfo
{
public:
    void RefreshMinimap() override { ++miRefreshes; }
    int miRefreshes = 0;
};

// The game is started once for the whole process, so its state is reset before and after each test
// to keep one from affecting the next.
class SharedAvatarManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        QorvTest::ResetGameState();
        CInventoryManager::Instance()->Reset();
    }
    void TearDown() override
    {
        // Shutting the players down also destroys the shared avatars that were made with them.
        // Clearing the two pointers afterwards drops those a test registered itself.
        CPlayerManager::Shutdown();
        Manager()->SetUfo(nullptr);
        Manager()->SetGorbo(nullptr);
        // These switches are static and outlast both the players and the fixture, so they are set
        // back here for the next test.
        CSharedAvatarManager::SetUfoEnabled(true);
        CSharedAvatarManager::SetAlwaysAllowUfo(false);
        CSharedAvatarManager::SetAlwaysAllowGorbo(false);
        CInventoryManager::Instance()->Reset();
        QorvTest::ResetGameState();
    }
    static CSharedAvatarManager* Manager() { return CSharedAvatarManager::Instance(); }
    static void StartPlayers(int count)
    {
        if (ViewManager::GetMaxViews() == 0)
            ViewManager::Init(2);
        // The mask has one bit for each player: a count of 1 gives 1, a count of 2 gives 3.
        CPlayerManager::Init(count, (1u << count) - 1u);
        ASSERT_EQ(count, CPlayerManager::smiNumLocalPlayers);
    }
    // Looks the object up in the current registry by its level name and gives null when nothing
    // carries that name.
    static CNamedObject* Placed(const char* name) { return CObjectRegistry::spCurrentManager->GetObjectByName(name); }
};

TEST_F(SharedAvatarManagerTest, ThePlayersBringTheSaucerAndTheMechUnderTheirNamesUnlessTheSaucerIsSwitchedOff)
{
    struct Case
    {
        bool saucerEnabled;
        const char* line;
    };
    for (const Case& c :
         {Case{true, "Players: shared avatars UFO and Gorbo"}, Case{false, "Players: shared avatars Gorbo"}})
    {
        SCOPED_TRACE(c.line);
        CSharedAvatarManager::SetUfoEnabled(c.saucerEnabled);
        // Both permissions are taken away before the start, so finding them set afterwards shows
        // that the start granted them.
        Manager()->SetSwitchToUfoAllowed(false);
        Manager()->SetSwitchToGorboAllowed(false);
        // The debug level and the capture must be in place before StartPlayers, since the line is
        // logged while the players are made.
        const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
        QorvTest::LogCapture log;
        StartPlayers(1);

        CGameOidGorbo* mech = Manager()->GetGorbo();
        ASSERT_NE(nullptr, mech);
        EXPECT_EQ(static_cast<CNamedObject*>(mech), Placed("Gorbo"));
        EXPECT_TRUE(mech->IsEnabled());
        EXPECT_FALSE(mech->IsActive()) << "no player drives it yet";
        CGameOidUfo* saucer = Manager()->GetUfo();
        if (c.saucerEnabled)
        {
            ASSERT_NE(nullptr, saucer);
            EXPECT_EQ(static_cast<CNamedObject*>(saucer), Placed("UFO"));
            EXPECT_TRUE(saucer->IsEnabled());
        }
        else
        {
            EXPECT_EQ(nullptr, saucer);
            EXPECT_EQ(nullptr, Placed("UFO"));
        }
        EXPECT_EQ(CSharedAvatarManager::kFlagSwitchToUfoAllowed | CSharedAvatarManager::kFlagSwitchToGorboAllowed,
                  Manager()->GetFlags())
            << "both permissions granted afresh";
        const Strings lines = log.Texts(Qorv::Log::kDebug);
        EXPECT_EQ(1, std::count(lines.begin(), lines.end(), c.line));

        // Whatever the start made must leave both the manager and the registry here. The next
        // round would otherwise find a saucer although it is switched off.
        CPlayerManager::Shutdown();
        EXPECT_EQ(nullptr, Manager()->GetUfo());
        EXPECT_EQ(nullptr, Manager()->GetGorbo());
        EXPECT_EQ(nullptr, Placed("UFO"));
        EXPECT_EQ(nullptr, Placed("Gorbo"));
    }
}

TEST_F(SharedAvatarManagerTest, ARegisteredSaucerStandsInAndAnAvatarDestroyedElsewhereIsGone)
{
    // Belongs to the test and sits on the stack, so the players' shutdown must leave it alone. It
    // is not entered under the level name either, which is why the lookup finds nothing.
    CGameOidUfo registered;
    Manager()->SetUfo(&registered);
    StartPlayers(1);
    EXPECT_EQ(&registered, Manager()->GetUfo()) << "only the missing mech is made";
    EXPECT_EQ(nullptr, Placed("UFO"));
    CPlayerManager::Shutdown();
    EXPECT_EQ(&registered, Manager()->GetUfo()) << "not made here: not destroyed here";
    Manager()->SetUfo(nullptr);

    StartPlayers(1);
    // Destroyed behind the manager's back. The manager's pointer has to become null by itself, or
    // the shutdown below would destroy the mech a second time.
    CGameObject::DestroyObject(Manager()->GetGorbo());
    EXPECT_EQ(nullptr, Manager()->GetGorbo());
    CPlayerManager::Shutdown(); // under ASan a second destruction would show
}

// The rule behind the table is always, or else flag and unlock together. With the flag set and no
// unlock the switch is refused, while always allows it even with neither of the two.
TEST_F(SharedAvatarManagerTest, SwitchingNeedsTheFlagAndTheUnlockUnlessAlwaysAllowed)
{
    struct Case
    {
        bool flag;
        bool unlocked;
        bool always;
        bool allowed;
    };
    const Case cases[] = {
        {true, true, false, true},    {true, false, false, false}, {false, true, false, false},
        {false, false, false, false}, {true, false, true, true},   {false, false, true, true},
    };
    CInventoryManager* inventory = CInventoryManager::Instance();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flag " << c.flag << " unlocked " << c.unlocked << " always " << c.always);
        Manager()->SetSwitchToUfoAllowed(c.flag);
        inventory->SetSaucerUnlocked(c.unlocked);
        CSharedAvatarManager::SetAlwaysAllowUfo(c.always);
        // The mech gets the opposite flag and unlock, so a check that read the wrong avatar's
        // state would give a wrong answer in the rows where flag and unlock agree.
        Manager()->SetSwitchToGorboAllowed(!c.flag); // the other avatar's state must not leak in
        inventory->SetGorboUnlocked(!c.unlocked);
        EXPECT_EQ(c.allowed, Manager()->IsSwitchToUfoAllowed()) << "saucer";

        Manager()->SetSwitchToGorboAllowed(c.flag);
        inventory->SetGorboUnlocked(c.unlocked);
        // The saucer's always switch goes off before the mech is checked, so it cannot be what
        // allows the mech.
        CSharedAvatarManager::SetAlwaysAllowUfo(false);
        CSharedAvatarManager::SetAlwaysAllowGorbo(c.always);
        Manager()->SetSwitchToUfoAllowed(!c.flag);
        inventory->SetSaucerUnlocked(!c.unlocked);
        EXPECT_EQ(c.allowed, Manager()->IsSwitchToGorboAllowed()) << "mech";
        // Switched off again so that the saucer's check in the next round starts without it.
        CSharedAvatarManager::SetAlwaysAllowGorbo(false);
    }
}

TEST_F(SharedAvatarManagerTest, OnlyAOnePlayerGameRefreshesThePlayersCurrentAvatarsMinimap)
{
    MinimapCountingSaucer saucer;
    Manager()->SetUfo(&saucer);
    StartPlayers(1);
    // The refresh goes to the avatar the player is using, so the player has to be in the counting
    // saucer before the setters are called.
    CPlayerManager::GetLocalPlayer(0)->SetAvatarMode(CPlayer::kAvatarModeUfo);
    ASSERT_EQ(static_cast<CGameOidLocalAvatar*>(&saucer), CPlayerManager::GetLocalPlayer(0)->GetLocalAvatar());

    Manager()->SetSwitchToUfoAllowed(false);
    Manager()->SetSwitchToGorboAllowed(false);
    // One refresh for each of the two setters. It also shows that neither the start nor the change
    // of mode asked for one.
    EXPECT_EQ(2, saucer.miRefreshes);
    EXPECT_EQ(0, Manager()->GetFlags());

    // Only the count is changed; the player and the saucer stay as they are. It is put back right
    // after the two setters.
    CPlayerManager::smiNumPlayers = 2; // player 0 of a two-player game
    Manager()->SetSwitchToUfoAllowed(true);
    Manager()->SetSwitchToGorboAllowed(true);
    CPlayerManager::smiNumPlayers = 1;
    EXPECT_EQ(2, saucer.miRefreshes) << "no refresh with two players";
    EXPECT_EQ(CSharedAvatarManager::kFlagSwitchToUfoAllowed | CSharedAvatarManager::kFlagSwitchToGorboAllowed,
              Manager()->GetFlags())
        << "the flags change all the same";
}

// Adds a script state on top of the managers. It is shut down before the base fixture takes them
// away.
class SharedAvatarScriptTest : public SharedAvatarManagerTest
{
protected:
    void SetUp() override
    {
        SharedAvatarManagerTest::SetUp();
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        ASSERT_EQ(LuaLibGame::Init(), 0);
        LuaLibQex::Init();
    }
    void TearDown() override
    {
        Lua::Shutdown();
        SharedAvatarManagerTest::TearDown();
    }
};

TEST_F(SharedAvatarScriptTest, TheScriptsSetEachPermissionAndNeedABool)
{
    constexpr uint8_t kUfo = CSharedAvatarManager::kFlagSwitchToUfoAllowed;
    constexpr uint8_t kGorbo = CSharedAvatarManager::kFlagSwitchToGorboAllowed;
    Manager()->SetSwitchToUfoAllowed(true);
    Manager()->SetSwitchToGorboAllowed(true);
    EXPECT_EQ(0, QorvTest::RunScript("qex.set_switch_to_ufo_allowed(false)"));
    // Only the saucer's bit has gone. The two permissions share one set of flags, and each
    // function must leave the other's bit alone.
    EXPECT_EQ(kGorbo, Manager()->GetFlags());
    EXPECT_EQ(0, QorvTest::RunScript("qex.set_switch_to_biggorbo_allowed(false)"));
    EXPECT_EQ(0, Manager()->GetFlags());
    EXPECT_EQ(0, QorvTest::RunScript("qex.set_switch_to_biggorbo_allowed(true)"));
    EXPECT_EQ(kGorbo, Manager()->GetFlags());
    EXPECT_EQ(0, QorvTest::RunScript("qex.set_switch_to_ufo_allowed(true)"));
    EXPECT_EQ(kUfo | kGorbo, Manager()->GetFlags());

    // A missing argument read as false would clear a flag, whereas 'no' and 0 both count as true
    // in Lua. Both flags are set here, so the latter would change nothing visible, and only the
    // script's error code shows that they were refused.
    for (const char* call : {"qex.set_switch_to_ufo_allowed()", "qex.set_switch_to_biggorbo_allowed()",
                             "qex.set_switch_to_ufo_allowed('no')", "qex.set_switch_to_biggorbo_allowed(0)"})
    {
        EXPECT_NE(0, QorvTest::RunScript(call)) << call;
        EXPECT_EQ(kUfo | kGorbo, Manager()->GetFlags()) << call;
    }
}

} // namespace
