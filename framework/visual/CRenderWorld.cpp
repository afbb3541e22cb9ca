#include "framework/visual/CRenderWorld.h"

#include "engine/core/math/VectorMath.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/SfxVertexBuffer.h"
#include "engine/effects/SpriteParticle.h"
#include "engine/gfx/device/DepthBlur.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/render/MeshRenderer.h"
#include "engine/gfx/render/Sphere.h"
#include "engine/gfx/view/Camera.h"
#include "framework/render/RenderSys.h"
#include "framework/visual/CRenderable.h"
#include "framework/visual/FadeSystem.h"
#include "platform/Log.h"

#include <cstring>

CRenderWorld* CRenderWorld::spCurrent = nullptr;

CRenderWorld::CRenderWorld()
{
    Qorv::EffectsManager::CreateInstance(CRenderable::kNumViews);
}

CRenderWorld::~CRenderWorld()
{
    for (CRenderable**& list : mapLists)
        Qorv::Memory::Free(list);
    if (spCurrent == this)
        spCurrent = nullptr;
}

void CRenderWorld::Link()
{
    FadeSystem::InitWorld();
}

bool CRenderWorld::RegisterObject(CRenderable* renderable)
{
    if (!renderable || IsRegistered(renderable))
        return renderable != nullptr;
    const int phase = renderable->GetRenderPhase();
    if (phase < 0 || phase >= static_cast<int>(kNumPhases))
    {
        Qorv::Log::Warning("CRenderWorld", "render phase %d is out of range", phase);
        return false;
    }
    CRenderable**& list = mapLists[phase];
    if (!list)
        list = static_cast<CRenderable**>(
            Qorv::Memory::Malloc(sizeof(CRenderable*) * kPhaseCapacity, &Qorv::Memory::NewToken, 16));
    if (!list || mauCount[phase] >= kPhaseCapacity)
    {
        Qorv::Log::Warning("CRenderWorld", "no room in render phase %d (%u objects)", phase, mauCount[phase]);
        return false;
    }
    list[mauCount[phase]++] = renderable;
    return true;
}

void CRenderWorld::UnRegisterObject(CRenderable* renderable)
{
    for (unsigned int phase = 0; phase < kNumPhases; ++phase)
        for (unsigned int i = 0; i < mauCount[phase]; ++i)
            if (mapLists[phase][i] == renderable)
            {
                std::memmove(&mapLists[phase][i], &mapLists[phase][i + 1],
                             sizeof(CRenderable*) * (mauCount[phase] - i - 1));
                --mauCount[phase];
                return;
            }
}

bool CRenderWorld::IsRegistered(const CRenderable* renderable) const
{
    for (unsigned int phase = 0; phase < kNumPhases; ++phase)
        for (unsigned int i = 0; i < mauCount[phase]; ++i)
            if (mapLists[phase][i] == renderable)
                return true;
    return false;
}

// Calls may unregister the renderable they are given, so the walk re-reads
// the list after each call.
template <class Call>
void CRenderWorld::_forEach(Call call)
{
    for (unsigned int phase = 0; phase < kNumPhases; ++phase)
        for (unsigned int i = 0; i < mauCount[phase]; ++i)
        {
            CRenderable* renderable = mapLists[phase][i];
            call(*renderable);
            if (i < mauCount[phase] && mapLists[phase][i] != renderable)
                --i;
        }
}

void CRenderWorld::WallClockUpdate(float dt)
{
    _forEach([dt](CRenderable& r) { r.WallClockUpdate(dt); });
}

void CRenderWorld::EarlyUpdate(float dt)
{
    _forEach([dt](CRenderable& r) { r.EarlyUpdate(dt); });
}

void CRenderWorld::PreRenderUpdate(float dt)
{
    _forEach([dt](CRenderable& r) { r.PreRenderUpdate(dt); });
    Qorv::EffectsManager* effects = Qorv::EffectsManager::GetInstance();
    if (dt > 0.0f && effects)
        effects->UpdateEffects(dt);
}

