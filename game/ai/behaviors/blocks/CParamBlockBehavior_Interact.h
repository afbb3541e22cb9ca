#pragma once
// Sends a human to use the interactable of the prop named "Interact Target's
// Name" (see B_Interact).
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"

class CParamBlockBehavior_Interact : public CParamBlockBehavior
{
public:
    static constexpr unsigned int kTargetNameSize = 32;

    QORV_PLACEABLE_CLASS(CParamBlockBehavior_Interact)
    QORV_CLASS_PROPERTY_LIST(CParamBlockBehavior_Interact)
    ~CParamBlockBehavior_Interact() override;

    B_Base* MakeBehavior() const override; // a B_Interact; null when memory ran out

    char macInteractTargetName[kTargetNameSize] = {};
};
