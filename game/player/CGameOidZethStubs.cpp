// Temporary bodies of the alien's ground motion and jump/jetpack until their
// own source files land; each is removed as its real body arrives.
#include "game/player/CGameOidZeth.h"
