#pragma once
// A felled human as twelve verlet particles (hips, knees, feet, shoulders,
// elbows, hands) held by bone, spacing and joint-cone constraints. Each step
// integrates under gravity, applies the owner's push, derives a body frame
// from the hips and shoulders, collides with the world through its collider
// and decides whether the body has settled. At most four are listed (and so
// found by their graphics object) at a time; they belong to their owners.
#include <cstdint>

#include "engine/collision/ragdoll/RagDollCollider.h"
#include "engine/collision/ragdoll/VerletConstraintPool.h"
#include "engine/collision/ragdoll/VerletParticle.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"

namespace Qorv {
class GfxObject;
}

class RagDollCollisionListener
{
public:
    virtual void RagDollCollided(const Qorv::Vector3& normal, float impactSpeed) = 0;

protected:
    ~RagDollCollisionListener() = default;
};

class CRagDoll
{
public:
    static constexpr unsigned int kMaxRagDolls = 4;
    static constexpr unsigned int kMaxParticles = 16;
    static constexpr unsigned int kParticles = 12;
    static constexpr unsigned int kBodyParticles = 4;
    static constexpr unsigned int RAGDOLL_PUSH_UPDATE_COUNT = 2;
    static constexpr float kColliderMaxMotion = 2.0f;

    static Qorv::Memory::Token sMemoryToken;
    QORV_TOKEN_NEW(&sMemoryToken)

    static void InitManagement();
    // Empties the list; the ragdolls themselves belong to their owners.
    static void ShutDownManagement();
    // Null when memory runs out. Built and simulated even when the list is
    // full, but then not found by FindRagDoll.
    static CRagDoll* CreateRagDoll(const Qorv::GfxObject* gfx, const Qorv::Vector3& position);
    static void DestroyRagDoll(CRagDoll* ragdoll);
    static CRagDoll* FindRagDoll(const Qorv::GfxObject* gfx);
    static bool HasFreeRagDoll() { return suRagDollCount < kMaxRagDolls; }
    static unsigned int GetRagDollCount() { return suRagDollCount; }
    static CRagDoll* GetListedRagDoll(unsigned int index) { return saRagDollList[index]; }
    // Average of the present hips and the shoulders' midpoint; any may be null.
    static void CalcBodyPositionFromJoints(Qorv::Vector3& out, const Qorv::Vector3* hip0, const Qorv::Vector3* hip1,
                                           const Qorv::Vector3* shoulder0, const Qorv::Vector3* shoulder1);
    // Where the debug grab holds a ragdoll: false when there is no view to grab in front of.
    using DebugViewSource = bool (*)(Qorv::Vector3& position, Qorv::Vector3& forward);
    static void SetDebugViewSource(DebugViewSource source) { spDebugViewSource = source; }

    CRagDoll();
    virtual ~CRagDoll();
    CRagDoll(const CRagDoll&) = delete;
    CRagDoll& operator=(const CRagDoll&) = delete;

    void Init(const Qorv::GfxObject* gfx, const Qorv::Vector3& position);
    void DeInit();
    void Enable() {}
    // Frees the last step's contacts and pins.
    void EarlyUpdate() { mStepAgenda.RemoveAllConstraints(); }
    // One fixed step.
    void Update();

    void SetTargetBodyVelocity(const Qorv::Vector3& velocity);
    void SetCollisionListener(RagDollCollisionListener* listener) { mpListener = listener; }
    void SetParticlePosition(unsigned int index, const Qorv::Vector3& position, bool stop);
    const Qorv::Vector3& GetParticlePosition(unsigned int index) const { return maParticles[index].GetPosition(); }
    void GetRotForAnimObject(Qorv::Quat& out) const;
    void GetRotForFrozenPose(Qorv::Quat& out) const;
    void DebugUpdate();

    // Outside additions (buoyancy, the debug kick) reach the body particles in
    // the next step and are cleared there.
    void AddStepPushVelocity(const Qorv::Vector3& v) { mStepPushVelocity += v; }
    void SetDamping(float damping) { mContext.mfDamping = damping; }

    const Qorv::Matrix4& GetBodyMatrix() const { return mBodyMatrix; }
    const Qorv::Vector3& GetPrevBodyPosition() const { return mPrevBodyPosition; }
    const Qorv::Vector3& GetBodyVelocity() const { return mBodyVelocity; }
    const Qorv::Vector3& GetPushVelocity() const { return mPushVelocity; }
    unsigned int GetPushCountdown() const { return muPushCountdown; }
    const Qorv::GfxObject* GetGfxObject() const { return mpGfx; }
    const CVerletParticleContext& GetContext() const { return mContext; }
    CVerletParticle* GetParticles() { return maParticles; }
    unsigned int GetParticleCount() const { return muParticleCount; }
    RagDollCollider& GetCollider() { return mCollider; }
    const VerletConstraintAgenda& GetSkeletonAgenda() const { return mSkeletonAgenda; }
    const VerletConstraintAgenda& GetStepAgenda() const { return mStepAgenda; }
    void SetBindPoseBodyHeight(float height) { mfBindPoseBodyHeight = height; }

