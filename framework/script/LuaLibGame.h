#pragma once
// The "game" script table and the pad-button constants, registered in every
// new level state.
struct luaL_Reg;

class LuaLibGame
{
public:
    // Registers the table and runs the constants chunk; returns the chunk's status.
    static int Init();
    // The table in registration order, ending with a null entry.
    static const luaL_Reg* GetFunctions();
};
