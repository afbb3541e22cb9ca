#include "framework/state/GameRandom.h"

#include "framework/hooks/SIniData.h"

// Constant-initialised: no constructor runs at start-up.
Qorv::Random gLclRandom(0xDEADBEEFu);
Qorv::Random gNetRandom(0xDEADBEEFu);

void SeedGameRandom()
{
    const uint32_t seed = g_IniData.mbSrand ? g_IniData.muSrandNum : 0xFFFFFFFFu;
    gLclRandom.SetSeed(seed);
    gNetRandom.SetSeed(seed);
}

void RestartSharedRandom()
{
    SeedGameRandom();
    Qorv::gDefaultRandom.SetSeed(Qorv::kDefaultRandomSeed);
}
