#pragma once
// The pair filter of the physics kit: a symmetric 32 x 32 layer table plus the
// system-group rule. Two filter words (KitTypes.h) that carry the same non-zero
// system group collide only when neither sub-system id equals the other word's
// "do not collide with" id; the layer table decides in every case that passes.
// Bodies, trigger volumes and ray queries of a world all go through the
// world's filter. A new filter lets every layer pair collide.
#include <cstdint>

namespace Qorv {
namespace PhysicsKit {

class GroupFilter
{
public:
    GroupFilter();

    // Both layers' bits are given as masks: every layer of maskA against every layer of maskB.
    void EnableCollisionsUsingBitfield(uint32_t layerMaskA, uint32_t layerMaskB);
    void DisableCollisionsUsingBitfield(uint32_t layerMaskA, uint32_t layerMaskB);
    void EnableCollisionsBetween(uint32_t layerA, uint32_t layerB);
    void DisableCollisionsBetween(uint32_t layerA, uint32_t layerB);

    bool IsCollisionEnabled(uint32_t filterInfoA, uint32_t filterInfoB) const;
    bool IsLayerPairEnabled(uint32_t layerA, uint32_t layerB) const;

    // A system group nobody uses yet (1, 2, ...). The filter word holds 16 bits
    // of it: after 65535 the count starts again at 1, never handing out 0 (no group).
    uint32_t GetNewSystemGroup();
    uint32_t GetNextFreeSystemGroup() const { return muNextFreeSystemGroup; }

private:
    uint32_t mauLayerMask[32]; // bit j of entry i: layers i and j collide
    uint32_t muNextFreeSystemGroup = 1;
};

} // namespace PhysicsKit
} // namespace Qorv
