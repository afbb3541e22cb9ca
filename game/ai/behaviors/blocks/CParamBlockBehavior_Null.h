#pragma once
// The block of B_Null: no properties.
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"

class CParamBlockBehavior_Null : public CParamBlockBehavior
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_Null)
    ~CParamBlockBehavior_Null() override;

    B_Base* MakeBehavior() const override; // a B_Null; null when memory ran out
};
