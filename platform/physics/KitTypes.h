#pragma once
// Plain value types of the physics kit. The kit is reached only through the
// headers of this directory; none of them exposes the rigid-body library
// underneath.
//
// Units are world units and seconds, Y up. Rotations are unit quaternions
// (x, y, z, w). Every body and query carries a 32-bit collision-filter word:
//   bits 0-4   collision layer (0-31)
//   bits 5-9   sub-system id
//   bits 10-14 sub-system id it must not collide with
//   bits 16-31 system group
#include <cstdint>

namespace Qorv {
namespace PhysicsKit {

struct Vec3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Rotation
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

enum class MotionKind : uint8_t
{
    Dynamic,   // simulated: gravity, contacts, velocities
    Keyframed, // moved by its velocity only; infinite mass; pushes dynamic bodies
    Fixed,     // never moves by itself
};

constexpr uint32_t kInvalidShapeKey = 0xFFFFFFFFu;
constexpr int kLayerCount = 32;
// Outer rounding of convex shapes that the caller does not size itself.
constexpr float kDefaultConvexRadius = 0.05f;

constexpr uint32_t CalcFilterInfo(uint32_t layer, uint32_t systemGroup, uint32_t subSystemId = 0,
                                  uint32_t subSystemDontCollideWith = 0)
{
    return (layer & 31u) | ((subSystemId & 31u) << 5) | ((subSystemDontCollideWith & 31u) << 10) |
           ((systemGroup & 0xFFFFu) << 16);
}

constexpr uint32_t GetLayerFromFilterInfo(uint32_t filterInfo)
{
    return filterInfo & 31u;
}

constexpr uint32_t GetSystemGroupFromFilterInfo(uint32_t filterInfo)
{
    return filterInfo >> 16;
}

} // namespace PhysicsKit
} // namespace Qorv
