// The physics kit's world over the library's discrete dynamics world.
//
// A step: keyframed bodies are placed where their kept velocities carry them
// (the library then derives the same velocities for its contacts), the library
// steps once by dt, the keyframed velocities are restored, trigger volumes are
// compared with what overlapped them after the previous step and their reports
// delivered, and moving bodies outside the bounds go to the border listener.
//
// Trigger overlaps are exact: a part of another body counts while its shape
// penetrates the trigger's bounding shape.
#include <algorithm>
#include <functional>
#include <new>

#include <BulletCollision/Gimpact/btGImpactCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "platform/physics/BorderListener.h"
#include "platform/physics/ContactListener.h"
#include "platform/physics/GroupFilter.h"
#include "platform/physics/KitInternals.h"

namespace Qorv {
namespace PhysicsKit {

// What a contact the listeners accepted carries until the library drops it.
struct AcceptedContact
{
    WorldImpl* world;
    ContactPoint point;
};

namespace {

// Parts of other bodies a trigger's lists hold before they first grow.
constexpr size_t kTriggerOverlapRoom = 64;

// The library's collision set-up fills pools of thousands of contact
// manifolds and pair algorithms when it is made, megabytes at each level
// load. The worlds share one set-up, made once and kept: a world hands back
// all it took from the pools when it is destroyed, so the next finds them as
// the first did.
btDefaultCollisionConfiguration* SharedConfiguration()
{
    static btDefaultCollisionConfiguration* const configuration = new btDefaultCollisionConfiguration();
    return configuration;
}

// Pairs with a trigger volume or a phantom sphere make no contacts and push
// nothing: their overlaps are found apart from the library's narrow phase
// (FindOverlaps, FindNearby), so their contact search is skipped.
void SkipSensorPairs(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    const BodyImpl* a = BodyOf(static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject));
    const BodyImpl* b = BodyOf(static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject));
    if ((a && a->shape->IsSensor()) || (b && b->shape->IsSensor()))
        return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

WorldImpl* Impl(World* w)
{
    return static_cast<WorldImpl*>(w);
}

const WorldImpl* Impl(const World* w)
{
    return static_cast<const WorldImpl*>(w);
}

// Collects the parts of the other body that penetrate the trigger.
struct TriggerProbe : btCollisionWorld::ContactResultCallback
{
    const btCollisionObject* trigger = nullptr;
    BodyImpl* other = nullptr;
    std::vector<OverlapEntry>* found = nullptr;

    bool needsCollision(btBroadphaseProxy*) const override { return true; }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int part0, int index0,
                             const btCollisionObjectWrapper* wrap1, int part1, int index1) override
    {
        if (point.getDistance() >= 0.0f)
            return 0;
        const bool triggerFirst = wrap0->getCollisionObject() == trigger;
        const OverlapEntry entry{other, triggerFirst ? ShapeKeyFrom(part1, index1) : ShapeKeyFrom(part0, index0)};
        if (std::find(found->begin(), found->end(), entry) == found->end())
            found->push_back(entry);
        return 0;
    }
};

// Closest solid hit whose body passes the filter with the query's word.
struct RayProbe : btCollisionWorld::ClosestRayResultCallback
{
    const WorldImpl* world = nullptr;
    uint32_t filterInfo = 0;
    uint32_t shapeKey = kInvalidShapeKey;
    const Vec3* boxMin = nullptr; // with a box: only bodies whose bounds overlap it
    const Vec3* boxMax = nullptr;

    RayProbe(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const BodyImpl* body = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!body || body->shape->IsSensor())
            return false; // rays pass through triggers and phantom spheres
        if (boxMin && !TestAabbAgainstAabb2(proxy->m_aabbMin, proxy->m_aabbMax, ToLib(*boxMin), ToLib(*boxMax)))
            return false;
        return !world->filter || world->filter->IsCollisionEnabled(filterInfo, body->filterInfo);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        const btCollisionWorld::LocalShapeInfo* info = result.m_localShapeInfo;
        shapeKey = info ? ShapeKeyFrom(info->m_shapePart, info->m_triangleIndex) : kInvalidShapeKey;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
};

// Every solid hit that passes the same tests, handed to a collector.
struct CollectProbe : btCollisionWorld::RayResultCallback
{
    btVector3 from, to;
    const WorldImpl* world = nullptr;
    uint32_t filterInfo = 0;
    const Vec3* boxMin = nullptr;
    const Vec3* boxMax = nullptr;
    RayHitCollector* collector = nullptr;

    CollectProbe(const btVector3& rayFrom, const btVector3& rayTo) : from(rayFrom), to(rayTo) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const BodyImpl* body = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!body || body->shape->IsSensor())
            return false;
        if (boxMin && !TestAabbAgainstAabb2(proxy->m_aabbMin, proxy->m_aabbMax, ToLib(*boxMin), ToLib(*boxMax)))
            return false;
        return !world->filter || world->filter->IsCollisionEnabled(filterInfo, body->filterInfo);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        const btCollisionWorld::LocalShapeInfo* info = result.m_localShapeInfo;
        const btVector3 normal =
            normalInWorldSpace ? result.m_hitNormalLocal
                               : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        const float f = result.m_hitFraction;
        RayHit hit;
        hit.point = FromLib(from * (1.0f - f) + to * f);
        hit.normal = FromLib(normal.normalized());
        hit.fraction = f;
        hit.body = BodyOf(result.m_collisionObject);
        hit.shapeKey = info ? ShapeKeyFrom(info->m_shapePart, info->m_triangleIndex) : kInvalidShapeKey;
        m_collisionObject = result.m_collisionObject;
        m_closestHitFraction = collector->AddRayHit(hit);
        return m_closestHitFraction;
    }
};

