#pragma once
// The melee-only fight of a human turned zombie (see B_ZombieAttack). Both
// distances have no default: data must give them (0, with a warning, when it
// does not); both are squared once loaded.
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"

class CParamBlockBehavior_Zombie : public CParamBlockBehavior
{
public:
    CParamBlockBehavior_Zombie();
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_Zombie)
    QORV_CLASS_PROPERTY_LIST(CParamBlockBehavior_Zombie)
    ~CParamBlockBehavior_Zombie() override;

    B_Base* MakeBehavior() const override; // a B_ZombieAttack; null when memory ran out

    float mfMeleeAttackRange;  // squared once loaded
    float mfMaxChaseDistance;  // squared once loaded

protected:
    uint32_t _onPostStuff() override;
};
