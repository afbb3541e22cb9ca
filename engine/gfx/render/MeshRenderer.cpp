/*
 * Sorts mesh instances into one queue per render mode and draws them with as few shader changes as
 * their order allows. QueueMesh fills the queues, RenderQueued passes the chosen ones to a draw
 * loop, and the loop empties its queue when done. ObjectLoop draws placed or skinned objects with
 * effect shaders and multiple passes; WorldLoop draws world geometry with culling and one pass.
 * AllocQueues has to run first, since a queue without capacity accepts nothing.
 */
#include "engine/gfx/render/MeshRenderer.h"

#include "engine/core/math/Matrix4.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/shader/ShaderData.h"
#include "engine/gfx/view/Camera.h"
#include "platform/Log.h"

namespace Qorv {

// Indexed by SurfaceShader::RenderMode. The queues hold plain pointers without references, so a
// queued instance must stay alive until its queue is flushed.
MeshRenderer::RenderQueue MeshRenderer::saQueues[kNumQueues];

namespace {
// A full queue is reported once until it is drawn (debug builds).
bool sabDropReported[MeshRenderer::kNumQueues] = {};
} // namespace

// Replaces any earlier queues. It is all or nothing: if one allocation fails, those already made
// are freed too. A capacity of 0 is allowed and leaves that mode without storage.
bool MeshRenderer::AllocQueues(unsigned int opaque, unsigned int transparent, unsigned int renderedAfter)
{
    FreeQueues();
    // The order here must match the RenderMode values that index saQueues.
    const unsigned int capacities[kNumQueues] = {opaque, transparent, renderedAfter};
    for (unsigned int mode = 0; mode < kNumQueues; ++mode)
    {
        if (capacities[mode] == 0)
            continue;
        void* items = Memory::Malloc(sizeof(MeshInstance*) * capacities[mode], &GfxOsMemTokenDefault, 16);
        if (!items)
        {
            Log::Error("Gfx", "no memory for a draw queue of %u", capacities[mode]);
            FreeQueues();
            return false;
        }
        saQueues[mode].mppItems = static_cast<MeshInstance**>(items);
        saQueues[mode].muCapacity = capacities[mode];
    }
    return true;
}

void MeshRenderer::FreeQueues()
{
    for (RenderQueue& queue : saQueues)
    {
        Memory::Free(queue.mppItems);
        // Resetting the whole struct keeps a freed pointer from staying beside its old count and
        // capacity.
        queue = RenderQueue();
    }
}

// Instances lacking a mesh, shader or shader data, or whose shader is disabled, are left out, so
// the draw loops use those pointers unchecked. The owner must be set as well.
void MeshRenderer::QueueMesh(MeshInstance* instance)
{
    const SurfaceShader* shader = instance->GetShader();
    const ShaderData* data = instance->GetShaderData();
    if (!shader || !data || !instance->GetMesh() || !shader->IsEnabled())
        return;
    // Rendered-after wins over transparency. Otherwise the owner's blend flag is enough to move an
    // instance with opaque shader data to the transparent queue.
    if (data->IsRenderedAfter())
        QueueMesh(instance, SurfaceShader::RenderedAfter);
    else if (data->IsTransparent() || (instance->GetOwner()->GetRenderFlags() & RenderObject::kRenderFlagBlend))
        QueueMesh(instance, SurfaceShader::Transparent);
    else
        QueueMesh(instance, SurfaceShader::Opaque);
}

// Keeps the order of arrival. With a capacity of 256, the 257th instance is dropped and the first
// 256 stay.
void MeshRenderer::QueueMesh(MeshInstance* instance, SurfaceShader::RenderMode mode)
{
    RenderQueue& queue = saQueues[mode];
    if (queue.muCount < queue.muCapacity)
    {
        queue.mppItems[queue.muCount++] = instance;
        return;
    }
#ifndef NDEBUG
    if (!sabDropReported[mode] && queue.muCapacity > 0)
        Log::Warning("Gfx", "draw queue %u full at %u: instances dropped this frame", unsigned(mode), queue.muCapacity);
    sabDropReported[mode] = true;
#endif
}

// Only the count goes back to 0; the storage is kept for the next frame. Clearing the report flag
// lets a later overflow warn again.
void MeshRenderer::FlushQueue(SurfaceShader::RenderMode mode)
{
    saQueues[mode].muCount = 0;
    sabDropReported[mode] = false;
}

// Opaque geometry goes first so that transparent surfaces blend over it. A queue whose mask bit is
// missing is not drawn and keeps its entries.
void MeshRenderer::RenderQueued(unsigned int mask, DrawLoop loop)
{
    RenderContext::GetCurrent()->DispatchState(false);
    if (mask & kMaskOpaque)
        loop(SurfaceShader::Opaque, &saQueues[SurfaceShader::Opaque]);
    if (mask & kMaskTransparent)
        loop(SurfaceShader::Transparent, &saQueues[SurfaceShader::Transparent]);
    if (mask & kMaskRenderedAfter)
        loop(SurfaceShader::RenderedAfter, &saQueues[SurfaceShader::RenderedAfter]);
}

namespace {

// Tells whether the pass 0 already set up also suits this instance. The mesh is not compared, so
// different meshes with equal state can share one set-up.
bool SamePassKey(const ShaderPassInfo& info, const MeshInstance* instance, void* effectData, const RenderObject* owner)
{
    return info.mpShaderData == instance->GetShaderData() && info.muSelectedTexture == instance->GetSelectedTexture() &&
           info.mpEffectShaderData == effectData && info.mpLightList == owner->GetLightList() &&
           info.muRenderFlags == owner->GetRenderFlags();
}

} // namespace

// Draws in queue order and redoes shader or pass set-up only when something it depends on has
// changed. Two neighbours with one single-pass shader and equal keys need one SetupPass and two
// Render calls.
void MeshRenderer::ObjectLoop(SurfaceShader::RenderMode mode, RenderQueue* queue)
{
    ShaderPassInfo info;
    info.muRenderFlags = kLoopRenderFlags;
    const SurfaceShader* previousShader = nullptr;
    const SurfaceShader* previousEffect = nullptr;
    const SurfaceShader* active = nullptr;
    uint32_t passes = 0;
    bool lastResult = false;
    // Set when the shader changes and cleared by the next pass-0 set-up, so an
    // instance skipped right after a change cannot leave the new shader without one.
    bool passStale = false;

    for (uint32_t i = 0; i < queue->muCount; ++i)
    {
        MeshInstance* instance = queue->mppItems[i];
        if (instance->IsHidden())
            continue;
        RenderObject* owner = instance->GetOwner();
        SurfaceShader* shader = instance->GetShader();
        SurfaceShader* effect = owner->GetEffectShader();
        // The effect is set up with the surface shader as its argument, so a change in either one
        // calls for a new set-up.
        if (shader != previousShader || effect != previousEffect)
        {
            // The shader that was active is cleaned up before the next one is set up, so their
            // states do not overlap.
            if (active)
                active->Cleanup();
            previousShader = shader;
            previousEffect = effect;
            if (effect)
            {
                active = effect;
                effect->SetupEffectShader(shader);
            }
            else
            {
                active = shader;
                shader->Setup();
            }
            passes = active->GetNumPasses();
            lastResult = false;
            passStale = true;
        }
        // A skinned instance without output this frame is skipped here, after the shader change
        // has been handled.
        if (!instance->TransformRenderSetup())
            continue;

        Mesh* mesh = instance->GetMesh();
        void* effectData = effect ? owner->GetEffectShaderData() : nullptr;
        if (passStale || !SamePassKey(info, instance, effectData, owner))
        {
            info.mpShaderData = instance->GetShaderData();
            info.mpMesh = mesh;
            info.mpLightList = owner->GetLightList();
            info.mpEffectShaderData = effectData;
            info.muSelectedTexture = instance->GetSelectedTexture();
            info.muRenderFlags = owner->GetRenderFlags();
            lastResult = active->SetupPass(0, &info);
            passStale = false;
            // The pass set texture coordinates up over the mesh's own
            // transform: the next instance must set pass 0 up again.
            if (lastResult && mesh->HasTexCoordTransform())
                info.mpShaderData = nullptr;
        }
        // A true result means the pass set up the texture coordinate itself, so the mesh is told
        // not to. When pass 0 is reused, its result is reused with it.
        mesh->Render(!lastResult);

        // Further passes are set up for every instance, since each one replaces the state of the
        // pass before it.
        for (uint32_t pass = 1; pass < passes; ++pass)
        {
            info.mpShaderData = instance->GetShaderData();
            lastResult = active->SetupPass(pass, &info);
            mesh->Render(!lastResult);
            // With no shader data the key cannot match a queued instance, so the next one sets
            // pass 0 up again instead of drawing with this pass's state.
            info.mpShaderData = nullptr;
        }
    }

    FlushQueue(mode);
    if (active)
        active->Cleanup();
    // Lighting is reset and switched off so that the state of the last object does not carry over
    // into later drawing.
    LightManager::ResetLightStates();
    LightManager::EnableLighting(false);
    RenderContext* context = RenderContext::GetCurrent();
    context->SetDirtyStates(RenderContext::kDirtySkin);
    context->DispatchState(false);
}

// Draws with an identity world matrix and does not call TransformRenderSetup, so vertices are used
// as stored, in world space.
void MeshRenderer::WorldLoop(SurfaceShader::RenderMode mode, RenderQueue* list)
{
    RenderContext* context = RenderContext::GetCurrent();
    context->DispatchState(false);
    context->SetWorldMatrix(Matrix4::IDENTITY);
    const Camera* camera = Camera::GetCurrentCamera();
    const Frustum* frustum = camera ? &camera->GetFrustum() : nullptr;

    ShaderPassInfo info;
    info.muRenderFlags = kLoopRenderFlags;
    const SurfaceShader* current = nullptr;
    bool lastResult = false;
    for (uint32_t i = 0; i < list->muCount; ++i)
    {
        MeshInstance* instance = list->mppItems[i];
        const RenderObject* owner = instance->GetOwner();
        Mesh* mesh = instance->GetMesh();
        if (!(owner->GetStateBits() & RenderObject::kStateVisible) || instance->IsHidden())
            continue;
        // Inside is also the result when no test runs: the owner is known to be wholly inside,
        // there is no camera, or the mesh has no box. Such meshes are neither culled nor clipped.
        int result = Frustum::Inside;
        if (!(owner->GetStateBits() & RenderObject::kStateWhollyInside) && frustum && mesh->GetBoundingBox())
        {
            result = frustum->TestAxisAlignedBox(*mesh->GetBoundingBox());
            if (result == Frustum::Outside)
                continue;
        }
        const SurfaceShader* shader = instance->GetShader();
        if (shader != current)
        {
            if (current)
            {
                current->Cleanup();
                // The texture transform is marked dirty and dispatched after the clean-up, before
                // the next shader's Setup.
                context->SetDirtyStates(RenderContext::kDirtyTextureTransform0);
                context->DispatchState(false);
            }
            current = shader;
            (void)shader->GetNumPasses(); // the world draws one pass whatever the shader has
            shader->Setup();
            lastResult = false;
        }
        // The key is shorter than in ObjectLoop because the owner's render flags are not used
        // here; info keeps kLoopRenderFlags for the whole loop.
        if (info.mpShaderData != instance->GetShaderData() || info.muSelectedTexture != instance->GetSelectedTexture())
        {
            info.mpMesh = mesh;
            info.muSelectedTexture = instance->GetSelectedTexture();
            info.mpShaderData = instance->GetShaderData();
            lastResult = shader->SetupPass(0, &info);
        }
        // Clipping needs three things: a mesh flagged for it, an owner marked as a candidate, and
        // a box that the test found not wholly inside the frustum.
        if ((mesh->GetFlags() & Mesh::kFlagClip) && (owner->GetStateBits() & RenderObject::kStateClipCandidate) &&
            result != Frustum::Inside)
            ClipMesh(instance, static_cast<Frustum::Result>(result));
        mesh->Render(!lastResult);
    }

    FlushQueue(mode);
    if (current)
        current->Cleanup();
    context->SetDirtyStates(RenderContext::kDirtyTextureTransform0);
    context->DispatchState(false);
}

} // namespace Qorv
