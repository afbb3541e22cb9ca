#pragma once
// The everyday wandering of an AI actor: the block every AI archetype falls
// back on for its default behaviour. For now its behaviour keeps the actor
// standing where it is; the block has no properties yet.
#include "game/ai/behaviors/CParamBlockBehavior.h"

class CParamBlockBehavior_Wander : public CParamBlockBehavior_Base
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_Wander)
    ~CParamBlockBehavior_Wander() override;

    B_Base* MakeBehavior() const override; // a B_Wander; null when memory ran out
};
