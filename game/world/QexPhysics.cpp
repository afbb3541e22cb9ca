#include "game/world/QexPhysics.h"

#include "engine/collision/CollisionFilter.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/PhysicsWorldInfo.h"
#include "framework/physics/CDecoration.h"

namespace {

constexpr unsigned int kDecorationLayer = 12;
constexpr uint32_t kLayersOneToThirty = 0x7FFFFFFEu;

const uint32_t kCollisionLayerMask[31] = {
    0x7FFFFFFF, 0,          0,          0,          0x02003C0C, 0x02003C0E, 0x02003C0A, 0x00000002,
    0,          0,          0x00002000, 0x02003F0E, 0,          0,          0x02002F0E, 0x00000100,
    0x62000A00, 0x40000300, 0x42000E00, 0x00004000, 0x42003F0C, 0,          0x00200000, 0x0000200E,
    0x02003C0E, 0x02003F0E, 0x02002E0E, 0x02003E0E, 0x02002E0E, 0,          0,
};

} // namespace

int QexPhysics::siInvisibleBoundaryId = -1;
int QexPhysics::siInvisibleWallId = -1;

void QexPhysics::PreInit()
{
    // Seam: the collision meshes read their per-triangle materials through the
    // game's material table (17 zeroed records) once the collision object
    // files exist; the table is handed to them here.
}

// The static collision worlds' layers (1, 2, 3), the shadow proxies' and the
// decal rays' layer (23) join here with their classes.
void QexPhysics::Init()
{
    CDecoration::suCollisionLayer = kDecorationLayer;
    if (PhysicsManager::gpFilter)
        ApplyCollisionLayers(*PhysicsManager::gpFilter);
    // Seam: "Inv_Boundary" and then "Invisible" are looked up with
    // CollisionMaterialManager::GetMaterial once the collision materials exist;
    // a found material's id is stored, a missing one leaves its id as it is.
}

void QexPhysics::GetWorldPhysicsParameters(PhysicsWorldInfo* info)
{
    if (info)
        info->simulation = PhysicsSimulationType::Continuous;
}

void QexPhysics::ApplyCollisionLayers(CollisionFilter& filter)
{
    for (uint32_t layer = 1; layer <= 30; ++layer)
        filter.DisableCollisionsUsingBitfield(1u << layer, kLayersOneToThirty);
    for (uint32_t layer = 0; layer <= 30; ++layer)
        if (kCollisionLayerMask[layer] != 0)
            filter.EnableCollisionsUsingBitfield(1u << layer, kCollisionLayerMask[layer]);
}

uint32_t QexPhysics::GetCollisionLayerMaskFromLayerIndex(uint32_t layer)
{
    return layer <= 30 ? kCollisionLayerMask[layer] : 0u;
}
