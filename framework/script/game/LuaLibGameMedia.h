#pragma once
// The "game" functions on level and game control, videos, cutscenes and conversations.
#include "framework/script/game/LuaLibGame.h"

namespace LuaLibGameMedia {

// Every function of the file, each with its section of the table.
extern const LuaLibGame::SFunction kFunctions[];
extern const unsigned int kFunctionCount;

} // namespace LuaLibGameMedia
