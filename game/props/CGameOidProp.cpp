#include "game/props/CGameOidProp.h"

float CGameOidProp::sfTransmogrifyDespawnTime = 0.0f;
CSoundArchetype* CGameOidProp::spTransmogrifyLoopingSound = nullptr;
