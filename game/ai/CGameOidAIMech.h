#pragma once
// The boss mech. A least body: an AI actor with the AI humans' type tag whose
// class identity GetAs tells apart; its behaviour comes with the bosses.
#include "game/ai/CGameOidAI.h"
#include "game/props/CGameOidProp.h"

class CGameOidAIMech : public CGameOidProp, public CGameOidAI
{
public:
    CGameOidAIMech() { SetGameOidType(kTagAIHuman); }
    QORV_RUNTIME_CLASS(CGameOidAIMech)
    CGameOidProp* GetAIProp() override { return this; }
    const CGameOidProp* GetAIProp() const override { return this; }
    int GetFaction() const override { return GetAIFaction(); } // its AI block's
};
