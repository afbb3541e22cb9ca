/*
 * Prepares a guard post for its B_Guard. After loading, the yaw in degrees becomes radians within
 * half a turn and the distance allowance becomes its square, so code that reads these fields after
 * _onPostStuff must expect the converted units.
 */
#include "game/ai/behaviors/CParamBlockBehavior_Guard.h"

#include <cmath>
#include <cstddef>

#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/VectorProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/behaviors/B_Guard.h"

QORV_REGISTER_PLACEABLE(CParamBlockBehavior_Guard, CParamBlockBehavior_Base)
QORV_REGISTER_PROPERTY_LIST(CParamBlockBehavior_Guard)

CParamBlockBehavior_Guard::~CParamBlockBehavior_Guard() = default;

B_Base* CParamBlockBehavior_Guard::MakeBehavior() const
{
    return new B_Guard(this);
}

// Must run once per load, as it converts in place: a second pass would scale the yaw again and
// take an allowance of 3 past 9 to 81.
uint32_t CParamBlockBehavior_Guard::_onPostStuff()
{
    const uint32_t result = CParamBlockBehavior_Base::_onPostStuff();
    if (result != 0)
        return result;
    // Any number of turns comes down to [-pi, pi].
    const float yaw = std::remainder(mfFaceYaw * Qorv::kRadiansPerDegree, Qorv::kTwoPi);
    // 270 degrees is 4.712 rad, and one turn less gives -1.571. An infinite or NaN yaw comes out
    // of remainder as NaN and is replaced by 0.
    mfFaceYaw = std::isfinite(yaw) ? yaw : 0.0f;
    // Squaring drops the sign, so -3 and 3 both end as 9.
    mfDistanceAllowance *= mfDistanceAllowance;
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockBehavior_Guard::InitPropertyList()
{
    using P = CParamBlockBehavior_Guard;
    auto at = [](uint32_t type, const char* name, size_t offset) {
        sPropertyList.AddNewProperty(type, name, static_cast<unsigned int>(offset));
    };
    at(Qorv::VectorProperty::kTypeId, "Guard Position", offsetof(P, mGuardPosition));
    at(Qorv::FloatProperty::kTypeId, "Face Yaw", offsetof(P, mfFaceYaw));
    at(Qorv::FloatProperty::kTypeId, "Distance Allowance", offsetof(P, mfDistanceAllowance));
    at(Qorv::BoolProperty::kTypeId, "Alt Idle Anim", offsetof(P, mbAltIdleAnim));
    at(Qorv::BoolProperty::kTypeId, "Don't fight", offsetof(P, mbDontFight));
}
#pragma GCC diagnostic pop
