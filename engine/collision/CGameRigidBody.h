#pragma once
// The game's rigid body: a physics-kit body with a back pointer to the object
// that owns it and a default collision material. The kit body's user data
// points back here. Created from engine memory; Release removes the body from
// its world (ending its overlaps) and frees it.
#include <cstdint>

#include "platform/physics/KitTypes.h"

namespace Qorv {
struct Quat;
struct Vector3;
namespace PhysicsKit {
class Body;
struct BodyDesc;
class ContactListener;
class Shape;
} // namespace PhysicsKit
} // namespace Qorv

class CCollisionMaterial;
class CRigidBodyOwner;

class CGameRigidBody
{
public:
    // Null when the description has no shape or memory ran out.
    static CGameRigidBody* Create(const Qorv::PhysicsKit::BodyDesc& desc, CRigidBodyOwner* owner);
    void Release();
    // The game body of a kit body, or null for a body made elsewhere.
    static CGameRigidBody* FromKitBody(const Qorv::PhysicsKit::Body* body);

    Qorv::PhysicsKit::Body* GetKitBody() const { return mpBody; }
    CRigidBodyOwner* GetOwner() const { return mpOwner; }
    const CCollisionMaterial* GetDefaultMaterial() const { return mpDefaultMaterial; }
    void SetDefaultMaterial(const CCollisionMaterial* material) { mpDefaultMaterial = material; }
    bool IsInWorld() const;

    void GetPosition(Qorv::Vector3& out) const;
    void GetRotation(Qorv::Quat& out) const;
    void SetPosition(const Qorv::Vector3& pos);
    void SetRotation(const Qorv::Quat& rot);
    void SetPositionAndRotation(const Qorv::Vector3& pos, const Qorv::Quat& rot);
    void GetLinearVelocity(Qorv::Vector3& out) const;
    void GetAngularVelocity(Qorv::Vector3& out) const;
    void SetLinearVelocity(const Qorv::Vector3& velocity);
    void SetAngularVelocity(const Qorv::Vector3& velocity);
    void Activate();
    bool IsActive() const; // awake: simulated or moved this step, not asleep
    // Pushes acting over dt seconds; asleep or non-dynamic bodies ignore them.
    void ApplyForce(float dt, const Qorv::Vector3& force);
    void ApplyForce(float dt, const Qorv::Vector3& force, const Qorv::Vector3& point);
    void ApplyLinearImpulse(const Qorv::Vector3& impulse);
    void ApplyTorque(float dt, const Qorv::Vector3& torque);
    void SetLinearDamping(float damping);
    void SetAngularDamping(float damping);
    void SetFriction(float friction);
    uint32_t GetFilterInfo() const;
    // Existing overlaps and contacts are kept until the bodies separate.
    void SetFilterInfo(uint32_t filterInfo);
    Qorv::PhysicsKit::Shape* GetShape() const;
    // Passing the current shape makes the body see changes made to it in place.
    void SetShape(Qorv::PhysicsKit::Shape* shape);
    // Simulated bodies of this quality sweep their moves in a continuous world.
    void SetHighQuality(bool highQuality);
    // Velocities that carry the body to the pose over 1/invDt seconds.
    void ApplyHardKeyFrame(const Qorv::Vector3& pos, const Qorv::Quat& rot, float invDt);
    Qorv::PhysicsKit::MotionKind GetMotionKind() const;
    void SetMotionKind(Qorv::PhysicsKit::MotionKind motion);
    bool CanMoveBySimulation() const;
    // Hears the new and ended contact points of this body only (not owned).
    void AddContactListener(Qorv::PhysicsKit::ContactListener* listener);
    void RemoveContactListener(Qorv::PhysicsKit::ContactListener* listener);

private:
    CGameRigidBody() = default;
    ~CGameRigidBody() = default;

    Qorv::PhysicsKit::Body* mpBody = nullptr;
    CRigidBodyOwner* mpOwner = nullptr;
    const CCollisionMaterial* mpDefaultMaterial = nullptr;
};
