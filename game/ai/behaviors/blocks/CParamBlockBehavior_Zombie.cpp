/*
 * Holds the two distances of the zombie fight and hands itself to each B_ZombieAttack it makes.
 * The constructor marks both distances as not given, loading overwrites them, and the post step
 * replaces a leftover mark with 0 before squaring.
 */
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Zombie.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/behaviors/B_ZombieAttack.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockBehavior_Zombie, CParamBlockBehavior)
QORV_REGISTER_PROPERTY_LIST(CParamBlockBehavior_Zombie)

namespace {

// NaN marks a distance the stream did not give.
void squareRequired(const char* block, const char* label, float& value)
{
    // This test has to come before the squaring, because NaN times NaN is still NaN and would make
    // every later distance comparison false. A 0 that the data really gives passes without a
    // warning.
    if (std::isnan(value))
    {
        Qorv::Log::Warning("AI", "\"%s\": no \"%s\"; it counts as 0", block, label);
        value = 0.0f;
    }
    // A range of 2 is stored as 4, so the post step must run just once for each load.
    value *= value;
}

} // namespace

CParamBlockBehavior_Zombie::CParamBlockBehavior_Zombie()
    : mfMeleeAttackRange(std::numeric_limits<float>::quiet_NaN()),
      mfMaxChaseDistance(std::numeric_limits<float>::quiet_NaN())
{}

CParamBlockBehavior_Zombie::~CParamBlockBehavior_Zombie() = default;

B_Base* CParamBlockBehavior_Zombie::MakeBehavior() const
{
    return new B_ZombieAttack(this);
}

uint32_t CParamBlockBehavior_Zombie::_onPostStuff()
{
    // The base step goes first, and its failure leaves both distances unsquared.
    const uint32_t result = CParamBlockBehavior::_onPostStuff();
    if (result != 0)
        return result;
    squareRequired(GetName(), "Melee Attack Range", mfMeleeAttackRange);
    squareRequired(GetName(), "Max Chase Distance", mfMaxChaseDistance);
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockBehavior_Zombie::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CParamBlockBehavior_Zombie;
    const Field fields[] = {
        {Qorv::kPropertyTypeFloat, "Melee Attack Range", offsetof(P, mfMeleeAttackRange)},
        {Qorv::kPropertyTypeFloat, "Max Chase Distance", offsetof(P, mfMaxChaseDistance)},
    };
    sPropertyList.AddNewProperties(fields);
}
#pragma GCC diagnostic pop
