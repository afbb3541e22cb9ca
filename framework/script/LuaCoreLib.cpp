/*
 * Builds the script table called core from small native functions that follow the Lua C
 * convention: read the arguments, push the results, return how many were pushed. The numeric
 * functions unpack through getArguments, which leaves null for an argument the script left out, so
 * they test for null before reading. OpenCoreLib publishes the static name table.
 */
#include "framework/script/LuaCoreLib.h"

#include "engine/core/math/Random.h"
#include "engine/core/math/Scalar.h"
#include "framework/script/Lua.h"
#include "framework/script/LuaArguments.h"

#include <lua.hpp>

#include <cmath>

namespace {
// Accepts numbers and strings only; the text goes nowhere.
int corePrint(lua_State* state)
{
    const int count = lua_gettop(state);
    for (int i = 1; i <= count; ++i)
    {
        if (lua_type(state, i) != LUA_TNUMBER)
            luaL_checkstring(state, i);
    }
    lua_pushboolean(state, 1);
    return 1;
}

// An integer from lo to lo + trunc(hi - lo) inclusive; hi below lo gives lo.
int coreRand(lua_State* state)
{
    const void* tags[] = {LuaArgType_FLOAT, LuaArgType_FLOAT};
    void* args[2];
    getArguments(state, "rand", 2, 2, tags, args);
    const float lo = args[0] ? *static_cast<float*>(args[0]) : 0.0f;
    const float hi = args[1] ? *static_cast<float*>(args[1]) : lo;
    float span = std::trunc(hi - lo);
    // The negated test also catches a NaN span, which an ordinary comparison with zero would let
    // through.
    if (!(span > 0.0f))
        span = 0.0f;
    if (span > 16777214.0f) // the generator's range
        span = 16777214.0f;
    // Adding one makes the upper end reachable: rand(2, 5) has span 3, asks for 4 values and gives
    // 2, 3, 4 or 5.
    const uint32_t offset = Qorv::urand(static_cast<uint32_t>(span) + 1u);
    lua_pushnumber(state, static_cast<float>(std::trunc(lo) + static_cast<float>(offset)));
    return 1;
}

// Sine and cosine of an angle in degrees; no argument gives no results.
int coreSinCos(lua_State* state)
{
    const void* tags[] = {LuaArgType_FLOAT};
    void* args[1];
    getArguments(state, "math_sin_cos", 1, 1, tags, args);
    if (!args[0])
        return 0;
    const float radians = *static_cast<float*>(args[0]) * Qorv::kRadiansPerDegreeShort;
    lua_pushnumber(state, std::sin(radians));
    lua_pushnumber(state, std::cos(radians));
    return 2;
}

int coreFloor(lua_State* state)
{
    const void* tags[] = {LuaArgType_FLOAT};
    void* args[1];
    getArguments(state, "math_floor", 1, 1, tags, args);
    if (!args[0])
        return 0;
    lua_pushnumber(state, std::floor(*static_cast<float*>(args[0])));
    return 1;
}

const luaL_Reg corelib[] = {
    {"print", corePrint},      {"rand", coreRand}, {"math_sin_cos", coreSinCos},
    {"math_floor", coreFloor}, {nullptr, nullptr},
};

} // namespace

void OpenCoreLib(lua_State* state)
{
    luaL_register(state, "core", corelib);
    // luaL_register leaves the table on the stack, so it is popped to keep the stack level.
    lua_pop(state, 1);
}
