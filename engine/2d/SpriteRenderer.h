#pragma once
// Draws a set of sprites into a colour raster. Holds the sprites by pointer;
// their owners remove them before they go.
#include "engine/core/memory/Memory.h"

namespace Qorv {

struct Color;
class Raster;
class Sprite;

class SpriteRenderer
{
public:
    QORV_TOKEN_NEW(&Memory::DefaultToken)

    // Room for capacity sprites.
    SpriteRenderer(const char* name, unsigned capacity, bool sorted);
    ~SpriteRenderer();
    SpriteRenderer(const SpriteRenderer&) = delete;
    SpriteRenderer& operator=(const SpriteRenderer&) = delete;

    // The raster drawn into, referenced until replaced or the renderer goes;
    // null is the frame buffer.
    void SetRenderTargetColorRaster(Raster* raster);
    Raster* GetRenderTargetColorRaster() const { return mpTarget; }
    // False when the renderer is full or already holds the sprite.
    bool AddSprite(Sprite* sprite);
    void RemoveSprite(Sprite* sprite);
    void RenderSprites(bool, const Color*);

    const char* GetName() const { return mpName; }
    unsigned GetSpriteCount() const { return muCount; }
    bool HasSprite(const Sprite* sprite) const;

private:
    const char* mpName;
    Sprite** mpSprites;
    unsigned muCapacity;
    unsigned muCount = 0;
    Raster* mpTarget = nullptr;
};

} // namespace Qorv
