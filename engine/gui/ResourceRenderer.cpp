#include "engine/gui/ResourceRenderer.h"

#include "engine/2d/BaseObject2D.h"
#include "engine/2d/Sprite.h"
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
    if (!mpRenderer)
        return;
    // Windows and menus narrow about their anchors on a wide screen (the
    // middle of the screen for a piece without one), every piece of a window
    // about the same one, so borders still meet.
    const float squeeze = BaseObject2D::GetScreenSqueeze();
    if (squeeze != 1.0f)
    {
        unsigned width = 0, height = 0;
        RenderContext::GetFrameBufferDimensions(width, height);
        for (BaseObject2D* object = mpRenderer->GetFirst(); object; object = SpriteRenderer::GetNext(object))
        {
            // A panel as wide as the screen keeps the screen's width.
            const bool fill = object->GetType() == BaseObject2D::kTypeSprite &&
                              static_cast<const Sprite*>(object)->GetWidth() >= static_cast<float>(width);
            const float* pivot = object->GetSqueezePivotSource();
            object->SetSqueeze(fill ? 1.0f : squeeze, pivot ? *pivot : 0.5f * static_cast<float>(width));
        }
    }
    mpRenderer->RenderSprites(false, nullptr);
}

} // namespace Qorv
