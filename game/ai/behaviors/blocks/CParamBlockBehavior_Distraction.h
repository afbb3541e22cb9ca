#pragma once
// A distraction: the human stands dazed for "Duration" seconds (or for good),
// and spreads the daze to the humans within "Radius of Effect", who spread it
// on for "Contagious Depth" generations in all.
#include <cstdint>

#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"

class CParamBlockBehavior_Distraction : public CParamBlockBehavior
{
public:
    CParamBlockBehavior_Distraction();
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_Distraction)
    QORV_CLASS_PROPERTY_LIST(CParamBlockBehavior_Distraction)
    ~CParamBlockBehavior_Distraction() override;

    B_Base* MakeBehavior() const override; // a B_Distraction; null when memory ran out

    float mfDuration = 5.0f;         // seconds
    float mfRadiusOfEffect;          // metres; data must give it (0, with a warning, when it does not)
    uint32_t muContagiousDepth = 1;
    bool mbLastForever = false;

protected:
    uint32_t _onPostStuff() override;
};
