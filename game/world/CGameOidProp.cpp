/*
 * Gives two static members of CGameOidProp their storage and zero defaults.
 */
#include "game/world/CGameOidProp.h"

float CGameOidProp::sfTransmogrifyDespawnTime = 0.0f;
CSoundArchetype* CGameOidProp::spTransmogrifyLoopingSound = nullptr;
