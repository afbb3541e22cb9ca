/*
 * Works out how visible a renderable is from its distance to the camera, separately for each view.
 * CalculateObjectFade sets a target and returns the current fade, and UpdateFade moves the current
 * value towards that target at sfFadeRate. Calculation and EndRenderPass both act on
 * RenderSys::uCurrentView, so it has to name the view being drawn. A view marked as changed snaps
 * its fades until its pass ends.
 */
#include "framework/visual/FadeSystem.h"

#include "framework/camera/CView.h"
#include "framework/visual/CVisualArchetype.h"

#include <limits>

namespace {

// A view that switches cameras fades its objects in again.
[[maybe_unused]] const bool sbCameraChangeHook = (CView::SetCameraChangeHook(&FadeSystem::MarkViewChanged), true);

} // namespace

float FadeSystem::safGlobalFadeMultiplier[kNumViews] = {1.0f, 1.0f};
float FadeSystem::sfFadeRate = 2.0f;
bool FadeSystem::sabViewChanged[kNumViews] = {};

const FadeWorldParams FadeSystem::skDefaultWorldParams;

void FadeSystem::Init()
{
    for (unsigned int view = 0; view < kNumViews; ++view)
    {
        safGlobalFadeMultiplier[view] = 1.0f;
        sabViewChanged[view] = true;
    }
}

void FadeSystem::InitWorld()
{
    // The rate is the reciprocal of the duration: 0.5 seconds gives 2 per second.
    const float duration = GetWorldParams().mfFadeDuration;
    // A duration of 0 is an endless rate: fades snap.
    sfFadeRate = duration > 0.0f ? 1.0f / duration : std::numeric_limits<float>::infinity();
}

void FadeSystem::StartRenderPass(unsigned int)
{}

void FadeSystem::EndRenderPass()
{
    // Clears the mark of the view just drawn; the other view keeps its own until its pass ends.
    if (RenderSys::uCurrentView < kNumViews)
        sabViewChanged[RenderSys::uCurrentView] = false;
}

void FadeSystem::MarkViewChanged(unsigned int view)
{
    if (view < kNumViews)
        sabViewChanged[view] = true;
}

bool FadeSystem::IsViewChanged(unsigned int view)
{
    return view < kNumViews && sabViewChanged[view];
}

void FadeSystem::SetFade(FadeState& state, float fade)
{
    // Setting both leaves no gap, so UpdateFade has nothing to move.
    state.mfCurrent = state.mfTarget = fade;
}

void FadeSystem::InitVisual(CRenderable* renderable)
{
    FadeState* states = nullptr;
    const FadeObjectParams* params = nullptr;
    // Only the parameters are required: the render flags are still set when there are no fade
    // states.
    if (!renderable || !renderable->GetFadeData(&states, &params) || !params)
        return;
    if (params->muFlags & FadeObjectParams::kFlagDisableFade)
    {
        renderable->muRenderFlags |= CRenderable::kRenderNoFade;
        for (unsigned int view = 0; view < kNumViews && states; ++view)
            SetFade(states[view], 1.0f);
    }
    if (params->muFlags & FadeObjectParams::kFlagDisableCull)
        renderable->muRenderFlags |= CRenderable::kRenderNoDistanceCull;
}

float FadeSystem::_calculateAskedFade(CRenderable* renderable, const Qorv::Camera& camera)
{
    const unsigned int view = RenderSys::uCurrentView;
    // Whatever cannot be judged counts as fully visible, so missing data does not hide an object.
    if (!renderable || view >= kNumViews)
        return 1.0f;
    FadeState* states = renderable->mpFadeStates;
    const FadeObjectParams* params = renderable->mpFadeParams;
    // If either cached pointer is missing both are asked for again, so states and parameters come
    // from the same answer.
    if (!states || !params)
    {
        states = nullptr;
        params = nullptr;
        if (!renderable->GetFadeData(&states, &params) || !states || !params)
            return 1.0f;
    }
    FadeState& state = states[view];
    Qorv::Sphere sphere;
    if (!renderable->GetBoundingSphere(sphere))
    {
        // Without a sphere there is no distance to measure. The full fade is stored too, so a
        // sphere that appears later starts from 1.
        SetFade(state, 1.0f);
        return 1.0f;
    }
    return _fade(*renderable, view, state, *params, sphere, camera.GetPosition());
}

float FadeSystem::GetFadeDistance(const FadeObjectParams& params)
{
    // An own distance of 40 wins over a world distance of 100, and 0 gives the 100. The size ratio
    // and the view's multiplier are not applied here, unlike in _fade.
    return params.mfFadeDistance > 0.0f ? params.mfFadeDistance : GetDefaultFadeDistance(GetWorldParams());
}

float FadeSystem::GetDefaultFadeDistance(const FadeWorldParams& world)
{
    return world.mfFadeDistance;
}

const FadeObjectParams& FadeSystem::GetParams(const CVisualArchetype* archetype)
{
    // Static, so the returned reference stays valid after the call.
    static const FadeObjectParams sDefaults;
    return archetype ? archetype->GetFadeParams() : sDefaults;
}
