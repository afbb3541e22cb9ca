/*
 * Places a camera at the end of a boom behind a subject. Manage runs the chain once per tick:
 * subject position, damped angles and anchor, boom direction, then ray casts that shorten the boom
 * and push the camera sideways and vertically, and last the look-at point. Later steps read what
 * earlier ones stored, so the order matters. While mbSnap is set, damped values jump to their
 * targets instead of easing.
 */
#include "framework/camera/CCameraBoom.h"

#include "engine/collision/CollisionShapes.h"
#include "engine/collision/ISect.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/math/VectorMath.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CLocatable.h"
#include "framework/object/CRuntimeTypeInfo.h"

#include <algorithm>
#include <cmath>

CRuntimeTypeInfo CCameraBoom::s_ClassInfo("CCameraBoom");

namespace {
// Compared with the y of a unit forward axis, so it is the sine of the pitch: about 44 degrees.
constexpr float kSteepForward = 0.7f;
constexpr float kBlockedFraction = 0.3f;
// The cosine between boom and surface normal: below 0.2 the boom runs within about 12 degrees of
// the surface.
constexpr float kGrazingCosine = 0.2f;
constexpr float kPullInStartFactor = 0.2f;
constexpr float kMinBoomMargin = 1.1f;
constexpr float kShortestAim = 0.000001f;
// Below this the boom pitch is taken as vertical and the anchor is not slid.
constexpr float kSmallestCosine = 1.0e-6f;

void setEasing(DampedFloat& value, const SCameraBoomEasing& e)
{
    value.SetDamping(e.mfTravel, e.mfEaseIn, e.mfEaseOut, e.mfDelay);
}

// One set of values damps the whole vector: the x parts are used, y and z are not read.
void setEasing(SinglyDampedVector& value, const SCameraBoomVectorEasing& e)
{
    value.SetDamping(e.mTravel.x, e.mEaseIn.x, e.mEaseOut.x, e.mDelay.x);
}

// Closest hit of one cast.
class ClosestHit final : public ISectRayHitCollector
{
public:
    float AddRayHit(const ISectRayHit& hit) override
    {
        // On equal fractions the hit reported first stays.
        if (hit.mfFraction < mHit.mfFraction)
            mHit = hit;
        return mHit.mfFraction;
    }
    ISectRayHit mHit;
};

} // namespace

CCameraBoom::CCameraBoom()
{
    // Gives the vertical probe a span of 2 before a parameter block has been set.
    mTuning.mfUpStickLength = 1.0f;
    mTuning.mfDownStickLength = 1.0f;
    mBoomYaw.SetAngleMode(true);
    mLookahead.SetAngleMode(true);
    mSubjectPitch.SetAngleMode(true);
}

CCameraBoom::~CCameraBoom() = default;

const CRuntimeTypeInfo* CCameraBoom::GetClassID() const
{
    return &s_ClassInfo;
}

void* CCameraBoom::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : CCamera::GetAs(classInfo);
}

// A null block keeps the current tuning. The anchor offset goes last, because it derives the
// lengths from the boom length and pitch just copied.
void CCameraBoom::SetCameraBoomParams(const CParamBlockCameraBoom* block)
{
    if (!block)
        return;
    mTuning = block->mTuning;
    setEasing(mAnchorPoint, mTuning.mAnchor);
    setEasing(mAttentionPoint, mTuning.mAttention);
    setEasing(mSidePush, mTuning.mCollision);
    setEasing(mVerticalPush, mTuning.mCollision);
    setEasing(mBoomYaw, mTuning.mBoomAngle);
    setEasing(mLookahead, mTuning.mLookahead);
    setEasing(mSubjectPitch, mTuning.mBoomPitchEasing);

    _setAnchorOffset(mTuning.mAnchorOffset);
}

void CCameraBoom::_setAnchorOffset(const Qorv::Vector3& offset)
{
    mTuning.mAnchorOffset = offset;
    // A boom this short has no line to slide along; with length 0, Manage also skips the collision
    // casts.
    if (mTuning.mfBoomLength < kShortestBoom)
    {
        mLocalAnchor = offset;
        mfAnchorShift = 0.0f;
        mfBoomLength = 0.0f;
        return;
    }
    // Slide the anchor along the resting boom line until its z is 0; the
    // resting camera position stays where the unshifted offset puts it.
    const float pitch = mTuning.mfBoomPitch;
    const float cosPitch = std::cos(pitch);
    // Example: pitch 0, offset (0, 1, 2) and length 5 give a shift of -2, an anchor of (0, 1, 0)
    // and a length of 3. The camera rests at z = -3, the same as 2 - 5.
    mfAnchorShift = std::fabs(cosPitch) < kSmallestCosine ? 0.0f : -offset.z / cosPitch;
    mLocalAnchor = offset - Qorv::Vector3(0.0f, std::sin(pitch), -cosPitch) * mfAnchorShift;
    mfBoomLength = mTuning.mfBoomLength + mfAnchorShift;
    mfSpringLength = mTuning.mfBoomSpringLength + mfAnchorShift;
}

