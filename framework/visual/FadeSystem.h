#pragma once
// Distance fade and distance cull of renderables. The world settings hold
// the default distances, whether they are multiples of the bounding radius,
// the fade time and a per-view multiplier of the fade distance.
// Main thread only.
#include "engine/core/math/Vector3.h"

class CRenderable;
class CVisualArchetype;
struct FadeObjectParams;
struct FadeState;

class FadeSystem
{
public:
    struct SWorldSettings
    {
        float mfDefaultFadeDistance = 0.0f;
        float mfDefaultCullDistance = 0.0f;
        bool mbDefaultUseSizeRatio = false;
        float mfFadeTime = 0.5f; // seconds of a full fade
        float mafViewFadeMultiplier[2] = {1.0f, 1.0f};
    };

    // "Disable Fade" sets render-flags bit 1 and both views' fades to 1;
    // "Disable Cull" sets render-flags bit 3.
    static void InitVisual(CRenderable* renderable);
    // Moves each view's current fade towards its target at the fade rate; a
    // view whose target changed this frame jumps; -1 is left alone.
    static void UpdateFade(FadeState* states, float dt);
    static float GetFadeDistance(const FadeObjectParams& params);
    // The archetype's settings, or the defaults for a visual made without one.
    static const FadeObjectParams& GetParams(const CVisualArchetype* archetype);
    // The fade value (0 to 1) of the renderable in one view, seen from the
    // camera position; updates the view's target.
    static float ComputeFade(CRenderable& renderable, unsigned int view, const Qorv::Vector3& cameraPos);

    // At start-up: both views' fade multipliers back to 1, both views changed.
    static void Init();
    // Around each view's pass of a frame; the end clears the current view's
    // changed mark.
    static void StartRenderPass(unsigned int contextId);
    static void EndRenderPass();
    // The view's camera changed: its next pass may snap fades instead of easing.
    static void MarkViewChanged(unsigned int contextId);
    static bool IsViewChanged(unsigned int view);

    static SWorldSettings sSettings;

private:
    static bool sabViewChanged[2];
};
