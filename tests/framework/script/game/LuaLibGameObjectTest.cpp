// The "game" script functions on objects, groups, script timers, levels, float
// controls and players.
#include "framework/main/Game.h"
#include "framework/object/CLocator.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/script/CLuaScript.h"
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"
#include "framework/state/GameState.h"
#include "framework/update/CUpdateManager.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/framework/script/ScriptTestSupport.h"
#include "tests/support/LogCapture.h"

#include <lua.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Scripts hand their results back through Lua globals, which the tests read after the chunk has
// run. The fixture gives the tests a fresh Lua state, the "game" functions and an update manager
// of their own, so timers move on when a test calls Tick and at no other time.
class LuaLibGameObjectTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The pointer is saved before the new manager is built, so TearDown can put back whatever
        // was current.
        mpSaved = CUpdateManager::spCurrent;
        mpManager.reset(new CUpdateManager());
        // The Lua state has to exist before the library puts its functions into it. A failed
        // ASSERT here makes gtest skip the test body, but TearDown still runs.
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        ASSERT_EQ(LuaLibGame::Init(), 0);
    }
    void TearDown() override
    {
        // The Lua state goes first, while the objects its handles may refer to and the update
        // manager still exist.
        Lua::Shutdown();
        ObjectModelTest::TearDown();
        mpManager.reset();
        // Restored after the manager is destroyed, so the saved value stands whatever the
        // destructor did to the pointer.
        CUpdateManager::spCurrent = mpSaved;
        ::Game::CancelLevelChangeRequest();
    }
    // Compiles and runs the text. The result is 0 on success and nonzero on a script error, so
    // tests compare it with 0.
    static int Run(const char* text) { return Lua::LoadBuffer(text, int(std::strlen(text))); }
    static std::string Global(const char* name) { return QorvTest::GlobalText(name); }
    // Replaces the Lua state but leaves the object registry and the update manager alone, so
    // anything still remembered afterwards was not kept in Lua. An ASSERT that fails in here
    // leaves this function, not the calling test.
    static void RestartScripts()
    {
        Lua::Shutdown();
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        ASSERT_EQ(LuaLibGame::Init(), 0);
    }
    // Advances the manager by dt seconds, then runs the deferred lists, so changes put off during
    // the update are settled before the test looks.
    void Tick(float dt)
    {
        mpManager->PreCollideUpdate(dt);
        CGameObject::MaintainDefferedLists();
    }

    // Not owned: the manager that was current before SetUp. The one made for the test belongs to
    // mpManager.
    CUpdateManager* mpSaved = nullptr;
    std::unique_ptr<CUpdateManager> mpManager;
};

TEST_F(LuaLibGameObjectTest, AScriptTimerCallsItsFunctionWithItsArgument)
{
    ASSERT_EQ(Run("function expired(a) got = a end "
                  "t = game.new_timer() game.set_timer_script(t, 'expired', 'arg') game.start_timer(t, 0.5)"),
              0);
    Tick(0.25f);
    ASSERT_EQ(Run("since = game.timer_get_time_since_started(t)"), 0);
    // 0.25 is exact in binary, so comparing the printed text is reliable.
    EXPECT_EQ(Global("since"), "0.25");
    // The total is now 0.25 + 0.5 = 0.75 seconds, past the 0.5 the timer was started with.
    Tick(0.5f);
    EXPECT_EQ(Global("got"), "arg");
    // Neither kept nor repeating: the timer is gone, and its handle with it.
    ASSERT_EQ(Run("gone = game.timer_get_time_since_started(t)"), 0);
    // A handle whose timer has gone answers 0 and raises no error.
    EXPECT_EQ(Global("gone"), "0");
}

TEST_F(LuaLibGameObjectTest, GroupFunctions)
{
    // Groups are named objects too, so 'h' can serve as the member. Adding the unknown 'nobody' is
    // ignored, and adding 'h' twice counts once, which gives "1,true". A single removal then
    // brings the count to 0.
    ASSERT_EQ(Run("game.create_group('g') game.create_group('h') "
                  "game.add_object_to_group('g', 'nobody') "
                  "game.add_object_to_group('g', 'h') game.add_object_to_group('g', 'h') "
                  "n1 = game.get_num_in_group('g') .. ',' .. tostring(game.is_object_in_group('g', 'h')) "
                  "game.remove_object_from_group('g', 'h') "
                  "n0 = game.get_num_in_group('g') "
                  "exists = tostring(game.does_object_exist('g')) .. ',' .. tostring(game.does_object_exist(5)) "
                  "missing = game.get_num_in_group('nobody')"),
              0);
    EXPECT_EQ(Global("n1"), "1,true");
    EXPECT_EQ(Global("n0"), "0");
    // A number is accepted by does_object_exist and answers false; it is not an argument error.
    EXPECT_EQ(Global("exists"), "true,false");
    EXPECT_EQ(Global("missing"), "0");
}

