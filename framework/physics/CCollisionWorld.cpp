/*
 * Turns the collision meshes of all placed worlds into fixed rigid bodies inside one physics
 * world. Constructors enter each object in a static table, and InitCollisionWorlds walks that
 * table twice: first to gather the bounds the physics world is created with, then to build the
 * bodies. AddAllCollisionWorlds must come after it, since it only adds bodies that already exist.
 * Each object owns its body array and releases it when it is rebuilt or destroyed, while the mesh
 * is only read.
 */
#include "framework/physics/CCollisionWorld.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionMesh.h"
#include "engine/collision/CollisionObject.h"
#include "engine/collision/CollisionObjectList.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CCollisionWorld, CGameObject)
QORV_REGISTER_PROPERTY_LIST(CCollisionWorld)

CCollisionWorld* CCollisionWorld::sapWorld[kMaxWorlds] = {};
// Slots 0 to suNumWorlds - 1 of sapWorld hold live worlds and the rest are null. The loops below
// rely on this and use the entries without a null test.
uint32_t CCollisionWorld::suNumWorlds = 0;
uint32_t CCollisionWorld::sauCollisionLayer[3] = {1, 2, 3};

namespace {

constexpr float kWorldBodyMass = 50000.0f;
constexpr float kWorldBodyRestitution = 1.0f;

uint32_t TriangleCount(const Qorv::CollisionObject* object)
{
    // The sum runs over all parts of the mesh and serves the log line only.
    uint32_t triangles = 0;
    const Qorv::CollisionMesh& mesh = object->GetMesh();
    for (uint32_t p = 0; p < mesh.GetPartCount(); ++p)
        triangles += mesh.GetPart(p)->GetTriangleCount();
    return triangles;
}

// Takes in the box [lo, hi] pushed out by the tolerance on every side.
void Grow(Qorv::Vector3& min, Qorv::Vector3& max, const Qorv::Vector3& lo, const Qorv::Vector3& hi)
{
    // A box from -10 to 10 on an axis extends the bounds to at least -110 and 110 there.
    const float t = CCollisionWorld::kBoundsTolerance;
    min.x = std::min(min.x, lo.x - t);
    min.y = std::min(min.y, lo.y - t);
    min.z = std::min(min.z, lo.z - t);
    max.x = std::max(max.x, hi.x + t);
    max.y = std::max(max.y, hi.y + t);
    max.z = std::max(max.z, hi.z + t);
}

} // namespace

CCollisionWorld::CCollisionWorld()
{
    // With the table full the object still exists, but mbListed stays false: _onLink turns that
    // into a failure, and the destructor skips the table search.
    if (suNumWorlds >= kMaxWorlds)
        return; // refused at link
    sapWorld[suNumWorlds++] = this;
    mbListed = true;
}

CCollisionWorld::~CCollisionWorld()
{
    for (uint32_t i = 0; mbListed && i < suNumWorlds; ++i)
    {
        if (sapWorld[i] != this)
            continue;
        // The last world fills the gap, so the table stays dense but may change order. With A, B,
        // C and A destroyed, C moves to slot 0 and slot 2 becomes null. If this world is itself
        // the last, it is copied onto itself and then cleared.
        sapWorld[i] = sapWorld[--suNumWorlds];
        sapWorld[suNumWorlds] = nullptr;
        break;
    }
    _releaseBodies();
}

uint32_t CCollisionWorld::_onLink()
{
    const uint32_t result = CGameObject::_onLink();
    if (result != 0)
        return result;
    if (!mbListed)
    {
        Qorv::Log::Error("Physics", "more than %u collision worlds: one is dropped", kMaxWorlds);
        return static_cast<uint32_t>(-1);
    }
    if (!mpMesh)
    {
        Qorv::Log::Warning("Physics", "a collision world without a \"World Mop\" is dropped");
        return static_cast<uint32_t>(-1);
    }
    return 0;
}

