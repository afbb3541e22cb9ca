/*
 * Exposes the fields of a boom camera's tuning to the property system and converts its angles once
 * they are loaded. InitPropertyList describes the layout for the whole class: a label, a value
 * type and a byte offset for each field, gathered in the shared sPropertyList. Values from a level
 * stream land in those fields in the units their labels give. _onPostStuff then rewrites the three
 * angles in place, so until it has succeeded they still hold degrees.
 */
#include "framework/camera/CParamBlockCameraBoom.h"

#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/VectorProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"

#include <cstddef>

QORV_REGISTER_PLACEABLE(CParamBlockCameraBoom, CNamedObject)
QORV_SHARED_DEFINITION(CParamBlockCameraBoom)
QORV_REGISTER_PROPERTY_LIST(CParamBlockCameraBoom)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockCameraBoom::InitPropertyList()
{
    // An offset carries no type, so the id passed with it has to agree with the field: kFloat for
    // a float, kVector for a Qorv::Vector3.
    constexpr uint32_t kFloat = Qorv::FloatProperty::kTypeId;
    constexpr uint32_t kVector = Qorv::VectorProperty::kTypeId;
    Qorv::PropertyList& l = sPropertyList;
// The offset counts from the start of the whole object, base class included. The argument may be a
// nested path: mBoomAngle.mfDelay becomes mTuning.mBoomAngle.mfDelay. The class has virtual
// methods and so is not standard layout, hence the warning switched off around this function.
#define QORV_TUNING(field) offsetof(CParamBlockCameraBoom, mTuning.field)
    l.AddNewProperty(kFloat, "Yaw Offset Factor", QORV_TUNING(mfYawOffsetFactor));
    l.AddNewProperty(kFloat, "Pitch Offset Factor", QORV_TUNING(mfPitchOffsetFactor));
    l.AddNewProperty(kFloat, "LAM Damping Limit", QORV_TUNING(mfLamDampingLimit));
    l.AddNewProperty(kFloat, "Boom Pitch (degrees)", QORV_TUNING(mfBoomPitch));
    // Despite its label this is not the field of view: the value goes to mfCameraPitch, which
    // raises the look-at point when the camera looks at the anchor.
    l.AddNewProperty(kFloat, "Camera view angle (degrees)", QORV_TUNING(mfCameraPitch));
    l.AddNewProperty(kFloat, "Boom Yaw (degrees)", QORV_TUNING(mfBoomYaw));
    l.AddNewProperty(kFloat, "Boom Length", QORV_TUNING(mfBoomLength));
    l.AddNewProperty(kFloat, "Boom Spring Length", QORV_TUNING(mfBoomSpringLength));
    l.AddNewProperty(kFloat, "Min Boom Length", QORV_TUNING(mfMinBoomLength));
    l.AddNewProperty(kFloat, "Camera Side Stick Length", QORV_TUNING(mfSideStickLength));
    l.AddNewProperty(kFloat, "Camera Up Stick Length", QORV_TUNING(mfUpStickLength));
    l.AddNewProperty(kFloat, "Camera Down Stick Length", QORV_TUNING(mfDownStickLength));
    l.AddNewProperty(kVector, "Offset from root to anchor", QORV_TUNING(mAnchorOffset));
    l.AddNewProperty(kFloat, "BoomAngle Delay", QORV_TUNING(mBoomAngle.mfDelay));
    l.AddNewProperty(kFloat, "BoomAngle Ease In", QORV_TUNING(mBoomAngle.mfEaseIn));
    l.AddNewProperty(kFloat, "BoomAngle Travel Time", QORV_TUNING(mBoomAngle.mfTravel));
    l.AddNewProperty(kFloat, "BoomAngle Ease Out", QORV_TUNING(mBoomAngle.mfEaseOut));
    l.AddNewProperty(kFloat, "BoomPitch Delay", QORV_TUNING(mBoomPitchEasing.mfDelay));
    l.AddNewProperty(kFloat, "BoomPitch Ease In", QORV_TUNING(mBoomPitchEasing.mfEaseIn));
    l.AddNewProperty(kFloat, "BoomPitch Travel Time", QORV_TUNING(mBoomPitchEasing.mfTravel));
    l.AddNewProperty(kFloat, "BoomPitch Ease Out", QORV_TUNING(mBoomPitchEasing.mfEaseOut));
    // A factor, not a schedule: 0.5 s while turning at 2 rad/s asks for 1 rad of look-ahead yaw.
    // The four entries after it time how that yaw is eased.
    l.AddNewProperty(kFloat, "Boom Yaw Lookahead Time", QORV_TUNING(mfLookaheadTime));
    l.AddNewProperty(kFloat, "Lookahead Delay", QORV_TUNING(mLookahead.mfDelay));
    l.AddNewProperty(kFloat, "Lookahead Ease In", QORV_TUNING(mLookahead.mfEaseIn));
    l.AddNewProperty(kFloat, "Lookahead Travel Time", QORV_TUNING(mLookahead.mfTravel));
    l.AddNewProperty(kFloat, "Lookahead Ease Out", QORV_TUNING(mLookahead.mfEaseOut));
    // These four must stay kVector although just x is used, because the fields are whole vectors.
    // The attention point schedule below works the same way.
    l.AddNewProperty(kVector, "Anchor Point Delay", QORV_TUNING(mAnchor.mDelay));
    l.AddNewProperty(kVector, "Anchor Pt Ease In", QORV_TUNING(mAnchor.mEaseIn));
    l.AddNewProperty(kVector, "Anchor Pt Travel Time", QORV_TUNING(mAnchor.mTravel));
    l.AddNewProperty(kVector, "Anchor Pt Ease Out", QORV_TUNING(mAnchor.mEaseOut));
    // 0 the anchor; 1 the attention point relative to the subject, 2 in world space.
    // Another type leaves the look-at point where it was.
    l.AddNewEnumProperty("Attention Point Type", QORV_TUNING(miAttentionType), Qorv::PropertyValues::Range(0, 2),
                         Qorv::Property::kTakeOthers);
    l.AddNewProperty(kVector, "Attention Point Delay", QORV_TUNING(mAttention.mDelay));
    l.AddNewProperty(kVector, "Attention Pt Ease In", QORV_TUNING(mAttention.mEaseIn));
    l.AddNewProperty(kVector, "Attention Pt Travel Time", QORV_TUNING(mAttention.mTravel));
    l.AddNewProperty(kVector, "Attention Pt Ease Out", QORV_TUNING(mAttention.mEaseOut));
    l.AddNewProperty(kFloat, "Camera Collision Delay", QORV_TUNING(mCollision.mfDelay));
    l.AddNewProperty(kFloat, "Camera Collision Ease In", QORV_TUNING(mCollision.mfEaseIn));
    l.AddNewProperty(kFloat, "Camera Collision Travel Time", QORV_TUNING(mCollision.mfTravel));
    l.AddNewProperty(kFloat, "Camera Collision Ease Out", QORV_TUNING(mCollision.mfEaseOut));
#undef QORV_TUNING
}
#pragma GCC diagnostic pop

// Runs after the fields are filled. A failure of the base class is passed on before the angles are
// touched, so a block that failed keeps them in degrees.
uint32_t CParamBlockCameraBoom::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    // The conversion overwrites its own input, so it must run once per load: 30 degrees becomes
    // about 0.5236, and a second pass would shrink that to about 0.0091.
    mTuning.mfBoomPitch *= Qorv::kRadiansPerDegreeShort;
    mTuning.mfCameraPitch *= Qorv::kRadiansPerDegreeShort;
    mTuning.mfBoomYaw *= Qorv::kRadiansPerDegreeShort;
    return 0;
}
