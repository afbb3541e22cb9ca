/*
 * Scores a prop as a target for the mech from its type and a few special marks. One gate first
 * turns away whatever is not a live prop, then the mode flag picks the carry or the throw table.
 * Both tables put tanks before cars and cars before humans, but the carry table can also refuse a
 * prop outright.
 */
#include "game/vehicles/CGameOidGorboTargeting.h"

#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"

float CGameOidGorboTargeting::_getTargetCategoryWeight(CGameOid* object)
{
    auto* prop = static_cast<CGameOidProp*>(object->GetAs(&CGameOidProp::s_ClassInfo));
    if (!prop || prop->IsDead() || object == mpIgnored || object->GetGameOidType() == CGameOid::kTagAntenna)
        return INVALID_TARGET_WEIGHT;
    return mbCarryMode ? _getGorboCarryTargetingWeight(prop) : _getGorboThrowTargetingWeight(prop);
}

// Rows are tested top to bottom; the first match decides.
float CGameOidGorboTargeting::_getGorboCarryTargetingWeight(const CGameOidProp* prop) const
{
    if (!prop->IsCarryableByBigGorbo())
        return INVALID_TARGET_WEIGHT;
    if (prop->IsSpecialHighGQCarryTarget())
        return 0.0f;
    switch (prop->GetGameOidType())
    {
        case CGameOid::kTagAIHuman:
        case CGameOid::kTagRemoteAIHuman:
            return 6.0f;
        case CGameOid::kTagTank:
            return 2.0f;
        case CGameOid::kTagCar:
        case CGameOid::kTagRemoteCar:
            return 4.0f;
        default:
            break;
    }
    const CParamBlockProp* pb = prop->GetPropParameterBlock();
    // Props of other types tie with humans at 6 when their thrown damage is above the threshold;
    // an equal value or a missing block gives 10.
    return pb && pb->mfGQThrowDamageGiven > mfCarryDamageThreshold ? 6.0f : 10.0f;
}

float CGameOidGorboTargeting::_getGorboThrowTargetingWeight(CGameOidProp* prop) const
{
    // Only the boss mech outranks the rest; other bosses keep their type's weight.
    if (prop->IsSpecialHighGQThrowTarget() || prop->IsKind(CGameOid::kKindBossMech))
        return 0.0f;
    switch (prop->GetGameOidType())
    {
        case CGameOid::kTagAIHuman:
        case CGameOid::kTagRemoteAIHuman:
            return 8.0f;
        case CGameOid::kTagTank:
            return 4.0f;
        case CGameOid::kTagCar:
        case CGameOid::kTagRemoteCar:
            return 6.0f;
        default:
            return 10.0f;
    }
}
