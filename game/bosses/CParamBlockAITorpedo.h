#pragma once
// The torpedo's tuning block: a car block. A least body: it makes the torpedo
// and holds nothing of its own yet.
#include "framework/object/PlaceableClass.h"
#include "game/bosses/CParamBlockAICar.h"

class CParamBlockAITorpedo : public CParamBlockAICar
{
public:
    CParamBlockAITorpedo() = default;
    QORV_PLACEABLE_CLASS(CParamBlockAITorpedo)
    ~CParamBlockAITorpedo() override;
};
