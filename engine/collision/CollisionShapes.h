#pragma once
// Building the bodies the game places: their shapes, in the engine's maths
// types, and the description CGameRigidBody::Create takes. Shapes are shared by
// reference count: each Create gives the caller one reference, which it drops
// with Release once a body or another shape holds the shape.
#include <cstdint>

#include "platform/physics/Body.h"

namespace Qorv {
struct Vector3;
}

class CRigidBodyOwner;

using CollisionShape = Qorv::PhysicsKit::Shape;
using RigidBodyDesc = Qorv::PhysicsKit::BodyDesc;
using RigidBodyMotion = Qorv::PhysicsKit::MotionKind;

class CollisionShapes
{
public:
    static CollisionShape* CreateSphere(float radius);
    static CollisionShape* CreateBox(const Qorv::Vector3& halfExtents); // edges rounded by the default radius
    static CollisionShape* CreateCylinder(float radius, float height);  // along the local Y axis
    // The shape moved by offset, as a compound of one child. Takes over the
    // caller's reference to shape; null when the compound cannot be made.
    static CollisionShape* CreateOffset(CollisionShape* shape, const Qorv::Vector3& offset);
    // A bounding volume around a trigger child that reports overlaps to owner.
    // Takes one reference to bounding (the caller keeps its own); null when the
    // trigger or the volume cannot be made.
    static CollisionShape* CreateTriggerVolume(CollisionShape* bounding, CRigidBodyOwner* owner);
    static void Release(CollisionShape* shape);

    // The filter word of a body on a collision layer (0-31) in a system group (0: none).
    static uint32_t FilterInfo(uint32_t layer, uint32_t systemGroup);
};
