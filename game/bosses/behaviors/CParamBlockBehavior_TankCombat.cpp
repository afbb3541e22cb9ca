/*
 * Loads the four tank blocks and makes a behaviour from each. Numbers start as kUnread, so the
 * post step can tell a property the record left out from one that was really written as 0, and
 * settle replaces the marker. The random sweep then has its angles turned into wrapped radians,
 * while the travel block resolves its references when it links. MakeBehavior relies on these steps
 * having run, as it passes the block on without checking it.
 */
#include "game/bosses/behaviors/CParamBlockBehavior_TankCombat.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/ai/AIAiming.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"
#include "game/ai/navigation/CNavigationMesh.h"
#include "game/ai/navigation/CWaypoint.h"
#include "game/bosses/behaviors/B_TankCombat.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockBehavior_TankAttack, CParamBlockBehavior)
QORV_REGISTER_PROPERTY_LIST(CParamBlockBehavior_TankAttack)
QORV_REGISTER_PLACEABLE(CParamBlockBehavior_TankAttackS, CParamBlockBehavior)
QORV_REGISTER_PROPERTY_LIST(CParamBlockBehavior_TankAttackS)
QORV_REGISTER_PLACEABLE(CParamBlockBehavior_FireRandom, CParamBlockBehavior)
QORV_REGISTER_PROPERTY_LIST(CParamBlockBehavior_FireRandom)
QORV_REGISTER_PLACEABLE(CParamBlockBehavior_TankTravel, CParamBlockBehavior)
QORV_REGISTER_PROPERTY_LIST(CParamBlockBehavior_TankTravel)

CParamBlockBehavior_TankAttack::~CParamBlockBehavior_TankAttack() = default;
CParamBlockBehavior_TankAttackS::~CParamBlockBehavior_TankAttackS() = default;
CParamBlockBehavior_FireRandom::~CParamBlockBehavior_FireRandom() = default;
CParamBlockBehavior_TankTravel::~CParamBlockBehavior_TankTravel() = default;

B_Base* CParamBlockBehavior_TankAttack::MakeBehavior() const
{
    return new B_TankAttack(this);
}

B_Base* CParamBlockBehavior_TankAttackS::MakeBehavior() const
{
    return new B_TankAttackStationary(this);
}

B_Base* CParamBlockBehavior_FireRandom::MakeBehavior() const
{
    return new B_TankFireRandom(this);
}

B_Base* CParamBlockBehavior_TankTravel::MakeBehavior() const
{
    return new B_TankTravel(this);
}

namespace CParamBlockBehaviorTank {

// A number the record left out reads 0, with a warning.
void settle(float& value, const char* block, const char* label)
{
    // The exact comparison works because an unread field still holds the very constant it was
    // initialised with. Any other number is kept, negative ones and 0 included.
    if (value != kUnread)
        return;
    value = 0.0f;
    Qorv::Log::Warning("AI", "\"%s\": no \"%s\"; it reads 0", block, label);
}

} // namespace CParamBlockBehaviorTank

uint32_t CParamBlockBehavior_TankAttack::_onPostStuff()
{
    const uint32_t result = CParamBlockBehavior::_onPostStuff();
    // Settled before the base result is returned, so the marker is gone even from a block whose
    // base step failed.
    CParamBlockBehaviorTank::settle(mfApproachDistance, GetName(), "Approach Distance");
    return result;
}

uint32_t CParamBlockBehavior_TankAttackS::_onPostStuff()
{
    const uint32_t result = CParamBlockBehavior::_onPostStuff();
    // An empty name only warns. The result is still that of the base step, so the block is not
    // rejected for it.
    if (macTargetName[0] == '\0')
        Qorv::Log::Warning("AI", "\"%s\": no \"Target's Name\"; the stand ends at once", GetName());
    return result;
}

uint32_t CParamBlockBehavior_FireRandom::_onPostStuff()
{
    const uint32_t result = CParamBlockBehavior::_onPostStuff();
    using CParamBlockBehaviorTank::settle;
    // All four must be settled before the conversion below, which would otherwise scale and wrap
    // the marker as if it were an angle.
    settle(mfMinYaw, GetName(), "Min Yaw");
    settle(mfMaxYaw, GetName(), "Max Yaw");
    settle(mfMinPitch, GetName(), "Min Pitch");
    settle(mfMaxPitch, GetName(), "Max Pitch");
    // A failed base step leaves the angles in degrees, with the missing ones at 0.
    if (result != 0)
        return result;
    // The factor is pi / 180. 90 degrees become about 1.571, while 270 become 4.712 and wrap to
    // about -1.571. Each angle is wrapped on its own, so a minimum read as the smaller number can
    // end up above its maximum: 90 to 270 is stored as 1.571 to -1.571. The conversion is in place
    // and must run only once.
    for (float* angle : {&mfMinYaw, &mfMaxYaw, &mfMinPitch, &mfMaxPitch})
        *angle = AIWrapAngle(*angle * 0.01745329f);
    return 0;
}

uint32_t CParamBlockBehavior_TankTravel::_onLink()
{
    const uint32_t result = CParamBlockBehavior::_onLink();
    // After a failed base link none of the three references is resolved.
    if (result != 0)
        return result;
    // None of these is required: the step returns 0 even if one of them stays null.
    _resolveReference(mpNavigationMesh, "Navigation Mesh");
    _resolveReference(mpNavigationTarget, "Navigation Target");
    _resolveReference(mpNextBehavior, "Next Behavior");
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockBehavior_TankAttack::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    const Field fields[] = {
        {Qorv::kPropertyTypeFloat, "Approach Distance", offsetof(CParamBlockBehavior_TankAttack, mfApproachDistance)},
    };
    sPropertyList.AddNewProperties(fields);
}

void CParamBlockBehavior_TankAttackS::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    const Field fields[] = {
        {Qorv::kPropertyTypeString, "Target's Name", offsetof(CParamBlockBehavior_TankAttackS, macTargetName)},
    };
    sPropertyList.AddNewProperties(fields);
}

void CParamBlockBehavior_FireRandom::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CParamBlockBehavior_FireRandom;
    const Field fields[] = {
        {Qorv::kPropertyTypeFloat, "Min Yaw", offsetof(P, mfMinYaw)},
        {Qorv::kPropertyTypeFloat, "Max Yaw", offsetof(P, mfMaxYaw)},
        {Qorv::kPropertyTypeFloat, "Min Pitch", offsetof(P, mfMinPitch)},
        {Qorv::kPropertyTypeFloat, "Max Pitch", offsetof(P, mfMaxPitch)},
    };
    sPropertyList.AddNewProperties(fields);
}

void CParamBlockBehavior_TankTravel::InitPropertyList()
{
    using Field = Qorv::PropertyList::SField;
    using P = CParamBlockBehavior_TankTravel;
    // "Next Behavior" is typed as the common base block, so the drive can hand over to different
    // kinds of behaviour, another drive included. The three instance labels must match those in
    // _onLink.
    const Field fields[] = {
        {Qorv::kPropertyTypeInstance, "Navigation Mesh", offsetof(P, mpNavigationMesh),
         CNavigationMesh::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeInstance, "Navigation Target", offsetof(P, mpNavigationTarget),
         CWaypoint::s_ClassInfo.GetName()},
        {Qorv::kPropertyTypeBool, "Move Fast", offsetof(P, mbMoveFast)},
        {Qorv::kPropertyTypeInstance, "Next Behavior", offsetof(P, mpNextBehavior),
         CParamBlockBehavior::s_ClassInfo.GetName()},
    };
    sPropertyList.AddNewProperties(fields);
}
#pragma GCC diagnostic pop
