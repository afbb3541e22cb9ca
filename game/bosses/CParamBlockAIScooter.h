#pragma once
// The scooter's tuning block: a car block plus the forward speed at which its
// wheel texture animation runs at its normal rate (0 or less: no wheel animation).
#include "framework/object/PlaceableClass.h"
#include "game/bosses/cars/CParamBlockAICar.h"

class CParamBlockAIScooter : public CParamBlockAICar
{
public:
    CParamBlockAIScooter() = default;
    QORV_PLACEABLE_CLASS(CParamBlockAIScooter)
    QORV_CLASS_PROPERTY_LIST(CParamBlockAIScooter)
    ~CParamBlockAIScooter() override;

    float mfWheelAnimMetersPerSecond = 0.0f;
};
