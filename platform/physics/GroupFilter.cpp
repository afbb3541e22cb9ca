/*
 * Decides whether two filter words may collide: a shared system group can refuse the pair first,
 * otherwise one bit of the layer table answers. Queries read only the row of the first layer, so
 * table edits must write both directions to keep the answer independent of argument order.
 */
#include "platform/physics/GroupFilter.h"

#include "platform/physics/KitTypes.h"

namespace Qorv {
namespace PhysicsKit {

GroupFilter::GroupFilter()
{
    for (uint32_t& mask : mauLayerMask)
        mask = 0xFFFFFFFFu;
}

uint32_t GroupFilter::GetNewSystemGroup()
{
    const uint32_t group = muNextFreeSystemGroup;
    muNextFreeSystemGroup = group >= 0xFFFFu ? 1u : group + 1u;
    return group;
}

void GroupFilter::EnableCollisionsUsingBitfield(uint32_t layerMaskA, uint32_t layerMaskB)
{
    for (int i = 0; i < kLayerCount; ++i)
    {
        // Masks 0x6 and 0x8 set bit 3 in rows 1 and 2, and bits 1 and 2 in row 3.
        if (layerMaskA & (1u << i))
            mauLayerMask[i] |= layerMaskB;
        if (layerMaskB & (1u << i))
            mauLayerMask[i] |= layerMaskA;
    }
}

void GroupFilter::DisableCollisionsUsingBitfield(uint32_t layerMaskA, uint32_t layerMaskB)
{
    for (int i = 0; i < kLayerCount; ++i)
    {
        if (layerMaskA & (1u << i))
            mauLayerMask[i] &= ~layerMaskB;
        if (layerMaskB & (1u << i))
            mauLayerMask[i] &= ~layerMaskA;
    }
}

void GroupFilter::EnableCollisionsBetween(uint32_t layerA, uint32_t layerB)
{
    // Masking keeps the shift below 32, where it is defined; layer 33 therefore acts as layer 1.
    EnableCollisionsUsingBitfield(1u << (layerA & 31u), 1u << (layerB & 31u));
}

void GroupFilter::DisableCollisionsBetween(uint32_t layerA, uint32_t layerB)
{
    DisableCollisionsUsingBitfield(1u << (layerA & 31u), 1u << (layerB & 31u));
}

bool GroupFilter::IsLayerPairEnabled(uint32_t layerA, uint32_t layerB) const
{
    return (mauLayerMask[layerA & 31u] >> (layerB & 31u)) & 1u;
}

bool GroupFilter::IsCollisionEnabled(uint32_t filterInfoA, uint32_t filterInfoB) const
{
    const uint32_t groupA = GetSystemGroupFromFilterInfo(filterInfoA);
    if (groupA != 0 && groupA == GetSystemGroupFromFilterInfo(filterInfoB))
    {
        const uint32_t idA = (filterInfoA >> 5) & 31u;
        const uint32_t idB = (filterInfoB >> 5) & 31u;
        const uint32_t dontA = (filterInfoA >> 10) & 31u;
        const uint32_t dontB = (filterInfoB >> 10) & 31u;
        // One match suffices: id 2 against a partner's don't-collide id 2 refuses the pair. Zero
        // is compared like other ids, so two words of one group with both fields zero never
        // collide.
        if (idA == dontB || idB == dontA)
            return false;
    }
    return IsLayerPairEnabled(GetLayerFromFilterInfo(filterInfoA), GetLayerFromFilterInfo(filterInfoB));
}

} // namespace PhysicsKit
} // namespace Qorv