// The library's ray test of a box, step for step: its convex cast of a point
// (a sphere of radius 0) against the box, with the same simplex solver and the
// same sums in the same order, so the same hit, fraction and normal. Only the
// two support functions are written out in place of the shapes' virtual calls
// (the point's is its position; the box's the corner along the direction).
bool RayCastBox(const btTransform& fromA, const btTransform& toA, const btTransform& box, const btVector3& half,
                btScalar& fraction, btVector3& normal)
{
    const auto corner = [&half](const btVector3& direction) {
        return btVector3(btFsels(direction.x(), half.x(), -half.x()), btFsels(direction.y(), half.y(), -half.y()),
                         btFsels(direction.z(), half.z(), -half.z()));
    };
    const btVector3 origin(btScalar(0), btScalar(0), btScalar(0));
    btVoronoiSimplexSolver simplex;
    simplex.reset();
    const btVector3 linVelA = toA.getOrigin() - fromA.getOrigin();
    const btVector3 linVelB = box.getOrigin() - box.getOrigin();
    btScalar lambda = btScalar(0);
    btTransform atA = fromA;
    btTransform atB = box;
    const btVector3 r = linVelA - linVelB;
    btVector3 supA = fromA(origin);
    btVector3 supB = box(corner(r * box.getBasis()));
    btVector3 v = supA - supB;
    int iterations = MAX_CONVEX_CAST_ITERATIONS; // the cast's defaults, as the library's ray test leaves them
    btVector3 n(btScalar(0), btScalar(0), btScalar(0));
    btScalar dist2 = v.length2();
    while (dist2 > MAX_CONVEX_CAST_EPSILON && iterations--)
    {
        supA = atA(origin);
        supB = atB(corner(v * atB.getBasis()));
        btVector3 w = supA - supB;
        const btScalar vDotW = v.dot(w);
        if (lambda > btScalar(1))
            return false;
        if (vDotW > btScalar(0))
        {
            const btScalar vDotR = v.dot(r);
            if (vDotR >= -(SIMD_EPSILON * SIMD_EPSILON))
                return false;
            lambda = lambda - vDotW / vDotR;
            atA.getOrigin().setInterpolate3(fromA.getOrigin(), toA.getOrigin(), lambda);
            atB.getOrigin().setInterpolate3(box.getOrigin(), box.getOrigin(), lambda);
            w = supA - supB;
            n = v;
        }
        if (!simplex.inSimplex(w))
            simplex.addVertex(w, supA, supB);
        dist2 = simplex.closest(v) ? v.length2() : btScalar(0);
    }
    btVector3 castNormal(btScalar(0), btScalar(0), btScalar(0));
    if (n.length2() >= SIMD_EPSILON * SIMD_EPSILON)
        castNormal = n.normalized();
    if (castNormal.dot(r) >= btScalar(0) || !(castNormal.length2() > btScalar(0.0001)))
        return false;
    normal = fromA.getBasis() * castNormal;
    normal.normalize();
    fraction = lambda;
    return true;
}

// The library's ray walk over the broad phase, with boxes answered by RayCastBox
// and every other shape by the library's own per-shape test; the bodies are
// visited in the same order and heard by the same callback.
struct DirectRayWalk : btBroadphaseRayCallback
{
    btTransform fromT, toT;
    btCollisionWorld::RayResultCallback& result;

    DirectRayWalk(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& callback)
        : fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to), result(callback)
    {
        btVector3 direction = to - from;
        direction.normalize();
        for (int i = 0; i < 3; ++i)
        {
            m_rayDirectionInverse[i] =
                direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < btScalar(0);
        }
        m_lambda_max = direction.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override
    {
        if (result.m_closestHitFraction == btScalar(0))
            return false; // nothing can come nearer
        btCollisionObject* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!result.needsCollision(object->getBroadphaseHandle()))
            return true;
        const btCollisionShape* shape = object->getCollisionShape();
        if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE)
        {
            btCollisionWorld::rayTestSingle(fromT, toT, object, shape, object->getWorldTransform(), result);
            return true;
        }
        btScalar fraction = 1;
        btVector3 normal;
        if (RayCastBox(fromT, toT, object->getWorldTransform(),
                       static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), fraction, normal) &&
            fraction < result.m_closestHitFraction)
        {
            btCollisionWorld::LocalRayResult hit(object, nullptr, normal, fraction);
            result.addSingleResult(hit, true);
        }
        return true;
    }
};

bool sbRaysThroughLibrary = false;

void WalkRay(const WorldImpl* world, const btVector3& from, const btVector3& to,
             btCollisionWorld::RayResultCallback& callback)
{
    if (sbRaysThroughLibrary)
    {
        world->lib->rayTest(from, to, callback);
        return;
    }
    DirectRayWalk walk(from, to, callback);
    world->lib->getBroadphase()->rayTest(from, to, walk);
}

bool ContactDestroyed(void* userData)
{
    AcceptedContact* accepted = static_cast<AcceptedContact*>(userData);
    WorldImpl* world = accepted->world;
    world->ContactRemoved(accepted->point);
    world->spareContacts.push_back(accepted);
    return true;
}

