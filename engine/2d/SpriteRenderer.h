#pragma once
// A batch renderer of 2D objects (sprites and texts) into a colour raster
// through an orthographic camera: target pixels, origin top left, y down.
// One pass locks its vertex buffer once, writes every sprite's six vertices
// straight into it and draws runs that share texture and blend mode; texts
// draw themselves in their turn. The list is sorted by layer (and texture
// within a layer) only after membership or layers changed. Objects are lent:
// their owners remove them (or destroy them) before they go.
#include "engine/core/memory/Memory.h"

#include <cstdint>

namespace Qorv {

struct Color;
class BaseObject2D;
class Camera;
class Raster;
class Sprite;
class VertexBuffer;

class SpriteRenderer
{
public:
    QORV_TOKEN_NEW(&Memory::DefaultToken)

    static constexpr unsigned kNameSize = 32;
    static constexpr float kNearClip = 0.5f;
    static constexpr float kFarClip = 10.0f;

    // Room for capacity sprites per pass; the flag has no effect.
    SpriteRenderer(const char* name, unsigned capacity, bool flag);
    ~SpriteRenderer(); // removes every object
    SpriteRenderer(const SpriteRenderer&) = delete;
    SpriteRenderer& operator=(const SpriteRenderer&) = delete;

    // The raster drawn into (null: the main frame buffer), referenced until
    // replaced or the renderer goes; sets the camera's planes and viewport to it.
    void SetRenderTargetColorRaster(Raster* raster);
    Raster* GetRenderTargetColorRaster() const { return mpTarget; }
    // One unit of 2D space covers sx by sy pixels; the viewport is unchanged.
    void SetScale(float sx, float sy);

    // Appends the object (after leaving any other renderer) and asks for a sort.
    void Add(BaseObject2D* object);
    void AddSprite(Sprite* sprite);
    // Keeps the others' order: no sort is asked for.
    void Remove(BaseObject2D* object);
    void RemoveSprite(Sprite* sprite);
    void RemoveAll();
    void SortNeeded() { mbSortNeeded = true; }
    bool IsSortNeeded() const { return mbSortNeeded; }

    // Draws the list once. An empty list touches nothing, not even when asked to clear.
    void RenderSprites(bool clear, const Color* clearColor);

    const char* GetName() const { return macName; }
    unsigned GetCapacity() const { return muCapacity; }
    unsigned GetObjectCount() const { return muCount; }
    bool Has(const BaseObject2D* object) const;
    bool HasSprite(const Sprite* sprite) const;
    BaseObject2D* GetFirst() const { return mpHead; }
    static BaseObject2D* GetNext(const BaseObject2D* object);
    // The last pass: draw calls made and objects drawn.
    unsigned GetLastDrawCalls() const { return muLastDrawCalls; }
    unsigned GetLastDrawn() const { return muLastDrawn; }

private:
    void _sort();
    void _flush(unsigned& batchStart, unsigned written, unsigned& pending);
    void _applyTarget(float sx, float sy);

    char macName[kNameSize] = {};
    unsigned muCapacity;
    bool mbSortNeeded = false;
    BaseObject2D* mpHead = nullptr;
    BaseObject2D* mpTail = nullptr;
    unsigned muCount = 0;
    uint16_t muTargetWidth = 0;
    uint16_t muTargetHeight = 0;
    Camera* mpCamera = nullptr;
    Raster* mpTarget = nullptr;
    VertexBuffer* mpBuffer = nullptr;
    unsigned muLastDrawCalls = 0;
    unsigned muLastDrawn = 0;
};

} // namespace Qorv
