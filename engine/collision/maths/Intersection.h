#pragma once
// Stateless overlap tests. Boxes are given by centre and half extent.

namespace Qorv {
struct Vector3;
}

namespace Intersection {

// Touching along a face, edge or corner counts as overlap.
bool aabb_v_aabb(const Qorv::Vector3& centreA, const Qorv::Vector3& halfA, const Qorv::Vector3& centreB,
                 const Qorv::Vector3& halfB);
// Touching does not count; two point boxes never overlap.
bool aabb_v_aabb_exclusive(const Qorv::Vector3& centreA, const Qorv::Vector3& halfA, const Qorv::Vector3& centreB,
                           const Qorv::Vector3& halfB);
// The whole line through origin (both ways) against the sphere; grazing misses.
// A direction of no length is taken as +Z.
bool ray_v_sphere(const Qorv::Vector3& origin, const Qorv::Vector3& direction, const Qorv::Vector3& centre,
                  float radiusSquared);

} // namespace Intersection
