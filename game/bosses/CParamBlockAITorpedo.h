#pragma once
// The torpedo's tuning block: a car block plus how far the torpedo runs on
// the water before its fuse is lit.
#include "framework/object/PlaceableClass.h"
#include "game/bosses/cars/CParamBlockAICar.h"

class CParamBlockAITorpedo : public CParamBlockAICar
{
public:
    CParamBlockAITorpedo() = default;
    QORV_PLACEABLE_CLASS(CParamBlockAITorpedo)
    QORV_CLASS_PROPERTY_LIST(CParamBlockAITorpedo)
    ~CParamBlockAITorpedo() override;

    float mfTorpedoRange = 0.0f; // metres on the water
};
