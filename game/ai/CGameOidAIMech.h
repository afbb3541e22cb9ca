#pragma once
// The boss mech. A least body: an AI actor with the AI humans' type tag whose
// class identity GetAs tells apart; its behaviour comes with the bosses.
#include "game/ai/CGameOidAI.h"

class CGameOidAIMech : public CGameOidAI
{
public:
    CGameOidAIMech()
    {
        SetGameOidType(kTagAIHuman);
        _setAIFlag(kAIFlagBoss, true);
    }
    QORV_RUNTIME_CLASS(CGameOidAIMech)
};
