#pragma once
// Interface of objects that own physics bodies: the physics side reports
// overlaps of trigger bodies and bodies leaving the world through it.
// Callbacks arrive on the main thread, inside PhysicsManager::Poll (enters,
// outside-world) or TriggerPhantomShape::ProcessDeferredLeaves (leaves).
#include <cstdint>

class CGameRigidBody;
struct SBodyEnterData;

enum ERigidBodyOwnerType : int
{
    kRigidBodyOwnerTriggerZone = 0,
    kRigidBodyOwnerShadowInterface = 1,
    kRigidBodyOwnerPickup = 2,
    kRigidBodyOwnerDecoration = 3,
    kRigidBodyOwnerCollisionWorld = 6,
    kRigidBodyOwnerListener = 7,
    kRigidBodyOwnerDSPTriggerZone = 8,
    kRigidBodyOwnerRagDollCollider = 9,
    kRigidBodyOwnerISect = 10,
    kRigidBodyOwnerAnimPhysics = 11,
    kRigidBodyOwnerAvatar = 12,
    kRigidBodyOwnerProjectile = 13,
    kRigidBodyOwnerAI = 14,
    kRigidBodyOwnerBuilding = 15,
    kRigidBodyOwnerLandingPad = 16,
    kRigidBodyOwnerAbductionRayTarget = 17,
    kRigidBodyOwnerProp = 18,
};

class CRigidBodyOwner
{
public:
    virtual int GetRigidBodyOwnerType() const = 0;
    virtual void* GetAs(const void* classInfo) { return nullptr; }
    // Calls BodyEnter with the owner of the data's body (null when it has none).
    virtual void OnBodyEnter(SBodyEnterData* data);
    virtual void BodyEnter(CRigidBodyOwner* other) {}
    virtual void BodyLeave(CRigidBodyOwner* other) {}
    // Makes the body fixed and returns true, so that it is removed from the world.
    virtual bool OnOutsideCollisionWorld(CGameRigidBody* body);

protected:
    CRigidBodyOwner() = default;
    // Drops the leaves still queued for this owner.
    ~CRigidBodyOwner();
};
