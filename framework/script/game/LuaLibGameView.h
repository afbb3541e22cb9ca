#pragma once
// The "game" functions on views, cameras, sounds and screen fades.
#include "framework/script/game/LuaLibGame.h"

namespace LuaLibGameView {

// Every function of the file, each with its section of the table.
extern const LuaLibGame::SFunction kFunctions[];
extern const unsigned int kFunctionCount;

} // namespace LuaLibGameView
