#pragma once
// The "game" functions on meshes, animated objects and pickups.
#include "framework/script/game/LuaLibGame.h"

namespace LuaLibGameAnim {

// Every function of the file, each with its section of the table.
extern const LuaLibGame::SFunction kFunctions[];
extern const unsigned int kFunctionCount;

} // namespace LuaLibGameAnim
