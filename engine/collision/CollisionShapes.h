#pragma once
// Building the bodies the game places: their shapes, in the engine's maths
// types, and the description CGameRigidBody::Create takes. Shapes are shared by
// reference count: each Create gives the caller one reference, which it drops
// with Release once a body or another shape holds the shape.
#include <cstdint>

#include "platform/physics/Body.h"
#include "platform/physics/Shape.h"

namespace Qorv {
struct Quat;
struct Vector3;
} // namespace Qorv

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
    // Convex children at poses (child i has shape key i). Takes over the
    // caller's reference to each child; null when the list cannot be made.
    static CollisionShape* CreateList(CollisionShape* const* children, const Qorv::Vector3* positions,
                                      const Qorv::Quat* rotations, int count);
    // A bounding volume around a trigger child that reports overlaps to owner.
    // Takes one reference to bounding (the caller keeps its own); null when the
    // trigger or the volume cannot be made.
    static CollisionShape* CreateTriggerVolume(CollisionShape* bounding, CRigidBodyOwner* owner);
    static void AddReference(CollisionShape* shape);
    static void Release(CollisionShape* shape);

    // True for a shape made by CreateOffset.
    static bool IsOffset(const CollisionShape* shape);
    // Resizes a box, or the box inside an offset shape, in place; false (and
    // nothing done) for other shapes. Bodies see it once their shape is set again.
    static bool SetBoxHalfExtents(CollisionShape* shape, const Qorv::Vector3& halfExtents);
    // Resizes a sphere in place; false (and nothing done) for other shapes.
    static bool SetSphereRadius(CollisionShape* shape, float radius);
    // Moves the child of an offset shape in place; false for other shapes.
    static bool SetOffset(CollisionShape* shape, const Qorv::Vector3& offset);
    static Qorv::Vector3 GetOffset(const CollisionShape* shape);         // zero for other shapes
    static Qorv::Vector3 GetBoxHalfExtents(const CollisionShape* shape); // zero for other shapes
    // Bounds in the shape's own frame.
    static void GetLocalBounds(const CollisionShape* shape, Qorv::Vector3& min, Qorv::Vector3& max);

    // Inertia diagonal of a solid box of the half-extents and mass: m/3 (hy^2 + hz^2), ...
    static Qorv::Vector3 BoxInertia(const Qorv::Vector3& halfExtents, float mass);
    // Inertia diagonal of a solid cylinder along Y: m/12 (3 r^2 + h^2) about X and Z, m r^2 / 2 about Y.
    static Qorv::Vector3 CylinderInertia(float radius, float height, float mass);

    // The filter word of a body on a collision layer (0-31) in a system group (0: none).
    static uint32_t FilterInfo(uint32_t layer, uint32_t systemGroup);
};
