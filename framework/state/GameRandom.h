#pragma once
// The framework's two generators: gLclRandom for local play, gNetRandom for
// draws every machine of a networked game must repeat. Both hold 0xDEADBEEF
// before main, which reseeds them.
#include "engine/core/math/Random.h"

extern Qorv::Random gLclRandom;
extern Qorv::Random gNetRandom;
