#pragma once
// Distance fade and distance cull of renderables, per view. Beyond its cull
// distance a renderable is hidden at once; beyond its fade distance it fades
// out over the render world's fade duration, and within it fades back in.
// Main thread only.
namespace Qorv {
class Camera;
}

class CRenderable;
class CVisualArchetype;
struct FadeObjectParams;
struct FadeState;
struct FadeWorldParams;

class FadeSystem
{
public:
    static constexpr unsigned int kNumViews = 2;

    // At start-up: both views' fade multipliers back to 1, both views changed.
    static void Init();
    // Once the render world is read: the fade rate from its fade duration.
    static void InitWorld();
    // Around each view's pass of a frame; the end clears the current view's
    // changed mark.
    static void StartRenderPass(unsigned int view);
    static void EndRenderPass();
    // The view's camera changed: its fades snap until its next pass ends.
    static void MarkViewChanged(unsigned int view);
    static bool IsViewChanged(unsigned int view);

    // "Disable Fade" sets render-flags bit 1 and both views' fades to 1;
    // "Disable Cull" sets render-flags bit 3.
    static void InitVisual(CRenderable* renderable);
    // The renderable's fade (0 to 1) in the current view, seen from the
    // camera; 0 hides it. Updates the view's target.
    static float CalculateObjectFade(CRenderable* renderable, const Qorv::Camera& camera);
    // Moves each view's current fade towards its target at the fade rate;
    // snaps in a changed view; -1 (not computed yet) is left alone.
    static void UpdateFade(FadeState* states, float dt);
    static void SetFade(FadeState& state, float fade);

    // The archetype's fade distance, or the world's when it sets none.
    static float GetFadeDistance(const FadeObjectParams& params);
    static float GetDefaultFadeDistance(const FadeWorldParams& world);
    // The archetype's settings, or the defaults for a visual made without one.
    static const FadeObjectParams& GetParams(const CVisualArchetype* archetype);
    // The current render world's fade block, or the defaults without one.
    static const FadeWorldParams& GetWorldParams();

    static float safGlobalFadeMultiplier[kNumViews];
    static float sfFadeRate; // fade change per second

private:
    static bool sabViewChanged[kNumViews];
};
