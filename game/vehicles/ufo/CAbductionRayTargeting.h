#pragma once
// The abduction ray's target finder: a spherical trigger body (collision
// layer 18, a system group of its own) that the ray keeps on the ground point
// below the saucer and sizes to its targeting radius. The physics step reports
// the bodies that start and stop overlapping it; the carryable props among
// them are kept in a list of 32 (more are ignored), and on request the one
// whose saucer carry point is nearest a point is named (the first listed of
// equals). Entries are kept as handles: a prop destroyed while listed leaves
// the list. Embedded in the ray; main thread only, overlaps arrive inside
// the physics step.
#include <cstdint>

#include "engine/collision/CRigidBodyOwner.h"
#include "engine/core/math/Vector3.h"

class CGameOidProp;
class CGameRigidBody;
namespace Qorv::PhysicsKit {
class Shape;
}

class CAbductionRayTargeting : public CRigidBodyOwner
{
public:
    static constexpr int kMaxCandidates = 32;
    static constexpr uint32_t kCollisionLayer = 18;

    CAbductionRayTargeting() = default;
    CAbductionRayTargeting(const CAbductionRayTargeting&) = delete;
    CAbductionRayTargeting& operator=(const CAbductionRayTargeting&) = delete;
    ~CAbductionRayTargeting();

    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerAbductionRayTarget; }
    // Carryable props only; a full list ignores the newcomer.
    void BodyEnter(CRigidBodyOwner* other) override;
    // The first matching entry is replaced by the last (the order of the rest is not kept).
    void BodyLeave(CRigidBodyOwner* other) override;
    bool OnOutsideCollisionWorld(CGameRigidBody*) override { return false; }

    // Builds the body once, outside the world; false when it cannot be made.
    bool Initialize(float radius);
    // Puts the body in the world at pos with that radius, building it first
    // when it is not there; nothing while active.
    void ActivateCollision(float radius, const Qorv::Vector3& pos);
    // Takes the body out of the world; the list is kept.
    void DeactivateCollision();
    // Takes the body out of the world and frees it (the physics kit's memory
    // is not the game's, so it must not outlive a switched-off ray).
    void ReleaseBody();
    bool IsActivated() const { return mbActive; }
    // Resizes the sphere and drives the body to pos within dt.
    void Update(const Qorv::Vector3& pos, float radius, float dt);
    // The listed prop, carryable now, whose carry point is nearest point; null for none.
    CGameOidProp* GetBestTarget(const Qorv::Vector3& point);
    // Listed props, carryable or not.
    bool HasTargets();
    int GetCandidateCount();
    CGameOidProp* GetCandidate(int index);
    CGameRigidBody* GetBody() const { return mpBody; }
    float GetRadius() const;

private:
    void _forgetDestroyed();
    void _removeAt(int index);

    CGameRigidBody* mpBody = nullptr;
    Qorv::PhysicsKit::Shape* mpSphere = nullptr;
    bool mbActive = false;
    int miCount = 0;
    uint32_t mauCandidates[kMaxCandidates] = {}; // game-object handles
};