float ProjectedVelocity(const BodyImpl* a, const BodyImpl* b, const btManifoldPoint& point)
{
    const btVector3 va =
        a->rigid->getVelocityInLocalPoint(point.getPositionWorldOnA() - a->rigid->getCenterOfMassPosition());
    const btVector3 vb =
        b->rigid->getVelocityInLocalPoint(point.getPositionWorldOnB() - b->rigid->getCenterOfMassPosition());
    return (va - vb).dot(point.m_normalWorldOnB);
}

bool Inside(const Vec3& min, const Vec3& max, const Vec3& boundsMin, const Vec3& boundsMax)
{
    return min.x >= boundsMin.x && min.y >= boundsMin.y && min.z >= boundsMin.z && max.x <= boundsMax.x &&
           max.y <= boundsMax.y && max.z <= boundsMax.z;
}

void Erase(std::vector<BodyImpl*>& list, BodyImpl* body)
{
    list.erase(std::remove(list.begin(), list.end(), body), list.end());
}

void Deliver(BodyImpl* trigger, const OverlapEntry& entry, bool begin)
{
    ShapeImpl* shape = trigger->shape->GetTrigger();
    if (!shape->listener)
        return;
    const Overlap overlap{trigger, shape, entry.other, entry.key};
    KitEnterListener();
    if (begin)
        shape->listener->OnOverlapBegin(overlap);
    else
        shape->listener->OnOverlapEnd(overlap);
    KitLeaveListener();
}

void IntegrateKeyframed(WorldImpl* world, float dt)
{
    for (BodyImpl* body : world->bodies)
    {
        if (body->motion != MotionKind::Keyframed)
            continue;
        const btTransform now = body->rigid->getWorldTransform();
        btTransform next = now;
        next.setOrigin(now.getOrigin() + body->linearVelocity * dt);
        // Exact turn by |w| dt: the library's integrator limits large turns per step.
        const btScalar speed = body->angularVelocity.length();
        if (speed > SIMD_EPSILON)
        {
            const btQuaternion turn(body->angularVelocity / speed, speed * dt);
            next.setRotation((turn * now.getRotation()).normalized());
        }
        body->rigid->setInterpolationWorldTransform(now);
        body->rigid->setWorldTransform(next);
    }
}

void RestoreKeyframed(WorldImpl* world)
{
    for (BodyImpl* body : world->bodies)
    {
        if (body->motion != MotionKind::Keyframed)
            continue;
        body->rigid->setLinearVelocity(body->linearVelocity);
        body->rigid->setAngularVelocity(body->angularVelocity);
    }
}

void ProbeTrigger(WorldImpl* world, BodyImpl* trigger, BodyImpl* other)
{
    TriggerProbe probe;
    probe.trigger = trigger->rigid;
    probe.other = other;
    probe.found = &trigger->found;
    world->lib->contactPairTest(trigger->rigid, other->rigid, probe);
}

// Fills every trigger's found list from the broad-phase pairs of this step.
void FindOverlaps(WorldImpl* world)
{
    for (BodyImpl* trigger : world->triggers)
        trigger->found.clear();
    btBroadphasePairArray& pairs = world->lib->getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i)
    {
        BodyImpl* a = BodyOf(static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject));
        BodyImpl* b = BodyOf(static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject));
        if (!a || !b)
            continue;
        if (a->shape->GetTrigger() && b->shape->kind != Shape::Kind::PhantomSphere)
            ProbeTrigger(world, a, b);
        if (b->shape->GetTrigger() && a->shape->kind != Shape::Kind::PhantomSphere)
            ProbeTrigger(world, b, a);
    }
}

struct NearbyProbe : btBroadphaseAabbCallback
{
    const WorldImpl* world = nullptr;
    BodyImpl* phantom = nullptr;
    bool process(const btBroadphaseProxy* proxy) override
    {
        BodyImpl* body = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!body || body == phantom || body->shape->GetTrigger())
            return true;
        if (world->filter && !world->filter->IsCollisionEnabled(phantom->filterInfo, body->filterInfo))
            return true;
        body->nearbyMark = true;
        std::vector<BodyImpl*>& list = phantom->nearby;
        if (std::find(list.begin(), list.end(), body) == list.end())
            list.push_back(body);
        return true;
    }
};

// Phantom spheres list what their bounds meet: kept entries stay in place,
// new ones are appended and gone ones replaced by the last entry.
void FindNearby(WorldImpl* world)
{
    NearbyProbe probe;
    probe.world = world;
    for (BodyImpl* phantom : world->phantomSpheres)
    {
        std::vector<BodyImpl*>& list = phantom->nearby;
        for (BodyImpl* body : list)
            body->nearbyMark = false;
        const size_t kept = list.size();
        btVector3 min, max;
        phantom->rigid->getCollisionShape()->getAabb(phantom->rigid->getWorldTransform(), min, max);
        probe.phantom = phantom;
        world->broadphase->aabbTest(min, max, probe);
        for (size_t i = 0; i < std::min(kept, list.size());)
        {
            if (list[i]->nearbyMark)
            {
                ++i;
                continue;
            }
            list[i] = list.back();
            list.pop_back();
        }
    }
}

// Queues ends (first) and begins of every trigger against its previous overlaps.
void QueueOverlapChanges(WorldImpl* world)
{
    for (BodyImpl* trigger : world->triggers)
        for (const OverlapEntry& entry : trigger->overlaps)
            if (std::find(trigger->found.begin(), trigger->found.end(), entry) == trigger->found.end())
                world->pending.push_back(OverlapEvent{trigger, entry, false});
    for (BodyImpl* trigger : world->triggers)
    {
        for (const OverlapEntry& entry : trigger->found)
            if (std::find(trigger->overlaps.begin(), trigger->overlaps.end(), entry) == trigger->overlaps.end())
                world->pending.push_back(OverlapEvent{trigger, entry, true});
        trigger->overlaps.swap(trigger->found);
    }
}

