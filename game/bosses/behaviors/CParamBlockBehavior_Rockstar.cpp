/*
 * Loads the three numbers of the rock star's fight and makes its behaviour. The property list
 * fills the block, the post step squares the two ranges, and B_RockstarAttack is then built from
 * the prepared block.
 */
#include "game/bosses/behaviors/CParamBlockBehavior_Rockstar.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/bosses/behaviors/B_RockstarAttack.h"

QORV_REGISTER_PLACEABLE(CParamBlockBehavior_Rockstar, CParamBlockBehavior)
QORV_REGISTER_PROPERTY_LIST(CParamBlockBehavior_Rockstar)

CParamBlockBehavior_Rockstar::~CParamBlockBehavior_Rockstar() = default;

B_Base* CParamBlockBehavior_Rockstar::MakeBehavior() const
{
    return new B_RockstarAttack(this);
}

uint32_t CParamBlockBehavior_Rockstar::_onPostStuff()
{
    const uint32_t result = CParamBlockBehavior::_onPostStuff();
    if (result != 0)
        return result;
    // A range of 5 becomes 25, to be compared with a squared distance without taking a root. The
    // step overwrites the value it read, so a second run would give 625. The health limit is no
    // distance and stays as read.
    mfBashRange *= mfBashRange;
    mfGuitarAttackRange *= mfGuitarAttackRange;
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockBehavior_Rockstar::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CParamBlockBehavior_Rockstar;
    const Field fields[] = {
        {Qorv::kPropertyTypeFloat, "Bash Range", offsetof(P, mfBashRange)},
        {Qorv::kPropertyTypeFloat, "Guitar Attack Range", offsetof(P, mfGuitarAttackRange)},
        {Qorv::kPropertyTypeFloat, "Mega Bash Health", offsetof(P, mfMegaBashHealth)},
    };
    sPropertyList.AddNewProperties(fields);
}
#pragma GCC diagnostic pop
