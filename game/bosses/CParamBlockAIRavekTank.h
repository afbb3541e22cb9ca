#pragma once
// The boss tank's tuning block: a tank block. A least body: it makes the
// boss tank and holds nothing of its own yet.
#include "framework/object/PlaceableClass.h"
#include "game/bosses/CParamBlockAITank.h"

class CParamBlockAIRavekTank : public CParamBlockAITank
{
public:
    CParamBlockAIRavekTank() = default;
    QORV_PLACEABLE_CLASS(CParamBlockAIRavekTank)
    ~CParamBlockAIRavekTank() override;
};
