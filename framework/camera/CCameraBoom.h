#pragma once
// The third-person follow camera: it sits at the end of a virtual boom fixed
// to an anchor near a subject and looks at the anchor or an attention point.
// Each tick it eases the boom's yaw and pitch after the subject, swings ahead
// into turns, eases the anchor, pulls the boom in where level geometry blocks
// it and pushes the camera away from nearby walls, floors and ceilings. A
// derived camera sets the subject, the collision layer and the tuning, feeds
// the attention point and may override the angle, length and ray operations.
#include "engine/collision/maths/DampedFloat.h"
#include "engine/collision/maths/SinglyDampedVector.h"
#include "engine/core/math/Vector3.h"
#include "framework/camera/CCamera.h"
#include "framework/camera/CParamBlockCameraBoom.h"

#include <cstdint>

class CGameObject;
class CLocatable;
class CRuntimeTypeInfo;

// What one probe ray found: no hit until a cast names a collidable.
struct SCameraRayOutput
{
    float mfHitFraction = 1.0f; // 0 at the start of the ray, 1 at its end
    Qorv::Vector3 mNormal;
    const void* mpRootCollidable = nullptr;

    bool HasHit() const { return mpRootCollidable != nullptr; }
};

class CCameraBoom : public CCamera
{
public:
    static constexpr float kShortestBoom = 0.0001f;

    CCameraBoom();
    ~CCameraBoom() override;

    static CRuntimeTypeInfo s_ClassInfo;
    const CRuntimeTypeInfo* GetClassID() const override;
    void Manage(float dt) override;
    // The next Manage places every eased value on its target.
    void Activate() override { mbSnap = true; }
    void* GetAs(const void* classInfo) override;

    // Takes over another camera's view; the next Manage eases on from it.
    virtual void SnapBehindCamera(CCamera* other);
    virtual void ComputeBaseBoomAngles(float& yaw, float& pitch);
    virtual void ComputeWorldAnchorLocation(Qorv::Vector3& out);
    virtual void UpdateSubjectPosition();
    virtual float GetBoomLength() { return mfBoomLength; }
    virtual float GetBoomSpringLength() { return mfSpringLength; }
    virtual float GetBoomPitch() { return mTuning.mfBoomPitch; }
    virtual float GetCameraPitch() { return mTuning.mfCameraPitch; }
    virtual void SetCollisionGroupKey(unsigned int key) { muCollisionGroupKey = key; }
    // Called when the boom is pulled in hard or grazes a surface.
    virtual void HandleBlocked() {}
    // One probe ray from -> to through the level's physics world, filtered by
    // the layer and the system group; out is reset to no hit first.
    virtual void CameraCastRay(const Qorv::Vector3& from, const Qorv::Vector3& to, SCameraRayOutput& out,
                               unsigned int groupKey, unsigned int layer);

    // Copies the tuning and the easing times; null does nothing. Does not snap.
    void SetCameraBoomParams(const CParamBlockCameraBoom* block);

    const SCameraBoomTuning& GetTuning() const { return mTuning; }
    const Qorv::Vector3& GetLocalAnchor() const { return mLocalAnchor; }
    float GetAnchorShift() const { return mfAnchorShift; }
    const DampedFloat& GetBoomYaw() const { return mBoomYaw; }
    const DampedFloat& GetLookahead() const { return mLookahead; }
    const DampedFloat& GetSubjectPitch() const { return mSubjectPitch; }
    const DampedFloat& GetSidePush() const { return mSidePush; }
    const DampedFloat& GetVerticalPush() const { return mVerticalPush; }
    const SinglyDampedVector& GetAnchorPoint() const { return mAnchorPoint; }
    const SinglyDampedVector& GetAttentionPoint() const { return mAttentionPoint; }
    bool IsSnapping() const { return mbSnap; }

protected:
    // The followed subject and the game object it is part of (null when it is
    // none): once that object is destroyed the camera has no subject.
    void _setSubject(CLocatable* subject, const CGameObject* owner);
    CLocatable* _getSubject() const;
    // A new anchor offset in the subject's frame, slid along the resting boom
    // as the tuning's own offset is.
    void _setAnchorOffset(const Qorv::Vector3& offset);
    bool _castProbe(const Qorv::Vector3& from, const Qorv::Vector3& to, SCameraRayOutput& out);
    void _probeSides(Qorv::Vector3& camera, const Qorv::Vector3& start, float yaw, float dt);
    void _probeVertical(Qorv::Vector3& camera, const Qorv::Vector3& start, float dt);

    SCameraBoomTuning mTuning;
    SinglyDampedVector mAnchorPoint;
    SinglyDampedVector mAttentionPoint; // its target is fed by derived cameras
    DampedFloat mSidePush;              // -1 to 1 of the side stick
    DampedFloat mVerticalPush;          // of the up and down span
    Qorv::Vector3 mLocalAnchor;
    Qorv::Vector3 mSubjectPosition;
    float mfPreviousSubjectYaw = 0.0f;
    uint32_t muCollisionGroupKey = 0;
    uint32_t muCollisionLayer = 0;
    DampedFloat mBoomYaw;
    DampedFloat mLookahead;
    DampedFloat mSubjectPitch;
    float mfAnchorShift = 0.0f;
    bool mbSnap = false;
    float mfBoomLength = 0.0f;
    float mfSpringLength = 0.0f;

private:
    // Not owned: kept with its object's handle, as the object may go first.
    CLocatable* mpSubject = nullptr;
    uint32_t muSubjectHandle = 0;
};
