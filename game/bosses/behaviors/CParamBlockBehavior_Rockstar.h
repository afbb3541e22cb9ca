#pragma once
// The rock star's fight: within "Bash Range" it bashes (a mega bash below
// "Mega Bash Health"), within "Guitar Attack Range" it plays its solo, and
// otherwise it gazes at its focus, regenerating now and then. Both ranges are
// squared after loading. It sets no defaults.
#include <cstdint>

#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"

class CParamBlockBehavior_Rockstar : public CParamBlockBehavior
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_Rockstar)
    QORV_CLASS_PROPERTY_LIST(CParamBlockBehavior_Rockstar)
    ~CParamBlockBehavior_Rockstar() override;
    B_Base* MakeBehavior() const override; // a B_RockstarAttack

    float mfBashRange = 0.0f;         // squared after loading
    float mfGuitarAttackRange = 0.0f; // squared after loading
    float mfMegaBashHealth = 0.0f;

protected:
    uint32_t _onPostStuff() override;
};
