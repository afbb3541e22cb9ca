/*
 * Keeps the collision materials in one table and finds them by name, id, parameter block or mesh
 * hit. Init allocates the table, Register fills it in order, and PostInit hands it to the
 * collision meshes; PostInit belongs after the registrations because it passes on the count
 * reached so far. suAllocatedMaterials bounds the storage, while suNumMaterials bounds the
 * registered part that the lookups search. No method moves the table, so record pointers hold
 * until Shutdown.
 */
#include "engine/collision/CollisionMaterialManager.h"

#include <new>
#include <strings.h>

#include "engine/collision/CollisionMesh.h"
#include "engine/core/memory/Memory.h"
#include "platform/Log.h"
#include "platform/physics/Shape.h"

CCollisionMaterial* CollisionMaterialManager::spaMaterials = nullptr;
unsigned int CollisionMaterialManager::suAllocatedMaterials = 0;
unsigned int CollisionMaterialManager::suNumMaterials = 0;
bool CollisionMaterialManager::sbInitialized = false;

namespace {

Qorv::Memory::Token gMaterialToken(Qorv::Memory::kScope, "CollisionMaterials", Qorv::Memory::kCategoryPhysics, 0);

constexpr int kMaxKeyPath = 8;

// Steps through bounding volumes to the mesh inside, passing the key on unchanged; other kinds of
// shape end the search with null.
CCollisionMaterial* MaterialRecursive(const CollisionShape* shape, uint32_t key)
{
    if (!shape)
        return nullptr;
    switch (shape->GetKind())
    {
        case CollisionShape::Kind::BoundingVolume:
            return MaterialRecursive(shape->GetChildShape(), key);
        case CollisionShape::Kind::TriangleMesh:
            // Only meshes built with materials carry any, and their records are this table's.
            return const_cast<CCollisionMaterial*>(static_cast<const CCollisionMaterial*>(shape->GetMeshMaterial(key)));
        default:
            return nullptr;
    }
}

} // namespace

void CCollisionMaterial::SetName(const char* name)
{
    unsigned int i = 0;
    // Stops one short of the array to leave room for the terminator: a 40-character name keeps its
    // first 31. A null name gives an empty string.
    for (; name && name[i] && i < sizeof(macName) - 1; ++i)
        macName[i] = name[i];
    macName[i] = '\0';
}

bool CollisionMaterialManager::Init(unsigned int count)
{
    if (sbInitialized)
    {
        Qorv::Log::Warning("Collision", "collision materials are already registered; a second table is refused");
        return false;
    }
    // A count of 0 still initialises the manager, with a null table from which Register can only
    // return null.
    if (count > 0)
    {
        void* raw = Qorv::Memory::Malloc(sizeof(CCollisionMaterial) * static_cast<unsigned long>(count),
                                         &gMaterialToken, alignof(CCollisionMaterial));
        if (!raw)
        {
            Qorv::Log::Error("Collision", "no memory for %u collision materials", count);
            return false;
        }
        spaMaterials = static_cast<CCollisionMaterial*>(raw);
        // All records are constructed now, not on registration, so Flush may write to the whole
        // allocated range.
        for (unsigned int i = 0; i < count; ++i)
            new (&spaMaterials[i]) CCollisionMaterial();
    }
    suAllocatedMaterials = count;
    suNumMaterials = 0;
    sbInitialized = true;
    return true;
}

CCollisionMaterial* CollisionMaterialManager::Register(const char* name)
{
    if (suNumMaterials >= suAllocatedMaterials)
        return nullptr;
    CCollisionMaterial* material = &spaMaterials[suNumMaterials];
    material->SetName(name);
    // The id equals the table index, which GetMaterialById relies on: the third material
    // registered gets id 2.
    material->miId = static_cast<int32_t>(suNumMaterials);
    ++suNumMaterials;
    return material;
}

void CollisionMaterialManager::PostInit()
{
    Qorv::CollisionMesh::SetMaterialTable(spaMaterials, suNumMaterials, sizeof(CCollisionMaterial));
}

void CollisionMaterialManager::Flush()
{
    for (unsigned int i = 0; i < suAllocatedMaterials; ++i)
        spaMaterials[i].mpParams = nullptr;
}

void CollisionMaterialManager::Shutdown()
{
    if (!sbInitialized)
        return;
    // Done before the memory is freed, so the meshes are not left indexing it; a table set from
    // elsewhere is left alone.
    if (Qorv::CollisionMesh::GetMaterialBase() == spaMaterials)
        Qorv::CollisionMesh::SetMaterialTable(nullptr, 0, 0);
    Qorv::Memory::Free(spaMaterials);
    spaMaterials = nullptr;
    suAllocatedMaterials = 0;
    suNumMaterials = 0;
    sbInitialized = false;
}

CCollisionMaterial* CollisionMaterialManager::GetMaterial(const char* name)
{
    if (!name)
        return nullptr;
    for (unsigned int i = 0; i < suNumMaterials; ++i)
        if (strcasecmp(spaMaterials[i].macName, name) == 0)
            return &spaMaterials[i];
    return nullptr;
}

CCollisionMaterial* CollisionMaterialManager::GetMaterialByParams(const CCollisionMaterialParams* params)
{
    // Every material without a block would match none.
    if (!params)
        return nullptr;
    // Several materials may share one block; the one registered first is returned.
    for (unsigned int i = 0; i < suNumMaterials; ++i)
        if (spaMaterials[i].mpParams == params)
            return &spaMaterials[i];
    return nullptr;
}

CCollisionMaterial* CollisionMaterialManager::GetMaterialById(int32_t id)
{
    // Compares with the registered count, so records allocated but not yet registered are refused
    // too.
    if (id < 0 || static_cast<unsigned int>(id) >= suNumMaterials)
        return nullptr;
    return &spaMaterials[id];
}

CCollisionMaterial* CollisionMaterialManager::GetMaterialFromShape(const CollisionShape* shape, uint32_t shapeKey)
{
    if (shapeKey == Qorv::PhysicsKit::kInvalidShapeKey)
        return nullptr;
    return MaterialRecursive(shape, shapeKey);
}

uint32_t HavokTools::GetLeafShapeKeyFromHierarchyArray(const uint32_t* keys)
{
    uint32_t leaf = Qorv::PhysicsKit::kInvalidShapeKey;
    // Keys {5, 12, 0xFFFFFFFF} give 12. An array with fewer than 8 keys must end in the invalid
    // key, or the loop reads past it.
    for (int i = 0; i < kMaxKeyPath && keys[i] != Qorv::PhysicsKit::kInvalidShapeKey; ++i)
        leaf = keys[i];
    return leaf;
}
