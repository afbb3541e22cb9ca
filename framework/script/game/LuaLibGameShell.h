#pragma once
// The "game" functions on shell variables, save flows, text windows, pads and toggle buttons.
#include "framework/script/game/LuaLibGame.h"

namespace LuaLibGameShell {

// Every function of the file, each with its section of the table.
extern const LuaLibGame::SFunction kFunctions[];
extern const unsigned int kFunctionCount;

} // namespace LuaLibGameShell