// The owner's handle lets _getSubject notice that the object has gone. Without an owner the handle
// is 0 and the pointer is returned unchecked, so it must be replaced before the subject is
// destroyed.
void CCameraBoom::_setSubject(CLocatable* subject, const CGameObject* owner)
{
    mpSubject = subject;
    muSubjectHandle = subject && owner ? owner->GetHandle() : 0;
}

CLocatable* CCameraBoom::_getSubject() const
{
    if (muSubjectHandle != 0 && !CGameObject::FromHandle(muSubjectHandle))
        return nullptr;
    return mpSubject;
}

// Without a subject the last known position stays.
void CCameraBoom::UpdateSubjectPosition()
{
    if (const CLocatable* subject = _getSubject())
        subject->GetProvidedPos(mSubjectPosition);
}

// Uses the stored subject position, so UpdateSubjectPosition has to run first.
void CCameraBoom::ComputeWorldAnchorLocation(Qorv::Vector3& out)
{
    Qorv::Quat rotation;
    if (const CLocatable* subject = _getSubject())
        subject->GetProvidedRot(rotation);
    Qorv::QuatTransformVector(out, mLocalAnchor, rotation);
    out = out + mSubjectPosition;
}

// Yaw is 0 when the subject faces +z and grows towards +x; pitch is positive with the nose up.
void CCameraBoom::ComputeBaseBoomAngles(float& yaw, float& pitch)
{
    Qorv::Quat q;
    if (const CLocatable* subject = _getSubject())
        subject->GetProvidedRot(q);
    Qorv::Vector3 forward, up, left;
    Qorv::QuatTransformVector(forward, Qorv::Vector3(0.0f, 0.0f, 1.0f), q);
    Qorv::QuatTransformVector(up, Qorv::Vector3(0.0f, 1.0f, 0.0f), q);
    Qorv::QuatTransformVector(left, Qorv::Vector3(1.0f, 0.0f, 0.0f), q);
    yaw = std::atan2(forward.x, forward.z);
    // Past the vertical in a loop the forward axis points back the way it came; half a turn keeps
    // the heading steady.
    if (up.y < 0.0f)
        yaw = DampedFloat::WrapAngle(yaw + Qorv::kPi);
    // Facing steeply up or down, the forward axis has no useful heading; the left axis has.
    if (std::fabs(forward.y) > kSteepForward)
        yaw = std::atan2(-left.z, left.x);
    // Rounding can take the y of a unit vector just past 1, where asin gives NaN.
    pitch = std::asin(std::clamp(forward.y, -1.0f, 1.0f));
}

// Takes over another camera's view, so that this boom eases on from there. Needs a subject; a view
// of zero length counts as facing +z.
void CCameraBoom::SnapBehindCamera(CCamera* other)
{
    if (!_getSubject() || !other)
        return;
    UpdateSubjectPosition();
    Qorv::Vector3 direction = other->mData.mLookAt - other->mData.mPosition;
    const float length = Qorv::VectorLength(direction);
    direction = length > 0.0f ? direction * (1.0f / length) : Qorv::Vector3(0.0f, 0.0f, 1.0f);
    mBoomYaw.Snap(muGetYawFromHeadingVec(direction));
    mLookahead.Snap(0.0f);
    mSubjectPitch.Snap(0.0f);
    Qorv::Vector3 anchor;
    ComputeWorldAnchorLocation(anchor);
    mAnchorPoint.Snap(anchor);
    // In this mode the attention point is an offset from the subject, which Manage adds back.
    if (mTuning.miAttentionType == SCameraBoomTuning::kAttentionSubject)
        mAttentionPoint.Snap(other->mData.mLookAt - mSubjectPosition);
    else if (mTuning.miAttentionType == SCameraBoomTuning::kAttentionWorld)
        mAttentionPoint.Snap(other->mData.mLookAt);
    mData.mPosition = other->mData.mPosition;
    mData.mLookAt = other->mData.mLookAt;
}

