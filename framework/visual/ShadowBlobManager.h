#pragma once
// Draws every blob shadow listed in a view with one call from one dynamic
// vertex buffer, with the level's blob texture. Lives from a level's render
// settings to the level's purge.
#include <cstdint>

#include "engine/gfx/device/RenderState.h"

namespace Qorv {
class Raster;
class Texture;
class VertexBuffer;
class VertexFormat;
} // namespace Qorv

class CShadowBlob;

class ShadowBlobManager
{
public:
    static constexpr unsigned int kVerticesPerBlob = 6;

    // The buffer is made on the first start and kept over shutdowns.
    static void Init();
    static void Shutdown();
    // The texture is made on the raster; none draws the quads in their colour.
    static void SetTexture(Qorv::Raster* raster);
    static Qorv::Texture* GetTexture() { return spTexture; }
    static bool IsInitialised() { return spList != nullptr; }

    // The render list, filled as the owners draw and emptied by Render.
    static bool IsFull();
    static void Add(CShadowBlob* blob);
    // Takes the blob out (the last entry takes its place); nothing without a list.
    static void Remove(CShadowBlob* blob);
    static unsigned int GetCount() { return suCount; }
    static CShadowBlob* GetBlob(unsigned int index) { return index < suCount ? spList[index] : nullptr; }

    static bool CreateVertices();
    static void UpdateVertices();
    // Once per view: every listed blob in one draw, then the list is emptied.
    static void Render();

    static Qorv::VertexBuffer* GetVertexBuffer() { return spVertexBuffer; }
    static const Qorv::TextureStageState& GetTextureStageState() { return sTextureStageState; }

private:
    static Qorv::VertexBuffer* spVertexBuffer;
    static Qorv::VertexFormat* spVertexFormat;
    static Qorv::Texture* spTexture;
    static CShadowBlob** spList;
    static unsigned int suCount;
    static unsigned int suCapacity;
    static Qorv::TextureStageState sTextureStageState;
    static Qorv::BlendState sBlendState;
    static Qorv::WriteMaskState sWriteMaskState;
};
