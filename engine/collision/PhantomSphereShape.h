#pragma once
// A keyframed sphere that keeps the bodies lying within its reach radius (the
// kit lists them after each step) and answers precise sphere and ray queries
// against only those, with a smaller collision sphere. The creator makes the
// shape, a keyframed body on GetKitShape(), calls SetCollidable and adds the
// body to the world. Main thread only.
#include <cstdint>

#include "engine/core/memory/Memory.h"
#include "platform/physics/KitTypes.h"

namespace Qorv {
struct Vector3;
namespace PhysicsKit {
class Body;
class Shape;
struct ClosestPoint;
struct RayHit;
} // namespace PhysicsKit
} // namespace Qorv

class PhantomSphereShape
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    PhantomSphereShape(float collisionRadius, float reachRadius, uint32_t filterInfo);
    ~PhantomSphereShape();
    PhantomSphereShape(const PhantomSphereShape&) = delete;
    PhantomSphereShape& operator=(const PhantomSphereShape&) = delete;

    Qorv::PhysicsKit::Shape* GetKitShape() const { return mpShape; }
    void SetCollidable(Qorv::PhysicsKit::Body* body) { mpBody = body; }
    Qorv::PhysicsKit::Body* GetCollidable() const { return mpBody; }
    uint32_t GetFilterInfo() const { return muFilterInfo; }
    float GetReachRadius() const;
    // The radius of the last closest-point query (the collision radius until then).
    float GetCollisionRadius() const { return mfCollisionRadius; }

    int GetOverlapCount() const;
    bool IsOverlappingCollidableAdded(const Qorv::PhysicsKit::Body* body) const;

    // Closest points of a sphere of the radius at the position against the
    // listed bodies, nearest first; keeps at most capacity and returns the count.
    int GetClosestPoints(const Qorv::Vector3& position, float radius, Qorv::PhysicsKit::ClosestPoint* points,
                         int capacity);
    // Closest hit among the listed bodies; the hit is untouched on a miss.
    bool CastRay(const Qorv::Vector3& from, const Qorv::Vector3& to, uint32_t filterInfo,
                 Qorv::PhysicsKit::RayHit& hit) const;

private:
    Qorv::PhysicsKit::Shape* mpShape;
    Qorv::PhysicsKit::Body* mpBody = nullptr;
    float mfCollisionRadius;
    uint32_t muFilterInfo;
};
