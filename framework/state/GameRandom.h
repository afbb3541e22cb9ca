#pragma once
// The framework's two generators: gLclRandom for local play, gNetRandom for
// draws every machine of a networked game must repeat. Both hold 0xDEADBEEF
// before main, which reseeds them.
#include "engine/core/math/Random.h"

extern Qorv::Random gLclRandom;
extern Qorv::Random gNetRandom;

void SeedGameRandom(uint32_t seed);

// Seeds both with seed and puts the engine's default generator back to its
// start-up state, so what follows depends on nothing drawn before.
void RestartSharedRandom(uint32_t seed);