int CCollisionWorld::InitCollisionWorlds()
{
    if (suNumWorlds == 0)
        return 0;
    // The bounds start inverted, so the first box taken in replaces both corners.
    Qorv::Vector3 min(1e10f, 1e10f, 1e10f);
    Qorv::Vector3 max(-1e10f, -1e10f, -1e10f);
    uint32_t objects = 0;
    uint32_t triangles = 0;
    for (uint32_t w = 0; w < suNumWorlds; ++w)
    {
        const Qorv::CollisionObjectList* mesh = sapWorld[w]->mpMesh;
        for (uint32_t i = 0; mesh && i < mesh->GetCount(); ++i)
        {
            const Qorv::CollisionObject* object = mesh->GetObject(i);
            // Objects without a shape add nothing to the bounds, but they make _initFromHavokMesh
            // fail further down.
            if (!object || !object->GetHavokShape())
                continue;
            Qorv::Vector3 lo, hi;
            CollisionShapes::GetLocalBounds(object->GetHavokShape(), lo, hi);
            Grow(min, max, lo, hi);
            ++objects;
            triangles += TriangleCount(object);
        }
    }
    if (objects == 0)
        Grow(min, max, Qorv::Vector3(),
             Qorv::Vector3()); // empty meshes: a world around the origin, never an inverted one
    // The physics world has to exist before the bodies are built, and its bounds are fixed here,
    // which is why all meshes are measured first.
    if (!PhysicsManager::CreateWorldWithBounds(min, max))
    {
        Qorv::Log::Error("Physics", "the physics world could not be made");
        return -1;
    }
    Qorv::Log::Debug("Physics", "%u collision world%s, %u object%s, %u triangles, bounds (%g, %g, %g) to (%g, %g, %g)",
                     suNumWorlds, suNumWorlds == 1 ? "" : "s", objects, objects == 1 ? "" : "s", triangles,
                     static_cast<double>(min.x), static_cast<double>(min.y), static_cast<double>(min.z),
                     static_cast<double>(max.x), static_cast<double>(max.y), static_cast<double>(max.z));
    // The first failure stops the loop; bodies built so far stay with their worlds until released.
    for (uint32_t w = 0; w < suNumWorlds; ++w)
        if (!sapWorld[w]->_initFromHavokMesh())
            return -1;
    return 0;
}

void CCollisionWorld::AddAllCollisionWorlds()
{
    for (uint32_t w = 0; w < suNumWorlds; ++w)
        sapWorld[w]->_physicsWorldAdd();
}

bool CCollisionWorld::_initFromHavokMesh()
{
    // Dropping earlier bodies first lets the function run again without leaking the old array.
    _releaseBodies();
    if (!mpMesh)
        return false;
    const uint32_t count = mpMesh->GetCount();
    // An empty mesh is a success with no array: mpBodies stays null and muBodyCount stays 0.
    if (count == 0)
        return true;
    mpBodies = static_cast<CGameRigidBody**>(
        Qorv::Memory::Malloc(sizeof(CGameRigidBody*) * count, &Qorv::Memory::DefaultToken, 16));
    if (!mpBodies)
    {
        Qorv::Log::Error("Physics", "no memory for %u collision world bodies", count);
        return false;
    }
    muBodyCount = count;
    // Malloc leaves the entries unset. They are nulled before any body is made, because a failure
    // midway leaves a part-filled array that _releaseBodies and _physicsWorldAdd walk by testing
    // for null.
    for (uint32_t i = 0; i < count; ++i)
        mpBodies[i] = nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        const Qorv::CollisionObject* object = mpMesh->GetObject(i);
        CollisionShape* shape = object ? object->GetHavokShape() : nullptr;
        if (!shape)
        {
            Qorv::Log::Error("Physics", "collision world object %u has no shape", i);
            return false;
        }
        // This reference holds the shape while the body is made; the Release after Create gives it
        // back whether or not a body came out.
        CollisionShapes::AddReference(shape);
        RigidBodyDesc desc;
        desc.shape = shape;
        desc.motion = RigidBodyMotion::Fixed;
        desc.mass = kWorldBodyMass;
        desc.restitution = kWorldBodyRestitution;
        // Indexing by i is within range only because count is 3 there. With the default layers,
        // three objects get 1, 2 and 3, while both objects of a two-object mesh get 3.
        desc.filterInfo = CollisionShapes::FilterInfo(count == 3 ? sauCollisionLayer[i] : sauCollisionLayer[2], 0);
        mpBodies[i] = CGameRigidBody::Create(desc, this);
        CollisionShapes::Release(shape);
        if (!mpBodies[i])
        {
            Qorv::Log::Error("Physics", "collision world object %u: the body could not be made", i);
            return false;
        }
    }
    return true;
}

void CCollisionWorld::_physicsWorldAdd()
{
    for (uint32_t i = 0; i < muBodyCount; ++i)
        if (mpBodies[i])
            PhysicsManager::AddEntity(mpBodies[i]);
}

void CCollisionWorld::_releaseBodies()
{
    // Null entries are those a failed build never reached or could not make. Resetting the pointer
    // and count afterwards makes a second call harmless.
    for (uint32_t i = 0; i < muBodyCount; ++i)
        if (mpBodies[i])
            mpBodies[i]->Release();
    if (mpBodies)
        Qorv::Memory::Free(mpBodies);
    mpBodies = nullptr;
    muBodyCount = 0;
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CCollisionWorld::InitPropertyList()
{
    sPropertyList.AddNewAssetProperty("World Mop", offsetof(CCollisionWorld, mpMesh), "COLLISIONMESH");
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CCollisionWorld", "a property type is not registered or a name repeats; not all "
                                              "properties are read");
}
#pragma GCC diagnostic pop
