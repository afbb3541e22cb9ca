/*
 * Exercises the native wrapper round the one shared Lua state: opening and closing it, compiling
 * text, calling script functions with arguments, and the few libraries scripts may use. Most tests
 * define functions or globals with a chunk, call in from C++, then compare the returned status and
 * the globals left behind. Many also check that the Lua stack is back at its former height,
 * because a wrapper that leaks a slot per call would overflow it in time. The last tests cover the
 * names given to level chunks and the instruction budget that stops runaway scripts.
 */
#include "framework/script/Lua.h"
#include "engine/core/memory/Region.h"
#include "framework/main/MemoryLayout.h"
#include "framework/script/CLuaScriptModule.h"
#include "framework/state/GameState.h"
#include "tests/support/LogCapture.h"

#include <lua.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class LuaTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts)); }
    // Tests with deliberate errors switch reporting off; it goes back on here so that no later
    // test depends on which ran before.
    void TearDown() override
    {
        Lua::SetReportErrors(true);
        Lua::Shutdown();
    }

    static lua_State* L() { return Lua::GetLuaState(); }
    static int Run(const char* text) { return Lua::LoadBuffer(text, static_cast<int>(std::string(text).size())); }
    // Gives 0 for a nil or non-numeric global, so a result of 0 can't tell an unset global from a
    // zero.
    static double Global(const char* name)
    {
        lua_getglobal(L(), name);
        const double value = lua_tonumber(L(), -1);
        lua_pop(L(), 1);
        return value;
    }
    static std::string GlobalText(const char* name)
    {
        lua_getglobal(L(), name);
        const char* text = lua_tostring(L(), -1);
        // The text belongs to Lua and may be collected once popped, so it is copied first.
        // Booleans and tables also read as "(nil)" here, because lua_tostring converts just
        // strings and numbers.
        std::string value = text ? text : "(nil)";
        lua_pop(L(), 1);
        return value;
    }
};

TEST_F(LuaTest, StateAllocatesFromTheScriptsRegion)
{
    void* ud = nullptr;
    // Takes the allocator out of the state and calls it by Lua's own convention: a null block with
    // a new size of 64 allocates, and a new size of 0 frees.
    lua_Alloc alloc = lua_getallocf(L(), &ud);
    void* block = alloc(ud, nullptr, 0, 64);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Qorv::Memory::Region::FindRegionFromMem(block), GetMemRegion(kMemRegionScripts));
    alloc(ud, block, 64, 0);
}

TEST_F(LuaTest, ShutdownForgetsTheStateAndCallsWithoutOneFail)
{
    Lua::Shutdown();
    EXPECT_EQ(Lua::GetLuaState(), nullptr);
    EXPECT_EQ(Lua::CallFunction("f"), Lua::kStatusNoState);
    EXPECT_EQ(Run("x = 1"), Lua::kStatusNoState);
    // Opens a state again so that TearDown finds one, as it does after the other tests.
    ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
}

TEST_F(LuaTest, OnlyTheAllowedLibrariesAreOpen)
{
    // The checks run inside the script: a failed assert raises an error, which shows here as a
    // status other than 0.
    EXPECT_EQ(Run("assert(table.insert and string.format and core.rand and core.print)"), 0);
    EXPECT_EQ(Run("assert(io == nil and os == nil and math == nil and debug == nil)"), 0);
    EXPECT_EQ(Run("assert(dofile == nil and loadfile == nil)"), 0);
}

// A precompiled chunk that sets ran = true, made by a stock state.
std::string BinaryChunk()
{
    // The game's state has no string.dump, so a separate stock state with the full libraries has
    // to make the bytecode.
    lua_State* plain = luaL_newstate();
    luaL_openlibs(plain);
    EXPECT_EQ(luaL_dostring(plain, "return string.dump(function() ran = true end)"), 0);
    size_t length = 0;
    const char* bytes = lua_tolstring(plain, -1, &length);
    // Bytecode may hold zeros, so the copy goes by length. It must be made before lua_close frees
    // the original.
    std::string chunk(bytes ? bytes : "", length);
    lua_close(plain);
    return chunk;
}