// Listeners may remove bodies while this runs; RemoveBody settles their events.
void DeliverPending(WorldImpl* world)
{
    for (size_t i = 0; i < world->pending.size(); ++i)
    {
        OverlapEvent event = world->pending[i];
        world->pending[i].trigger = nullptr;
        if (event.trigger)
            Deliver(event.trigger, event.entry, event.begin);
    }
    world->pending.clear();
}

void CheckBorder(WorldImpl* world)
{
    if (!world->borderListener)
        return;
    KitEnterListener(); // keeps every body of the list alive until the walk ends
    // A copy, since listeners may remove bodies; its storage is reused by every step.
    std::vector<BodyImpl*>& moving = world->borderScratch;
    moving.assign(world->bodies.begin(), world->bodies.end());
    for (BodyImpl* body : moving)
    {
        if (body->world != world || body->motion == MotionKind::Fixed)
            continue;
        Vec3 min, max;
        body->GetBounds(min, max);
        if (Inside(min, max, world->boundsMin, world->boundsMax))
            continue;
        KitEnterListener();
        if (world->borderListener->OnBodyOutsideWorld(body) && body->world == world)
            world->RemoveBody(body);
        KitLeaveListener();
    }
    KitLeaveListener();
}

// Settles the trigger reports of a body that leaves the world: owed ends are
// delivered now, begins not yet delivered are dropped with their overlap.
void SettlePending(WorldImpl* world, BodyImpl* body)
{
    for (OverlapEvent& event : world->pending)
    {
        if (!event.trigger || (event.trigger != body && event.entry.other != body))
            continue;
        const OverlapEvent copy = event;
        event.trigger = nullptr;
        if (!copy.begin)
            Deliver(copy.trigger, copy.entry, false);
        else
        {
            std::vector<OverlapEntry>& list = copy.trigger->overlaps;
            list.erase(std::remove(list.begin(), list.end(), copy.entry), list.end());
        }
    }
}

// Ends every overlap the body takes part in, as trigger or as other body.
void EndOverlapsOf(WorldImpl* world, BodyImpl* body)
{
    // Listeners may remove bodies, so the walk is over a copy; only the
    // outermost call owns the kept buffers.
    const bool outermost = world->endOverlapsDepth == 0;
    std::vector<BodyImpl*> localTriggers;
    std::vector<OverlapEntry> localEnded;
    std::vector<BodyImpl*>& triggers = outermost ? world->endTriggerScratch : localTriggers;
    std::vector<OverlapEntry>& ended = outermost ? world->endedScratch : localEnded;
    triggers.assign(world->triggers.begin(), world->triggers.end());
    ++world->endOverlapsDepth;
    for (BodyImpl* trigger : triggers)
    {
        ended.clear();
        std::vector<OverlapEntry>& list = trigger->overlaps;
        for (size_t i = 0; i < list.size();)
        {
            if (trigger == body || list[i].other == body)
            {
                ended.push_back(list[i]);
                list.erase(list.begin() + static_cast<long>(i));
            }
            else
                ++i;
        }
        for (const OverlapEntry& entry : ended)
            Deliver(trigger, entry, false);
    }
    --world->endOverlapsDepth;
}

// Whether a triangle (in the box's frame) touches the box of half-extents h
// about the origin: no separating axis among the box's faces, the triangle's
// plane and the nine edge cross products.
bool TriangleTouchesBox(const btVector3 (&v)[3], const btVector3& h)
{
    bool inside = true; // the usual case under a box: no axis to test
    for (const btVector3& corner : v)
        inside = inside && btFabs(corner.x()) <= h.x() && btFabs(corner.y()) <= h.y() && btFabs(corner.z()) <= h.z();
    if (inside)
        return true;
    for (int axis = 0; axis < 3; ++axis)
    {
        const btScalar lo = btMin(v[0][axis], btMin(v[1][axis], v[2][axis]));
        const btScalar hi = btMax(v[0][axis], btMax(v[1][axis], v[2][axis]));
        if (lo > h[axis] || hi < -h[axis])
            return false;
    }
    const btVector3 edges[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
    const btVector3 normal = edges[0].cross(edges[1]);
    const btScalar reach = h.x() * btFabs(normal.x()) + h.y() * btFabs(normal.y()) + h.z() * btFabs(normal.z());
    if (btFabs(normal.dot(v[0])) > reach)
        return false;
    for (const btVector3& edge : edges)
        for (int a = 0; a < 3; ++a)
        {
            btVector3 unit(0, 0, 0);
            unit[a] = 1;
            const btVector3 axis = unit.cross(edge);
            if (axis.length2() < SIMD_EPSILON)
                continue;
            const btScalar p0 = v[0].dot(axis), p1 = v[1].dot(axis), p2 = v[2].dot(axis);
            const btScalar r = h.x() * btFabs(axis.x()) + h.y() * btFabs(axis.y()) + h.z() * btFabs(axis.z());
            if (btMin(p0, btMin(p1, p2)) > r || btMax(p0, btMax(p1, p2)) < -r)
                return false;
        }
    return true;
}

// The triangles of one mesh body that a collector's box touches.
struct TriangleProbe : btTriangleCallback
{
    BodyImpl* mesh = nullptr;
    btTransform meshToBox;
    btVector3 halfExtents;
    std::vector<OverlapEntry>* touched = nullptr;

    void processTriangle(btVector3* triangle, int partId, int triangleIndex) override
    {
        const btVector3 v[3] = {meshToBox(triangle[0]), meshToBox(triangle[1]), meshToBox(triangle[2])};
        if (TriangleTouchesBox(v, halfExtents))
            touched->push_back(OverlapEntry{mesh, ShapeKeyFrom(partId, triangleIndex)});
    }
};

// The mesh bodies whose bounds meet a collector's and whose pair is allowed.
struct CollectorProbe : btBroadphaseAabbCallback
{
    const WorldImpl* world = nullptr;
    BodyImpl* collector = nullptr;
    btTransform boxToWorld;
    btVector3 halfExtents;

    bool process(const btBroadphaseProxy* proxy) override
    {
        BodyImpl* body = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!body || body == collector || body->centeredShape || !world->PairAllowed(collector, body))
            return true;
        btCollisionShape* lib = body->LibShape();
        if (!lib || !lib->isConcave())
            return true;
        TriangleProbe probe;
        probe.mesh = body;
        probe.meshToBox = boxToWorld.inverse() * body->rigid->getWorldTransform();
        probe.halfExtents = halfExtents;
        probe.touched = &collector->touchedTriangles;
        // The collector's box in the mesh's frame, as bounds.
        btVector3 min, max;
        const btTransform boxToMesh = probe.meshToBox.inverse();
        btTransformAabb(halfExtents, 0, boxToMesh, min, max);
        static_cast<btConcaveShape*>(lib)->processAllTriangles(&probe, min, max);
        return true;
    }
};

