#pragma once
// The "game" functions on HUD texts, sprites, timers, meters and switches.
#include "framework/script/game/LuaLibGame.h"

namespace LuaLibGameHud {

// Every function of the file, each with its section of the table.
extern const LuaLibGame::SFunction kFunctions[];
extern const unsigned int kFunctionCount;

} // namespace LuaLibGameHud
