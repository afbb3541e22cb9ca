#pragma once
// The game's own script table, "qex", registered in every play state after
// the framework's "game" table.
struct lua_State;
struct luaL_Reg;
class CGameOid;

namespace LuaLibQex {

void Init();
// The table in registration order, ending with a null entry.
const luaL_Reg* GetFunctions();

// The on-foot alien on whose behalf script callbacks run (null: no particular
// player). Callers bracket a call: the alien, the call, then null; brackets
// nest, and the last null clears it.
void SetContextualZeth(CGameOid* zeth);
CGameOid* GetContextualZeth();

} // namespace LuaLibQex