ContactPoint TriangleContact(BodyImpl* collector, const OverlapEntry& entry)
{
    ContactPoint point{collector, entry.other, kInvalidShapeKey, entry.key, Vec3{}, Vec3{}, 0.0f};
    Vec3 v[3];
    if (entry.other->shape->GetLibShape() && entry.other->shape->GetLibShape()->isConcave())
    {
        const ShapeImpl* mesh =
            entry.other->shape->kind == Shape::Kind::BoundingVolume ? entry.other->shape->child : entry.other->shape;
        if (mesh->GetMeshTriangle(entry.key, v))
        {
            const btTransform& pose = entry.other->rigid->getWorldTransform();
            const btVector3 a = pose(ToLib(v[0])), b = pose(ToLib(v[1])), c = pose(ToLib(v[2]));
            point.position = FromLib((a + b + c) / 3);
            const btVector3 n = (b - a).cross(c - a);
            if (n.length2() > SIMD_EPSILON)
                point.normalOnB = FromLib(n.normalized());
        }
    }
    return point;
}

struct EntryBefore
{
    bool operator()(const OverlapEntry& a, const OverlapEntry& b) const
    {
        return a.key != b.key ? a.key < b.key : std::less<const BodyImpl*>()(a.other, b.other);
    }
};

// Collectors: new triangles are offered (in the order of their keys), kept ones stay in place, gone ones are
// reported removed.
void CollectTriangles(WorldImpl* world)
{
    CollectorProbe probe;
    probe.world = world;
    std::vector<BodyImpl*>& collectors = world->collectorScratch; // listeners may remove bodies
    collectors.assign(world->collectors.begin(), world->collectors.end());
    for (BodyImpl* collector : collectors)
    {
        if (collector->world != world)
            continue;
        std::vector<OverlapEntry>& touched = collector->touchedTriangles;
        touched.clear();
        btVector3 lo, hi;
        collector->LibShape()->getAabb(btTransform::getIdentity(), lo, hi);
        const btTransform& pose = collector->rigid->getWorldTransform();
        probe.collector = collector;
        probe.halfExtents = (hi - lo) * 0.5f;
        probe.boxToWorld = btTransform(pose.getBasis(), pose((hi + lo) * 0.5f));
        btVector3 min, max;
        collector->LibShape()->getAabb(pose, min, max);
        world->broadphase->aabbTest(min, max, probe);
        std::sort(touched.begin(), touched.end(), EntryBefore());
        std::vector<OverlapEntry>& held = collector->triangles;
        // The common step: the same triangles as before, all of them held.
        if (held.size() == touched.size() && touched == collector->lastTouched)
            continue;
        collector->lastTouched.assign(touched.begin(), touched.end());
        for (size_t i = 0; i < held.size();)
        {
            if (std::binary_search(touched.begin(), touched.end(), held[i], EntryBefore()))
            {
                ++i;
                continue;
            }
            const ContactPoint point = TriangleContact(collector, held[i]);
            held.erase(held.begin() + static_cast<long>(i));
            world->ContactRemoved(point);
        }
        if (held.size() == touched.size())
            continue; // every touched triangle is held already (the held ones are all touched)
        std::vector<OverlapEntry>& sortedHeld = collector->heldSorted;
        sortedHeld.assign(held.begin(), held.end());
        std::sort(sortedHeld.begin(), sortedHeld.end(), EntryBefore());
        for (const OverlapEntry& entry : touched)
        {
            if (std::binary_search(sortedHeld.begin(), sortedHeld.end(), entry, EntryBefore()))
                continue;
            const ContactPoint point = TriangleContact(collector, entry);
            bool accepted = true;
            KitEnterListener();
            for (ContactListener* listener : world->contactListeners)
                accepted = listener->OnContactAdded(point) && accepted;
            KitLeaveListener();
            if (accepted && collector->world == world)
                held.push_back(entry);
        }
    }
}

