#pragma once
// The tuning block of an AI car, named by its car archetype: an AI block, so a
// car carries "Count as Enemy" and the other actor values. Its class alone says
// which car the archetype makes (an armed car, a tank or a plain car).
#include "framework/object/PlaceableClass.h"
#include "game/ai/CParamBlockAI_Base.h"

class CParamBlockAICar : public CParamBlockAI_Base
{
public:
    CParamBlockAICar() = default;
    QORV_PLACEABLE_CLASS(CParamBlockAICar)
    QORV_CLASS_PROPERTY_LIST(CParamBlockAICar)
    ~CParamBlockAICar() override;

    float mfCarTurnRate = 130.0f; // degrees per second in the stream, radians per second once loaded

protected:
    uint32_t _onPostStuff() override;
    // Cars do not look around yet: the actors' sight report is left out.
    uint32_t _onLink() override;
};
