/*
 * Makes a B_Guard from a placed post and converts two of its values after loading: the yaw goes
 * from degrees to radians and the distance allowance to its square. The position and the two flags
 * stay as read.
 */
#include "game/ai/behaviors/blocks/CParamBlockBehavior_Guard.h"

#include <cmath>
#include <cstddef>

#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/behaviors/B_Guard.h"

QORV_REGISTER_PLACEABLE(CParamBlockBehavior_Guard, CParamBlockBehavior_Base)
QORV_REGISTER_PROPERTY_LIST(CParamBlockBehavior_Guard)

CParamBlockBehavior_Guard::~CParamBlockBehavior_Guard() = default;

B_Base* CParamBlockBehavior_Guard::MakeBehavior() const
{
    return new B_Guard(this);
}

// The parent goes first, and if it fails the yaw is still in degrees and the allowance unsquared.
// The conversion works in place, so it must not run twice on one block.
uint32_t CParamBlockBehavior_Guard::_onPostStuff()
{
    const uint32_t result = CParamBlockBehavior_Base::_onPostStuff();
    if (result != 0)
        return result;
    // Any number of turns comes down to [-pi, pi].
    const float yaw = std::remainder(mfFaceYaw * Qorv::kRadiansPerDegree, Qorv::kTwoPi);
    // 450 degrees is 7.854 rad, and one turn less gives 1.571. A yaw that isn't finite ends as 0
    // instead of passing NaN on to later angle sums.
    mfFaceYaw = std::isfinite(yaw) ? yaw : 0.0f;
    // An allowance of 2 is held as 4 from here on, to be compared with a squared distance.
    mfDistanceAllowance *= mfDistanceAllowance;
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockBehavior_Guard::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CParamBlockBehavior_Guard;
    const Field fields[] = {
        {Qorv::kPropertyTypeVector, "Guard Position", offsetof(P, mGuardPosition)},
        {Qorv::kPropertyTypeFloat, "Face Yaw", offsetof(P, mfFaceYaw)},
        {Qorv::kPropertyTypeFloat, "Distance Allowance", offsetof(P, mfDistanceAllowance)},
        {Qorv::kPropertyTypeBool, "Alt Idle Anim", offsetof(P, mbAltIdleAnim)},
        {Qorv::kPropertyTypeBool, "Don't fight", offsetof(P, mbDontFight)},
    };
    sPropertyList.AddNewProperties(fields);
}
#pragma GCC diagnostic pop