// Reports the end of every triangle contact the body takes part in.
void EndTrianglesOf(WorldImpl* world, BodyImpl* body)
{
    for (BodyImpl* collector : world->collectors)
    {
        std::vector<OverlapEntry>& held = collector->triangles;
        for (size_t i = 0; i < held.size();)
        {
            if (collector != body && held[i].other != body)
            {
                ++i;
                continue;
            }
            const ContactPoint point = TriangleContact(collector, held[i]);
            held.erase(held.begin() + static_cast<long>(i));
            world->ContactRemoved(point);
        }
    }
}

} // namespace

// Triangle collectors are queries: they stay out of the library's world, so a
// collector (a shadow's proxy) changes neither the broad phase, the islands,
// the solver's order nor what rays hit.
void WorldLibAddBody(WorldImpl* world, BodyImpl* body)
{
    if (body->collectsTriangles)
        return;
    WorldLibUpdateSweep(world, body);
    world->lib->addRigidBody(body->rigid);
    if (body->motion == MotionKind::Keyframed)
        body->rigid->setActivationState(DISABLE_DEACTIVATION);
}

void WorldLibUpdateSweep(WorldImpl* world, BodyImpl* body)
{
    btRigidBody* rigid = body->rigid;
    if (world->simulation != SimulationType::Continuous || !body->highQuality || body->motion != MotionKind::Dynamic)
    {
        rigid->setCcdMotionThreshold(0.0f);
        return;
    }
    // A move longer than about half the body's thinnest extent is swept with
    // a sphere inside the body, so fast bodies cannot pass through thin walls.
    btVector3 lo, hi;
    body->LibShape()->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 size = hi - lo;
    const btScalar thinnest = btMax(btMin(size.x(), btMin(size.y(), size.z())), btScalar(0.01));
    rigid->setCcdMotionThreshold(thinnest * 0.5f);
    rigid->setCcdSweptSphereRadius(thinnest * 0.4f);
}

void WorldLibRemoveBody(WorldImpl* world, BodyImpl* body)
{
    if (body->collectsTriangles)
        return;
    world->lib->ReleasePredictiveContactsOf(body->rigid);
    world->lib->removeRigidBody(body->rigid); // the pairs' points are reported gone here
}

void WorldLibUpdateBounds(WorldImpl* world, BodyImpl* body)
{
    if (body->collectsTriangles)
        return;
    world->lib->updateSingleAabb(body->rigid);
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    const BodyImpl* a = BodyOf(static_cast<const btCollisionObject*>(proxy0->m_clientObject));
    const BodyImpl* b = BodyOf(static_cast<const btCollisionObject*>(proxy1->m_clientObject));
    // Triangle collectors find their triangles themselves and collide with nothing.
    return a && b && !a->collectsTriangles && !b->collectsTriangles && world->PairAllowed(a, b);
}

bool WorldImpl::PairAllowed(const BodyImpl* a, const BodyImpl* b) const
{
    if (a == b || (a->motion == MotionKind::Fixed && b->motion == MotionKind::Fixed))
        return false;
    if (a->motion != MotionKind::Dynamic && b->motion != MotionKind::Dynamic && !keyframedCollide)
        return false;
    return !filter || filter->IsCollisionEnabled(a->filterInfo, b->filterInfo);
}

void LibWorld::solveConstraints(btContactSolverInfo& solverInfo)
{
    mpOwner->FilterContacts();
    btDiscreteDynamicsWorld::solveConstraints(solverInfo);
}

void LibWorld::ReleasePredictiveContactsOf(const btCollisionObject* body)
{
    for (int i = m_predictiveManifolds.size() - 1; i >= 0; --i)
    {
        btPersistentManifold* manifold = m_predictiveManifolds[i];
        if (manifold->getBody0() != body && manifold->getBody1() != body)
            continue;
        m_predictiveManifolds.removeAtIndex(i);
        m_dispatcher1->releaseManifold(manifold);
    }
}

void WorldImpl::FilterContacts()
{
    if (contactListeners.empty() && listenedBodies == 0)
        return;
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i)
    {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        BodyImpl* a = BodyOf(manifold->getBody0());
        BodyImpl* b = BodyOf(manifold->getBody1());
        if (!a || !b || a->shape->IsSensor() || b->shape->IsSensor())
            continue;
        for (int j = manifold->getNumContacts() - 1; j >= 0; --j)
        {
            btManifoldPoint& libPoint = manifold->getContactPoint(j);
            if (libPoint.m_userPersistentData)
                continue; // offered before and accepted
            ContactPoint point{a,
                               b,
                               ShapeKeyFrom(libPoint.m_partId0, libPoint.m_index0),
                               ShapeKeyFrom(libPoint.m_partId1, libPoint.m_index1),
                               FromLib(libPoint.getPositionWorldOnB()),
                               FromLib(libPoint.m_normalWorldOnB),
                               libPoint.getDistance(),
                               ProjectedVelocity(a, b, libPoint)};
            bool accepted = true;
            KitEnterListener();
            for (ContactListener* listener : contactListeners)
                accepted = listener->OnContactAdded(point) && accepted;
            for (BodyImpl* body : {a, b})
                for (size_t k = 0; k < body->contactListeners.size(); ++k)
                    accepted = body->contactListeners[k]->OnContactAdded(point) && accepted;
            KitLeaveListener();
            if (accepted)
            {
                // Without a record the point is offered again at the next step.
                if (AcceptedContact* record = TakeContactRecord())
                {
                    record->point = point;
                    libPoint.m_userPersistentData = record;
                }
            }
            else
                manifold->removeContactPoint(j);
        }
    }
}

