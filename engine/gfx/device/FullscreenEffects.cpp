#include "engine/gfx/device/FullscreenEffects.h"

#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "engine/gfx/device/OffscreenBufferManager.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/device/ScreenPasses.h"

namespace Qorv {

bool FullscreenEffects::sbInitialized = false;

namespace {

uint8_t* spBlurScratch = nullptr;
unsigned int suBlurScratchTexels = 0;

} // namespace

void FullscreenEffects::Init()
{
    if (sbInitialized)
        return;
    unsigned int width = 0, height = 0;
    RenderContext::GetFrameBufferDimensions(width, height);
    suBlurScratchTexels = (width / 4) * (height / 4);
    spBlurScratch = static_cast<uint8_t*>(Memory::Malloc(suBlurScratchTexels * 4 + 4, &GfxOsMemTokenDefault, 32));
    sbInitialized = true;
}

void FullscreenEffects::Shutdown()
{
    if (spBlurScratch)
        Memory::Free(spBlurScratch);
    spBlurScratch = nullptr;
    suBlurScratchTexels = 0;
    sbInitialized = false;
}

void FullscreenEffects::BeginOrthographic()
{
    unsigned int width, height;
    RenderContext::GetFrameBufferDimensions(width, height);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    Gx::SetViewport(0.0f, 0.0f, w, h);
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
    Gx::SetBlendMode(Gx::kBlendNone);
    Gx::SetTexture(&texture);
    Gx::DrawRect(x, y, x + width, y + height, 0.0f, 0.0f, 1.0f, 1.0f, kWhite);
    Gx::SetTexture(nullptr);
    Gx::SetBlendMode(Gx::kBlendAlpha);
}

void FullscreenEffects::GaussianBlurAndShrink(const OffscreenBuffer* source, OffscreenBuffer* destination)
{
    if (!source || !destination || !spBlurScratch)
        return;
    const unsigned int width = source->GetWidth() / 4, height = source->GetHeight() / 4;
    if (width * height > suBlurScratchTexels || destination->GetWidth() < width || destination->GetHeight() < height)
        return;
    ScreenPasses::GaussianBlurAndShrink({source->GetPixels(), source->GetWidth(), source->GetHeight()},
                                        {destination->GetPixels(), width, height}, {spBlurScratch, width, height});
    destination->Invalidate();
}

} // namespace Qorv
