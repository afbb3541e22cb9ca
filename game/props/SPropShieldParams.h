#pragma once
// The shield part of a prop's tuning block, read in place by the shield.
#include <cstdint>

#include "engine/core/math/Vector3.h"

struct SPropShieldParams
{
    void* mpShieldVisual = nullptr;    // "Shield Visual": a visual archetype, checked before use
    void* mpShieldVisual2 = nullptr;   // "Shield Visual 2"
    int32_t miAttachBoneId = 0;        // "Attach Bone Id": below 0, no bone
    Qorv::Vector3 mShieldAttachOffset; // "Shield Attach Offset"
};
