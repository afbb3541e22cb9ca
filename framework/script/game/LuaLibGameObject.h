#pragma once
// The "game" functions on objects, groups, script timers, levels, float controls and players.
#include "framework/script/game/LuaLibGame.h"

namespace LuaLibGameObject {

// Every function of the file, each with its section of the table.
extern const LuaLibGame::SFunction kFunctions[];
extern const unsigned int kFunctionCount;

} // namespace LuaLibGameObject
