/*
 * Turns an aligned, coloured and optionally textured rectangle into six vertices of a buffer.
 * UpdateVertices works in a fixed order: it aligns, rotates, squeezes, scales the source texels to
 * texture coordinates, flips them and then writes two triangles. The setters mostly store what it
 * reads, but SetLayer also asks the renderer to sort again and SetTexture changes the texture's
 * own state. An object still in a renderer leaves it on destruction.
 */
#include "engine/2d/Sprite.h"

#include "engine/2d/Lib2D.h"
#include "engine/2d/SpriteRenderer.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderState.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/Texture.h"

#include <cmath>
#include <utility>

namespace Qorv {

BaseObject2D::~BaseObject2D()
{
    if (mpRenderer)
        mpRenderer->Remove(this);
}

void BaseObject2D::SetLayer(uint16_t layer)
{
    muLayer = layer;
    // The layer decides the drawing order, so a change has to reach a renderer that already holds
    // the object.
    if (mpRenderer)
        mpRenderer->SortNeeded();
}

Sprite::~Sprite()
{
    // Leave the renderer while this is still a sprite.
    if (GetRenderer())
        GetRenderer()->Remove(this);
    if (mpTexture)
        mpTexture->RemoveRef();
}

void Sprite::SetTexture(Texture* texture)
{
    if (texture)
    {
        texture->AddRef();
        // Filter and wrap live in the texture, not in the sprite, so other users of the same
        // texture get nearest filtering and repeat as well.
        TextureState& state = texture->GetState();
        state.muMinFilter = kFilterNearest;
        state.muMagFilter = kFilterNearest;
        state.muWrapS = kTextureWrapRepeat;
        state.muWrapT = kTextureWrapRepeat;
        state.mbModified = true;
    }
    if (mpTexture)
        mpTexture->RemoveRef();
    mpTexture = texture;
}

void Sprite::SetSourceTopLeft(float u, float v)
{
    // mafSource holds u, v pairs for top-left, top-right, bottom-left and bottom-right. Two
    // opposite corners set the whole rectangle: (0, 0) and (63, 31) make the top-right (63, 0) and
    // the bottom-left (0, 31).
    _setSource(0, u, v);
    mafSource[4] = u; // bottom-left u
    mafSource[3] = v; // top-right v
}

void Sprite::SetSourceBottomRight(float u, float v)
{
    _setSource(3, u, v);
    mafSource[2] = u; // top-right u
    mafSource[5] = v; // bottom-left v
}

void Sprite::GetSourceTopLeft(float& u, float& v) const
{
    u = mafSource[0];
    v = mafSource[1];
}

void Sprite::GetSourceBottomRight(float& u, float& v) const
{
    u = mafSource[6];
    v = mafSource[7];
}

void Sprite::SetColor(const Color& color)
{
    for (Color& corner : maColors)
        corner = color;
}

void Sprite::GetTopLeft(float& x, float& y) const
{
    x = mfX;
    y = mfY;
    AlignToTopLeft(meXAlignment, meYAlignment, mfWidth, mfHeight, x, y);
}

void Sprite::AlignToTopLeft(SpriteXAlignment xAlignment, SpriteYAlignment yAlignment, float width, float height,
                            float& x, float& y)
{
    // y grows downwards. A centred sprite 100 wide at x = 320 starts at 270, and a bottom-aligned
    // one 32 high at y = 448 starts at 416.
    if (xAlignment == kAlignCentreX)
        x -= width * 0.5f;
    else if (xAlignment == kAlignRight)
        x -= width;
    if (yAlignment == kAlignCentreY)
        y -= height * 0.5f;
    else if (yAlignment == kAlignBottom)
        y -= height;
}

unsigned Sprite::UpdateVertices(VertexBuffer* buffer, unsigned first) const
{
    Vertex2D* out = Vertices2D(buffer);
    // Without vertex storage nothing is written, yet the count is still six.
    if (!out)
        return 6;
    // The buffer must have room for six vertices from this index.
    out += first;
    float left, top;
    GetTopLeft(left, top);
    // Corners in the order top-left, top-right, bottom-left, bottom-right.
    float px[4] = {left, left + mfWidth, left, left + mfWidth};
    float py[4] = {top, top, top + mfHeight, top + mfHeight};
    if (mfRotation != 0.0f)
    {
        // The pivot is an offset from the sprite's position, not from its top-left corner, so
        // alignment does not move it. Positive angles turn clockwise on the screen.
        const float cx = mfX + mfOriginX, cy = mfY + mfOriginY;
        const float c = std::cos(mfRotation), s = std::sin(mfRotation);
        for (int i = 0; i < 4; ++i)
        {
            const float dx = px[i] - cx, dy = py[i] - cy;
            px[i] = cx + dx * c - dy * s;
            py[i] = cy + dx * s + dy * c;
        }
    }
    // Squeezing comes after rotation, so the sprite turns in its true proportions and only the
    // resulting x values are narrowed.
    if (GetSqueeze() != 1.0f)
        for (float& x : px)
            x = Squeezed(x);
    // Texel row 0 is the image's top and lies at v = 0.
    float uv[8] = {};
    const Raster* raster = mpTexture ? mpTexture->GetRaster() : nullptr;
    const uint32_t w = raster ? raster->GetWidth(0) : 0, h = raster ? raster->GetHeight(0) : 0;
    // Without a raster, or with an empty one, all coordinates stay 0 and there is no division by
    // zero. Otherwise texel 63 of 64 becomes about 0.984.
    if (w > 0 && h > 0)
    {
        for (int i = 0; i < 4; ++i)
        {
            uv[2 * i] = mafSource[2 * i] / float(w);
            uv[2 * i + 1] = mafSource[2 * i + 1] / float(h);
        }
    }
    // Flips swap texture coordinates between corners; positions and corner colours stay put. Both
    // flips together turn the image by half a circle.
    if (muFlags & kFlagHFlip)
    {
        std::swap(uv[0], uv[2]), std::swap(uv[1], uv[3]);
        std::swap(uv[4], uv[6]), std::swap(uv[5], uv[7]);
    }
    if (muFlags & kFlagVFlip)
    {
        std::swap(uv[0], uv[4]), std::swap(uv[1], uv[5]);
        std::swap(uv[2], uv[6]), std::swap(uv[3], uv[7]);
    }
    // Corner colours are kept bottom-left, bottom-right, top-left, top-right.
    const Color* colors[4] = {&maColors[kTopLeft], &maColors[kTopRight], &maColors[kBottomLeft],
                              &maColors[kBottomRight]};
    // The triangles are bottom-left, bottom-right, top-left and bottom-right, top-right, top-left.
    // Both wind the same way, so an edit here must keep their directions equal.
    static constexpr int kOrder[6] = {2, 3, 0, 3, 1, 0};
    for (int i = 0; i < 6; ++i)
    {
        const int k = kOrder[i];
        Vertex2D& v = out[i];
        v.x = px[k];
        v.y = py[k];
        v.z = -1.0f;
        v.u = uv[2 * k];
        v.v = uv[2 * k + 1];
        v.colour = Vertex2D::Pack(colors[k]->r, colors[k]->g, colors[k]->b, colors[k]->a);
    }
    return 6;
}

uint32_t Sprite::RenderStateCompare(const Sprite& a, const Sprite& b)
{
    // Each set bit marks a state that differs; 0 means that both sprites use the same texture and
    // blend mode.
    uint32_t mask = 0;
    if (a.mpTexture != b.mpTexture)
        mask |= kStateTexture;
    if (a.muBlendMode != b.muBlendMode)
        mask |= kStateBlend;
    return mask;
}

} // namespace Qorv