TEST_F(LuaLibGameObjectTest, ScriptsHearAGroupEmptyAndWalkItsMembers)
{
    // Registering for an unknown event name must not raise an error, or the whole chunk would
    // fail. The handler receives the group that became empty, and 'before' is taken between the
    // two removals to show that it has not run while 'b' is still a member.
    ASSERT_EQ(Run("function OnEmpty(g) emptied = game.get_object_name(g) end "
                  "visits = '' function Visit(m) visits = visits .. game.get_object_name(m) .. ';' end "
                  "game.create_group('g') game.create_group('a') game.create_group('b') "
                  "game.register_for_object_event('g', 'CObGroup', 'LastObjectRemoved', 'OnEmpty') "
                  "game.register_for_object_event('g', 'CObGroup', 'NoSuchEvent', 'OnEmpty') "
                  "game.add_object_to_group('g', 'a') game.add_object_to_group('g', 'b') "
                  "game.traverse_group('g', 'Visit') "
                  "game.remove_object_from_group('g', 'a') before = tostring(emptied) "
                  "game.remove_object_from_group('g', 'b')"),
              0);
    // Members are visited in the order they were added.
    EXPECT_EQ(Global("visits"), "a;b;");
    EXPECT_EQ(Global("before"), "nil");
    EXPECT_EQ(Global("emptied"), "g");
}

TEST_F(LuaLibGameObjectTest, RegisteredScriptsAreNamedScriptObjects)
{
    // Neither F nor G is defined in the script: registering stores the name without needing the
    // function to exist.
    ASSERT_EQ(Run("first = game.register_script('F') second = game.register_script('G') "
                  "same = tostring(game.does_object_exist(first))"),
              0);
    const std::string first = Global("first");
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(first.rfind("&Script", 0), 0u);
    EXPECT_NE(first, Global("second"));
    EXPECT_EQ(Global("same"), "true");
    auto* script = static_cast<CLuaScript*>(
        CObjectRegistry::spCurrentManager->GetObjectByName(first.c_str())->GetAs(&CLuaScript::s_ClassInfo));
    ASSERT_NE(script, nullptr);
    EXPECT_STREQ(script->GetFunction(), "F");
}

TEST_F(LuaLibGameObjectTest, LevelFunctionsPostRequests)
{
    // The call leaves a request behind and does not change level on the spot, so the test can
    // inspect it. TearDown cancels it, which keeps it from reaching the next test.
    ASSERT_EQ(Run("game.load_level('Next.stream')"), 0);
    EXPECT_TRUE(::Game::IsLevelQueuedForLoad());
    EXPECT_STREQ(GameState::GetCurrentStreamFilename(), "Next.stream");
    ASSERT_EQ(Run("game.reset_level()"), 0);
    // The reset replaces the load that was still waiting as the pending request.
    EXPECT_EQ(::Game::GetLevelChangeRequest(), ::Game::kLevelChangeInstances);
}

// Makes test objects that say when they are destroyed.
class TestArchetype : public CObjectArchetype
{
public:
    // The name is set before the object is added, because scripts look the archetype up by it.
    explicit TestArchetype(const char* name)
    {
        SetName(name);
        CObjectRegistry::spCurrentManager->AddObject(this);
    }
    // The object that was made holds a pointer to this flag, so the archetype must outlive it. The
    // tests purge the managed objects before their local archetype leaves scope for that reason.
    bool mbDestroyed = false;

protected:
    // Returns a new object and keeps no pointer to it; create_object puts it under management,
    // which is what later deletes it.
    CGameObject* _makeObject() override
    {
        auto* object = new QorvTest::TestObject("made");
        object->mpDestroyed = &mbDestroyed;
        return object;
    }
};

TEST_F(LuaLibGameObjectTest, CreatedObjectsAreOwnedUntilTheFlushAndUnknownArchetypesGiveNullHandles)
{
    TestArchetype archetype("Crate");
    // Three cases: a real archetype, a name that belongs to an object of another type, and a name
    // that belongs to nothing. None of them is a script error.
    ASSERT_EQ(Run("made = game.create_object('Crate') "
                  "game.create_group('NotAnArchetype') other = game.create_object('NotAnArchetype') "
                  "none = game.create_object('Nothing')"),
              0);
    CGameObject* made = QorvTest::GlobalObject("made");
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetDebugName(), "made");
    EXPECT_TRUE(made->GetFlags() & CGameObject::kFlagManaged);
    // The script still receives a userdata value, not nil; it is the handle inside that leads to
    // no object.
    EXPECT_EQ(Global("other").substr(0, 8), "userdata");
    EXPECT_EQ(QorvTest::GlobalObject("other"), nullptr);
    EXPECT_EQ(QorvTest::GlobalObject("none"), nullptr);

    CGameObject::PurgeAllManagedObjects();
    EXPECT_TRUE(archetype.mbDestroyed);
    // The handle reads as null once its object is gone, so a script that keeps it does not reach
    // freed memory.
    EXPECT_EQ(QorvTest::GlobalObject("made"), nullptr);
}

