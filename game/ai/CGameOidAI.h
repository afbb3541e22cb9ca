#pragma once
// What the game's zones and mission helpers ask of an AI actor: whether it is
// a zombie, a turret or an animal, whether it sees the player, and its debug
// behaviour. A least body: AI actors answer GetAs for this class with their
// own instance.
#include "framework/object/CRuntimeTypeInfo.h"

class CGameOidAI
{
public:
    bool IsZombie() const { return mbZombie; }
    bool IsTurret() const { return mbTurret; } // tanks only
    bool IsAnimal() const { return mbAnimal; } // humans only
    bool IsPlayerSeen() const { return mbPlayerSeen; }
    // Hands the actor to the debug controls' behaviour. A least body: it
    // says once that the behaviour is not there yet and records each call.
    void SetDebugBehavior();

    static inline CRuntimeTypeInfo s_ClassInfo{"CGameOidAI"};

    bool mbZombie = false;
    bool mbTurret = false;
    bool mbAnimal = false;
    bool mbPlayerSeen = false;
};
