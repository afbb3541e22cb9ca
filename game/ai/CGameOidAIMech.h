#pragma once
// The boss mech. A least body: an AI actor with the AI humans' type tag whose
// class identity GetAs tells apart; its behaviour comes with the bosses. It
// keeps the taunt delays its block gives and scripts overwrite.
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

    // The shortest and longest wait between taunts, seconds.
    void SetTauntDelays(float minimum, float maximum);
    float GetMinTauntDelay() const { return mfMinTauntDelay; }
    float GetMaxTauntDelay() const { return mfMaxTauntDelay; }

private:
    float mfMinTauntDelay = 0.0f;
    float mfMaxTauntDelay = 0.0f;
};
