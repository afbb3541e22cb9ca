// Compiles and runs arbitrary text as a level script in the level's own
// script state (the game library included), then calls its set-up function.
// A count hook stops any script after a fixed number of instructions, so a
// loop cannot hang the fuzzer.
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"
#include "fuzz/Harnesses.h"

#include <lua.hpp>

namespace QorvFuzz {

namespace {

constexpr int kInstructionLimit = 200000;

void stopLongScripts(lua_State* state, lua_Debug*)
{
    luaL_error(state, "instruction limit reached");
}

} // namespace

bool Lua(const uint8_t* data, size_t size)
{
    if (!::Lua::Init(Qorv::Memory::kCategoryScripts))
        return false;
    LuaLibGame::Init();
    ::Lua::SetReportErrors(false);
    lua_sethook(::Lua::GetLuaState(), stopLongScripts, LUA_MASKCOUNT, kInstructionLimit);
    const bool accepted =
        ::Lua::LoadBuffer(reinterpret_cast<const char*>(data), static_cast<int>(size)) == ::Lua::kStatusOk;
    if (accepted)
    {
        const int setUp = ::Lua::CallFunction("GBL_SetUpLevel");
        (void)setUp;
    }
    ::Lua::Shutdown();
    ::Lua::SetReportErrors(true);
    return accepted;
}

std::vector<SSeed> LuaSeeds()
{
    return {
        {"setup.lua", TextBytes("-- a level's set-up with its helpers\n"
                                "local counts = {}\n"
                                "function Count(name)\n"
                                "    counts[name] = (counts[name] or 0) + 1\n"
                                "    return counts[name]\n"
                                "end\n"
                                "function GBL_SetUpLevel()\n"
                                "    for i = 1, 10 do Count(\"tick\" .. (i % 3)) end\n"
                                "    local parts = {}\n"
                                "    for word in string.gmatch(\"a b c\", \"%a+\") do table.insert(parts, word) end\n"
                                "    return table.concat(parts, \",\")\n"
                                "end\n")},
        {"loop.lua", TextBytes("function GBL_SetUpLevel()\n"
                               "    local n = 0\n"
                               "    while n < 1000 do n = n + 1 end\n"
                               "end\n")}};
}

} // namespace QorvFuzz
