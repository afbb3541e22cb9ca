#include "framework/visual/FadeSystem.h"

#include "engine/core/math/VectorMath.h"
#include "engine/gfx/render/Sphere.h"
#include "framework/render/RenderSys.h"
#include "framework/visual/CRenderable.h"
#include "framework/visual/CVisualArchetype.h"
#include "framework/visual/FadeObjectParams.h"
#include "framework/visual/FadeState.h"

FadeSystem::SWorldSettings FadeSystem::sSettings;
bool FadeSystem::sabViewChanged[2] = {};

namespace {

// The archetype's distance when it sets one, else the world's, with the
// matching size-ratio flag; 0 or less means none.
float DistanceInEffect(float own, float worldDefault, const FadeObjectParams& params, float radius)
{
    const bool useOwn = own > 0.0f;
    const float distance = useOwn ? own : worldDefault;
    const bool ratio = useOwn ? (params.muFlags & FadeObjectParams::kFlagUseObjectSizeRatio) != 0
                              : FadeSystem::sSettings.mbDefaultUseSizeRatio;
    return ratio && distance > 0.0f ? distance * radius : distance;
}

} // namespace

void FadeSystem::InitVisual(CRenderable* renderable)
{
    FadeState* states = nullptr;
    const FadeObjectParams* params = nullptr;
    if (!renderable || !renderable->GetFadeData(&states, &params) || !params)
        return;
    if (params->muFlags & FadeObjectParams::kFlagDisableFade)
    {
        renderable->muRenderFlags |= CRenderable::kRenderNoFade;
        for (unsigned int view = 0; view < CRenderable::kNumViews && states; ++view)
            states[view].mfCurrent = states[view].mfTarget = 1.0f;
    }
    if (params->muFlags & FadeObjectParams::kFlagDisableCull)
        renderable->muRenderFlags |= CRenderable::kRenderNoDistanceCull;
}

void FadeSystem::UpdateFade(FadeState* states, float dt)
{
    if (!states)
        return;
    const float rate = sSettings.mfFadeTime > 0.0f ? 1.0f / sSettings.mfFadeTime : 0.0f;
    const float step = rate * dt;
    for (unsigned int view = 0; view < CRenderable::kNumViews; ++view)
    {
        FadeState& state = states[view];
        if (state.mfCurrent < 0.0f)
            continue;
        const float gap = state.mfTarget - state.mfCurrent;
        if (rate <= 0.0f || (gap <= step && gap >= -step))
            state.mfCurrent = state.mfTarget;
        else
            state.mfCurrent += gap > 0.0f ? step : -step;
    }
}

float FadeSystem::GetFadeDistance(const FadeObjectParams& params)
{
    return params.mfFadeDistance > 0.0f ? params.mfFadeDistance : sSettings.mfDefaultFadeDistance;
}

const FadeObjectParams& FadeSystem::GetParams(const CVisualArchetype* archetype)
{
    static const FadeObjectParams sDefaults;
    return archetype ? archetype->GetFadeParams() : sDefaults;
}

float FadeSystem::ComputeFade(CRenderable& renderable, unsigned int view, const Qorv::Vector3& cameraPos)
{
    FadeState* states = nullptr;
    const FadeObjectParams* params = nullptr;
    if (view >= CRenderable::kNumViews || !renderable.GetFadeData(&states, &params) || !states || !params)
        return 1.0f;
    FadeState& state = states[view];
    Qorv::Sphere sphere;
    if (!renderable.GetBoundingSphere(sphere))
    {
        state.mfCurrent = state.mfTarget = 1.0f;
        return 1.0f;
    }
    const float d = Qorv::VectorLength(sphere.mCenter - cameraPos);
    if (sSettings.mfDefaultCullDistance > 0.0f && !(renderable.muRenderFlags & CRenderable::kRenderNoDistanceCull))
    {
        const float cull =
            DistanceInEffect(params->mfCullDistance, sSettings.mfDefaultCullDistance, *params, sphere.mfRadius);
        if (d > cull)
        {
            // Dropped at once, without a fade.
            state.mfTarget = 0.0f;
            state.mfCurrent = 0.0f;
            return 0.0f;
        }
    }
    if (!(renderable.muRenderFlags & CRenderable::kRenderNoFade))
    {
        const float fade =
            DistanceInEffect(params->mfFadeDistance, sSettings.mfDefaultFadeDistance, *params, sphere.mfRadius);
        if (fade > 0.0f)
            state.mfTarget = d <= fade * sSettings.mafViewFadeMultiplier[view] ? 1.0f : 0.0f;
    }
    if ((renderable.mauViewFlags[view] & CRenderable::kViewOutsideFrustum) || state.mfCurrent == -1.0f)
        state.mfCurrent = state.mfTarget;
    return state.mfCurrent;
}

void FadeSystem::Init()
{
    for (unsigned int view = 0; view < CRenderable::kNumViews; ++view)
    {
        sSettings.mafViewFadeMultiplier[view] = 1.0f;
        sabViewChanged[view] = true;
    }
}

void FadeSystem::StartRenderPass(unsigned int)
{}

void FadeSystem::EndRenderPass()
{
    if (RenderSys::uCurrentView < CRenderable::kNumViews)
        sabViewChanged[RenderSys::uCurrentView] = false;
}

void FadeSystem::MarkViewChanged(unsigned int contextId)
{
    if (contextId < CRenderable::kNumViews)
        sabViewChanged[contextId] = true;
}

bool FadeSystem::IsViewChanged(unsigned int view)
{
    return view < CRenderable::kNumViews && sabViewChanged[view];
}
