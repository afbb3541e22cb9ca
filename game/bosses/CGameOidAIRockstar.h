#pragma once
// The rock-star boss. A least body: an AI actor with the AI humans' type tag
// whose class identity GetAs tells apart; its attacks come with the bosses.
#include "game/ai/CGameOidAI.h"
#include "game/props/CGameOidProp.h"

class CGameOidAIRockstar : public CGameOidProp, public CGameOidAI
{
public:
    CGameOidAIRockstar() { SetGameOidType(kTagAIHuman); }
    QORV_RUNTIME_CLASS(CGameOidAIRockstar)
    CGameOidProp* GetAIProp() override { return this; }
    const CGameOidProp* GetAIProp() const override { return this; }
    int GetFaction() const override { return GetAIFaction(); } // its AI block's
};
