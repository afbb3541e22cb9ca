#pragma once
// The avatars the local players share: the level's saucer and mech. A least
// body: a saucer is there only when one registers itself; Init and Shutdown
// go to the call trace.
#include "engine/core/system/CallTrace.h"

class CGameOidGorbo;
class CGameOidUfo;

class CSharedAvatarManager
{
public:
    static CSharedAvatarManager* Instance() { return &sInstance; }
    static void Init() { Qorv::CallTrace::Record("CSharedAvatarManager::Init"); }
    static void Shutdown() { Qorv::CallTrace::Record("CSharedAvatarManager::Shutdown"); }

    CGameOidUfo* GetUfo() const { return mpUfo; }
    // The saucer made for the level, or null when it goes.
    void SetUfo(CGameOidUfo* ufo) { mpUfo = ufo; }
    CGameOidGorbo* GetGorbo() const { return mpGorbo; }
    // The mech made for the level, or null when it goes.
    void SetGorbo(CGameOidGorbo* gorbo) { mpGorbo = gorbo; }

private:
    CGameOidUfo* mpUfo = nullptr;
    CGameOidGorbo* mpGorbo = nullptr;
    static CSharedAvatarManager sInstance;
};