bool WorldImpl::AddContactChunk()
{
    AcceptedContact* chunk = new (std::nothrow) AcceptedContact[kContactChunk]();
    if (!chunk)
        return false;
    contactChunks.push_back(chunk);
    spareContacts.reserve(contactChunks.size() * kContactChunk);
    for (size_t i = kContactChunk; i-- > 0;)
    {
        chunk[i].world = this;
        spareContacts.push_back(&chunk[i]);
    }
    return true;
}

AcceptedContact* WorldImpl::TakeContactRecord()
{
    if (spareContacts.empty() && !AddContactChunk())
        return nullptr;
    AcceptedContact* record = spareContacts.back();
    spareContacts.pop_back();
    return record;
}

void WorldImpl::ContactRemoved(const ContactPoint& point)
{
    KitEnterListener();
    for (ContactListener* listener : contactListeners)
        listener->OnContactRemoved(point);
    for (Body* body : {point.bodyA, point.bodyB})
    {
        BodyImpl* impl = PhysicsKit::Impl(body);
        for (size_t k = 0; impl && k < impl->contactListeners.size(); ++k)
            impl->contactListeners[k]->OnContactRemoved(point);
    }
    KitLeaveListener();
}

bool WorldImpl::Defer(DeferredChange::Op op, BodyImpl* body, uint32_t value)
{
    if (!stepping)
        return false;
    deferred.push_back(DeferredChange{op, body, value});
    body->queuedIn = this;
    return true;
}

void WorldImpl::ApplyDeferred()
{
    // Changes applied here run directly (the step is over), so none is queued meanwhile.
    for (size_t i = 0; i < deferred.size(); ++i)
        deferred[i].body->queuedIn = nullptr;
    for (size_t i = 0; i < deferred.size(); ++i)
    {
        const DeferredChange change = deferred[i];
        switch (change.op)
        {
            case DeferredChange::Op::Add:
                AddBody(change.body);
                break;
            case DeferredChange::Op::Remove:
                RemoveBody(change.body);
                break;
            case DeferredChange::Op::Destroy:
                change.body->Destroy();
                break;
            case DeferredChange::Op::Motion:
                change.body->SetMotionKind(static_cast<MotionKind>(change.value));
                break;
            case DeferredChange::Op::Filter:
                change.body->SetFilterInfo(change.value);
                break;
        }
    }
    deferred.clear();
}

World* World::Create(const WorldDesc& desc)
{
    WorldImpl* world = new WorldImpl();
    world->configuration = SharedConfiguration();
    world->dispatcher = new btCollisionDispatcher(world->configuration);
    btGImpactCollisionAlgorithm::registerAlgorithm(world->dispatcher); // simulated meshes
    world->dispatcher->setNearCallback(SkipSensorPairs);
    world->broadphase = new btDbvtBroadphase();
    world->solver = new btSequentialImpulseConstraintSolver();
    world->lib = new LibWorld(world, world->dispatcher, world->broadphase, world->solver, world->configuration);
    world->pairFilter.world = world;
    world->lib->getPairCache()->setOverlapFilterCallback(&world->pairFilter);
    world->lib->setGravity(ToLib(desc.gravity));
    world->boundsMin = desc.boundsMin;
    world->boundsMax = desc.boundsMax;
    world->simulation = desc.simulation;
    gContactDestroyedCallback = ContactDestroyed;
    world->AddContactChunk();
    return world;
}

void World::Destroy()
{
    WorldImpl* world = Impl(this);
    while (!world->bodies.empty())
        RemoveBody(world->bodies.back());
    while (!world->phantoms.empty())
        RemovePhantom(world->phantoms.back());
    delete world->lib;
    delete world->solver;
    delete world->broadphase;
    delete world->dispatcher;
    for (AcceptedContact* chunk : world->contactChunks)
        delete[] chunk;
    delete world;
}

void World::SetCollisionFilter(const GroupFilter* filter)
{
    Impl(this)->filter = filter;
}

void World::SetKeyframedBodiesCollide(bool collide)
{
    Impl(this)->keyframedCollide = collide;
}

void World::SetGravity(const Vec3& gravity)
{
    Impl(this)->lib->setGravity(ToLib(gravity));
}

Vec3 World::GetGravity() const
{
    return FromLib(Impl(this)->lib->getGravity());
}

void World::GetBounds(Vec3& min, Vec3& max) const
{
    min = Impl(this)->boundsMin;
    max = Impl(this)->boundsMax;
}

bool World::AddBody(Body* body)
{
    WorldImpl* world = Impl(this);
    BodyImpl* added = PhysicsKit::Impl(body);
    if (!added || (!world->stepping && added->world))
        return false;
    if (world->Defer(DeferredChange::Op::Add, added))
        return true; // refused after the step when the body is in a world then
    added->world = world;
    if (!added->contactListeners.empty())
        ++world->listenedBodies;
    world->bodies.push_back(added);
    // The steps' copies have room for every body from the add on, so a step allocates nothing.
    world->borderScratch.reserve(world->bodies.capacity());
    if (added->shape->GetTrigger())
    {
        world->triggers.push_back(added);
        if (world->endOverlapsDepth == 0) // else a removal walks the buffers now
        {
            world->endTriggerScratch.reserve(world->triggers.capacity());
            world->endedScratch.reserve(kTriggerOverlapRoom);
        }
        // A trigger moving through a crowd meets new highs of overlapping
        // parts long after it is added: room for a crowd keeps the steps
        // from reallocating. The two lists swap every step, so both get it.
        added->overlaps.reserve(kTriggerOverlapRoom);
        added->found.reserve(kTriggerOverlapRoom);
    }
    if (added->shape->kind == Shape::Kind::PhantomSphere)
        world->phantomSpheres.push_back(added);
    if (added->collectsTriangles)
    {
        world->collectors.push_back(added);
        world->collectorScratch.reserve(world->collectors.capacity());
    }
    WorldLibAddBody(world, added);
    return true;
}

