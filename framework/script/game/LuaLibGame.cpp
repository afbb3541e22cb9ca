#include "framework/script/game/LuaLibGame.h"

#include "framework/main/Game.h"
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGameAnim.h"
#include "framework/script/game/LuaLibGameHud.h"
#include "framework/script/game/LuaLibGameMedia.h"
#include "framework/script/game/LuaLibGameMotion.h"
#include "framework/script/game/LuaLibGameObject.h"
#include "framework/script/game/LuaLibGameShell.h"
#include "framework/script/game/LuaLibGameView.h"

#include <lua.hpp>

#include <cassert>
#include <cstdio>
#include <cstring>

namespace {

// Room for every function of the binding files, with some to spare; the table
// has one more entry, the closing null one.
constexpr unsigned int kMaxFunctions = 192;

struct SFile
{
    const LuaLibGame::SFunction* mpFunctions;
    unsigned int muCount;
};

// Laid out once, on first use; the same for every script state.
luaL_Reg saTable[kMaxFunctions + 1];
bool sbLaidOut = false;

// Appends the file's functions of one section, in the file's order.
unsigned int appendSection(const SFile& file, LuaLibGame::ESection section, unsigned int count)
{
    for (unsigned int i = 0; i < file.muCount; ++i)
    {
        const LuaLibGame::SFunction& function = file.mpFunctions[i];
        if (function.meSection != section)
            continue;
        assert(count < kMaxFunctions);
        if (count < kMaxFunctions)
            saTable[count++] = {function.mpName, function.mpFunction};
    }
    return count;
}

const luaL_Reg* table()
{
    if (sbLaidOut)
        return saTable;
    // A section shared by several files takes them in this order.
    const SFile files[] = {
        {LuaLibGameShell::kFunctions, LuaLibGameShell::kFunctionCount},
        {LuaLibGameMotion::kFunctions, LuaLibGameMotion::kFunctionCount},
        {LuaLibGameAnim::kFunctions, LuaLibGameAnim::kFunctionCount},
        {LuaLibGameObject::kFunctions, LuaLibGameObject::kFunctionCount},
        {LuaLibGameHud::kFunctions, LuaLibGameHud::kFunctionCount},
        {LuaLibGameMedia::kFunctions, LuaLibGameMedia::kFunctionCount},
        {LuaLibGameView::kFunctions, LuaLibGameView::kFunctionCount},
    };
    unsigned int count = 0;
    for (int section = 0; section < LuaLibGame::kSectionCount; ++section)
    {
        for (const SFile& file : files)
            count = appendSection(file, static_cast<LuaLibGame::ESection>(section), count);
    }
    saTable[count] = {nullptr, nullptr};
    sbLaidOut = true;
    return saTable;
}

// Every level's Lua state gets the "game" table.
[[maybe_unused]] const bool sbRegistered = (Game::SetLevelScriptLibrary(&LuaLibGame::Init), true);

} // namespace

int LuaLibGame::DoNothing(lua_State*)
{
    return 0;
}

const luaL_Reg* LuaLibGame::GetFunctions()
{
    return table();
}

int LuaLibGame::Init()
{
    Lua::LoadLib(table(), "game");
    char constants[512];
    std::snprintf(constants, sizeof(constants),
                  "control_X = %d\ncontrol_CIRCLE = %d\ncontrol_SQUARE = %d\ncontrol_TRIANGLE = %d\n"
                  "control_LEFT = %d\ncontrol_RIGHT = %d\ncontrol_UP = %d\ncontrol_DOWN = %d\n"
                  "control_SELECT = %d\ncontrol_START = %d\ncontrol_L1 = %d\ncontrol_R1 = %d\n",
                  0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 4, 5);
    return Lua::LoadBuffer(constants, static_cast<int>(std::strlen(constants)));
}
