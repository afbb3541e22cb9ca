#pragma once
// The block of B_Idle: no properties.
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"

class CParamBlockBehavior_Idle : public CParamBlockBehavior
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_Idle)
    ~CParamBlockBehavior_Idle() override;

    B_Base* MakeBehavior() const override; // a B_Idle; null when memory ran out
};
