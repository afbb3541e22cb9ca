#pragma once
// The "game" script table and the pad-button constants, registered in every
// new level state. This build holds the functions on timers, groups and level
// changes; the rest of the table is added with the subsystems it drives.
class LuaLibGame
{
public:
    // Registers the table and runs the constants chunk; returns the chunk's status.
    static int Init();
};
