#pragma once
// Distance fade and distance cull of renderables, per view. Beyond its cull
// distance a renderable is hidden at once; beyond its fade distance it fades
// out over the render world's fade duration, and within it fades back in.
// Main thread only.
#include "engine/core/math/Vector3.h"
#include "engine/gfx/render/Sphere.h"
#include "engine/gfx/view/Camera.h"
#include "framework/render/RenderSys.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/visual/CRenderable.h"
#include "framework/visual/FadeObjectParams.h"
#include "framework/visual/FadeState.h"
#include "framework/visual/FadeWorldParams.h"

#include <algorithm>

class CVisualArchetype;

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
    // Inline for the cull pass's loop over every renderable: a renderable
    // that keeps its fade data and sphere in its fields costs no call.
    static float CalculateObjectFade(CRenderable* renderable, const Qorv::Camera& camera)
    {
        const unsigned int view = RenderSys::uCurrentView;
        if (renderable && view < kNumViews && renderable->mpFadeStates && renderable->mpFadeParams &&
            renderable->mpBoundingSphere)
            return _fade(*renderable, view, renderable->mpFadeStates[view], *renderable->mpFadeParams,
                         *renderable->mpBoundingSphere, camera.GetPosition());
        return _calculateAskedFade(renderable, camera);
    }
    // Moves each view's current fade towards its target at the fade rate;
    // snaps in a changed view; -1 (not computed yet) is left alone.
    static void UpdateFade(FadeState* states, float dt)
    {
        if (!states)
            return;
        const float step = sfFadeRate * dt;
        for (unsigned int view = 0; view < kNumViews; ++view)
        {
            FadeState& state = states[view];
            const float gap = state.mfTarget - state.mfCurrent;
            // Most fades have arrived; the rest move by the step clamped to
            // the gap, and within a step take the target exactly.
            if (gap == 0.0f || state.mfCurrent == -1.0f)
                continue;
            const float clamped = std::min(std::max(gap, -step), step);
            state.mfCurrent = (sabViewChanged[view] || clamped == gap) ? state.mfTarget : state.mfCurrent + clamped;
        }
    }
    static void SetFade(FadeState& state, float fade);

    // The archetype's fade distance, or the world's when it sets none.
    static float GetFadeDistance(const FadeObjectParams& params);
    static float GetDefaultFadeDistance(const FadeWorldParams& world);
    // The archetype's settings, or the defaults for a visual made without one.
    static const FadeObjectParams& GetParams(const CVisualArchetype* archetype);
    // The current render world's fade block, or the defaults without one.
    static const FadeWorldParams& GetWorldParams()
    {
        return CRenderWorld::spCurrent ? CRenderWorld::spCurrent->mFadeParams : skDefaultWorldParams;
    }

    static float safGlobalFadeMultiplier[kNumViews];
    static float sfFadeRate; // fade change per second

private:
    // The fade of a renderable that answers through GetFadeData and GetBoundingSphere.
    static float _calculateAskedFade(CRenderable* renderable, const Qorv::Camera& camera);

    // Distances are compared squared: both sides are at least 0 wherever they are compared.
    static bool _beyond(float distanceSquared, float limit) { return limit < 0.0f || distanceSquared > limit * limit; }

    // The object's distance when it sets one, else the world's, with the
    // matching size-ratio flag; 0 or less means none.
    static float _distanceInEffect(float own, float worldDefault, bool ownRatio, bool worldRatio, float radius)
    {
        const bool useOwn = own > 0.0f;
        const float distance = useOwn ? own : worldDefault;
        return (useOwn ? ownRatio : worldRatio) ? distance * radius : distance;
    }

    static float _fade(CRenderable& renderable, unsigned int view, FadeState& state, const FadeObjectParams& params,
                       const Qorv::Sphere& sphere, const Qorv::Vector3& eye)
    {
        const FadeWorldParams& world = GetWorldParams();
        const uint8_t renderFlags = renderable.muRenderFlags;
        const bool ownRatio = (params.muFlags & FadeObjectParams::kFlagUseObjectSizeRatio) != 0;
        const Qorv::Vector3 offset = sphere.mCenter - eye;
        const float d2 = Qorv::Dot(offset, offset);
        if (world.mfCullDistance > 0.0f && !(renderFlags & CRenderable::kRenderNoDistanceCull))
        {
            const float cull = _distanceInEffect(params.mfCullDistance, world.mfCullDistance, ownRatio,
                                                 world.mbUseObjectSizeRatio, sphere.mfRadius);
            if (_beyond(d2, cull))
            {
                // Hidden at once; the current fade stays where it was, to fade back from.
                state.mfTarget = 0.0f;
                return 0.0f;
            }
        }
        if (!(renderFlags & CRenderable::kRenderNoFade))
        {
            const float fade = _distanceInEffect(params.mfFadeDistance, world.mfFadeDistance, ownRatio,
                                                 world.mbUseObjectSizeRatio, sphere.mfRadius);
            if (fade > 0.0f)
                state.mfTarget = _beyond(d2, fade * safGlobalFadeMultiplier[view]) ? 0.0f : 1.0f;
        }
        // No fading in from the edge of the view or on first sight.
        if ((renderable.mauViewFlags[view] & CRenderable::kViewOutsideFrustum) || state.mfCurrent == -1.0f)
            state.mfCurrent = state.mfTarget;
        return state.mfCurrent;
    }

    static const FadeWorldParams skDefaultWorldParams;
    static bool sabViewChanged[kNumViews];
};
