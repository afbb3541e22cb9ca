/*
 * Turns edited shake settings into calls on the shake manager. The property list describes the
 * fields as they are edited, the post-load step converts the three displacements from degrees to
 * radians, and Start passes them on, so Start must come after post-load.
 */
#include "framework/camera/CCameraShake.h"

#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "framework/camera/CCameraShakeManager.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"

#include <cstddef>

QORV_REGISTER_PLACEABLE(CCameraShake, CNamedObject)
QORV_SHARED_DEFINITION(CCameraShake)
QORV_REGISTER_PROPERTY_LIST(CCameraShake)

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CCameraShake::InitPropertyList()
{
    using Qorv::FloatProperty;
    // Each entry ties a label to a field's byte offset, so the type id must match the field's own
    // type: only the priority is an int.
    sPropertyList.AddNewProperty(Qorv::IntProperty::kTypeId, "Priority (higher is first)",
                                 offsetof(CCameraShake, miPriority));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Pitch Displacement (deg)", offsetof(CCameraShake, mfPitch));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Pitch Frequency (hz)",
                                 offsetof(CCameraShake, mfPitchFrequency));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Yaw Displacement (deg)", offsetof(CCameraShake, mfYaw));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Yaw Frequency (hz)", offsetof(CCameraShake, mfYawFrequency));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Roll Displacement (deg)", offsetof(CCameraShake, mfRoll));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Roll Frequency (hz)",
                                 offsetof(CCameraShake, mfRollFrequency));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Ramp Up Time", offsetof(CCameraShake, mfRampUp));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "On Time (0 == cont.)", offsetof(CCameraShake, mfHold));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Ramp Down Time", offsetof(CCameraShake, mfRampDown));
}
#pragma GCC diagnostic pop

uint32_t CCameraShake::_onPostStuff()
{
    // The base class goes first; a nonzero result from it is returned at once and leaves the
    // displacements in degrees.
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    // Converted in place, so a second run on the same object would shrink the angles again: 2
    // degrees becomes about 0.0349 radians, then about 0.0006.
    mfPitch *= Qorv::kRadiansPerDegreeShort;
    mfYaw *= Qorv::kRadiansPerDegreeShort;
    mfRoll *= Qorv::kRadiansPerDegreeShort;
    return 0;
}

void CCameraShake::Start(float scale)
{
    CCameraShakeManager* manager = CCameraShakeManager::Instance();
    if (!manager)
        return;
    const float hold = mfHold > 0.0f ? mfHold : kContinuousHold;
    // The scale changes only how far the camera swings, not the envelope times or frequencies. The
    // manager applies its upper limits after scaling, so a large scale may be cut.
    manager->AddModifier(static_cast<eRumblePriority>(miPriority), mfRampUp, hold, mfRampDown, mfPitch * scale,
                         mfPitchFrequency, mfYaw * scale, mfYawFrequency, mfRoll * scale, mfRollFrequency);
}

void CCameraShake::Stop()
{
    if (CCameraShakeManager* manager = CCameraShakeManager::Instance())
        manager->StopAll();
}
