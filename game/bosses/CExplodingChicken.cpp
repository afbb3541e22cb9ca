#include "game/bosses/CExplodingChicken.h"

CExplodingChicken::CExplodingChicken()
{
    // A special unit counts as a boss: the mech's throw targeting passes it by.
    _setAIFlag(kAIFlagBoss, true);
}

CExplodingChicken::~CExplodingChicken() = default;
