#pragma once
// The physics body a game object embeds: built from a CPhysicsParams in a
// collision layer and system group, owned by a CRigidBodyOwner, and added to
// or removed from the physics world by its holder. A body of non-solid params
// is a trigger volume that reports overlapping bodies to its owner.
//
// Set-up options: kOptionFixedOnly keeps the body fixed whatever motion is
// asked later; kOptionKeyframedOnly makes it keyframed; with neither, the
// params' motion type applies and may be changed.
#include <cstdint>

#include "engine/core/memory/Memory.h"

namespace Qorv {
struct Quat;
struct Vector3;
} // namespace Qorv

class CGameRigidBody;
class CPhysicsParams;
class CRigidBodyOwner;

class CPhysicsBody
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    enum : uint32_t
    {
        kOptionFixedOnly = 0x1,
        kOptionKeyframedOnly = 0x2,
    };

    CPhysicsBody() = default;
    ~CPhysicsBody(); // DestroyPhysicsBody
    CPhysicsBody(const CPhysicsBody&) = delete;
    CPhysicsBody& operator=(const CPhysicsBody&) = delete;

    // Builds the body at the origin, outside the world. False without params or shape.
    bool SetupPhysicsBody(const CPhysicsParams* params, uint32_t layer, uint16_t systemGroup, CRigidBodyOwner* owner,
                          uint32_t options);
    void Add();    // nothing when added already or when there is no world
    void Remove(); // nothing when not added
    bool DestroyPhysicsBody();

    bool IsAdded() const { return mbAdded; }
    bool IsDynamic() const { return mbDynamic; }
    // Awake: the kit still moves the body (false without a body, or once it sleeps).
    bool IsActive() const;
    uint32_t GetOptions() const { return muFlags; }
    CGameRigidBody* GetRigidBody() const { return mpBody; }

    void GetPos(Qorv::Vector3& out) const;
    void GetRot(Qorv::Quat& out) const;
    void SetPos(const Qorv::Vector3& pos);
    void SetRot(const Qorv::Quat& rot);
    void SetPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot);
    // Hard keyframe: the velocities that carry the body to the pose over dt; a
    // keyframed body reaches it at the end of the next step of dt.
    void UpdateBody(const Qorv::Vector3& pos, const Qorv::Quat& rot, float dt);
    // 0 dynamic, 1 and 2 keyframed, 3 fixed; other values and refused changes
    // do nothing. A simulated collision mesh collides through the kit's moving
    // mesh; one the kit cannot simulate keeps its motion, with one warning per body.
    void ChangeMotionType(uint32_t motionType);
    void GetVelocity(Qorv::Vector3& out) const;
    void GetAngularVelocity(Qorv::Vector3& out) const;
    // Wake the body first.
    void SetVelocity(const Qorv::Vector3& velocity);
    void SetAngularVelocity(const Qorv::Vector3& velocity);

    // Pushes reach only an awake body (a sleeping one stays as it is); forces and torques act over dt.
    void ApplyForce(const Qorv::Vector3& force, float dt);
    void ApplyForce(const Qorv::Vector3& force, const Qorv::Vector3& point, float dt);
    void ApplyLinearImpulse(const Qorv::Vector3& impulse);
    void ApplyTorque(const Qorv::Vector3& torque, float dt);

    void SetLinearDamping(float damping);
    void SetAngularDamping(float damping);
    void SetFriction(float friction);
    // Writes the body's filter word only; contacts already made stay until the bodies separate.
    void SetCollisionLayer(uint32_t layer, uint16_t systemGroup);

    // The params resize or move the body's current shape in place; with refresh the body takes the change at once.
    void ModifyScale(const CPhysicsParams* params, const Qorv::Vector3& scale, bool refresh);
    void ModifyOffset(const CPhysicsParams* params, const Qorv::Vector3& offset, bool refresh);

private:
    CGameRigidBody* mpBody = nullptr;
    bool mbAdded = false;
    bool mbDynamic = false;
    bool mbWarnedNotSimulated = false;
    uint32_t muFlags = 0;
};
