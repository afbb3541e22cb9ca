#pragma once
// The fade and cull settings of one kind of visual (kept in its archetype).
#include <cstdint>

struct FadeObjectParams
{
    enum : uint8_t
    {
        kFlagUseObjectSizeRatio = 0x80, // distances are multiples of the bounding radius
        kFlagDisableFade = 0x40,
        kFlagDisableCull = 0x20,
    };

    float mfFadeDistance = 0.0f; // 0 or less: the world's default
    float mfCullDistance = 0.0f; // 0 or less: the world's default
    uint8_t muFlags = 0;
};
