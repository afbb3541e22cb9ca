// Script calls both ways, each beside the same work done with the raw Lua C
// API: 100,000 argument unpackings of mixed tags, and 100,000 calls from native
// code into a script function.
#include "framework/hooks/GameSpecific.h"
#include "framework/main/MemoryLayout.h"
#include "framework/script/Lua.h"
#include "framework/script/LuaArguments.h"

#include <lua.hpp>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kCalls = 100000;

void ensureState()
{
    if (!Lua::GetLuaState())
        Lua::Init(Qorv::Memory::kCategoryScripts);
}

void run(const char* text)
{
    Lua::LoadBuffer(text, static_cast<int>(std::strlen(text)));
}

int unpacked(lua_State* state)
{
    const void* tags[] = {LuaArgType_FLOAT, LuaArgType_INT, LuaArgType_STRING, LuaArgType_VECTOR, LuaArgType_BOOL};
    void* args[5];
    getArguments(state, "unpacked", 5, 5, tags, args);
    benchmark::DoNotOptimize(args);
    return 0;
}

// The same values read straight from the stack.
int raw(lua_State* state)
{
    float values[9];
    values[0] = static_cast<float>(luaL_checknumber(state, 1));
    values[1] = static_cast<float>(static_cast<int>(luaL_checknumber(state, 2)));
    const char* text = luaL_checkstring(state, 3);
    luaL_checktype(state, 4, LUA_TTABLE);
    for (int i = 1; i <= 3; ++i)
    {
        lua_rawgeti(state, 4, i);
        values[1 + i] = static_cast<float>(lua_tonumber(state, -1));
        lua_pop(state, 1);
    }
    values[8] = lua_toboolean(state, 5) ? 1.0f : 0.0f;
    benchmark::DoNotOptimize(values);
    benchmark::DoNotOptimize(text);
    return 0;
}

const char kLoop[] = "local v = {1, 2, 3} for i = 1, 100000 do %s(1.5, -2.7, 'x', v, true) end";

// Runs kLoop calling function, registered under name.
void _runArgumentLoop(benchmark::State& state, const char* name, lua_CFunction function)
{
    ensureState();
    lua_register(Lua::GetLuaState(), name, function);
    char text[128];
    std::snprintf(text, sizeof(text), kLoop, name);
    for (auto _ : state)
        run(text);
}

void BM_LuaGetArguments100k(benchmark::State& state)
{
    _runArgumentLoop(state, "unpacked", unpacked);
}
BENCHMARK(BM_LuaGetArguments100k)->Unit(benchmark::kMillisecond);

void BM_LuaRawArguments100kBaseline(benchmark::State& state)
{
    _runArgumentLoop(state, "raw", raw);
}
BENCHMARK(BM_LuaRawArguments100kBaseline)->Unit(benchmark::kMillisecond);

void BM_LuaCallFunction100k(benchmark::State& state)
{
    ensureState();
    run("n = 0 function f(s, x) n = n + x end");
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            benchmark::DoNotOptimize(Lua::CallFunction("f", "a", 1.0f));
}
BENCHMARK(BM_LuaCallFunction100k)->Unit(benchmark::kMillisecond);

// A raw protected call: look up, push, call, drop the result. It does less
// than the layer must: the lookup and the pushes run outside the protected
// call (an error there would be fatal), a missing function is not told apart
// from a failed call, and no instruction budget is set.
void BM_LuaRawCall100kBaseline(benchmark::State& state)
{
    ensureState();
    run("n = 0 function f(s, x) n = n + x end");
    lua_State* L = Lua::GetLuaState();
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
        {
            lua_getglobal(L, "f");
            lua_pushstring(L, "a");
            lua_pushnumber(L, 1.0);
            benchmark::DoNotOptimize(lua_pcall(L, 2, 1, 0));
            lua_pop(L, 1);
        }
}
BENCHMARK(BM_LuaRawCall100kBaseline)->Unit(benchmark::kMillisecond);

} // namespace
