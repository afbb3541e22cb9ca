#pragma once
// The torpedo's driving block: no tuning, it only makes a B_Torpedo.
#include "framework/object/PlaceableClass.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"

class CParamBlockBehavior_Torpedo : public CParamBlockBehavior
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_Torpedo)
    ~CParamBlockBehavior_Torpedo() override;

    B_Base* MakeBehavior() const override; // a B_Torpedo
};
