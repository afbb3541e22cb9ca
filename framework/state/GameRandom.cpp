/*
 * Holds the two generators and seeds them alike, so equal numbers of draws leave both at the same
 * point.
 */
#include "framework/state/GameRandom.h"

// Constant-initialised: no constructor runs at start-up.
Qorv::Random gLclRandom(0xDEADBEEFu);
Qorv::Random gNetRandom(0xDEADBEEFu);

void SeedGameRandom(uint32_t seed)
{
    gLclRandom.SetSeed(seed);
    gNetRandom.SetSeed(seed);
}

void RestartSharedRandom(uint32_t seed)
{
    SeedGameRandom(seed);
    Qorv::gDefaultRandom.SetSeed(Qorv::kDefaultRandomSeed);
}
