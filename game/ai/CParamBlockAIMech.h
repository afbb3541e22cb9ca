#pragma once
// The AI block of the boss mech: an AI archetype naming one makes a boss mech
// rather than a human. A least body: the class identity only; its own values
// come with the bosses.
#include "game/ai/CParamBlockAIHuman.h"

class CParamBlockAIMech : public CParamBlockAIHuman
{
public:
    QORV_RUNTIME_CLASS(CParamBlockAIMech)
};
