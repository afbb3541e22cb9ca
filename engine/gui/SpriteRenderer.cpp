#include "engine/gui/SpriteRenderer.h"

namespace Qorv {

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
            mpSprites[i] = mpSprites[--muCount];
            return;
        }
    }
}

void SpriteRenderer::RenderSprites(bool, const Color*)
{
    // Drawing comes with the 2D layer's render path.
}

bool SpriteRenderer::HasSprite(const Sprite* sprite) const
{
    for (unsigned i = 0; i < muCount; ++i)
        if (mpSprites[i] == sprite)
            return true;
    return false;
}

} // namespace Qorv