void CRenderWorld::Cull(unsigned int view, Qorv::Camera& camera)
{
    if (view >= CRenderable::kNumViews)
        return;
    camera.ComputeFrustum();
    _forEach([this, view, &camera](CRenderable& r) { _cullOne(r, view, camera); });
}

void CRenderWorld::_cullOne(CRenderable& r, unsigned int view, const Qorv::Camera& camera)
{
    RenderSys::uCurrentView = view; // the fade is worked out for the current view
    if (view == 0)
        r.muRenderFlags &= ~CRenderable::kRenderVisible;
    uint8_t& viewFlags = r.mauViewFlags[view];
    Qorv::Sphere sphere;
    const bool outside = !(r.muRenderFlags & CRenderable::kRenderNoFrustumTest) && r.GetBoundingSphere(sphere) &&
                         camera.GetFrustum().TestSphere(sphere) == Qorv::Frustum::Outside;
    if (outside)
    {
        viewFlags = static_cast<uint8_t>((viewFlags | CRenderable::kViewOutsideFrustum) & ~CRenderable::kViewVisible);
    }
    else if (FadeSystem::CalculateObjectFade(&r, camera) != 0.0f)
    {
        viewFlags = static_cast<uint8_t>((viewFlags | CRenderable::kViewVisible) & ~CRenderable::kViewOutsideFrustum);
        r.muRenderFlags |= CRenderable::kRenderVisible;
    }
    else
    {
        viewFlags &= static_cast<uint8_t>(~(CRenderable::kViewVisible | CRenderable::kViewOutsideFrustum));
    }
    r.PostCull(camera);
}

void CRenderWorld::PerCameraPreRender(unsigned int view, Qorv::Camera& camera)
{
    if (view >= CRenderable::kNumViews)
        return;
    _forEach([view, &camera](CRenderable& r) {
        if (r.mauViewFlags[view] & CRenderable::kViewVisible)
            r.PerCameraPreRender(camera);
    });
}

void CRenderWorld::PurgeAllObjects(bool)
{
    for (unsigned int& count : mauCount)
        count = 0;
    Qorv::DepthBlur::Flush();
    // The effects' shared vertex buffers and their formats go with the level;
    // the next drawn effect or particle makes them again.
    Qorv::SfxVertexBuffer::Shutdown();
    Qorv::SpriteParticle::FreeVertices();
}

namespace {
constexpr unsigned int kFlushMask = Qorv::MeshRenderer::kMaskOpaque | Qorv::MeshRenderer::kMaskTransparent;
} // namespace

void CRenderWorld::Render(unsigned int view, Qorv::Camera& camera)
{
    if (view >= CRenderable::kNumViews)
        return;
    RenderSys::uCurrentView = view;
    _forEach([view](CRenderable& r) {
        if (r.mauViewFlags[view] & CRenderable::kViewVisible)
            r.Render();
    });
    // What the renderables queued is drawn before the effects and again after
    // them; the rendered-after queue goes last.
    const bool drawing = Qorv::RenderContext::GetCurrent() != nullptr;
    if (drawing)
        Qorv::MeshRenderer::RenderQueued(kFlushMask, Qorv::MeshRenderer::ObjectLoop);
    // Effect objects (phase 4) have set their instances' visibility and alpha by now.
    if (Qorv::EffectsManager* effects = Qorv::EffectsManager::GetInstance())
        effects->RenderEffects(&camera, view);
    if (drawing)
    {
        Qorv::MeshRenderer::RenderQueued(kFlushMask, Qorv::MeshRenderer::ObjectLoop);
        Qorv::MeshRenderer::RenderQueued(Qorv::MeshRenderer::kMaskRenderedAfter, Qorv::MeshRenderer::ObjectLoop);
    }
}
