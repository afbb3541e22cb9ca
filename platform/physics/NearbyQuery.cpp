#include "platform/physics/NearbyQuery.h"

#include "platform/physics/GroupFilter.h"
#include "platform/physics/KitInternals.h"

namespace Qorv {
namespace PhysicsKit {

namespace {

// Gathers the contacts of the probe sphere with one body, nearest first.
struct PointProbe : btCollisionWorld::ContactResultCallback
{
    const btCollisionObject* probe = nullptr;
    BodyImpl* other = nullptr;
    ClosestPoint* points = nullptr;
    int capacity = 0;
    int count = 0;

    bool needsCollision(btBroadphaseProxy*) const override { return true; }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int part0, int index0,
                             const btCollisionObjectWrapper*, int part1, int index1) override
    {
        const bool probeFirst = wrap0->getCollisionObject() == probe;
        ClosestPoint found;
        // The library's normal on B points from B toward A.
        found.normal = FromLib(probeFirst ? point.m_normalWorldOnB : -point.m_normalWorldOnB);
        found.position = FromLib(probeFirst ? point.getPositionWorldOnB() : point.getPositionWorldOnA());
        found.distance = point.getDistance();
        found.body = other;
        found.shapeKey = probeFirst ? ShapeKeyFrom(part1, index1) : ShapeKeyFrom(part0, index0);
        int at;
        if (count < capacity)
            at = count++;
        else if (found.distance < points[capacity - 1].distance)
            at = capacity - 1; // full: only a nearer point takes the last place
        else
            return 0;
        while (at > 0 && points[at - 1].distance > found.distance)
        {
            points[at] = points[at - 1];
            --at;
        }
        points[at] = found;
        return 0;
    }
};

struct NearbyRayProbe : btCollisionWorld::ClosestRayResultCallback
{
    uint32_t shapeKey = kInvalidShapeKey;
    NearbyRayProbe(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        const btCollisionWorld::LocalShapeInfo* info = result.m_localShapeInfo;
        shapeKey = info ? ShapeKeyFrom(info->m_shapePart, info->m_triangleIndex) : kInvalidShapeKey;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
};

// Shared scratch for the probe sphere (one thread).
btSphereShape& ProbeShape()
{
    static btSphereShape shape(1.0f);
    return shape;
}

btCollisionObject& ProbeObject()
{
    static btCollisionObject object;
    return object;
}

// Contacts up to this far apart are reported.
constexpr btScalar kClosestTolerance = 0.1f;

} // namespace

int NearbyClosestPoints(const Body* phantom, const Vec3& centre, float radius, ClosestPoint* points, int capacity)
{
    const BodyImpl* self = Impl(phantom);
    if (!self || !self->world || self->nearby.empty() || capacity <= 0)
        return 0;
    btSphereShape& shape = ProbeShape();
    shape.setUnscaledRadius(radius > 0.0f ? radius : 0.0f);
    btCollisionObject& object = ProbeObject();
    object.setCollisionShape(&shape);
    object.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToLib(centre)));

    PointProbe probe;
    probe.probe = &object;
    probe.points = points;
    probe.capacity = capacity;
    probe.m_closestDistanceThreshold = kClosestTolerance;
    for (size_t i = self->nearby.size(); i-- > 0;)
    {
        BodyImpl* other = self->nearby[i];
        if (other->shape->IsSensor())
            continue;
        probe.other = other;
        self->world->lib->contactPairTest(&object, other->rigid, probe);
    }
    return probe.count;
}

bool NearbyCastRay(const Body* phantom, const Vec3& from, const Vec3& to, uint32_t filterInfo, RayHit& hit)
{
    const BodyImpl* self = Impl(phantom);
    if (!self || !self->world)
        return false;
    const btTransform fromT(btQuaternion::getIdentity(), ToLib(from));
    const btTransform toT(btQuaternion::getIdentity(), ToLib(to));
    NearbyRayProbe probe(fromT.getOrigin(), toT.getOrigin());
    const GroupFilter* filter = self->world->filter;
    for (BodyImpl* other : self->nearby)
    {
        if (other->shape->IsSensor() || (filter && !filter->IsCollisionEnabled(filterInfo, other->filterInfo)))
            continue;
        // The probe keeps the closest hit so far and only hears nearer ones.
        btCollisionWorld::rayTestSingle(fromT, toT, other->rigid, other->LibShape(), other->rigid->getWorldTransform(),
                                        probe);
    }
    return TakeClosestHit(probe, hit);
}

bool BodyCastRay(const Body* body, const Vec3& from, const Vec3& to, RayHit& hit)
{
    const BodyImpl* self = Impl(body);
    if (!self)
        return false;
    const btTransform fromT(btQuaternion::getIdentity(), ToLib(from));
    const btTransform toT(btQuaternion::getIdentity(), ToLib(to));
    NearbyRayProbe probe(fromT.getOrigin(), toT.getOrigin());
    btCollisionWorld::rayTestSingle(fromT, toT, self->rigid, self->LibShape(), self->rigid->getWorldTransform(), probe);
    return TakeClosestHit(probe, hit);
}

} // namespace PhysicsKit
} // namespace Qorv