    bool IsSettled() const { return mbSettled; }
    bool IsAtRest() const { return mbAtRest; }
    bool NeedsFloor() const { return mbNeedsFloor; }
    void SetNeedsFloor(bool on) { mbNeedsFloor = on; }
    bool IsNodeActive() const { return mbNodeActive; }
    void SetNodeActive(bool on) { mbNodeActive = on; }
    bool IsFreezeRequested() const { return mbFreezeRequested; }
    void SetFreezeRequested(bool on) { mbFreezeRequested = on; }
    bool IsUpright() const { return mbUpright; }
    void SetUpright(bool on) { mbUpright = on; }

private:
    void InitSkeleton(const Qorv::Vector3& position);
    void InitSkeletonFlat(const Qorv::Vector3& position);
    void InitSkeletonParticles(const Qorv::Vector3& position);
    void InitSkeletonCones();
    void InitSkeletonBones();
    void InitSkeletonPairs();
    void InitBody(unsigned int hip1, unsigned int hip0, unsigned int shoulder0, unsigned int shoulder1,
                  float shoulderWidth, float hipWidth, float torsoSide);
    void MotionUpdate();
    void UpdateBody() { UpdateSkeletonFlat(); }
    void UpdateSkeletonFlat();
    void MoveSkeletonFlat(Qorv::Vector3& bodyPosition);
    void UpdateSettled();
    void YawOnlyRotation(Qorv::Quat& out) const;
    void DebugGrab();

    static CRagDoll* saRagDollList[kMaxRagDolls];
    static unsigned int suRagDollCount;
    static DebugViewSource spDebugViewSource;

    CVerletParticle maParticles[kMaxParticles];
    CVerletConstraintPool<CVerletConstraintPin, 32> mPinPool;
    CVerletConstraintPool<CVerletConstraintPinDamped, 8> mPinDampedPool;
    CVerletConstraintPool<CVerletConstraintPlane, 16> mPlanePool;
    CVerletConstraintPool<CVerletConstraintPlaneAA, 16> mPlaneAAPool;
    CVerletConstraintPool<CVerletConstraintHalfSpace, 32> mHalfSpacePool;
    CVerletConstraintPool<CVerletConstraintHalfSpaceAA, 32> mHalfSpaceAAPool;
    CVerletConstraintPool<CVerletConstraintLength, 16> mLengthPool;
    CVerletConstraintPool<CVerletConstraintSphere, 64> mSpherePool;
    CVerletConstraintPool<CVerletConstraintFace, 8> mFacePool;
    CVerletConstraintPool<CVerletConstraintCone, 8> mConePool;
    RagDollCollider::ContactPool mCollidePool;
    RagDollCollider::PinPool mBodyPinPool;
    VerletConstraintAgenda mSkeletonAgenda;
    VerletConstraintAgenda mStepAgenda;
    CVerletParticleContext mContext;
    RagDollCollider mCollider;
    Qorv::Vector3 mPrevBodyPosition;
    Qorv::Matrix4 mBodyMatrix = Qorv::Matrix4::IDENTITY;
    float mfBindPoseBodyHeight = 0.0f;
    const Qorv::GfxObject* mpGfx = nullptr;
    uint32_t muParticleCount = 0;
    Qorv::Vector3 mStepPushVelocity;
    Qorv::Vector3 mBodyVelocity;
    Qorv::Vector3 mPushVelocity;
    uint32_t muPushCountdown = 0;
    RagDollCollisionListener* mpListener = nullptr;
    unsigned int maBodyParticles[kBodyParticles] = {3, 0, 6, 9};
    bool mbSettled = false;
    bool mbAtRest = false;
    bool mbNeedsFloor = true;
    bool mbNodeActive = false;
    bool mbFreezeRequested = false;
    bool mbUpright = false;
    // Debug state.
    uint32_t muSelectedParticle = 0xFFFFFFFFu;
    uint32_t muSelectedBodyGrab = 0;
    Qorv::Vector3 mStepSpin;
    float mfHalfShoulderWidth = 0.0f;
    float mfHalfHipWidth = 0.0f;
    float mfHalfTorsoHeight = 0.0f;
    [[maybe_unused]] CVerletConstraint::EType meMarkerType =
        CVerletConstraint::kTypeNone; // kept for the ragdoll's markers, not read yet
};
