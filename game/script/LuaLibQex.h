#pragma once
// The game's own script table, "qex", and its camera functions, added to the
// framework's "game" table: registered in the shell's, the common scripts'
// and the main game mode's script states, after the framework's own tables.
#include "game/state/QexScriptContext.h"

struct lua_State;
struct luaL_Reg;

namespace LuaLibQex {

// Installed as CQexLuaScriptModule's library init, through which the shell,
// the common scripts and the main game mode register the tables.
void Init();
// The save-slot listing of "wii_setup_slot_text": reads the metadata file,
// marks which slots hold a game and writes their shell texts.
void ListSaveSlots();
// The tables in registration order, each ending with a null entry.
const luaL_Reg* GetFunctions();
const luaL_Reg* GetCameraFunctions();

} // namespace LuaLibQex
