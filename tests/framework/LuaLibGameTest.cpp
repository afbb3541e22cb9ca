/*
 * Runs short Lua chunks against the script library and reads the results back from Lua globals.
 * Each test gets a fresh Lua state and update manager on top of the object model fixture. Scripts
 * create timers, groups and script objects, which later chunks find again by handle or name. Time
 * passes only when a test calls Tick(), and level requests are posted but not carried out.
 */
#include "framework/CLuaScript.h"
#include "framework/CObjectRegistry.h"
#include "framework/CUpdateManager.h"
#include "framework/Game.h"
#include "framework/Lua.h"
#include "framework/LuaLibGame.h"
#include "ObjectTestSupport.h"

#include <lua.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

class LuaLibGameTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // Taken before the new manager is made, so that TearDown() can put it back once that
        // manager is gone.
        mpSaved = CUpdateManager::spCurrent;
        mpManager.reset(new CUpdateManager());
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        ASSERT_EQ(LuaLibGame::Init(), 0);
    }
    void TearDown() override
    {
        // Lua is shut down first and the update manager goes last, after the base fixture has
        // taken down the object model. The level request is cleared because a test may leave one
        // pending, which would otherwise carry over to the next.
        Lua::Shutdown();
        ObjectModelTest::TearDown();
        mpManager.reset();
        CUpdateManager::spCurrent = mpSaved;
        Game::seLevelChangeRequest = Game::kLevelChangeNone;
    }
    static int Run(const char* text) { return Lua::LoadBuffer(text, int(std::strlen(text))); }
    // Passes the global through Lua's own tostring, since lua_tostring gives null for nil and
    // booleans, and a std::string cannot be built from null. lua_insert moves the function below
    // its argument, as lua_call expects. The text is copied before the pop, after which Lua may
    // free it.
    static std::string Global(const char* name)
    {
        lua_State* state = Lua::GetLuaState();
        lua_getglobal(state, name);
        lua_getglobal(state, "tostring");
        lua_insert(state, -2);
        lua_call(state, 1, 1);
        std::string value = lua_tostring(state, -1);
        lua_pop(state, 1);
        return value;
    }
    // Advances the manager by dt seconds, then works off the deferred object lists as the end of a
    // tick would.
    void Tick(float dt)
    {
        mpManager->PreCollideUpdate(dt);
        CGameObject::MaintainDefferedLists();
    }

    CUpdateManager* mpSaved = nullptr;
    std::unique_ptr<CUpdateManager> mpManager;
};

TEST_F(LuaLibGameTest, ConstantsAreDefined)
{
    ASSERT_EQ(Run("v = control_X .. ',' .. control_L1 .. ',' .. control_LEFT .. ',' .. control_START"), 0);
    EXPECT_EQ(Global("v"), "0,4,8,13");
}

// The timer is set to 0.5 s. After 0.25 s it is still running and reports 0.25; the next tick
// brings it to 0.75 s, past its end, so the function runs.
TEST_F(LuaLibGameTest, AScriptTimerCallsItsFunctionWithItsArgument)
{
    ASSERT_EQ(Run("function expired(a) got = a end "
                  "t = game.new_timer() game.set_timer_script(t, 'expired', 'arg') game.start_timer(t, 0.5)"),
              0);
    Tick(0.25f);
    ASSERT_EQ(Run("since = game.timer_get_time_since_started(t)"), 0);
    EXPECT_EQ(Global("since"), "0.25");
    Tick(0.5f);
    EXPECT_EQ(Global("got"), "arg");
    // Neither kept nor repeating: the timer is gone, and its handle with it.
    ASSERT_EQ(Run("gone = game.timer_get_time_since_started(t)"), 0);
    EXPECT_EQ(Global("gone"), "0");
}

// Adding an unknown name does nothing, and adding 'h' twice counts once, so the group holds 1 and
// a single removal empties it. A number that is no handle, such as 5, counts as no object, and an
// unknown group has 0 members.
TEST_F(LuaLibGameTest, GroupFunctions)
{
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
    EXPECT_EQ(Global("exists"), "true,false");
    EXPECT_EQ(Global("missing"), "0");
}

// Members are visited in the order they were added. Removing 'a' leaves 'b', so the event has not
// fired and the global is still nil; removing 'b' fires it with the group as argument. Registering
// for an unknown event must not raise an error, or the chunk would stop there.
TEST_F(LuaLibGameTest, ScriptsHearAGroupEmptyAndWalkItsMembers)
{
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
    EXPECT_EQ(Global("visits"), "a;b;");
    EXPECT_EQ(Global("before"), "nil");
    EXPECT_EQ(Global("emptied"), "g");
}

TEST_F(LuaLibGameTest, RegisteredScriptsAreNamedScriptObjects)
{
    ASSERT_EQ(Run("first = game.register_script('F') second = game.register_script('G') "
                  "same = tostring(game.does_object_exist(first))"),
              0);
    const std::string first = Global("first");
    // A result of 0 means that the name starts with the prefix; what follows differs from one
    // script to the next.
    EXPECT_EQ(first.rfind("&Script", 0), 0u);
    EXPECT_NE(first, Global("second"));
    EXPECT_EQ(Global("same"), "true");
    auto* script = static_cast<CLuaScript*>(
        CObjectRegistry::spCurrentManager->GetObjectByName(first.c_str())->GetAs(&CLuaScript::s_ClassInfo));
    ASSERT_NE(script, nullptr);
    EXPECT_STREQ(script->GetFunction(), "F");
}

// Nothing here performs a level change, so the named stream need not exist. The file name is
// already the requested one while the load is still queued, and the later reset takes over as the
// pending request.
TEST_F(LuaLibGameTest, LevelFunctionsPostRequests)
{
    ASSERT_EQ(Run("game.load_level('Next.stream')"), 0);
    EXPECT_TRUE(Game::IsLevelQueuedForLoad());
    EXPECT_STREQ(Game::GetCurrentStreamFilename(), "Next.stream");
    ASSERT_EQ(Run("game.reset_level()"), 0);
    EXPECT_EQ(Game::seLevelChangeRequest, Game::kLevelChangeInstances);
}

} // namespace