TEST_F(LuaTest, BinaryChunksAreRefusedAndOnlyTextCompiles)
{
    const std::string chunk = BinaryChunk();
    // Makes sure the sample really starts with Lua's binary signature; otherwise the refusals
    // below would prove nothing.
    ASSERT_EQ(chunk.compare(0, 4, LUA_SIGNATURE), 0);
    lua_pushlstring(L(), chunk.data(), chunk.size());
    lua_setglobal(L(), "chunk");
    // Strings reach the string table through their metatable, so the method form is tried as well
    // as the table entry.
    EXPECT_EQ(Run("assert(string.dump == nil and ('').dump == nil)"), 0);
    // Each script leaves its outcome in the global got. The refusals cover loadstring with and
    // without a chunk name, and load, whose reader hands over the chunk once and then nil. Text
    // must still compile, also in pieces: 'return ', '3' and ' * 4' join to a chunk that gives 12.
    // A syntax error, or a reader that returns a table, gives nil without raising an error.
    const struct
    {
        const char* script;
        const char* expected;
    } cases[] = {
        {"local f, e = loadstring(chunk) got = tostring(f) .. ' ' .. e", "nil binary chunks are not allowed"},
        {"local f, e = loadstring(chunk, 'name') got = tostring(f) .. ' ' .. e", "nil binary chunks are not allowed"},
        {"local n = 0 local f, e = load(function() n = n + 1 if n == 1 then return chunk end end) "
         "got = tostring(f) .. ' ' .. e",
         "nil binary chunks are not allowed"},
        {"got = loadstring('return 1 + 1')()", "2"},
        {"local parts = {'return ', '3', ' * 4'} local i = 0 "
         "got = load(function() i = i + 1 return parts[i] end)()",
         "12"},
        {"local f, e = loadstring('x = = 1') got = tostring(f)", "nil"},
        {"got = tostring(load(function() return {} end))", "nil"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Run(c.script), 0) << c.script;
        EXPECT_EQ(GlobalText("got"), c.expected) << c.script;
    }
    Lua::SetReportErrors(false);
    // The native way in refuses the same bytes, as a syntax error. The chunk's one effect would be
    // to set ran, so a nil there shows it never ran.
    EXPECT_EQ(Lua::LoadBuffer(chunk.data(), static_cast<int>(chunk.size())), LUA_ERRSYNTAX);
    EXPECT_EQ(GlobalText("ran"), "(nil)");
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(LuaTest, LoadBufferReportsCompileAndRunErrorsWithoutRunning)
{
    Lua::SetReportErrors(false);
    // The bad second statement fails the compile of the whole chunk, so the valid first one
    // doesn't run either and ran is still unset.
    EXPECT_EQ(Run("ran = 1 x = = 2"), LUA_ERRSYNTAX);
    EXPECT_EQ(Global("ran"), 0.0);
    // This chunk compiles, so what it did before the error stays done: ran is 2 although the call
    // failed.
    EXPECT_EQ(Run("ran = 2 error('boom')"), LUA_ERRRUN);
    EXPECT_EQ(Global("ran"), 2.0);
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(LuaTest, CallFunctionPassesEachArgumentKind)
{
    // Parameters that aren't passed arrive as nil, so the text in got shows both the values and
    // how many were sent.
    ASSERT_EQ(Run("function f(a, b, c) got = tostring(a) .. ',' .. tostring(b) .. ',' .. tostring(c) end"), 0);
    struct SCase
    {
        int (*call)();
        const char* expected;
    };
    // Lambdas without captures convert to plain function pointers, which lets one table hold calls
    // to different overloads. The fractions 1.5 and 0.25 are exact in binary, so they print
    // without rounding noise. A null text arrives as nil.
    const SCase cases[] = {
        {[] { return Lua::CallFunction("f"); }, "nil,nil,nil"},
        {[] { return Lua::CallFunction("f", "a"); }, "a,nil,nil"},
        {[] { return Lua::CallFunction("f", "a", 1.5f); }, "a,1.5,nil"},
        {[] { return Lua::CallFunction("f", "a", 1.5f, -2.0f); }, "a,1.5,-2"},
        {[] { return Lua::CallFunction("f", "a", "b"); }, "a,b,nil"},
        {[] { return Lua::CallFunction("f", 0.25f); }, "0.25,nil,nil"},
        {[] { return Lua::CallFunction("f", 7); }, "7,nil,nil"},
        {[] { return Lua::CallFunction("f", 7, -8); }, "7,-8,nil"},
        {[] { return Lua::CallFunction("f", static_cast<const char*>(nullptr)); }, "nil,nil,nil"},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(c.call(), 0) << c.expected;
        EXPECT_EQ(GlobalText("got"), c.expected);
    }
}

TEST_F(LuaTest, CallFunctionOfAMissingGlobalRunsNothing)
{
    EXPECT_EQ(Lua::CallFunction("missing"), Lua::kStatusNotFound);
    EXPECT_EQ(Lua::CallFunction(nullptr), Lua::kStatusNotFound);
    // On failure nothing may stay on the stack, as the caller has no function to call and nothing
    // to pop.
    EXPECT_FALSE(Lua::PushFunctionAndVerify("missing"));
    EXPECT_EQ(lua_gettop(L()), 0);
}

// Names and texts are often handed over from the same buffers and literals
// call after call: each call must see what they hold now.
TEST_F(LuaTest, CallFunctionTakesNamesAndTextsAsTheyStandAtEachCall)
{
    // Each function appends its own letter and its text, so got records which function ran with
    // what, in order.
    ASSERT_EQ(Run("got = '' function fa(s) got = got .. 'a' .. s end function fb(s) got = got .. 'b' .. s end"), 0);
    // Several buffers, rewritten between the calls.
    constexpr int kBuffers = 8;
    char nameBuffers[kBuffers][8];
    char textBuffers[kBuffers][8];
    std::string expected;
    for (int k = 0; k < kBuffers; ++k)
    {
        std::strcpy(nameBuffers[k], "fa");
        std::strcpy(textBuffers[k], "x");
        // The first call takes its name from a buffer, the second its text, adding "a-" and then
        // "ax" to got.
        EXPECT_EQ(Lua::CallFunction(nameBuffers[k], "-"), 0);
        EXPECT_EQ(Lua::CallFunction("fa", textBuffers[k]), 0);
        expected += "a-ax";
    }
    for (int k = 0; k < kBuffers; ++k)
    {
        // The addresses are those of the first loop but the contents differ. A lookup remembered
        // by address alone would run fa again, or pass "x" in place of "yy".
        std::strcpy(nameBuffers[k], "fb");
        std::strcpy(textBuffers[k], "yy");
        EXPECT_EQ(Lua::CallFunction(nameBuffers[k], "-"), 0);
        EXPECT_EQ(Lua::CallFunction("fb", textBuffers[k]), 0);
        // No function fc exists, so the rewritten buffer must now miss, and got gains nothing.
        std::strcpy(nameBuffers[k], "fc");
        EXPECT_EQ(Lua::CallFunction(nameBuffers[k], "-"), Lua::kStatusNotFound);
        expected += "b-byy";
    }
    EXPECT_EQ(GlobalText("got"), expected);

    // The global is looked up again each time.
    ASSERT_EQ(Run("function fa(s) got = 'new ' .. s end"), 0);
    // The literal's text is unchanged but the global now holds another function, and the call must
    // reach the new one.
    EXPECT_EQ(Lua::CallFunction("fa", "z"), 0);
    EXPECT_EQ(GlobalText("got"), "new z");

    // More names than a few, each with its own text, called round and round.
    ASSERT_EQ(Run("log = {} for i = 1, 100 do _G['n' .. i] = function(s) log[i] = s end end"), 0);
    std::vector<std::string> names, texts;
    for (int i = 1; i <= 100; ++i)
    {
        names.push_back("n" + std::to_string(i));
        texts.push_back("t" + std::to_string(i * 7));
    }
    // The step grows with the round: the first visits each index from 99 down to 0, the second
    // every other one, the third every third, so the order of names changes. A function stores the
    // same text each time, and log[100] ends as "t700" from 100 * 7.
    for (int round = 0; round < 3; ++round)
        for (int i = 99; i >= 0; i -= 1 + round)
            ASSERT_EQ(Lua::CallFunction(names[i].c_str(), texts[i].c_str()), 0);
    ASSERT_EQ(Run("joined = table.concat(log, ',', 1, 3) .. ',' .. log[100]"), 0);
    EXPECT_EQ(GlobalText("joined"), "t7,t14,t21,t700");

    // A new state starts from nothing: the same literal still reaches its function.
    EXPECT_EQ(Lua::CallFunction("fa", "z"), 0);
    Lua::Shutdown();
    ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
    ASSERT_EQ(Run("function fa(s) got = 'again ' .. s end"), 0);
    EXPECT_EQ(Lua::CallFunction("fa", "z"), 0);
    EXPECT_EQ(GlobalText("got"), "again z");
    EXPECT_EQ(lua_gettop(L()), 0);
}

// The lookup honours the globals' metatable, and an error it raises comes back
// as the call's status.
TEST_F(LuaTest, CallFunctionLooksNamesUpThroughTheGlobalsMetatable)
{
    Lua::SetReportErrors(false);
    // The handler runs for names missing from the globals: 'lent' yields a function, 'broken'
    // raises an error, and other names yield nil, which counts as not found.
    ASSERT_EQ(Run("setmetatable(_G, {__index = function(t, k) "
                  "if k == 'lent' then return function(s) got = s end end "
                  "if k == 'broken' then error('no such thing') end end})"),
              0);
    EXPECT_EQ(Lua::CallFunction("lent", "via index"), 0);
    EXPECT_EQ(GlobalText("got"), "via index");
    EXPECT_EQ(Lua::CallFunction("absent"), Lua::kStatusNotFound);
    // The error comes from the lookup itself, before there is a function to call, and must still
    // be caught and returned as a status.
    EXPECT_EQ(Lua::CallFunction("broken", "x"), LUA_ERRRUN);
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(LuaTest, StackStaysBalancedOverManyCallsWithErrors)
{
    Lua::SetReportErrors(false);
    // ok returns three values nobody asked for; left on the stack, they would pile up call by
    // call.
    ASSERT_EQ(Run("n = 0 function ok(x) n = n + 1 return 1, 2, 3 end "
                  "function bad(x) error('no') end notfunction = 5"),
              0);
    const int top = lua_gettop(L());
    // Four kinds of call take turns, so 1000 rounds give 250 of each, which is the count ok leaves
    // in n.
    for (int i = 0; i < 1000; ++i)
    {
        switch (i % 4)
        {
            case 0:
                EXPECT_EQ(Lua::CallFunction("ok", i), 0);
                break;
            case 1:
                EXPECT_EQ(Lua::CallFunction("bad", "x"), LUA_ERRRUN);
                break;
            case 2:
                EXPECT_EQ(Lua::CallFunction("nothere", 1.0f), Lua::kStatusNotFound);
                break;
            default:
                // The global exists but holds the number 5, so the failure comes from the call and
                // not from the lookup.
                EXPECT_EQ(Lua::CallFunction("notfunction"), LUA_ERRRUN);
                break;
        }
    }
    EXPECT_EQ(lua_gettop(L()), top);
    EXPECT_EQ(Global("n"), 250.0);
}

TEST_F(LuaTest, DoCallRunsAPushedFunctionAndDropsItsResult)
{
    ASSERT_EQ(Run("function add(a, b) sum = a + b return sum end"), 0);
    ASSERT_TRUE(Lua::PushFunctionAndVerify("add"));
    // The order is fixed by Lua: the function goes on the stack first, then its arguments from
    // left to right, then DoCall with their number.
    lua_pushnumber(L(), 2);
    lua_pushnumber(L(), 3);
    EXPECT_EQ(Lua::DoCall(2), 0);
    EXPECT_EQ(Global("sum"), 5.0);
    EXPECT_EQ(lua_gettop(L()), 0);
}

// Follows the rule for C functions in Lua: push the results and return how many there are.
int libValue(lua_State* state)
{
    lua_pushnumber(state, 42);
    return 1;
}

TEST_F(LuaTest, LoadLibCreatesOrExtendsATable)
{
    const luaL_Reg first[] = {{"value", libValue}, {nullptr, nullptr}};
    const luaL_Reg second[] = {{"other", libValue}, {nullptr, nullptr}};
    Lua::LoadLib(first, "test");
    // The same table name again must add to the table and not replace it, or test.value would be
    // gone. A pair of nulls ends each list.
    Lua::LoadLib(second, "test");
    EXPECT_EQ(Run("a = test.value() b = test.other()"), 0);
    EXPECT_EQ(Global("a"), 42.0);
    EXPECT_EQ(Global("b"), 42.0);
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(LuaTest, CollectGarbageFreesUnreachableScriptData)
{
    // LUA_GCCOUNT is in whole kilobytes, so the garbage has to be large enough to show: 2000 small
    // tables and the one that held them.
    ASSERT_EQ(Run("t = {} for i = 1, 2000 do t[i] = {i} end t = nil"), 0);
    const int before = lua_gc(L(), LUA_GCCOUNT, 0);
    Lua::CollectGarbage();
    EXPECT_LT(lua_gc(L(), LUA_GCCOUNT, 0), before);
}

TEST_F(LuaTest, CoreRandStaysWithinItsBounds)
{
    // Both bounds are included: rand(3, 3) must give 3, and 200 draws from 0 to 1 should meet each
    // end. With the bounds reversed, as in (5, 2), the first one comes back.
    ASSERT_EQ(Run("same, low, high, other = true, false, false, false "
                  "for i = 1, 200 do "
                  "  if core.rand(3, 3) ~= 3 then same = false end "
                  "  local r = core.rand(0, 1) "
                  "  if r == 0 then low = true elseif r == 1 then high = true else other = true end "
                  "end "
                  "reversed = core.rand(5, 2)"),
              0);
    EXPECT_EQ(Run("assert(same and low and high and not other)"), 0);
    EXPECT_EQ(Global("reversed"), 5.0);
}

TEST_F(LuaTest, CoreMathFunctions)
{
    // The angle is in degrees, so 90 gives sine 1 and cosine near 0. Floor goes towards minus
    // infinity, taking -1.5 to -2. Without an argument math_sin_cos returns no values at all,
    // which select('#') counts as 0.
    ASSERT_EQ(Run("s, c = core.math_sin_cos(90) f = core.math_floor(-1.5) g = core.math_floor(2.7) "
                  "n = select('#', core.math_sin_cos())"),
              0);
    EXPECT_NEAR(Global("s"), 1.0, 1e-6);
    EXPECT_NEAR(Global("c"), 0.0, 1e-6);
    EXPECT_EQ(Global("f"), -2.0);
    EXPECT_EQ(Global("g"), 2.0);
    EXPECT_EQ(Global("n"), 0.0);
}

TEST_F(LuaTest, CorePrintAcceptsOnlyNumbersAndStrings)
{
    Lua::SetReportErrors(false);
    EXPECT_EQ(Run("r = tostring(core.print(1, 'a'))"), 0);
    EXPECT_EQ(GlobalText("r"), "true");
    EXPECT_EQ(Run("core.print({})"), LUA_ERRRUN);
    // A nil after a valid argument is refused too, so the check covers more than the first one.
    EXPECT_EQ(Run("core.print(1, nil)"), LUA_ERRRUN);
}

} // namespace

namespace {

// Sets the instruction budget for a scope and puts the old one back at its end, also when an
// ASSERT leaves the test early. Copying is barred because a second copy would restore the budget
// again at its own end.
class CBudget
{
public:
    explicit CBudget(int instructions) : miSaved(Lua::GetInstructionBudget())
    {
        Lua::SetInstructionBudget(instructions);
    }
    ~CBudget() { Lua::SetInstructionBudget(miSaved); }
    CBudget(const CBudget&) = delete;
    CBudget& operator=(const CBudget&) = delete;

private:
    int miSaved;
};

} // namespace

// A level's script chunk goes by its stream file's name as a ".lua" file, so
// an error in it names the file and the line.
TEST_F(LuaTest, ALevelScriptsErrorsNameItsFileAndLine)
{
    struct SCase
    {
        const char* mpStream;
        const char* mpChunk;
    };
    // The directory is dropped and the ending replaced; an empty or null stream name falls back to
    // "script".
    const SCase cases[] = {{"Level2.stream", "Level2.lua"},
                           {"maps/MAP01_EastCoastCity.stream", "MAP01_EastCoastCity.lua"},
                           {"", "script"},
                           {nullptr, "script"}};
    for (const SCase& c : cases)
    {
        GameState::SetCurrentStreamFilename(c.mpStream);
        char name[64];
        CLuaScriptModule::LevelChunkName(name, sizeof name);
        EXPECT_STREQ(c.mpChunk, name);
    }
    // The stream name is global state that outlives the test, so it is cleared.
    GameState::SetCurrentStreamFilename(nullptr);
    const char text[] = "x = 1\nerror('stop')\n";
    QorvTest::LogCapture log;
    // The size leaves out the literal's closing zero. The error sits on the chunk's second line,
    // hence "Level2.lua:2:" in the message.
    EXPECT_NE(0, Lua::LoadBuffer(text, static_cast<int>(sizeof text - 1), "Level2.lua"));
    const std::vector<std::string> errors = log.Texts(Qorv::Log::kError);
    ASSERT_EQ(1u, errors.size());
    EXPECT_NE(std::string::npos, errors[0].find("Level2.lua:2: stop")) << errors[0];
}

// A call that runs past its instruction budget is stopped with a script error
// naming the function and the place, however it loops: a script's own pcall
// cannot swallow the error, nor can coroutines spread the work. The budget is
// per call from native code, and the state goes on working.
TEST_F(LuaTest, ACallPastItsInstructionBudgetIsStoppedWithAScriptError)
{
    CBudget budget(100000);
    // Three endless loops: a bare one, one that catches each error with pcall and starts over, and
    // one that moves the work into new coroutines. Work ends by itself after n rounds and counts
    // its finished calls.
    ASSERT_EQ(0, Run("function Spin()\n while true do end\nend\n"
                     "function Catch()\n while true do pcall(function() while true do end end) end\nend\n"
                     "function Spread()\n"
                     " while true do coroutine.resume(coroutine.create(function() while true do end end)) end\n"
                     "end\n"
                     "function Work(n) for i = 1, n do end worked = (worked or 0) + 1 end\n"));
    for (const char* name : {"Spin", "Catch", "Spread"})
    {
        QorvTest::LogCapture log;
        EXPECT_EQ(LUA_ERRRUN, Lua::CallFunction(name)) << name;
        const std::vector<std::string> errors = log.Texts(Qorv::Log::kError);
        ASSERT_EQ(1u, errors.size()) << name;
        // A find result of 0 means that the message begins with this text; "script" is the name of
        // a chunk loaded without one.
        EXPECT_EQ(0u, errors[0].find(std::string("Lua: error 2 in ") + name + ": script:")) << errors[0];
        EXPECT_NE(std::string::npos, errors[0].find("ran past its budget of 100000 instructions")) << errors[0];
        EXPECT_EQ(0, lua_gettop(L()));
    }
    QorvTest::LogCapture log;
    EXPECT_EQ(0, Run("for i = 1, 60000 do end"));
    // An empty loop costs about one instruction a round, so one call of 60000 fits the budget of
    // 100000 but two together don't. Five in a row pass just because each call starts with a full
    // budget.
    for (int call = 0; call < 5; ++call)
        EXPECT_EQ(Lua::kStatusOk, Lua::CallFunction("Work", 60000)) << call;
    EXPECT_EQ(5.0, Global("worked"));
    EXPECT_TRUE(log.Texts(Qorv::Log::kError).empty());
}
