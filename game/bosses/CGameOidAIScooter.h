#pragma once
// A scooter: an AI car whose rider throws on a script's request. A least
// body: the request marks the throw as running and is logged; the rider's
// animations, taunts and the end of the throw come with the special units.
#include "game/bosses/CGameOidAICar.h"

class CGameOidAIScooter : public CGameOidAICar
{
public:
    CGameOidAIScooter() = default;
    QORV_RUNTIME_CLASS(CGameOidAIScooter)

    // The rider's "throw", once.
    void PlayThrowAnimation();
    bool IsThrowing() const { return mbThrowing; }

private:
    bool mbThrowing = false;
};
