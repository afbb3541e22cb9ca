// Level changes through the real stream reader, on streams written by the data
// tools into a scratch disc.
#include "tests/framework/main/GameTestSupport.h"

#include "framework/main/CGameModeNull.h"
#include "framework/main/Game.h"
#include "framework/object/CGameObject.h"
#include "framework/script/CLuaScript.h"
#include "framework/script/Lua.h"
#include "framework/state/GameState.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/ManualClock.h"
#include "tools/lib/stream/AssetPayloads.h"
#include "tools/lib/stream/StreamWriter.h"

#include <lua.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::StreamWriter;

constexpr uint64_t kFirstScript = 0x100;
constexpr uint64_t kSecondScript = 0x101;
// No stream here adds an asset with this id, so a module naming it finds no script.
constexpr uint64_t kMissingScript = 0x1FF;

// Reads a global of the current Lua state as a number. It gives -1 when there is no state, and 0
// when the global is undefined or not a number, so tests should expect values other than these.
double scriptNumber(const char* name)
{
    lua_State* state = Lua::GetLuaState();
    if (!state)
        return -1.0;
    lua_getglobal(state, name);
    const double value = lua_tonumber(state, -1);
    // Takes the pushed value off again, so repeated reads don't fill the Lua stack.
    lua_pop(state, 1);
    return value;
}

// The module names its script by asset id alone, so the id may belong to no asset in the stream.
void addScriptModule(StreamWriter& stream, uint64_t id, uint64_t script)
{
    stream.AddObject(id, "CLuaScriptModule", "Module")
        .List("CLuaScriptModule", PropertyListBuilder().Asset("Script", script));
}

// A level whose scripts run in stream order: the second uses what the first defined.
StreamWriter scriptedLevel(bool withGameMode)
{
    StreamWriter stream;
    stream.AddAsset(kFirstScript, "LUA", Qorv::Tools::AssetPayloads::Lua("function Twice(x) return 2 * x end"));
    // The second script calls Twice() while it is being run, so base becomes 42 only if the first
    // ran before it. setups counts the calls of GBL_SetUpLevel() within one Lua state.
    stream.AddAsset(kSecondScript, "LUA",
                    Qorv::Tools::AssetPayloads::Lua("base = Twice(21) "
                                                    "function GBL_SetUpLevel() setups = (setups or 0) + 1 end"));
    // Without this object the stream is complete but its load must fail.
    if (withGameMode)
        stream.AddObject(1, "CGameModeNull", "Mode");
    addScriptModule(stream, 2, kFirstScript);
    addScriptModule(stream, 3, kMissingScript); // runs nothing, stops nothing
    addScriptModule(stream, 4, kSecondScript);
    stream.AddObject(5, "CLuaScript", "Callback").List("CLuaScript", PropertyListBuilder().String("Function", "Twice"));
    return stream;
}

// A test writes a stream with Write(), loads it with Load() and then looks at the game state, the
// placed objects and the Lua globals. Load() only queues the request and lets Change() carry it
// out; the log it returns serves as failure message and as the text searched for load errors.
class LevelStreamTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        // Clears what an earlier test left: with a fallback level still set, a failed load could
        // queue that level instead of ending with none.
        QorvTest::ResetGameState();
        ::Game::ClearFallbackLevel();
    }
    void TearDown() override { QorvTest::UnloadLevel(); }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        mDisc.Write(name, bytes);
        // Mounted after each write, so a test may add several files one by one and load them in
        // turn.
        mDisc.Mount();
    }
    static std::string Change() { return QorvTest::DoLevelChange(); }
    std::string Load(const char* name)
    {
        ::Game::RequestLoadLevel(name, nullptr, false);
        return Change();
    }

    QorvTest::ManualClock mClock;
    DiscScratch mDisc;
};

TEST_F(LevelStreamTest, AStreamLoadsItsGameModeScriptsAndObjects)
{
    Write("Level.stream", scriptedLevel(true).Build());
    const std::string log = Load("Level.stream");
    ASSERT_TRUE(GameState::IsLevelPresent()) << log;
    EXPECT_EQ(GameState::GetGameMode(), CGameModeNull::spNull);
    // Twice(21) = 42, so the module with the missing script in between did not stop the second
    // one.
    EXPECT_EQ(scriptNumber("base"), 42.0);
    EXPECT_EQ(scriptNumber("setups"), 1.0);
    const CGameObject::ObjectList* placed = CGameObject::GetPlacedList();
    // Of the stream's five objects only the CLuaScript is in the placed list; the game mode and
    // the three modules are not.
    ASSERT_EQ(placed->GetCount(), 1u);
    // GetAs() is given the class to look for, and the null check comes before the first use.
    auto* script = static_cast<CLuaScript*>(placed->GetHead()->data->GetAs(&CLuaScript::s_ClassInfo));
    ASSERT_NE(script, nullptr);
    EXPECT_STREQ(script->GetFunction(), "Twice");
}

