#include "engine/2d/SpriteRenderer.h"

#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/FullscreenEffects.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteDefinition.h"
#include "platform/gx/Gx.h"
#include "platform/gx/GxTexture.h"

#include <cmath>
#include <utility>

namespace Qorv {

SpriteRenderer::SpriteRenderer(const char* name, unsigned capacity, bool)
    : mpName(name), mpSprites(static_cast<Sprite**>(
                        Memory::Malloc(sizeof(Sprite*) * (capacity ? capacity : 1), &Memory::DefaultToken))),
      muCapacity(mpSprites ? capacity : 0)
{}

SpriteRenderer::~SpriteRenderer()
{
    SetRenderTargetColorRaster(nullptr);
    Memory::Free(mpSprites);
}

void SpriteRenderer::SetRenderTargetColorRaster(Raster* raster)
{
    if (raster)
        raster->AddRef();
    if (mpTarget)
        mpTarget->RemoveRef();
    mpTarget = raster;
}

bool SpriteRenderer::AddSprite(Sprite* sprite)
{
    if (!sprite || muCount == muCapacity || HasSprite(sprite))
        return false;
    // Keep the list in layer order; a sprite goes after those of its own layer.
    unsigned at = muCount;
    while (at > 0 && mpSprites[at - 1]->GetLayer() > sprite->GetLayer())
    {
        mpSprites[at] = mpSprites[at - 1];
        --at;
    }
    mpSprites[at] = sprite;
    ++muCount;
    return true;
}

void SpriteRenderer::RemoveSprite(Sprite* sprite)
{
    for (unsigned i = 0; i < muCount; ++i)
    {
        if (mpSprites[i] == sprite)
        {
            // Keep the drawing order of the others.
            for (unsigned j = i + 1; j < muCount; ++j)
                mpSprites[j - 1] = mpSprites[j];
            --muCount;
            return;
        }
    }
}

namespace {

void drawSprite(const Sprite& sprite)
{
    float x, y;
    sprite.GetTopLeft(x, y);
    const Color& c = sprite.GetColor();
    const SpriteDefinition* definition = sprite.GetDefinition();
    const float x1 = x + sprite.GetWidth();
    const float y1 = y + sprite.GetHeight();
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
    if (definition)
    {
        u0 = definition->mfU0;
        v0 = definition->mfV0;
        u1 = definition->mfU1;
        v1 = definition->mfV1;
    }
    if (sprite.GetFlags() & Sprite::kFlagHFlip)
        std::swap(u0, u1);
    if (sprite.GetFlags() & Sprite::kFlagVFlip)
        std::swap(v0, v1);
    Gx::Vertex quad[4] = {{x, y, 0.0f, u0, v0, {c.r, c.g, c.b, c.a}},
                          {x1, y, 0.0f, u1, v0, {c.r, c.g, c.b, c.a}},
                          {x1, y1, 0.0f, u1, v1, {c.r, c.g, c.b, c.a}},
                          {x, y1, 0.0f, u0, v1, {c.r, c.g, c.b, c.a}}};
    const float angle = sprite.GetRotation();
    if (angle != 0.0f)
    {
        float originX, originY;
        sprite.GetRotationOrigin(originX, originY);
        const float cx = sprite.GetX() + originX, cy = sprite.GetY() + originY;
        const float cosA = std::cos(angle), sinA = std::sin(angle);
        for (Gx::Vertex& v : quad)
        {
            const float dx = v.mfX - cx, dy = v.mfY - cy;
            v.mfX = cx + dx * cosA - dy * sinA;
            v.mfY = cy + dx * sinA + dy * cosA;
        }
    }
    const Gx::TexObj* texture = definition ? definition->mpTexture : nullptr;
    // A raster's texture is in a hardware layout: it goes through a texture unit.
    if (texture && texture->meFormat != Gx::kTfLinearRGBA8)
        Gx::LoadTexObj(*texture, 0);
    else
        Gx::SetTexture(texture);
    Gx::DrawQuad(quad);
}

} // namespace

// Sprites are drawn in the order they were added, over what the frame holds.
void SpriteRenderer::RenderSprites(bool, const Color*)
{
    if (muCount == 0)
        return;
    FullscreenEffects::BeginOrthographic();
    for (unsigned i = 0; i < muCount; ++i)
        if (!mpSprites[i]->IsHidden())
            drawSprite(*mpSprites[i]);
    FullscreenEffects::EndOrthographic();
}

bool SpriteRenderer::HasSprite(const Sprite* sprite) const
{
    for (unsigned i = 0; i < muCount; ++i)
        if (mpSprites[i] == sprite)
            return true;
    return false;
}

} // namespace Qorv
