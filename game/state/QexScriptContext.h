#pragma once
// Whose behalf the "qex" script functions act on while a game callback runs.
// It sits apart from the script table so that the actors and rooms that
// bracket their callbacks need not see the table.
class CGameOid;

namespace LuaLibQex {

// The on-foot alien on whose behalf script callbacks run (null: no particular
// player). Callers bracket a call: the alien, the call, then null; brackets
// nest, and the last null clears it.
void SetContextualZeth(CGameOid* zeth);
CGameOid* GetContextualZeth();

} // namespace LuaLibQex
