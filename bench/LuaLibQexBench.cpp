// Game script functions called from a script loop, 10,000 calls each, beside
// a raw Lua C function that takes a handle and pushes a number: an objective
// query in a mission, a prop's mass by handle and by name, and the constant
// target. Each reports the engine allocations the loop made.
#include "engine/core/containers/LinkedList.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/script/GameLua.h"
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"
#include "game/state/CMissionManager.h"
#include "game/script/LuaLibQex.h"
#include "game/props/CGameOidProp.h"

#include <lua.hpp>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kCalls = 10000;

// A script state with the game's tables and one prop, "Crate", also held by
// the global handle h.
class CQexBenchWorld
{
public:
    CQexBenchWorld()
    {
        Qorv::LinkedList<void>::Init(GameSpecific::GetGlobalLinkedListAllocator());
        CGameObject::InitGlobalLists();
        mpPreviousRegistry = CObjectRegistry::spCurrentManager;
        CObjectRegistry::spCurrentManager = &mRegistry;
        mpProp = new CGameOidProp();
        mpProp->SetName("Crate");
        mpProp->Init();
        mRegistry.AddObject(mpProp);
        mbOwnState = !Lua::GetLuaState();
        if (mbOwnState)
            Lua::Init(Qorv::Memory::kCategoryScripts);
        LuaLibGame::Init();
        LuaLibQex::Init();
        GameLua::PushObHandle(mpProp);
        lua_setglobal(Lua::GetLuaState(), "h");
    }
    ~CQexBenchWorld()
    {
        if (mbOwnState)
            Lua::Shutdown();
        CGameObject::DestroyObject(mpProp);
        CObjectRegistry::spCurrentManager = mpPreviousRegistry;
    }
    CQexBenchWorld(const CQexBenchWorld&) = delete;
    CQexBenchWorld& operator=(const CQexBenchWorld&) = delete;

private:
    CObjectRegistry mRegistry;
    CObjectRegistry* mpPreviousRegistry = nullptr;
    CGameOidProp* mpProp = nullptr;
    bool mbOwnState = false;
};

// What the fastest handle function could do: unpack the handle, push a number.
int rawHandleNumber(lua_State* state)
{
    CGameObject* object = GameLua::ObjectFromHandleValue(lua_touserdata(state, 1));
    lua_pushnumber(state, object ? 1.0f : 0.0f);
    return 1;
}

// Runs "for i = 1, 10000 do local v = <call> end" and reports the time per call and
// the allocations of the timed loops.
void runCalls(benchmark::State& state, const char* call)
{
    char text[160];
    std::snprintf(text, sizeof text, "for i = 1, %d do local v = %s end", kCalls, call);
    const int length = static_cast<int>(std::strlen(text));
    const uint64_t before = Qorv::Memory::GetAllocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(Lua::LoadBuffer(text, length));
    const double loops = static_cast<double>(state.iterations());
    state.counters["time_per_call"] =
        benchmark::Counter(loops * kCalls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_call"] =
        static_cast<double>(Qorv::Memory::GetAllocationCount() - before) / (loops * kCalls);
}

void BM_QexRawHandleCallBaseline(benchmark::State& state)
{
    CQexBenchWorld world;
    lua_register(Lua::GetLuaState(), "rawHandleNumber", rawHandleNumber);
    runCalls(state, "rawHandleNumber(h)");
}
BENCHMARK(BM_QexRawHandleCallBaseline)->Unit(benchmark::kMicrosecond);

void BM_QexGetPropMassByHandle(benchmark::State& state)
{
    CQexBenchWorld world;
    runCalls(state, "qex.get_prop_mass(h)");
}
BENCHMARK(BM_QexGetPropMassByHandle)->Unit(benchmark::kMicrosecond);

void BM_QexGetPropMassByName(benchmark::State& state)
{
    CQexBenchWorld world;
    runCalls(state, "qex.get_prop_mass('Crate')");
}
BENCHMARK(BM_QexGetPropMassByName)->Unit(benchmark::kMicrosecond);

void BM_QexGetTarget(benchmark::State& state)
{
    CQexBenchWorld world;
    runCalls(state, "qex.get_target()");
}
BENCHMARK(BM_QexGetTarget)->Unit(benchmark::kMicrosecond);

// Whatever function the table holds for the row.
void BM_QexObjectiveIsCompleteInAMission(benchmark::State& state)
{
    CQexBenchWorld world;
    CMissionManager::SetCurrentMission(true, false);
    runCalls(state, "qex.objective_is_complete(0)");
    CMissionManager::SetCurrentMission(false, false);
}
BENCHMARK(BM_QexObjectiveIsCompleteInAMission)->Unit(benchmark::kMicrosecond);

} // namespace
