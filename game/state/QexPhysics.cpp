/*
 * Sets up the collision rules in two stages. PreInit hands the mesh code a zeroed material table;
 * Init then assigns layers to the framework classes, applies the layer table to the shared filter
 * and looks up two material ids. Those ids sit in statics and outlast the call. Single-layer
 * queries read the same constant table and never touch the filter.
 */
#include "game/state/QexPhysics.h"

#include <string>

#include "engine/collision/CollisionFilter.h"
#include "engine/collision/CollisionMaterialManager.h"
#include "engine/collision/CollisionMesh.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/PhysicsWorldInfo.h"
#include "framework/effect/CDecalSpawner.h"
#include "framework/physics/CCollisionWorld.h"
#include "framework/physics/CHavokShadowInterface.h"
#include "framework/prop/CDecoration.h"
#include "platform/Log.h"

namespace {

constexpr unsigned int kDecorationLayer = 12;
constexpr unsigned int kShadowLayer = 23;
constexpr uint32_t kLayersOneToThirty = 0x7FFFFFFEu;

// Indexed by layer, bit j standing for layer j. Layer 23 holds 0x200E, bits 1, 2, 3 and 13, so it
// asks to meet those four. A zero word asks for nothing itself, but another layer's word can still
// name that layer.
const uint32_t kCollisionLayerMask[31] = {
    0x7FFFFFFF, 0,          0,          0,          0x02003C0C, 0x02003C0E, 0x02003C0A, 0x00000002,
    0,          0,          0x00002000, 0x02003F0E, 0,          0,          0x02002F0E, 0x00000100,
    0x62000A00, 0x40000300, 0x42000E00, 0x00004000, 0x42003F0C, 0,          0x00200000, 0x0000200E,
    0x02003C0E, 0x02003F0E, 0x02002E0E, 0x02003E0E, 0x02002E0E, 0,          0,
};

constexpr uint32_t kPlaceholderMaterials = 17;
CCollisionMaterial saPlaceholderMaterials[kPlaceholderMaterials];

void LogMaterials()
{
    const unsigned int count = CollisionMaterialManager::GetNumMaterials();
    if (count == 0)
        return;
    std::string names;
    for (unsigned int i = 0; i < count; ++i)
    {
        if (i > 0)
            names += ", ";
        names += CollisionMaterialManager::GetMaterialById(static_cast<int32_t>(i))->GetName();
    }
    Qorv::Log::Debug("Physics", "materials %s", names.c_str());
}

} // namespace

int QexPhysics::siInvisibleBoundaryId = -1;
int QexPhysics::siInvisibleWallId = -1;

// Meshes read before the level's materials are registered index this table.
void QexPhysics::PreInit()
{
    // The table is handed over by pointer, so the records need static storage to outlive this
    // call.
    for (CCollisionMaterial& record : saPlaceholderMaterials)
        record = CCollisionMaterial{0, {}, nullptr, 0};
    Qorv::CollisionMesh::SetMaterialTable(saPlaceholderMaterials, kPlaceholderMaterials, sizeof(CCollisionMaterial));
}

// The decal rays use the shadow proxies' layer.
void QexPhysics::Init()
{
    CCollisionWorld::sauCollisionLayer[0] = 1;
    CCollisionWorld::sauCollisionLayer[1] = 2;
    CCollisionWorld::sauCollisionLayer[2] = 3;
    CDecoration::suCollisionLayer = kDecorationLayer;
    CHavokShadowInterface::SetCollisionLayer(kShadowLayer);
    CDecalSpawner::SetRaycastLayer(kShadowLayer);
    if (PhysicsManager::gpFilter)
        ApplyCollisionLayers(*PhysicsManager::gpFilter);
    // A lookup that returns null leaves the id as it was, which is -1 if no earlier call found the
    // material.
    if (const CCollisionMaterial* boundary = CollisionMaterialManager::GetMaterial("Inv_Boundary"))
        siInvisibleBoundaryId = boundary->GetId();
    if (const CCollisionMaterial* wall = CollisionMaterialManager::GetMaterial("Invisible"))
        siInvisibleWallId = wall->GetId();
    LogMaterials();
}

void QexPhysics::GetWorldPhysicsParameters(PhysicsWorldInfo* info)
{
    if (info)
        info->simulation = PhysicsSimulationType::Continuous;
}

void QexPhysics::ApplyCollisionLayers(CollisionFilter& filter)
{
    // All pairs among layers 1 to 30 are switched off first, so what the filter held before cannot
    // add to the table. Bits 0 and 31 are outside the mask and stay untouched. Running this after
    // the enabling loop would wipe out its work.
    for (uint32_t layer = 1; layer <= 30; ++layer)
        filter.DisableCollisionsUsingBitfield(1u << layer, kLayersOneToThirty);
    for (uint32_t layer = 0; layer <= 30; ++layer)
        if (kCollisionLayerMask[layer] != 0)
            filter.EnableCollisionsUsingBitfield(1u << layer, kCollisionLayerMask[layer]);
}

uint32_t QexPhysics::GetCollisionLayerMaskFromLayerIndex(uint32_t layer)
{
    // The bound keeps the index inside the 31 entries; layer 31 gives 0 here although the filter
    // setup leaves its collisions alone.
    return layer <= 30 ? kCollisionLayerMask[layer] : 0u;
}
