#include "platform/physics/NearbyQuery.h"

#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include "platform/physics/GroupFilter.h"
#include "platform/physics/KitInternals.h"

namespace Qorv {
namespace PhysicsKit {

namespace {

// Keeps the nearest `capacity` points, nearest first; a point as near as one
// already kept goes after it.
void KeepNearest(const ClosestPoint& found, ClosestPoint* points, int capacity, int& count)
{
    int at;
    if (count < capacity)
        at = count++;
    else if (found.distance < points[capacity - 1].distance)
        at = capacity - 1; // full: only a nearer point takes the last place
    else
        return;
    while (at > 0 && points[at - 1].distance > found.distance)
    {
        points[at] = points[at - 1];
        --at;
    }
    points[at] = found;
}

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
        KeepNearest(found, points, capacity, count);
        return 0;
    }
};

// The point of triangle abc nearest to p, by the triangle's Voronoi regions
// (Ericson, Real-Time Collision Detection 5.1.5); normal is (b - a) x (c - a),
// not of zero length. Inside the face the point is p projected onto the
// plane: its barycentric form loses digits when p lies far from the triangle.
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c,
                            const btVector3& normal)
{
    const btVector3 ab = b - a;
    const btVector3 ac = c - a;
    const btVector3 ap = p - a;
    const btScalar d1 = ab.dot(ap);
    const btScalar d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const btVector3 bp = p - b;
    const btScalar d3 = ab.dot(bp);
    const btScalar d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    const btScalar vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + ab * (d1 / (d1 - d3));
    const btVector3 cp = p - c;
    const btScalar d5 = ab.dot(cp);
    const btScalar d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + ac * (d2 / (d2 - d6));
    const btScalar va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    return p - normal * (ap.dot(normal) / normal.length2());
}

// The sphere's closest points on the triangles of one static mesh body that
// the mesh's tree finds near it, each triangle tested directly. The rules
// are those of the library's own sphere-triangle test as a pair test applies
// it: a triangle counts when it meets the sphere's box widened by the
// tolerance and its nearest point lies within the sphere's radius plus the
// tolerance and the pair's contact-breaking threshold; a triangle of no
// area is never met; a centre on (or within the library's epsilon of) a
// triangle is pushed along the face normal by the whole radius.
struct MeshSphereProbe : btTriangleCallback
{
    btVector3 centre; // in the mesh's frame
    btScalar radius = 0;
    btScalar reachSquared = 0;
    btVector3 boxMin;
    btVector3 boxMax;
    const btTransform* meshToWorld = nullptr;
    BodyImpl* other = nullptr;
    ClosestPoint* points = nullptr;
    int capacity = 0;
    int count = 0;

    void processTriangle(btVector3* triangle, int partId, int triangleIndex) override
    {
        const btVector3& a = triangle[0];
        const btVector3& b = triangle[1];
        const btVector3& c = triangle[2];
        btVector3 lo = a;
        btVector3 hi = a;
        lo.setMin(b);
        lo.setMin(c);
        hi.setMax(b);
        hi.setMax(c);
        if (lo.x() > boxMax.x() || hi.x() < boxMin.x() || lo.z() > boxMax.z() || hi.z() < boxMin.z() ||
            lo.y() > boxMax.y() || hi.y() < boxMin.y())
            return;
        // The centre's distance to the triangle's box: a triangle whose box
        // lies beyond the reach, or (all places taken) no nearer than the
        // farthest point kept, gives nothing.
        btVector3 gap = lo - centre;
        gap.setMax(centre - hi);
        gap.setMax(btVector3(0, 0, 0));
        if (gap.length2() > cutSquared)
            return;
        btVector3 normal = (b - a).cross(c - a);
        const btScalar area2 = normal.length2();
        if (area2 < SIMD_EPSILON * SIMD_EPSILON)
            return;
        const btVector3 nearest = ClosestOnTriangle(centre, a, b, c, normal);
        const btVector3 toCentre = centre - nearest;
        const btScalar distanceSquared = toCentre.length2();
        if (!(distanceSquared < reachSquared))
            return;
        ClosestPoint found;
        btVector3 localNormal;
        if (distanceSquared > SIMD_EPSILON)
        {
            const btScalar distance = btSqrt(distanceSquared);
            found.distance = distance - radius;
            if (count == capacity && !(found.distance < points[capacity - 1].distance))
                return;
            localNormal = toCentre / distance;
        }
        else
        {
            found.distance = -radius;
            if (count == capacity && !(found.distance < points[capacity - 1].distance))
                return;
            normal /= btSqrt(area2);
            localNormal = (centre - a).dot(normal) < 0 ? -normal : normal;
        }
        found.normal = FromLib(meshToWorld->getBasis() * localNormal);
        found.position = FromLib((*meshToWorld)(nearest));
        found.body = other;
        found.shapeKey = ShapeKeyFrom(partId, triangleIndex);
        KeepNearest(found, points, capacity, count);
        if (count == capacity)
            Cut();
    }

    // The squared distance from the centre beyond which no triangle's box holds
    // a point to keep, a little long so that rounding never drops one.
    void Cut()
    {
        cutSquared = reachSquared * kCutSlack;
        if (count < capacity)
            return;
        const btScalar farthest = points[capacity - 1].distance + radius;
        cutSquared = btMin(cutSquared, farthest > 0 ? farthest * farthest * kCutSlack : btScalar(-1));
    }

    static constexpr btScalar kCutSlack = 1.0001f;
    btScalar cutSquared = 0;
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

bool sbMeshesThroughLibrary = false;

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
    MeshSphereProbe meshProbe;
    meshProbe.radius = shape.getRadius();
    meshProbe.points = points;
    meshProbe.capacity = capacity;
    const btCollisionDispatcher* dispatcher = self->world->dispatcher;
    const bool relativeThreshold =
        (dispatcher->getDispatcherFlags() & btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD) != 0;
    for (size_t i = self->nearby.size(); i-- > 0;)
    {
        BodyImpl* other = self->nearby[i];
        if (other->shape->IsSensor())
            continue;
        const btCollisionShape* lib = other->rigid->getCollisionShape();
        if (sbMeshesThroughLibrary || lib->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE)
        {
            probe.other = other;
            probe.count = meshProbe.count;
            self->world->lib->contactPairTest(&object, other->rigid, probe);
            meshProbe.count = probe.count;
            continue;
        }
        const btTransform& meshToWorld = other->rigid->getWorldTransform();
        const btScalar breaking = relativeThreshold
                                      ? btMin(shape.getContactBreakingThreshold(gContactBreakingThreshold),
                                              lib->getContactBreakingThreshold(gContactBreakingThreshold))
                                      : gContactBreakingThreshold;
        const btScalar reach = meshProbe.radius + breaking + kClosestTolerance;
        meshProbe.reachSquared = reach * reach;
        meshProbe.centre = meshToWorld.invXform(ToLib(centre));
        const btScalar half = shape.getMargin() + lib->getMargin() + kClosestTolerance;
        meshProbe.boxMin = meshProbe.centre - btVector3(half, half, half);
        meshProbe.boxMax = meshProbe.centre + btVector3(half, half, half);
        meshProbe.meshToWorld = &meshToWorld;
        meshProbe.other = other;
        meshProbe.Cut();
        static_cast<const btBvhTriangleMeshShape*>(lib)->processAllTriangles(&meshProbe, meshProbe.boxMin,
                                                                             meshProbe.boxMax);
    }
    return meshProbe.count;
}

void SetMeshClosestPointsThroughLibrary(bool throughLibrary)
{
    sbMeshesThroughLibrary = throughLibrary;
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
