#pragma once
// The game's physics settings: the collision layers of the framework's object
// classes and the game's table of which layers meet.
#include <cstdint>

#include "engine/collision/CollisionFilter.h"

class QexPhysics
{
public:
    // Layers of the framework's classes; the layer table goes into the shared filter when it exists.
    static void Init();
    // Layers 1-30 meet only what the table asks for (either side's word); 0 and 31 meet every layer.
    static void ApplyCollisionLayers(CollisionFilter& filter);
    // The table word of a layer 0-30 (bit j: meets layer j); 0 for any other layer.
    static uint32_t GetCollisionLayerMaskFromLayerIndex(uint32_t layer);
};
