#pragma once
// A behaviour block that picks one of two others each time it makes a
// behaviour, with the default generator.
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"

class CParamBlockBehavior_Random : public CParamBlockBehavior
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_Random)
    QORV_CLASS_PROPERTY_LIST(CParamBlockBehavior_Random)
    ~CParamBlockBehavior_Random() override;

    // The chosen block's behaviour; null when the chosen reference is unset.
    B_Base* MakeBehavior() const override;

    float mfChoice1Chance = 0.0f; // 0 to 1
    CParamBlockBehavior* mpChoice1 = nullptr;
    CParamBlockBehavior* mpChoice2 = nullptr;

protected:
    // A choice naming anything but a behaviour block counts as unset (logged).
    uint32_t _onLink() override;
};
