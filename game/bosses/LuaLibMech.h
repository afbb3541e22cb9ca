#pragma once
// The boss mech's script table "mechboss": scripts enable and disable its
// attacks, ask its battle behaviour for a designer behaviour, set how it moves
// and how far it keeps from its targets, and stop its eye beam. It reaches the
// last boss mech constructed, and none once any boss mech has been destroyed.
// Names are matched without regard to case; a name outside its table does
// nothing. Too few or wrongly typed arguments are a script error and leave the
// mech untouched.
#include "game/bosses/MechBossTypes.h"

class CGameOidAIMech;
struct luaL_Reg;

namespace LuaLibMech {

// Remembers the mech and registers the table in the open script state.
void Init(CGameOidAIMech* mech);
// Forgets the mech; the table stays, its functions then do nothing.
void Shutdown();
// The remembered mech, or null.
CGameOidAIMech* GetMech();
// Registers the table again in a script state opened since, while a mech is
// remembered (the library init of each new state calls it).
void Reregister();
// The table's nine rows and the null row.
const luaL_Reg* GetFunctions();

} // namespace LuaLibMech

// The action's script name for 0 to 8, null otherwise.
const char* _mechActionToString(EMechAction action);
