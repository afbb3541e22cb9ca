#pragma once
// The scooter's tuning block: a car block. A least body: it makes the scooter
// and holds nothing of its own yet.
#include "framework/object/PlaceableClass.h"
#include "game/bosses/CParamBlockAICar.h"

class CParamBlockAIScooter : public CParamBlockAICar
{
public:
    CParamBlockAIScooter() = default;
    QORV_PLACEABLE_CLASS(CParamBlockAIScooter)
    ~CParamBlockAIScooter() override;
};