TEST_F(LevelStreamTest, AnInstanceReloadRunsTheKeptScriptsInAFreshState)
{
    Write("Level.stream", scriptedLevel(true).Build());
    Load("Level.stream");
    ASSERT_TRUE(GameState::IsLevelPresent());
    ::Game::RequestReloadInstances(false);
    const std::string log = Change();
    ASSERT_TRUE(GameState::IsLevelPresent()) << log;
    EXPECT_EQ(scriptNumber("base"), 42.0);
    // In the old state setups would have gone from 1 to 2.
    EXPECT_EQ(scriptNumber("setups"), 1.0); // a fresh state, set up once
    EXPECT_EQ(CGameObject::GetPlacedList()->GetCount(), 1u);
}

TEST_F(LevelStreamTest, AnObjectGroupCollectsTheObjectsAttachedToItInTheLevel)
{
    StreamWriter stream;
    stream.AddAsset(kFirstScript, "LUA",
                    Qorv::Tools::AssetPayloads::Lua("function GBL_SetUpLevel() "
                                                    "  members = game.get_num_in_group('Squad') "
                                                    "  found = game.does_object_exist('Callback') "
                                                    "end"));
    // Ties ids 11 and 12 to group 10, ahead of the objects themselves in the writing order. The
    // unknown 99 must neither count as a member nor fail the load, so the group has 2.
    stream.AddAttachedList(10, {11, 12, 99}); // 99 names no object
    stream.AddObject(1, "CGameModeNull", "Mode");
    addScriptModule(stream, 2, kFirstScript);
    stream.AddObject(10, "CObGroup", "Squad");
    stream.AddObject(11, "CGameObject", "A");
    stream.AddObject(12, "CGameObject", "B");
    stream.AddObject(13, "CLuaScript", "Callback").List("CLuaScript", PropertyListBuilder().String("Function", "F"));
    Write("Group.stream", stream.Build());
    const std::string log = Load("Group.stream");
    ASSERT_TRUE(GameState::IsLevelPresent()) << log;
    EXPECT_EQ(scriptNumber("members"), 2.0);
    // Read by hand because found is a boolean, which scriptNumber() would report as 0.
    lua_getglobal(Lua::GetLuaState(), "found");
    EXPECT_TRUE(lua_toboolean(Lua::GetLuaState(), -1));
    lua_pop(Lua::GetLuaState(), 1);
}

TEST_F(LevelStreamTest, BrokenMissingAndModelessStreamsAreFailedLoads)
{
    std::vector<uint8_t> truncated = scriptedLevel(true).Build();
    // Takes the last nine bytes off a stream that is otherwise good.
    truncated.resize(truncated.size() - 9);
    Write("Truncated.stream", truncated);
    StreamWriter unterminated = scriptedLevel(true);
    // The same good level again, this time lacking only the terminator of its assets.
    unterminated.OmitAssetTerminator();
    Write("Unterminated.stream", unterminated.Build());
    Write("Modeless.stream", scriptedLevel(false).Build());
    // Missing.stream is never written. Each name goes through the same checks, and a failed load
    // must leave nothing for the next: no level, no game mode, even though two of the streams
    // carry one, and no placed object.
    for (const char* name : {"Missing.stream", "Truncated.stream", "Unterminated.stream", "Modeless.stream"})
    {
        const std::string log = Load(name);
        EXPECT_NE(log.find("failed to load"), std::string::npos) << name << "\n" << log;
        EXPECT_FALSE(GameState::IsLevelPresent()) << name;
        EXPECT_EQ(GameState::GetGameMode(), nullptr) << name;
        EXPECT_TRUE(CGameObject::GetPlacedList()->IsEmpty()) << name;
        EXPECT_FALSE(::Game::IsLevelQueuedForLoad()) << name; // no level loaded before: nothing to fall back to
    }
}

} // namespace
