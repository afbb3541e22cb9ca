#pragma once
// The AI block of the rock-star boss: an AI archetype naming one makes the
// rock star rather than a human. A least body: the class identity only.
#include "game/ai/CParamBlockAIHuman.h"

class CParamBlockAIRockstar : public CParamBlockAIHuman
{
public:
    QORV_RUNTIME_CLASS(CParamBlockAIRockstar)
};
