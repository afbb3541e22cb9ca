#pragma once
// A claim cursor over one dynamic vertex buffer that effects write into every
// frame. The first claim after FrameSync moves to the copy the hardware is not
// reading; later claims of the frame append behind what was claimed before.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "engine/gfx/geometry/VertexBuffer.h"

namespace Qorv {

// Position, packed colour, float texture coordinate.
struct SfxVertex
{
    float x, y, z;
    uint32_t muColor;
    float u, v;
};
static_assert(sizeof(SfxVertex) == 24, "the effects vertex is 24 bytes");

inline void PutSfxVertex(SfxVertex& v, const Vector3& p, uint32_t colour, float u, float w)
{
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    v.muColor = colour;
    v.u = u;
    v.v = w;
}

struct SfxVertexLocker
{
    uint32_t muFirst = 0;
    void* mpVertices = nullptr;
};

class SfxVertexBuffer
{
public:
    static constexpr uint32_t kSharedVertices = 600;
    static constexpr uint32_t kLockRotate = 5;
    static constexpr uint32_t kLockAppend = 6;

    // The sprite format and the shared 600-vertex instance; false when either
    // cannot be had. A second call does nothing.
    static bool Init();
    static void Shutdown();
    static SfxVertexBuffer* GetInstance() { return spInstance; }
    static VertexFormat* GetSpriteFormat() { return spSpriteFormat; }

    // Only when no buffer exists yet; a null format is the sprite format.
    bool Allocate(unsigned count, VertexFormat* format);
    void Free();
    void FrameSync();
    bool ClaimVertices(unsigned count, SfxVertexLocker* locker);
    bool ClaimVertices(unsigned count, unsigned& first, void*& pointer);
    void Release(SfxVertexLocker*) { Release(); }
    void Release();
    void Draw(PrimitiveType type, unsigned first, unsigned count);

    uint32_t GetCapacity() const { return muCapacity; }
    uint32_t GetUsed() const { return muUsed; }
    VertexBuffer* GetVertexBuffer() const { return mpBuffer; }

private:
    uint32_t muCapacity = 0;
    uint32_t muUsed = 0;
    uint32_t muLockMode = kLockRotate;
    VertexBuffer* mpBuffer = nullptr;

    static SfxVertexBuffer* spInstance;
    static VertexFormat* spSpriteFormat;
};

} // namespace Qorv
