#include "framework/MemoryLayout.h"
#include "game/world/GameSpecific.h"
#include "support/TestMemory.h"

// The framework's tests run on the game's own layout, set up as at start-up.
void InitTestMemory()
{
    GameSpecific::SetupMemoryLayout();
    InitMemoryManager();
}
