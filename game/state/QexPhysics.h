#pragma once
// The game's physics settings: the collision layers of the framework's object
// classes, the game's table of which layers meet, the kind of world it
// simulates, and the ids of its two invisible-collision materials.
#include <cstdint>

#include "engine/collision/CollisionFilter.h"
#include "engine/collision/PhysicsManager.h"

class QexPhysics
{
public:
    // Before a level stream is read: the collision meshes' material table.
    static void PreInit();
    // Once the service is started and before the world exists: layers of the
    // framework's classes, the layer table in the shared filter (when it
    // exists), and the invisible materials' ids.
    static void Init();
    static void Shutdown() {}
    // Every world of this game simulates continuously.
    static void GetWorldPhysicsParameters(PhysicsWorldInfo* info);
    // Layers 1-30 meet only what the table asks for (either side's word); 0 and 31 meet every layer.
    static void ApplyCollisionLayers(CollisionFilter& filter);
    // The table word of a layer 0-30 (bit j: meets layer j); 0 for any other layer.
    static uint32_t GetCollisionLayerMaskFromLayerIndex(uint32_t layer);
    // Ids of the materials "Inv_Boundary" and "Invisible"; -1 until a level names them.
    static int GetInvisibleBoundaryMaterialID() { return siInvisibleBoundaryId; }
    static int GetInvisibleWallMaterialID() { return siInvisibleWallId; }

    static int siInvisibleBoundaryId;
    static int siInvisibleWallId;
};
