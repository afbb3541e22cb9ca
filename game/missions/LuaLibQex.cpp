/*
 * Gives scripts two calls: one puts an enabled zap flash on a mesh and returns its handle, the
 * other takes a flash and marks it for death.
 */
#include "game/missions/LuaLibQex.h"

#include <lua.hpp>

#include "framework/effect/CLuaZapFlash.h"
#include "framework/object/CGameObject.h"
#include "framework/script/GameLua.h"
#include "framework/script/Lua.h"
#include "framework/script/LuaArguments.h"
#include "framework/visual/CMesh.h"

namespace {

// A new flash on the mesh; its handle, or nil without a mesh.
int createZapFlash(lua_State* state)
{
    CMesh* mesh = getOnlyObjectArgument<CMesh>(state, "create_zap_flash");
    if (!mesh)
    {
        lua_pushnil(state);
        return 1;
    }
    auto* flash = new CLuaZapFlash(mesh);
    if (!flash)
    {
        lua_pushnil(state);
        return 1;
    }
    flash->Enable();
    // Scripts hold a handle and no pointer; it is what they pass to destroy_zap_flash later.
    GameLua::PushObHandle(flash);
    return 1;
}

int destroyZapFlash(lua_State* state)
{
    if (auto* flash = getOnlyObjectArgument<CLuaZapFlash>(state, "destroy_zap_flash"))
        CGameObject::MarkObjectForDeath(flash);
    return 0;
}

// Loading stops at the null pair, so new entries belong above it.
const luaL_Reg kFunctions[] = {
    {"create_zap_flash", createZapFlash},
    {"destroy_zap_flash", destroyZapFlash},
    {nullptr, nullptr},
};

} // namespace

namespace LuaLibQex {

void Init()
{
    Lua::LoadLib(kFunctions, "qex");
}

const luaL_Reg* GetFunctions()
{
    return kFunctions;
}

} // namespace LuaLibQex