void CCameraBoom::CameraCastRay(const Qorv::Vector3& from, const Qorv::Vector3& to, SCameraRayOutput& out,
                                unsigned int groupKey, unsigned int layer)
{
    // Reset first, so that a miss leaves no old hit in the caller's record.
    out = SCameraRayOutput();
    ClosestHit closest;
    if (!ISect::CastRayCollect(from, to, CollisionShapes::FilterInfo(layer, groupKey), nullptr, closest) ||
        !closest.mHit.mpKitBody)
        return;
    out.mfHitFraction = closest.mHit.mfFraction;
    out.mNormal = closest.mHit.mNormal;
    out.mpRootCollidable = closest.mHit.mpKitBody;
}

bool CCameraBoom::_castProbe(const Qorv::Vector3& from, const Qorv::Vector3& to, SCameraRayOutput& out)
{
    CameraCastRay(from, to, out, muCollisionGroupKey, muCollisionLayer);
    return out.HasHit();
}

// Pushes the camera away from walls at its sides. The push is damped as a fraction of the side
// stick, so it scales with that length.
void CCameraBoom::_probeSides(Qorv::Vector3& camera, const Qorv::Vector3& start, float yaw, float dt)
{
    Qorv::Vector3 side;
    Qorv::VectorRotateY(side, Qorv::Vector3(mTuning.mfSideStickLength, 0.0f, 0.0f), yaw);
    SCameraRayOutput plus, minus;
    const bool hitPlus = _castProbe(start, start + side, plus);
    const bool hitMinus = _castProbe(start, start - side, minus);
    float target = 0.0f;
    // Centres the camera between two walls: hits at 0.4 and 0.8 give -0.2, which leaves 0.6 on
    // both sides. With one wall at 0.7, the push of 0.3 restores a full stick of clearance.
    if (hitPlus && hitMinus)
        target = 0.5f * (plus.mfHitFraction - minus.mfHitFraction);
    else if (hitPlus)
        target = plus.mfHitFraction - 1.0f;
    else if (hitMinus)
        target = 1.0f - minus.mfHitFraction;
    if (mbSnap)
        mSidePush.Snap(target);
    else
    {
        mSidePush.SetTarget(target);
        mSidePush.Update(dt);
    }
    camera = camera + side * mSidePush.GetValue();
}

// Keeps the up stick free above and the down stick free below. Both casts reach the whole span, so
// they also measure the room on the far side.
void CCameraBoom::_probeVertical(Qorv::Vector3& camera, const Qorv::Vector3& start, float dt)
{
    const float up = mTuning.mfUpStickLength;
    const float down = mTuning.mfDownStickLength;
    const float span = up + down;
    // No span, no room to keep: the push would divide by zero.
    if (!(span > 0.0f))
        return;
    SCameraRayOutput above, below;
    const bool hitAbove = _castProbe(start, start + Qorv::Vector3(0.0f, span, 0.0f), above);
    const bool hitBelow = _castProbe(start, start - Qorv::Vector3(0.0f, span, 0.0f), below);
    const float hu = hitAbove ? above.mfHitFraction : 1.0f;
    const float hd = hitBelow ? below.mfHitFraction : 1.0f;
    // With sticks of 1 and 1 the span is 2; a ceiling at 0.3 is 0.6 away, so the camera goes down
    // 0.4 to have 1 above it.
    float pushDown = hitAbove ? std::max(0.0f, up - span * hu) : 0.0f;
    float pushUp = hitBelow ? std::max(0.0f, down - span * hd) : 0.0f;
    const float room = hu + hd;
    if (room < 1.0f)
    {
        // Less room than the span: both clearances shrink by the free fraction.
        pushUp = std::max(0.0f, room * down - span * hd);
        // With sticks of 1 and 1, hits at 0.2 above and 0.4 below leave room 0.6: the camera goes
        // down 0.2 and has 0.6 on either side.
        pushDown = std::max(0.0f, room * up - span * hu);
    }
    const float target = (pushUp - pushDown) / span;
    if (mbSnap)
        mVerticalPush.Snap(target);
    else
    {
        mVerticalPush.SetTarget(target);
        mVerticalPush.Update(dt);
    }
    camera.y += span * mVerticalPush.GetValue();
}

