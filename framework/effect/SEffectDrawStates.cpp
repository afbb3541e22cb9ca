/*
 * Sets the render states for one effect draw and puts the defaults back afterwards. Set() hands
 * the context pointers to this object's own members, so the object has to stay alive until
 * Restore() has run.
 */
#include "framework/effect/SEffectDrawStates.h"

#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/texture/Texture.h"

void SEffectDrawStates::Set(Qorv::Texture* texture)
{
    Qorv::RenderContext* context = Qorv::RenderContext::GetCurrent();
    if (!context)
        return;
    // A texture without a raster counts as none: nothing is bound and stage 0 is switched off, so
    // a texture left bound earlier does not colour the draw.
    const bool textured = texture && texture->GetRaster();
    if (textured)
        Qorv::Texture::Bind(texture, 0);
    mStageState.muFunction = Qorv::TextureFunction::kModulate;
    mStageState.mbEnabled = textured;
    mStageState.mbModified = true;
    mBlendState.mbEnabled = true;
    mBlendState.muOperation = Qorv::BlendOperation::kAdd;
    mBlendState.muSourceFactor = Qorv::BlendFactor::kSrcAlpha;
    mBlendState.muDestinationFactor = Qorv::BlendFactor::kInvSrcAlpha;
    mBlendState.mbModified = true;
    mWriteMaskState.muColorMask = 0xFFFFFFFF;
    mWriteMaskState.mbDepthWrite = false;
    mWriteMaskState.mbModified = true;
    context->SetTextureStageState(0, &mStageState);
    context->SetBlendState(&mBlendState);
    context->SetWriteMaskState(&mWriteMaskState);
    // Comes last, after all three states have been handed over.
    context->DispatchState(false);
}

void SEffectDrawStates::Restore()
{
    Qorv::RenderContext* context = Qorv::RenderContext::GetCurrent();
    if (!context)
        return;
    context->SetDefaultWriteMaskState();
    context->SetDefaultBlendState();
    context->SetDefaultTextureState(0);
    context->SetDefaultTextureStageState(0);
    context->SetDirtyStates(kPoppedStates);
}
