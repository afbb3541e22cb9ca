#pragma once
// Private to the physics kit: the library-side records behind Shape, Body and
// World, shared by the kit's .cpp files.
#include <btBulletDynamicsCommon.h>

#include <vector>

#include "platform/physics/Body.h"
#include "platform/physics/MeshTree.h"
#include "platform/physics/Phantom.h"
#include "platform/physics/Shape.h"
#include "platform/physics/TriggerListener.h"
#include "platform/physics/World.h"

namespace Qorv {
namespace PhysicsKit {

struct WorldImpl;
struct AcceptedContact;

inline btVector3 ToLib(const Vec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

inline btQuaternion ToLib(const Rotation& r)
{
    return btQuaternion(r.x, r.y, r.z, r.w);
}

inline Vec3 FromLib(const btVector3& v)
{
    return Vec3{v.x(), v.y(), v.z()};
}

inline Rotation FromLib(const btQuaternion& q)
{
    return Rotation{q.x(), q.y(), q.z(), q.w()};
}

// Part of a body from the library's (part, index) pair: a compound child's index,
// a mesh's part << 20 | triangle, or none.
inline uint32_t ShapeKeyFrom(int partId, int index)
{
    if (index < 0)
        return kInvalidShapeKey;
    if (partId < 0)
        return static_cast<uint32_t>(index);
    return (static_cast<uint32_t>(partId) << 20) | static_cast<uint32_t>(index);
}

// Shape keys hold the part in their top 12 bits and the triangle in the low 20.
constexpr int kMaxMeshParts = 1 << 12;
constexpr int kMaxMeshTriangles = 1 << 20;
// The library's compressed tree numbers parts in 10 bits; larger meshes use the plain tree.
constexpr int kMaxQuantizedParts = 1 << 10;

// Counts in range, indices below the vertex count, and materials below the table's count.
bool MeshPartValid(const Shape::MeshPart& part, const Shape::MeshMaterials* materials);
// The library's record of one part (16-bit indices), over the caller's arrays.
btIndexedMesh IndexedMesh(const float* vertices, int vertexCount, const uint16_t* indices, int triangleCount);
// The bounds of the triangles' corners exactly as the library finds them for a
// mesh shape; false without triangles or with a coordinate that is not finite
// or beyond the library's large-number limit (1e18), where its search differs.
bool MeshBounds(const Shape::MeshPart* parts, int partCount, btVector3& min, btVector3& max);
// The library's tree over a block's arrays, used where they lie (the arrays
// are turned to host order on first use); null when the block is not a kit
// tree, is damaged or does not fit the parts, the block then left as it was.
// The caller keeps the block alive while the tree lives and frees the tree.
btOptimizedBvh* AdoptMeshTree(MeshTree* tree, const Shape::MeshPart* parts, int partCount, const btVector3& meshMin,
                              const btVector3& meshMax);

struct ShapeImpl : Shape
{
    Kind kind = Kind::Sphere;
    int references = 1;
    btCollisionShape* collision = nullptr; // owned; null for triggers and bounding volumes
    ShapeImpl* bounding = nullptr;
    ShapeImpl* child = nullptr;
    TriggerListener* listener = nullptr;
    std::vector<ShapeImpl*> children;
    std::vector<std::vector<float>> meshVertices; // triangle meshes: the copied parts
    std::vector<std::vector<uint16_t>> meshIndices;
    std::vector<std::vector<uint8_t>> meshMaterials; // empty for a part without materials
    Shape::MeshMaterials materialTable;
    btTriangleIndexVertexArray* meshArray = nullptr;
    btOptimizedBvh* meshTree = nullptr;      // owned, over treeBytes; null when the library built its own
    MeshTree* treeBytes = nullptr;           // one reference
    btCollisionShape* dynamicMesh = nullptr; // triangle meshes: the library's moving mesh, made when first needed
    bool cachedBounds = true;                // compounds
    ShapeImpl* prevLive = nullptr;           // the list of live shapes
    ShapeImpl* nextLive = nullptr;

    // What the library collides: a trigger volume collides as its bounding shape, any other
    // bounding volume as its child (the library's own tree already tests bounds first).
    btCollisionShape* GetLibShape() const
    {
        if (!bounding)
            return collision;
        return child->kind == Kind::Trigger ? bounding->GetLibShape() : child->GetLibShape();
    }
    // What the library collides for a body moved by simulation: a triangle mesh
    // collides through the library's moving-mesh shape (the static tree cannot move).
    btCollisionShape* GetDynamicLibShape()
    {
        if (!bounding)
            return kind == Kind::TriangleMesh ? GetDynamicMesh() : collision;
        return child->kind == Kind::Trigger ? bounding->GetDynamicLibShape() : child->GetDynamicLibShape();
    }
    btCollisionShape* GetLibShape(bool dynamic) { return dynamic ? GetDynamicLibShape() : GetLibShape(); }
    // A dynamic body may have this shape: its moving form is convex or a moving mesh.
    bool CanMoveBySimulation()
    {
        const btCollisionShape* lib = GetDynamicLibShape();
        return lib && (!lib->isConcave() || lib->getShapeType() == GIMPACT_SHAPE_PROXYTYPE);
    }
    // The moving mesh over the same triangles (same parts, same shape keys); the
    // static shape itself when no moving mesh can be made (a part without triangles).
    btCollisionShape* GetDynamicMesh();
    // Triggers and phantom spheres: no contacts, no ray hits.
    bool IsSensor() const { return GetTrigger() || kind == Kind::PhantomSphere; }
    // The trigger child of a trigger volume, else null.
    ShapeImpl* GetTrigger() const
    {
        return (kind == Kind::BoundingVolume && child->kind == Kind::Trigger) ? child : nullptr;
    }
};

inline ShapeImpl* Impl(Shape* s)
{
    return static_cast<ShapeImpl*>(s);
}

inline const ShapeImpl* Impl(const Shape* s)
{
    return static_cast<const ShapeImpl*>(s);
}

struct BodyImpl;
class ContactListener;

struct OverlapEntry
{
    BodyImpl* other = nullptr;
    uint32_t key = kInvalidShapeKey;
    bool operator==(const OverlapEntry& o) const { return other == o.other && key == o.key; }
};

struct BodyImpl : Body
{
    btRigidBody* rigid = nullptr;
    ShapeImpl* shape = nullptr;
    WorldImpl* world = nullptr;
    uint32_t filterInfo = 0;
    MotionKind motion = MotionKind::Fixed;
    float mass = 1.0f;
    // The dampings as asked for: rates per second (the library keeps the share lost per second).
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    btVector3 inertia{0, 0, 0};
    btVector3 linearVelocity{0, 0, 0}; // keyframed bodies: kept across steps
    btVector3 angularVelocity{0, 0, 0};
    btVector3 centerOfMass{0, 0, 0};
    // With a centre of mass off the origin: the shape placed about that centre,
    // which is where the library body's transform stands.
    btCompoundShape* centeredShape = nullptr;
    bool highQuality = false;
    bool nearbyMark = false; // scratch of a phantom sphere's step
    void* userData = nullptr;
    WorldImpl* queuedIn = nullptr;                  // the stepping world holding changes asked for this body
    std::vector<ContactListener*> contactListeners; // of this body's points only
    std::vector<OverlapEntry> overlaps;             // trigger volumes: parts of other bodies inside
    std::vector<OverlapEntry> found;                // trigger volumes: scratch of one step
    std::vector<BodyImpl*> nearby;                  // phantom spheres: bodies near at the last step
    bool collectsTriangles = false;
    std::vector<OverlapEntry> triangles;        // triangle collectors: accepted triangles in order
    std::vector<OverlapEntry> touchedTriangles; // triangle collectors: scratch of one step
    std::vector<OverlapEntry> heldSorted;       // triangle collectors: scratch of one step
    std::vector<OverlapEntry> lastTouched;      // triangle collectors: touched at the last step, sorted

    // Writes the motion kind's flags and mass into the library body (outside any world).
    void ApplyMotionToLib();
    // What the library body collides.
    btCollisionShape* LibShape() const
    {
        return centeredShape ? centeredShape : shape->GetLibShape(motion == MotionKind::Dynamic);
    }
    // (Re)builds the centred shape around the kit shape's current library shape.
    void BuildCenteredShape();
};

inline BodyImpl* Impl(Body* b)
{
    return static_cast<BodyImpl*>(b);
}

inline const BodyImpl* Impl(const Body* b)
{
    return static_cast<const BodyImpl*>(b);
}

struct PhantomImpl : Phantom
{
    WorldImpl* world = nullptr;
    Vec3 min;
    Vec3 max;
    uint32_t filterInfo = 0;
};

inline PhantomImpl* Impl(Phantom* p)
{
    return static_cast<PhantomImpl*>(p);
}

inline const PhantomImpl* Impl(const Phantom* p)
{
    return static_cast<const PhantomImpl*>(p);
}

inline BodyImpl* BodyOf(const btCollisionObject* object)
{
    return object ? static_cast<BodyImpl*>(object->getUserPointer()) : nullptr;
}

// What a closest-hit ray probe (one that keeps the part it hit as shapeKey)
// found, as the kit's hit; false and the hit untouched when it found nothing.
template <typename ClosestProbe>
bool TakeClosestHit(const ClosestProbe& probe, RayHit& hit)
{
    if (!probe.hasHit())
        return false;
    const float f = probe.m_closestHitFraction;
    hit.point = FromLib(probe.m_rayFromWorld * (1.0f - f) + probe.m_rayToWorld * f);
    hit.normal = FromLib(probe.m_hitNormalWorld.normalized());
    hit.fraction = f;
    hit.body = BodyOf(probe.m_collisionObject);
    hit.shapeKey = probe.shapeKey;
    return true;
}

class ContactListener;
class BorderListener;
class RayHitCollector;
class GroupFilter;

// Library hooks of a world, for the bodies: re-add after a motion change, and
// refresh the broad-phase bounds after a jump.
void WorldLibAddBody(WorldImpl* world, BodyImpl* body);
void WorldLibRemoveBody(WorldImpl* world, BodyImpl* body);
void WorldLibUpdateBounds(WorldImpl* world, BodyImpl* body);
// Sweeps a high-quality dynamic body's moves in a continuous world; no sweep otherwise.
void WorldLibUpdateSweep(WorldImpl* world, BodyImpl* body);
// Closest ray hit among the bodies that pass the filter and, with a box, overlap it.
bool WorldCastRay(const WorldImpl* world, const Vec3& from, const Vec3& to, uint32_t filterInfo, const Vec3* boxMin,
                  const Vec3* boxMax, RayHit& hit);
bool WorldCollectRay(const WorldImpl* world, const Vec3& from, const Vec3& to, uint32_t filterInfo, const Vec3* boxMin,
                     const Vec3* boxMax, RayHitCollector& collector);

// Listener calls may destroy bodies, even the ones being reported on: while any
// listener runs, Body::Destroy only takes the body out of its world and the
// memory is freed when the outermost listener call returns.
void KitEnterListener();
void KitLeaveListener();
bool KitInListener();
void KitBury(BodyImpl* body);
void KitFree(BodyImpl* body);

// A body change asked for inside the library step, done right after it.
struct DeferredChange
{
    enum class Op : uint8_t
    {
        Add,
        Remove,
        Destroy,
        Motion,
        Filter,
    };
    Op op = Op::Add;
    BodyImpl* body = nullptr;
    uint32_t value = 0; // the motion kind or the filter word
};

// A pending trigger report of one step.
struct OverlapEvent
{
    BodyImpl* trigger = nullptr; // null once cancelled or delivered
    OverlapEntry entry;
    bool begin = false;
};

// The library world with a hook in front of the solver (contact listeners).
class LibWorld : public btDiscreteDynamicsWorld
{
public:
    LibWorld(WorldImpl* owner, btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
             btCollisionConfiguration* configuration)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), mpOwner(owner)
    {}
    void solveConstraints(btContactSolverInfo& solverInfo) override;
    // Swept points are held outside the pairs until the next step drops them,
    // so a body leaving the world ends its own while it can still be reported.
    void ReleasePredictiveContactsOf(const btCollisionObject* body);

private:
    WorldImpl* mpOwner;
};

// Broad-phase pair filter: motion rule and the group filter.
struct PairFilter : btOverlapFilterCallback
{
    WorldImpl* world = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

struct WorldImpl : World
{
    btDefaultCollisionConfiguration* configuration = nullptr;
    btCollisionDispatcher* dispatcher = nullptr;
    btDbvtBroadphase* broadphase = nullptr;
    btSequentialImpulseConstraintSolver* solver = nullptr;
    LibWorld* lib = nullptr;
    PairFilter pairFilter;
    const GroupFilter* filter = nullptr;
    bool keyframedCollide = false;
    SimulationType simulation = SimulationType::Discrete;
    Vec3 boundsMin;
    Vec3 boundsMax;
    std::vector<BodyImpl*> bodies;
    std::vector<BodyImpl*> borderScratch; // the bodies the border check walks, kept between steps
    std::vector<BodyImpl*> triggers;
    // The triggers and ended overlaps a body removal walks, kept between
    // removals; a removal that a listener makes inside one uses its own.
    std::vector<BodyImpl*> endTriggerScratch;
    std::vector<OverlapEntry> endedScratch;
    int endOverlapsDepth = 0;
    std::vector<BodyImpl*> phantomSpheres;
    std::vector<BodyImpl*> collectors;       // bodies that collect triangles
    std::vector<BodyImpl*> collectorScratch; // the collectors a step walks, kept between steps
    std::vector<PhantomImpl*> phantoms;
    std::vector<OverlapEvent> pending;
    std::vector<ContactListener*> contactListeners;
    // Contacts come and go every step: their records come from chunks made once
    // (the first with the world) and are reused; the spare list has room for
    // every record, so returning one never allocates.
    static constexpr size_t kContactChunk = 1024;
    std::vector<AcceptedContact*> spareContacts;
    std::vector<AcceptedContact*> contactChunks;
    int listenedBodies = 0; // bodies in the world with listeners of their own
    bool stepping = false;  // inside the library step: body changes are queued
    std::vector<DeferredChange> deferred;
    BorderListener* borderListener = nullptr;

    bool PairAllowed(const BodyImpl* a, const BodyImpl* b) const;
    // True (and the change queued) while the library steps.
    bool Defer(DeferredChange::Op op, BodyImpl* body, uint32_t value = 0);
    void ApplyDeferred();
    void FilterContacts();
    void ContactRemoved(const struct ContactPoint& point);
    // A free record, made with a new chunk when none is left; null when none could be had.
    AcceptedContact* TakeContactRecord();
    bool AddContactChunk();
};

} // namespace PhysicsKit
} // namespace Qorv