void World::RemoveBody(Body* body)
{
    WorldImpl* world = Impl(this);
    BodyImpl* removed = PhysicsKit::Impl(body);
    if (!removed || (removed->world != world && removed->queuedIn != world) ||
        world->Defer(DeferredChange::Op::Remove, removed))
        return;
    if (removed->world != world)
        return;
    KitEnterListener(); // bodies the reports destroy stay readable until the end
    SettlePending(world, removed);
    EndOverlapsOf(world, removed);
    EndTrianglesOf(world, removed);
    if (removed->world == world) // else a listener removed it already
    {
        WorldLibRemoveBody(world, removed);
        Erase(world->bodies, removed);
        Erase(world->triggers, removed);
        Erase(world->phantomSpheres, removed);
        Erase(world->collectors, removed);
        removed->nearby.clear();
        for (BodyImpl* phantom : world->phantomSpheres)
        {
            std::vector<BodyImpl*>& list = phantom->nearby;
            const auto found = std::find(list.begin(), list.end(), removed);
            if (found == list.end())
                continue;
            *found = list.back();
            list.pop_back();
        }
        removed->world = nullptr;
        if (!removed->contactListeners.empty())
            --world->listenedBodies;
    }
    KitLeaveListener();
}

int World::GetBodyCount() const
{
    return static_cast<int>(Impl(this)->bodies.size());
}

bool World::AddPhantom(Phantom* phantom)
{
    PhantomImpl* added = PhysicsKit::Impl(phantom);
    if (!added || added->world)
        return false;
    added->world = Impl(this);
    added->world->phantoms.push_back(added);
    return true;
}

void World::RemovePhantom(Phantom* phantom)
{
    WorldImpl* world = Impl(this);
    PhantomImpl* removed = PhysicsKit::Impl(phantom);
    if (!removed || removed->world != world)
        return;
    world->phantoms.erase(std::remove(world->phantoms.begin(), world->phantoms.end(), removed), world->phantoms.end());
    removed->world = nullptr;
}

int World::GetPhantomCount() const
{
    return static_cast<int>(Impl(this)->phantoms.size());
}

SimulationType World::GetSimulationType() const
{
    return Impl(this)->simulation;
}

void World::Step(float dt)
{
    if (!(dt > 0.0f))
        return;
    WorldImpl* world = Impl(this);
    IntegrateKeyframed(world, dt);
    world->stepping = true;
    world->lib->stepSimulation(dt, 0, dt);
    world->stepping = false;
    RestoreKeyframed(world);
    world->ApplyDeferred();
    FindOverlaps(world);
    FindNearby(world);
    QueueOverlapChanges(world);
    KitEnterListener(); // bodies the reports destroy stay readable until the end
    CollectTriangles(world);
    DeliverPending(world);
    CheckBorder(world);
    KitLeaveListener();
}

void SetWorldRaysThroughLibrary(bool throughLibrary)
{
    sbRaysThroughLibrary = throughLibrary;
}

bool World::CastRay(const Vec3& from, const Vec3& to, uint32_t filterInfo, RayHit& hit) const
{
    return WorldCastRay(Impl(this), from, to, filterInfo, nullptr, nullptr, hit);
}

bool WorldCastRay(const WorldImpl* world, const Vec3& from, const Vec3& to, uint32_t filterInfo, const Vec3* boxMin,
                  const Vec3* boxMax, RayHit& hit)
{
    RayProbe probe(ToLib(from), ToLib(to));
    probe.world = world;
    probe.filterInfo = filterInfo;
    probe.boxMin = boxMin;
    probe.boxMax = boxMax;
    WalkRay(world, probe.m_rayFromWorld, probe.m_rayToWorld, probe);
    hit = RayHit{};
    hit.point = to;
    return TakeClosestHit(probe, hit);
}

bool World::CastRay(const Vec3& from, const Vec3& to, uint32_t filterInfo, RayHitCollector& collector) const
{
    return WorldCollectRay(Impl(this), from, to, filterInfo, nullptr, nullptr, collector);
}

bool WorldCollectRay(const WorldImpl* world, const Vec3& from, const Vec3& to, uint32_t filterInfo, const Vec3* boxMin,
                     const Vec3* boxMax, RayHitCollector& collector)
{
    CollectProbe probe(ToLib(from), ToLib(to));
    probe.world = world;
    probe.filterInfo = filterInfo;
    probe.boxMin = boxMin;
    probe.boxMax = boxMax;
    probe.collector = &collector;
    WalkRay(world, probe.from, probe.to, probe);
    return probe.hasHit();
}

void World::AddContactListener(ContactListener* listener)
{
    Impl(this)->contactListeners.push_back(listener);
}

void World::RemoveContactListener(ContactListener* listener)
{
    std::vector<ContactListener*>& list = Impl(this)->contactListeners;
    list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

void World::SetBorderListener(BorderListener* listener)
{
    Impl(this)->borderListener = listener;
}

} // namespace PhysicsKit
} // namespace Qorv
