#pragma once
// The tuning every AI actor reads. A least block: the values the actor's
// selection, fear and hostility read, set by their owners (tests, and the
// level data once the block reads its properties).
#include "framework/object/CNamedObject.h"

class CParamBlockAI_Base : public CNamedObject
{
public:
    QORV_RUNTIME_CLASS(CParamBlockAI_Base)

    int miFaction = 0;                // "Faction": 0 neutral, 3 the players' side
    float mfFearDecayRate = 0.0f;     // "Fear Decay Rate": fear per second while nothing scary is set
    float mfFearFleeThreshold = 0.0f; // "Fear Flee Threshold": the fear from which the actor flees
    float mfMaxFear = 0.0f;           // "Max Fear"
};
