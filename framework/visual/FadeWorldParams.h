#pragma once
// The render world's fade block: the defaults of every renderable that sets
// no distances of its own, and how long a fade takes.
struct FadeWorldParams
{
    bool mbUseObjectSizeRatio = false; // "Use Object Size Ratio"
    float mfCullDistance = 0.0f;       // "Object Cull Distance"; 0 or less: no distance cull
    float mfFadeDistance = 0.0f;       // "Object Fade Distance"
    float mfFadeDuration = 0.5f;       // "Object Fade Duration", seconds; 0 snaps
};
