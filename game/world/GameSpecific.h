#pragma once
// The game's hooks into the framework.
class GameSpecific
{
public:
    static void SetupMemoryLayout();
};
