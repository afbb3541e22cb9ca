#pragma once
// Precise queries against the bodies a phantom sphere lists (Body::GetNearby),
// so that moving objects test only what lies near them. Main thread only.
#include <cstdint>

#include "platform/physics/KitTypes.h"

namespace Qorv {
namespace PhysicsKit {

class Body;
struct RayHit;

struct ClosestPoint
{
    Vec3 position;                        // on the other body
    Vec3 normal;                          // unit, from the other body toward the query sphere
    float distance = 0.0f;                // between the surfaces; negative: penetration depth
    Body* body = nullptr;                 // the other body
    uint32_t shapeKey = kInvalidShapeKey; // its part (a compound child, a mesh triangle)
};

// Closest points between a sphere and each listed body other than phantom
// spheres (one per convex part or touching triangle; surfaces within a small
// tolerance of each other count), nearest first. Keeps the nearest `capacity`
// points without allocating and returns how many it kept.
int NearbyClosestPoints(const Body* phantom, const Vec3& centre, float radius, ClosestPoint* points, int capacity);
// Tests only: static triangle meshes answered by the library's general pair
// test (the reference the direct triangle test reproduces) rather than by
// testing the triangles the mesh's tree finds one by one.
void SetMeshClosestPointsThroughLibrary(bool throughLibrary);

// Closest hit of the segment among the listed bodies other than phantom
// spheres and triggers whose words pass the filter with filterInfo. On a miss
// the hit is left as the caller set it.
bool NearbyCastRay(const Body* phantom, const Vec3& from, const Vec3& to, uint32_t filterInfo, RayHit& hit);

// Closest hit of the segment against one body's shape alone, whatever its
// filter words and whether or not it is in a world. On a miss the hit is left
// as the caller set it.
bool BodyCastRay(const Body* body, const Vec3& from, const Vec3& to, RayHit& hit);

} // namespace PhysicsKit
} // namespace Qorv
