#include "game/world/GameSpecific.h"

// The game's region table; until it is filled every allocation comes from the host heap.
void GameSpecific::SetupMemoryLayout()
{
}
