#include "engine/gui/ResourceRenderer.h"

#include "engine/2d/SpriteRenderer.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/texture/Raster.h"

namespace Qorv {

ResourceRenderer::ResourceRenderer() : mpRenderer(new SpriteRenderer(kName, kCapacity, true))
{
    if (!mpRenderer)
        return;
    RenderContext* context = RenderContext::GetCurrent();
    Raster* frame = context ? context->GetFrameBuffer(RenderContext::kBufferFront) : nullptr;
    mpRenderer->SetRenderTargetColorRaster(frame);
    if (frame)
        frame->RemoveRef();
}

ResourceRenderer::~ResourceRenderer() = default;

void ResourceRenderer::Render()
{
    if (mpRenderer)
        mpRenderer->RenderSprites(false, nullptr);
}

} // namespace Qorv
