#pragma once
// The tuning of a boom camera, placed in level streams: boom angles and
// lengths, the collision sticks, the anchor offset and the easing schedule of
// every eased value. The three angles are read in degrees and kept in radians.
#include "engine/core/math/Vector3.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

// One easing schedule in seconds, in the order the stream gives it.
struct SCameraBoomEasing
{
    float mfDelay = 0.0f;
    float mfEaseIn = 0.0f;
    float mfTravel = 0.0f;
    float mfEaseOut = 0.0f;
};

// A schedule read as vectors, of which only x is used.
struct SCameraBoomVectorEasing
{
    Qorv::Vector3 mDelay;
    Qorv::Vector3 mEaseIn;
    Qorv::Vector3 mTravel;
    Qorv::Vector3 mEaseOut;
};

struct SCameraBoomTuning
{
    enum EAttention : int
    {
        kAttentionAnchor = 0,  // look at the anchor, raised by the camera pitch
        kAttentionSubject = 1, // the attention point, relative to the subject
        kAttentionWorld = 2    // the attention point, in world space
    };

    float mfYawOffsetFactor = 0.0f; // kept with the tuning; the boom does not use these three
    float mfPitchOffsetFactor = 0.0f;
    float mfLamDampingLimit = 0.0f;
    float mfBoomPitch = 0.0f;   // radians once loaded
    float mfCameraPitch = 0.0f; // radians once loaded
    float mfBoomYaw = 0.0f;     // radians once loaded
    float mfBoomLength = 0.0f;
    float mfBoomSpringLength = 0.0f;
    float mfMinBoomLength = 0.0f;
    float mfSideStickLength = 0.0f;
    float mfUpStickLength = 0.0f;
    float mfDownStickLength = 0.0f;
    Qorv::Vector3 mAnchorOffset; // subject frame: x left, y up, z forward
    SCameraBoomEasing mBoomAngle;
    SCameraBoomEasing mBoomPitchEasing;
    float mfLookaheadTime = 0.0f; // s: look-ahead yaw per rad/s of turning
    SCameraBoomEasing mLookahead;
    SCameraBoomVectorEasing mAnchor;
    int miAttentionType = kAttentionAnchor;
    SCameraBoomVectorEasing mAttention;
    SCameraBoomEasing mCollision;
};

class CParamBlockCameraBoom : public CNamedObject
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockCameraBoom)
    QORV_CLASS_PROPERTY_LIST(CParamBlockCameraBoom)

    SCameraBoomTuning mTuning;

protected:
    uint32_t _onPostStuff() override;
};