// Computes the tick's position and look-at point. Without a subject the data stays as it was and a
// pending snap waits.
void CCameraBoom::Manage(float dt)
{
    if (!_getSubject())
        return;
    UpdateSubjectPosition();

    if (mbSnap)
        mAttentionPoint.Snap(mAttentionPoint.GetTarget());
    else
        mAttentionPoint.Update(dt);

    float yaw = 0.0f, pitch = 0.0f;
    ComputeBaseBoomAngles(yaw, pitch);
    if (mbSnap)
    {
        mBoomYaw.Snap(yaw);
        mLookahead.Snap(0.0f);
        mSubjectPitch.Snap(pitch);
    }
    else if (dt > 0.0f)
    {
        // The turn rate is wrapped before the division, so going from 3.1 to -3.1 counts as a
        // small turn of about 0.08. It is held to 1 radian per second, which limits the lookahead
        // angle to mfLookaheadTime.
        const float rate = std::clamp(DampedFloat::WrapAngle(yaw - mfPreviousSubjectYaw) / dt, -1.0f, 1.0f);
        mBoomYaw.SetTarget(yaw);
        mBoomYaw.Update(dt);
        mLookahead.SetTarget(rate * mTuning.mfLookaheadTime);
        mLookahead.Update(dt);
        mSubjectPitch.SetTarget(pitch);
        mSubjectPitch.Update(dt);
    }
    // Stored after a snap too, so the next tick does not take the jump for a fast turn.
    mfPreviousSubjectYaw = yaw;

    Qorv::Vector3 worldAnchor;
    ComputeWorldAnchorLocation(worldAnchor);
    if (mbSnap)
        mAnchorPoint.Snap(worldAnchor);
    else
    {
        mAnchorPoint.SetTarget(worldAnchor);
        mAnchorPoint.Update(dt);
    }

    const float boomPitch = GetBoomPitch() - mSubjectPitch.GetValue();
    const float boomYaw = mTuning.mfBoomYaw + mBoomYaw.GetValue() + mLookahead.GetValue();
    const float cosPitch = std::cos(boomPitch);
    // Unit vector from anchor to camera: with both angles 0 it is (0, 0, -1), behind a subject
    // facing +z.
    const Qorv::Vector3 d(-cosPitch * std::sin(boomYaw), std::sin(boomPitch), -cosPitch * std::cos(boomYaw));
    const Qorv::Vector3 anchor = mAnchorPoint.GetValue();
    const float boomLength = GetBoomLength();
    Qorv::Vector3 camera = anchor + d * boomLength;

    if (boomLength > kShortestBoom)
    {
        // The cast goes out to the spring length, which may lie beyond the camera, so that an
        // obstacle can be felt before it reaches the boom.
        const float spring = GetBoomSpringLength();
        const float shortest =
            std::min(kMinBoomMargin * std::max(mTuning.mfMinBoomLength, std::fabs(mfAnchorShift)), spring);
        SCameraRayOutput boom;
        if (_castProbe(anchor + d * (kPullInStartFactor * shortest), anchor + d * spring, boom))
        {
            const float h = boom.mfHitFraction;
            // Maps the hit to a length between shortest and full: with 2.2 and 6, h = 0.5 gives
            // 4.1. At h = 1 it gives 6, so the pull-in starts without a jump.
            camera = anchor + d * (shortest + h * (boomLength - shortest));
            if (h < kBlockedFraction || std::fabs(Qorv::Dot(d, boom.mNormal)) < kGrazingCosine)
                HandleBlocked();
        }
        // Moves from the camera towards the anchor by the near distance, so the probes start at
        // the centre of the near plane.
        const Qorv::Vector3 start = camera - d * mData.mfNear;
        _probeSides(camera, start, boomYaw, dt);
        _probeVertical(camera, start, dt);
    }

    mData.mPosition = camera;

    switch (mTuning.miAttentionType)
    {
        case SCameraBoomTuning::kAttentionAnchor:
            mData.mLookAt = anchor;
            break;
        case SCameraBoomTuning::kAttentionSubject:
            mData.mLookAt = mSubjectPosition + mAttentionPoint.GetValue();
            break;
        case SCameraBoomTuning::kAttentionWorld:
            mData.mLookAt = mAttentionPoint.GetValue();
            break;
        default:
            break;
    }

    Qorv::Vector3 aim = mData.mLookAt - camera;
    const float distance = Qorv::VectorLength(aim);
    // Too short an aim becomes zero, which avoids the division and makes both angles below 0.
    aim = distance > kShortestAim ? aim * (1.0f / distance) : Qorv::Vector3(0.0f, 0.0f, 0.0f);
    float x = -std::asin(std::clamp(aim.y, -1.0f, 1.0f));
    const float y = std::atan2(aim.x, aim.z);
    // A positive x looks down, so subtracting the camera pitch raises the view. The other modes
    // get their own look-at point back from the rebuild below.
    if (mTuning.miAttentionType == SCameraBoomTuning::kAttentionAnchor)
        x -= GetCameraPitch();
    mData.mLookAt =
        camera + Qorv::Vector3(std::sin(y) * std::cos(x), -std::sin(x), std::cos(y) * std::cos(x)) * distance;

    // Cleared last, because the side and vertical probes read it as well.
    mbSnap = false;
}
