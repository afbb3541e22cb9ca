#pragma once
// The level's collision materials, registered by name from its
// "COLLISIONMATERIALS" record into one table. The table's records are also the
// mesh material table that collision meshes index per triangle, so a hit's
// shape and shape key lead back to its material. Parameter blocks (framework
// objects) attach to a material by name and are detached at every flush; the
// table itself goes at a full flush with the level's assets. Main thread only.
#include <cstdint>

#include "engine/collision/CollisionObjectFormat.h"
#include "engine/collision/CollisionShapes.h"

class CCollisionMaterialParams;

// A surface material; constructed in place inside the manager's table.
class CCollisionMaterial
{
public:
    // Keeps at most 31 characters.
    void SetName(const char* name);
    const char* GetName() const { return macName; }
    int32_t GetId() const { return miId; }
    CCollisionMaterialParams* GetParams() const { return mpParams; }
    void SetParams(CCollisionMaterialParams* params) { mpParams = params; }

    uint32_t muKitMaterial = 0; // reserved for the physics kit
    char macName[Qorv::CollisionFormat::kMaterialNameSize] = {};
    CCollisionMaterialParams* mpParams = nullptr;
    int32_t miId = -1; // registration index once registered
};

class CollisionMaterialManager
{
public:
    // A table of count unregistered records. False (and nothing changed) while
    // a table exists or when memory runs out.
    static bool Init(unsigned int count);
    // The next record takes the name and its index as id; null once the
    // announced count is registered.
    static CCollisionMaterial* Register(const char* name);
    // Points the collision meshes' material table at the registered records.
    static void PostInit();
    // Detaches every parameter block.
    static void Flush();
    // Frees the table; the mesh material table is cleared when it points here.
    static void Shutdown();

    // The first registered record of that name, ignoring case; null when none.
    static CCollisionMaterial* GetMaterial(const char* name);
    static CCollisionMaterial* GetMaterialByParams(const CCollisionMaterialParams* params);
    // The material of the triangle a hit's key names on a mesh with materials
    // (directly or inside a bounding volume); null for the key 0xFFFFFFFF and
    // shapes without materials.
    static CCollisionMaterial* GetMaterialFromShape(const CollisionShape* shape, uint32_t shapeKey);

    static bool IsInitialized() { return sbInitialized; }
    static unsigned int GetNumMaterials() { return suNumMaterials; }
    static CCollisionMaterial* GetMaterialById(int32_t id);

    static CCollisionMaterial* spaMaterials;
    static unsigned int suAllocatedMaterials;
    static unsigned int suNumMaterials;
    static bool sbInitialized;
};

class HavokTools
{
public:
    // The last valid key of a hit's key path of up to 8 keys, ending at the
    // first 0xFFFFFFFF; 0xFFFFFFFF when the first key is already invalid.
    static uint32_t GetLeafShapeKeyFromHierarchyArray(const uint32_t* keys);
};
