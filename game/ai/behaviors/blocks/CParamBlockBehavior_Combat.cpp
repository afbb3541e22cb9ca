/*
 * Holds the ranges and odds that a B_GenericCombatant fights by. The data gives distances in plain
 * units; _onPostStuff squares the five of them after loading, while the two chances and the time
 * between shots stay as read. Code that sets a distance after that must store its square.
 */
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Combat.h"

#include <cstddef>
#include <initializer_list>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/behaviors/B_GenericCombatant.h"

QORV_REGISTER_PLACEABLE(CParamBlockBehavior_Combat, CParamBlockBehavior_Base)
QORV_REGISTER_PROPERTY_LIST(CParamBlockBehavior_Combat)

CParamBlockBehavior_Combat::~CParamBlockBehavior_Combat() = default;

B_Base* CParamBlockBehavior_Combat::MakeBehavior() const
{
    return new B_GenericCombatant(this);
}

// Must run once per load, since it squares in place: the default melee range of 2.5 becomes 6.25,
// and a second pass would make it 39.0625. Defaults are squared along with loaded values, so a
// block whose data omits a distance still ends in the same units.
uint32_t CParamBlockBehavior_Combat::_onPostStuff()
{
    // If the parent fails, all five distances are left unsquared.
    const uint32_t result = CParamBlockBehavior_Base::_onPostStuff();
    if (result != 0)
        return result;
    // Every band test compares squared distances.
    for (float* distance : {&mfMeleeAttackRange, &mfMinShootDistance, &mfMaxShootDistance, &mfMaxChaseAndShootDistance,
                            &mfMaxChaseDistance})
        *distance *= *distance;
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockBehavior_Combat::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CParamBlockBehavior_Combat;
    Qorv::PropertyList& l = sPropertyList;
    // A new distance added here must also join the loop in _onPostStuff, or it will be in plain
    // units among squares.
    const Field fields[] = {
        {Qorv::kPropertyTypeFloat, "Melee Attack Range", offsetof(P, mfMeleeAttackRange)},
        {Qorv::kPropertyTypeFloat, "Min Shoot Distance", offsetof(P, mfMinShootDistance)},
        {Qorv::kPropertyTypeFloat, "Max Shoot Distance", offsetof(P, mfMaxShootDistance)},
        {Qorv::kPropertyTypeFloat, "Max Chase And Shoot Distance", offsetof(P, mfMaxChaseAndShootDistance)},
        {Qorv::kPropertyTypeFloat, "Max Chase Distance", offsetof(P, mfMaxChaseDistance)},
        {Qorv::kPropertyTypeFloat, "Melee Attack Chance", offsetof(P, mfMeleeAttackChance)},
        {Qorv::kPropertyTypeFloat, "Dodge Chance", offsetof(P, mfDodgeChance)},
        {Qorv::kPropertyTypeFloat, "Time Between Shots", offsetof(P, mfTimeBetweenShots)},
    };
    l.AddNewProperties(fields);
}
#pragma GCC diagnostic pop
