/*
 * Keeps a fixed-capacity array of sprite pointers and draws the visible ones in array order inside
 * one orthographic pass. AddSprite appends and RemoveSprite closes the gap, so later sprites are
 * still drawn after earlier ones. The sprites belong to their callers: the destructor frees just
 * the array, and a sprite must be removed before it is destroyed, since RenderSprites dereferences
 * each stored pointer.
 */
#include "engine/gui/SpriteRenderer.h"

#include "engine/gfx/Color.h"
#include "engine/gfx/FullscreenEffects.h"
#include "engine/gui/Sprite.h"
#include "engine/gui/SpriteDefinition.h"
#include "platform/gx/Gx.h"

namespace Qorv {

// A capacity of zero still allocates one slot, but none is usable. If the allocation fails the
// capacity becomes zero, so AddSprite refuses every sprite instead of writing through null.
SpriteRenderer::SpriteRenderer(const char* name, unsigned capacity, bool)
    : mpName(name),
      mpSprites(static_cast<Sprite**>(
          Memory::Malloc(sizeof(Sprite*) * (capacity ? capacity : 1), &Memory::DefaultToken))),
      muCapacity(mpSprites ? capacity : 0)
{
}

SpriteRenderer::~SpriteRenderer()
{
    Memory::Free(mpSprites);
}

void SpriteRenderer::SetRenderTargetColorRaster(Raster* raster)
{
    mpTarget = raster;
}

bool SpriteRenderer::AddSprite(Sprite* sprite)
{
    // Refusing a duplicate keeps one entry per sprite, which lets RemoveSprite stop at its first
    // match.
    if (!sprite || muCount == muCapacity || HasSprite(sprite))
        return false;
    mpSprites[muCount++] = sprite;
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
    const uint8_t rgba[4] = {c.r, c.g, c.b, c.a};
    const SpriteDefinition* definition = sprite.GetDefinition();
    const float x1 = x + sprite.GetWidth();
    const float y1 = y + sprite.GetHeight();
    if (!definition)
    {
        Gx::SetTexture(nullptr);
        Gx::DrawRect(x, y, x1, y1, 0.0f, 0.0f, 0.0f, 0.0f, rgba);
        return;
    }
    Gx::SetTexture(definition->mpTexture);
    Gx::DrawRect(x, y, x1, y1, definition->mfU0, definition->mfV0, definition->mfU1, definition->mfV1, rgba);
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
