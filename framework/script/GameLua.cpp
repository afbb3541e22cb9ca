/*
 * Turns objects into handle values and back, and packs typed arguments for calls to global script
 * functions. Each CallFunction overload builds a local SArg array and gives it to
 * Lua::CallWithArgs, whose trampoline comes back to PushObHandle for the object entries.
 */
#include "framework/script/GameLua.h"

#include "framework/object/CGameObject.h"

#include <lua.hpp>

namespace {

using SArg = Lua::SArg;

} // namespace

void GameLua::PushObHandle(CGameObject* object)
{
    lua_State* state = Lua::GetLuaState();
    if (!state)
        return;
    // A null object becomes handle 0, which ObjectFromHandleValue turns back into null.
    const uintptr_t handle = object ? object->GetHandle() : 0u;
    lua_pushlightuserdata(state, reinterpret_cast<void*>(handle));
}

CGameObject* GameLua::ObjectFromHandleValue(const void* value)
{
    const uintptr_t handle = reinterpret_cast<uintptr_t>(value);
    // The range test comes before the narrowing cast: 0x100000005 would otherwise be cut to 5 and
    // could name another object.
    if (handle == 0 || handle > UINT32_MAX)
        return nullptr;
    return CGameObject::FromHandle(static_cast<uint32_t>(handle));
}

int GameLua::CallFunction(const char* name, CGameObject* a, bool)
{
    const SArg args[] = {SArg::Object(a)};
    return Lua::CallWithArgs(name, args, 1);
}

int GameLua::CallFunction(const char* name, CGameObject* a, CGameObject* b, bool)
{
    const SArg args[] = {SArg::Object(a), SArg::Object(b)};
    return Lua::CallWithArgs(name, args, 2);
}

int GameLua::CallFunction(const char* name, CGameObject* a, const char* b, bool)
{
    const SArg args[] = {SArg::Object(a), SArg::String(b)};
    return Lua::CallWithArgs(name, args, 2);
}

int GameLua::CallFunction(const char* name, CGameObject* a, CGameObject* b, const char* c, bool)
{
    const SArg args[] = {SArg::Object(a), SArg::Object(b), SArg::String(c)};
    return Lua::CallWithArgs(name, args, 3);
}

int GameLua::CallFunction(const char* name, CGameObject* a, const char* b, const char* c, bool)
{
    const SArg args[] = {SArg::Object(a), SArg::String(b), SArg::String(c)};
    return Lua::CallWithArgs(name, args, 3);
}

int GameLua::CallFunction(const char* name, CGameObject* a, const char* b, float c, bool)
{
    const SArg args[] = {SArg::Object(a), SArg::String(b), SArg::Number(c)};
    return Lua::CallWithArgs(name, args, 3);
}

int GameLua::CallFunction(const char* name, CGameObject* a, int b, bool)
{
    // Numbers travel as float, so integers are exact up to 16777216 in magnitude; 16777217 arrives
    // as 16777216.
    const SArg args[] = {SArg::Object(a), SArg::Number(static_cast<float>(b))};
    return Lua::CallWithArgs(name, args, 2);
}
