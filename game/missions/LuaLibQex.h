#pragma once
// The game's own script table, "qex", registered in every play state after
// the framework's "game" table.
struct lua_State;
struct luaL_Reg;

namespace LuaLibQex {

void Init();
// The table in registration order, ending with a null entry.
const luaL_Reg* GetFunctions();

} // namespace LuaLibQex
