#pragma once
// The exploding chicken's tuning block: a car block. A least body: it makes
// the chicken and holds nothing of its own yet.
#include "framework/object/PlaceableClass.h"
#include "game/bosses/CParamBlockAICar.h"

class CParamBlockExplodingChicken : public CParamBlockAICar
{
public:
    CParamBlockExplodingChicken() = default;
    QORV_PLACEABLE_CLASS(CParamBlockExplodingChicken)
    ~CParamBlockExplodingChicken() override;
};
