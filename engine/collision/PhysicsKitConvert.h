/*
 * Each overload copies component by component, keeping order, sign and scale, so a value sent
 * through ToKit and back through FromKit is unchanged; quaternions keep w last on both sides.
 */
#pragma once
// Conversions between the engine's maths types and the physics kit's.
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "platform/physics/KitTypes.h"

inline Qorv::PhysicsKit::Vec3 ToKit(const Qorv::Vector3& v)
{
    return Qorv::PhysicsKit::Vec3{v.x, v.y, v.z};
}

inline Qorv::PhysicsKit::Rotation ToKit(const Qorv::Quat& q)
{
    return Qorv::PhysicsKit::Rotation{q.x, q.y, q.z, q.w};
}

inline Qorv::Vector3 FromKit(const Qorv::PhysicsKit::Vec3& v)
{
    return Qorv::Vector3(v.x, v.y, v.z);
}

inline Qorv::Quat FromKit(const Qorv::PhysicsKit::Rotation& q)
{
    return Qorv::Quat(q.x, q.y, q.z, q.w);
}
