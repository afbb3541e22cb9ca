#pragma once
// Reading what a test script left in its globals, in the one open script state.
#include "framework/script/GameLua.h"
#include "framework/script/Lua.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace QorvTest {

// Runs a chunk; 0, or the script's error status.
inline int RunScript(const std::string& text)
{
    return Lua::LoadBuffer(text.c_str(), int(text.size()));
}

// The global as the script's tostring gives it: "nil" for nil, "true", "1.5", ...
inline std::string GlobalText(const char* name)
{
    lua_State* state = Lua::GetLuaState();
    lua_getglobal(state, "tostring");
    lua_getglobal(state, name);
    lua_call(state, 1, 1);
    std::string text = lua_tostring(state, -1);
    lua_pop(state, 1);
    return text;
}

// Runs a chunk that must succeed, then gives its global v as text.
inline std::string ScriptValue(const std::string& text)
{
    EXPECT_EQ(0, RunScript(text)) << text;
    return GlobalText("v");
}

// The global as a number; 0 when it is not one.
inline double GlobalNumber(const char* name)
{
    lua_State* state = Lua::GetLuaState();
    lua_getglobal(state, name);
    const double value = lua_tonumber(state, -1);
    lua_pop(state, 1);
    return value;
}

// The live object a global holds as a handle; null for a null or stale handle or another value.
inline CGameObject* GlobalObject(const char* name)
{
    lua_State* state = Lua::GetLuaState();
    lua_getglobal(state, name);
    CGameObject* object =
        lua_islightuserdata(state, -1) ? GameLua::ObjectFromHandleValue(lua_touserdata(state, -1)) : nullptr;
    lua_pop(state, 1);
    return object;
}

} // namespace QorvTest
