/*
 * Draws flat and textured rectangles in frame-buffer pixels and starts the shrinking blur.
 * BeginOrthographic sets the projection and state that the quad calls rely on, so quads belong
 * between it and EndOrthographic. The quad calls change only the bound texture and the blend mode,
 * and leave no texture bound. EndOrthographic does not put back the earlier viewport or
 * projection, so whoever draws next sets its own.
 */
#include "engine/gfx/device/FullscreenEffects.h"

#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/OffscreenBufferManager.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "platform/gx/GxScreenPass.h"

namespace Qorv {

bool FullscreenEffects::sbInitialized = false;

void FullscreenEffects::Init()
{
    sbInitialized = true;
}

void FullscreenEffects::Shutdown()
{
    sbInitialized = false;
}

void FullscreenEffects::BeginOrthographic()
{
    unsigned int width, height;
    RenderContext::GetFrameBufferDimensions(width, height);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    Gx::SetViewport(0.0f, 0.0f, w, h);
    // The bounds go top, bottom, left, right: y runs from 0 at the top down to h, x from 0 to w.
    Gx::SetOrthographic(0.0f, h, 0.0f, w, 0.0f, 1.0f);
    RenderInternals::EnableDepthTest(false);
    RenderInternals::EnableDepthWrite(false);
    Gx::SetBlendMode(Gx::kBlendAlpha);
    Gx::SetTexture(nullptr);
}

void FullscreenEffects::EndOrthographic()
{
    Gx::SetBlendMode(Gx::kBlendNone);
    RenderInternals::EnableDepthTest(true);
    RenderInternals::EnableDepthWrite(true);
}

void FullscreenEffects::RenderScreenQuadUntextured(float x, float y, float width, float height, const Color* colour)
{
    const Color black(0, 0, 0, 255);
    const Color& c = colour ? *colour : black;
    const uint8_t rgba[4] = {c.r, c.g, c.b, c.a};
    Gx::SetTexture(nullptr);
    Gx::DrawRect(x, y, x + width, y + height, 0.0f, 0.0f, 0.0f, 0.0f, rgba);
}

void FullscreenEffects::RenderScreenQuadTextured(const Gx::TexObj& texture, float x, float y, float width, float height)
{
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    // Without blending the texels replace the frame whatever their alpha; alpha blending is put
    // back afterwards because BeginOrthographic promised it to the next quad.
    Gx::SetBlendMode(Gx::kBlendNone);
    Gx::SetTexture(&texture);
    Gx::DrawRect(x, y, x + width, y + height, 0.0f, 0.0f, 1.0f, 1.0f, kWhite);
    Gx::SetTexture(nullptr);
    Gx::SetBlendMode(Gx::kBlendAlpha);
}

void FullscreenEffects::GaussianBlurAndShrink(const OffscreenBuffer* source, OffscreenBuffer* destination)
{
    unsigned int width = 0, height = 0;
    if (source)
        width = source->GetWidth(), height = source->GetHeight();
    else
        RenderContext::GetFrameBufferDimensions(width, height);
    // The quarter is rounded down: a 640 by 480 source needs at least 160 by 120. A smaller or
    // null destination is left untouched, with no error reported.
    if (!destination || destination->GetWidth() < width / 4 || destination->GetHeight() < height / 4)
        return;
    Gx::ScreenBlurAndShrink({source ? &source->GetTexObj() : nullptr, width, height}, destination->GetTexObj());
}

} // namespace Qorv
