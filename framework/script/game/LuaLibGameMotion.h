#pragma once
// The "game" functions that place, turn and move locatables.
#include "framework/script/game/LuaLibGame.h"

namespace LuaLibGameMotion {

// Every function of the file, each with its section of the table.
extern const LuaLibGame::SFunction kFunctions[];
extern const unsigned int kFunctionCount;

} // namespace LuaLibGameMotion
