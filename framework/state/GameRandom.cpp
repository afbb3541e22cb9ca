#include "framework/state/GameRandom.h"

// Constant-initialised: no constructor runs at start-up.
Qorv::Random gLclRandom(0xDEADBEEFu);
Qorv::Random gNetRandom(0xDEADBEEFu);
