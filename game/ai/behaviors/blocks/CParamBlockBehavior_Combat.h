#pragma once
// How a human fights (see A_GenericCombatant): its range bands, dodge chance
// and the spacing between bursts. The five distances hold their squares once
// loaded. "Melee Attack Chance" is kept with the block; nothing reads it.
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"

class CParamBlockBehavior_Combat : public CParamBlockBehavior_Base
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_Combat)
    QORV_CLASS_PROPERTY_LIST(CParamBlockBehavior_Combat)
    ~CParamBlockBehavior_Combat() override;

    B_Base* MakeBehavior() const override; // a B_GenericCombatant; null when memory ran out

    float mfMeleeAttackRange = 2.5f;
    float mfMinShootDistance = 5.0f;
    float mfMaxShootDistance = 25.0f;
    float mfMaxChaseAndShootDistance = 30.0f;
    float mfMaxChaseDistance = 50.0f;
    float mfMeleeAttackChance = 80.0f;
    float mfDodgeChance = 0.5f;
    float mfTimeBetweenShots = 2.0f;

protected:
    uint32_t _onPostStuff() override;
};
