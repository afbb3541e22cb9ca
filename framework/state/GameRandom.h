#pragma once
// The framework's two generators: gLclRandom for local play, gNetRandom for
// draws every machine of a networked game must repeat. Both hold 0xDEADBEEF
// before main, which reseeds them.
#include "engine/core/math/Random.h"

extern Qorv::Random gLclRandom;
extern Qorv::Random gNetRandom;

// Seeds both from the ini's "srand" (0xFFFFFFFF without it).
void SeedGameRandom();

// Puts every shared generator, the engine's default one included, back to its
// start-up state, so what follows depends on nothing drawn before.
void RestartSharedRandom();
