#pragma once
// Connects a ragdoll's particles with the physics world. A keyframed phantom
// sphere follows the ragdoll's body so the world's nearby geometry is known;
// each particle sinking into it gets a one-step contact constraint. The body
// centre is traced from step to step, and when it passes through the world
// the body particles are pinned back to where they came from.
#include <cstdint>

#include "engine/collision/CRigidBodyOwner.h"
#include "engine/collision/ragdoll/VerletConstraintPool.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector3.h"

class CGameRigidBody;
class CVerletParticle;
class PhantomSphereShape;

class RagDollCollider : public CRigidBodyOwner
{
public:
    static constexpr uint32_t kLayer = 24;
    static constexpr unsigned int kContactCapacity = 32;
    static constexpr unsigned int kPinCapacity = 8;
    static constexpr unsigned int kHistory = 4;
    // Squared body move below which no ray is cast.
    static constexpr float kMinRayDistanceSq = 1e-5f;

    using ContactPool = CVerletConstraintPool<CVerletConstraintCollide, kContactCapacity>;
    using PinPool = CVerletConstraintPool<CVerletConstraintPin, kPinCapacity>;

    RagDollCollider() = default;
    virtual ~RagDollCollider();
    RagDollCollider(const RagDollCollider&) = delete;
    RagDollCollider& operator=(const RagDollCollider&) = delete;

    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerRagDollCollider; }
    // Lets the physics manager take the body out of the world at its bounds.
    bool OnOutsideCollisionWorld(CGameRigidBody*) override { return true; }

    // Once; the particles, pools and agenda stay the ragdoll's.
    void Initialize(float radius, float maxMotion, CVerletParticle* particles, unsigned int particleCount,
                    ContactPool* contactPool, VerletConstraintAgenda* agenda, const unsigned int* bodyParticles,
                    unsigned int bodyParticleCount, PinPool* pinPool);
    void Enable();
    void Disable();
    bool IsEnabled() const { return mbEnabled; }
    // Rows 0-2 the rotation's axes, row 3 the position.
    void SetPositionAndRotation(const Qorv::Matrix4& frame);
    // Records the body position of this step and traces the move from the last.
    void MoveBody();
    void ClearCollisionStats() { mbParticleCollided = false; }
    void CollideParticle(unsigned int index);
    void AddCollisionConstraint(unsigned int index, const Qorv::Vector3& point, const Qorv::Vector3& normal);
    bool GetParticleCollided() const { return mbParticleCollided; }
    const Qorv::Vector3& GetLastParticleCollisionNormal() const { return mLastNormal; }

    void InitializeBody(const unsigned int* bodyParticles, unsigned int count, PinPool* pinPool);
    // Advances the history ring and stores the position in its new slot.
    void SetBodyPosition(const Qorv::Vector3& position);
    void MoveBodyParticles(const Qorv::Vector3& delta);
    bool CastBodyRay(unsigned int from, unsigned int to) const;

    const Qorv::Vector3& GetBodyHistory(unsigned int slot) const { return maHistory[slot]; }
    unsigned int GetHistoryIndex() const { return muHistoryIndex; }
    CGameRigidBody* GetBody() const { return mpBody; }
    PhantomSphereShape* GetShape() const { return mpShape; }
    uint32_t GetFilterInfo() const { return muFilterInfo; }

private:
    Qorv::Vector3 mLastNormal{0.0f, 1.0f, 0.0f};
    Qorv::Vector3 maHistory[kHistory];
    uint32_t muHistoryIndex = 0;
    const unsigned int* mpBodyParticles = nullptr;
    uint32_t muBodyParticleCount = 0;
    PinPool* mpPinPool = nullptr;
    CVerletParticle* mpParticles = nullptr;
    uint32_t muParticleCount = 0;
    ContactPool* mpContactPool = nullptr;
    VerletConstraintAgenda* mpAgenda = nullptr;
    PhantomSphereShape* mpShape = nullptr;
    CGameRigidBody* mpBody = nullptr;
    uint32_t muFilterInfo = 0;
    bool mbEnabled = false;
    bool mbParticleCollided = false;
};
