#include "framework/visual/FadeSystem.h"

#include "engine/core/math/Vector3.h"
#include "engine/gfx/render/Sphere.h"
#include "engine/gfx/view/Camera.h"
#include "framework/render/RenderSys.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/visual/CRenderable.h"
#include "framework/visual/CVisualArchetype.h"
#include "framework/visual/FadeObjectParams.h"
#include "framework/visual/FadeState.h"
#include "framework/visual/FadeWorldParams.h"

#include <limits>

float FadeSystem::safGlobalFadeMultiplier[kNumViews] = {1.0f, 1.0f};
float FadeSystem::sfFadeRate = 2.0f;
bool FadeSystem::sabViewChanged[kNumViews] = {};

namespace {

// Distances are compared squared: both sides are at least 0 wherever they are compared.
bool Beyond(float distanceSquared, float limit)
{
    return limit < 0.0f || distanceSquared > limit * limit;
}

// The object's distance when it sets one, else the world's, with the
// matching size-ratio flag; 0 or less means none.
float DistanceInEffect(float own, float worldDefault, bool ownRatio, bool worldRatio, float radius)
{
    const bool useOwn = own > 0.0f;
    const float distance = useOwn ? own : worldDefault;
    return (useOwn ? ownRatio : worldRatio) ? distance * radius : distance;
}

} // namespace

const FadeWorldParams& FadeSystem::GetWorldParams()
{
    static const FadeWorldParams sDefaults;
    return CRenderWorld::spCurrent ? CRenderWorld::spCurrent->mFadeParams : sDefaults;
}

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
    const float duration = GetWorldParams().mfFadeDuration;
    // A duration of 0 is an endless rate: fades snap.
    sfFadeRate = duration > 0.0f ? 1.0f / duration : std::numeric_limits<float>::infinity();
}

void FadeSystem::StartRenderPass(unsigned int)
{}

void FadeSystem::EndRenderPass()
{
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
    state.mfCurrent = state.mfTarget = fade;
}

void FadeSystem::InitVisual(CRenderable* renderable)
{
    FadeState* states = nullptr;
    const FadeObjectParams* params = nullptr;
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

float FadeSystem::CalculateObjectFade(CRenderable* renderable, const Qorv::Camera& camera)
{
    const unsigned int view = RenderSys::uCurrentView;
    FadeState* states = nullptr;
    const FadeObjectParams* params = nullptr;
    if (!renderable || view >= kNumViews || !renderable->GetFadeData(&states, &params) || !states || !params)
        return 1.0f;
    FadeState& state = states[view];
    Qorv::Sphere sphere;
    if (!renderable->GetBoundingSphere(sphere))
    {
        SetFade(state, 1.0f);
        return 1.0f;
    }
    const FadeWorldParams& world = GetWorldParams();
    const bool ownRatio = (params->muFlags & FadeObjectParams::kFlagUseObjectSizeRatio) != 0;
    const Qorv::Vector3 offset = sphere.mCenter - camera.GetPosition();
    const float d2 = Qorv::Dot(offset, offset);
    if (world.mfCullDistance > 0.0f && !(renderable->muRenderFlags & CRenderable::kRenderNoDistanceCull))
    {
        const float cull = DistanceInEffect(params->mfCullDistance, world.mfCullDistance, ownRatio,
                                            world.mbUseObjectSizeRatio, sphere.mfRadius);
        if (Beyond(d2, cull))
        {
            // Hidden at once; the current fade stays where it was, to fade back from.
            state.mfTarget = 0.0f;
            return 0.0f;
        }
    }
    if (!(renderable->muRenderFlags & CRenderable::kRenderNoFade))
    {
        float fade = DistanceInEffect(params->mfFadeDistance, world.mfFadeDistance, ownRatio,
                                      world.mbUseObjectSizeRatio, sphere.mfRadius);
        if (fade > 0.0f)
        {
            fade *= safGlobalFadeMultiplier[view];
            state.mfTarget = Beyond(d2, fade) ? 0.0f : 1.0f;
        }
    }
    // No fading in from the edge of the view or on first sight.
    if ((renderable->mauViewFlags[view] & CRenderable::kViewOutsideFrustum) || state.mfCurrent == -1.0f)
        state.mfCurrent = state.mfTarget;
    return state.mfCurrent;
}

void FadeSystem::UpdateFade(FadeState* states, float dt)
{
    if (!states)
        return;
    const float step = sfFadeRate * dt;
    for (unsigned int view = 0; view < kNumViews; ++view)
    {
        FadeState& state = states[view];
        if (state.mfCurrent == -1.0f)
            continue;
        const float gap = state.mfTarget - state.mfCurrent;
        if (sabViewChanged[view] || (gap <= step && gap >= -step))
            state.mfCurrent = state.mfTarget;
        else
            state.mfCurrent += gap > 0.0f ? step : -step;
    }
}

float FadeSystem::GetFadeDistance(const FadeObjectParams& params)
{
    return params.mfFadeDistance > 0.0f ? params.mfFadeDistance : GetDefaultFadeDistance(GetWorldParams());
}

float FadeSystem::GetDefaultFadeDistance(const FadeWorldParams& world)
{
    return world.mfFadeDistance;
}

const FadeObjectParams& FadeSystem::GetParams(const CVisualArchetype* archetype)
{
    static const FadeObjectParams sDefaults;
    return archetype ? archetype->GetFadeParams() : sDefaults;
}
