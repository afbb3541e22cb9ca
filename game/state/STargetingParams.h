#pragma once
// The targeting tuning that weapon and avatar blocks embed. The range limit
// stands beside it in those blocks and is passed to targeting separately.
struct STargetingParams
{
    float mfConeCosine = 0.0f;            // edited in degrees, converted by the owning block at load
    float mfConeForgiveness = 0.0f;       // metres added to each target's radius
    float mfAngleDistancePriority = 0.0f; // 0..1 blend of the angle and distance terms
};
