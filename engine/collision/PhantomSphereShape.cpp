/*
 * Wraps a kit sphere of the reach radius and passes queries to the list of nearby bodies kept by
 * the body given to SetCollidable. Until that call the list counts as empty and each query reports
 * nothing.
 */
#include "engine/collision/PhantomSphereShape.h"

#include "engine/collision/PhysicsKitConvert.h"
#include "platform/physics/Body.h"
#include "platform/physics/NearbyQuery.h"
#include "platform/physics/Shape.h"

PhantomSphereShape::PhantomSphereShape(float collisionRadius, float reachRadius, uint32_t filterInfo)
    : mpShape(Qorv::PhysicsKit::Shape::CreatePhantomSphere(reachRadius)), mfCollisionRadius(collisionRadius),
      muFilterInfo(filterInfo)
{}

PhantomSphereShape::~PhantomSphereShape()
{
    // Gives back the reference held since construction; the body is not owned and is left alone.
    mpShape->RemoveReference();
}

float PhantomSphereShape::GetReachRadius() const
{
    return mpShape->GetSphereRadius();
}

int PhantomSphereShape::GetOverlapCount() const
{
    return mpBody ? mpBody->GetNearbyCount() : 0;
}

bool PhantomSphereShape::IsOverlappingCollidableAdded(const Qorv::PhysicsKit::Body* body) const
{
    for (int i = 0; i < GetOverlapCount(); ++i)
        if (mpBody->GetNearby(i) == body)
            return true;
    return false;
}

int PhantomSphereShape::GetClosestPoints(const Qorv::Vector3& position, float radius,
                                         Qorv::PhysicsKit::ClosestPoint* points, int capacity)
{
    if (GetOverlapCount() == 0)
        return 0;
    // Stored only once the list is known not to be empty, so an early return keeps the former
    // radius.
    mfCollisionRadius = radius;
    return Qorv::PhysicsKit::NearbyClosestPoints(mpBody, ToKit(position), radius, points, capacity);
}

bool PhantomSphereShape::CastRay(const Qorv::Vector3& from, const Qorv::Vector3& to, uint32_t filterInfo,
                                 Qorv::PhysicsKit::RayHit& hit) const
{
    // The filter word is the caller's, not the one stored at construction.
    return mpBody && Qorv::PhysicsKit::NearbyCastRay(mpBody, ToKit(from), ToKit(to), filterInfo, hit);
}