// What was made from an archetype keeps pointing at it, so scripts may destroy
// what it made but not the archetype itself while the level runs.
TEST_F(LuaLibGameObjectTest, ScriptsDestroyWhatAnArchetypeMadeButNotTheArchetype)
{
    TestArchetype archetype("Crate");
    // Set up before the script runs, so that the warning is caught.
    QorvTest::LogCapture log;
    ASSERT_EQ(Run("made = game.create_object('Crate') game.destroy_object(made) game.destroy_object('Crate')"), 0);
    // Destruction may be deferred, and no Tick runs here, so an object that is merely marked dead
    // is accepted as well.
    EXPECT_TRUE(QorvTest::GlobalObject("made") == nullptr || QorvTest::GlobalObject("made")->IsDead());
    EXPECT_FALSE(archetype.IsDead());
    const std::vector<std::string> warnings = log.Texts(Qorv::Log::kWarning);
    // Exactly one warning: destroying the made object logged none, and the refused archetype
    // logged one.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("\"Crate\" is a shared definition"), std::string::npos) << warnings[0];
    // Deletes the made object while the archetype and its flag are still in scope.
    CGameObject::PurgeAllManagedObjects();
}

TEST_F(LuaLibGameObjectTest, LocatorNamesCountOnAcrossScriptStatesAndNameRegisteredManagedLocators)
{
    ASSERT_EQ(Run("first = game.new_locator()"), 0);
    const std::string first = Global("first");
    // The number must come from a counter outside the Lua state, or the second name would repeat
    // the first.
    RestartScripts();
    ASSERT_EQ(Run("second = game.new_locator() found = tostring(game.does_object_exist(second))"), 0);
    const std::string second = Global("second");
    // Checked with ASSERT because the number is parsed next, and std::stoul throws when it finds
    // no digits.
    ASSERT_EQ(first.rfind("CLocator", 0), 0u);
    ASSERT_EQ(second.rfind("CLocator", 0), 0u);
    // "CLocator" has 8 characters, so substr(8) leaves the number: "CLocator4" must be followed by
    // "CLocator5".
    EXPECT_EQ(std::stoul(second.substr(8)), std::stoul(first.substr(8)) + 1) << first << " then " << second;
    EXPECT_EQ(Global("found"), "true");

    CNamedObject* locator = CObjectRegistry::spCurrentManager->GetObjectByName(second.c_str());
    ASSERT_NE(locator, nullptr);
    EXPECT_NE(locator->GetAs(&CLocator::s_ClassInfo), nullptr);
    EXPECT_TRUE(locator->GetFlags() & CGameObject::kFlagManaged);
    // A script's locator is managed, so the purge deletes it and its name leaves the registry too.
    CGameObject::PurgeAllManagedObjects();
    EXPECT_EQ(CObjectRegistry::spCurrentManager->GetObjectByName(second.c_str()), nullptr);
}

TEST_F(LuaLibGameObjectTest, FloatControlsAreNeverFoundAndPlayerQueriesAnswerForThisMachine)
{
    // Both an object of another type and an unknown name are ignored by the setter, with or
    // without its third argument, and the getter answers 0.
    ASSERT_EQ(Run("game.create_group('g') game.float_control_change_value('g', 5) "
                  "game.float_control_change_value('nothing', 5, 2) "
                  "value = game.float_control_get_value('g') "
                  "players = game.get_num_players() id = game.get_player_id()"),
              0);
    EXPECT_EQ(Global("value"), "0");
    EXPECT_EQ(Global("players"), "1");
    EXPECT_EQ(Global("id"), "0");
}

TEST_F(LuaLibGameObjectTest, MissingOrWrongArgumentsAreScriptErrors)
{
    // The names used here belong to no object, but the tests above show that unknown names alone
    // raise no error, so the failures come from the arguments. load_level(7) and create_object(5)
    // show that a number is refused as a name, although Lua itself would convert it to a string.
    const char* const calls[] = {
        "game.start_timer('t')",
        "game.set_timer_script('t')",
        "game.pause_timer('t')",
        "game.timer_get_time_since_started()",
        "game.destroy_object()",
        "game.get_object_name()",
        "game.register_for_object_event('o', 'CGameObject', 'Enable')",
        "game.unregister_for_object_event('o', 'CGameObject')",
        "game.register_script()",
        "game.trigger_object('o')",
        "game.trigger_group('g')",
        "game.create_group()",
        "game.add_object_to_group('g')",
        "game.traverse_group('g')",
        "game.get_num_in_group()",
        "game.load_level()",
        "game.load_level(7)",
        "game.create_object()",
        "game.create_object(5)",
        "game.create_visual_object({})",
        "game.float_control_change_value('g')",
        "game.float_control_change_value('g', 'fast')",
        "game.float_control_get_value()",
        "game.float_control_get_value(true)",
    };
    // Each call runs as a chunk of its own, so one error cannot hide the next, and a failure
    // prints the call.
    for (const char* call : calls)
        EXPECT_NE(Run(call), 0) << call;
}

} // namespace
