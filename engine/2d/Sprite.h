#pragma once
// A textured quad in target pixels (origin top left, y down). The alignments
// name the edge of the sprite that lies at its position; the source corners
// are texels of the texture's raster, texel row 0 being the image's top. A
// sprite without a texture (or whose texture has no raster) is a flat
// rectangle of its corner colours.
#include "engine/2d/BaseObject2D.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/Color.h"

namespace Qorv {

class Texture;
class VertexBuffer;

class Sprite : public BaseObject2D
{
public:
    QORV_TOKEN_NEW(&Memory::DefaultToken)

    enum SpriteXAlignment : uint32_t
    {
        kAlignLeft,
        kAlignCentreX,
        kAlignRight
    };
    enum SpriteYAlignment : uint32_t
    {
        kAlignBottom,
        kAlignCentreY,
        kAlignTop
    };
    enum : unsigned
    {
        kFlagHFlip = 0x1,
        kFlagVFlip = 0x2,
        kFlagHidden = 0x4
    };
    // Corner colours, in this order.
    enum ECorner
    {
        kBottomLeft,
        kBottomRight,
        kTopLeft,
        kTopRight,
        kCorners
    };
    enum EBlendMode : uint8_t
    {
        kBlendKeep = 0, // what the last sprite applied (off before any)
        kBlendOpaque = 1,
        kBlendAlpha = 2,
        kBlendPremultiplied = 3,
    };
    // RenderStateCompare's mask.
    enum : uint32_t
    {
        kStateTexture = 1,
        kStateAlphaTest = 2,
        kStateBlend = 4,
        kStateAll = 7
    };

    Sprite() = default;
    ~Sprite() override; // drops its texture reference
    EType GetType() const override { return kTypeSprite; }

    void SetFlags(unsigned flags) { muFlags |= flags; }
    void ClearFlags(unsigned flags) { muFlags &= ~flags; }
    unsigned GetFlags() const { return muFlags; }
    bool IsHidden() const { return (muFlags & kFlagHidden) != 0; }

    // References the new texture before dropping the old; sets its sampling
    // to nearest texel and repeat (the texture is shared: the last owner to set it decides).
    void SetTexture(Texture* texture);
    Texture* GetTexture() const { return mpTexture; }

    void SetAlignment(SpriteXAlignment x, SpriteYAlignment y)
    {
        meXAlignment = x;
        meYAlignment = y;
    }
    void GetAlignment(SpriteXAlignment& x, SpriteYAlignment& y) const
    {
        x = meXAlignment;
        y = meYAlignment;
    }
    SpriteXAlignment GetXAlignment() const { return meXAlignment; }
    SpriteYAlignment GetYAlignment() const { return meYAlignment; }

    // An axis-aligned source rectangle, in texels.
    void SetSourceTopLeft(float u, float v);
    void SetSourceBottomRight(float u, float v);
    void GetSourceTopLeft(float& u, float& v) const;
    void GetSourceBottomRight(float& u, float& v) const;
    // One corner alone, for skewed or partial sources.
    void SetSourceTopLeftVertex(float u, float v) { _setSource(0, u, v); }
    void SetSourceTopRightVertex(float u, float v) { _setSource(1, u, v); }
    void SetSourceBottomLeftVertex(float u, float v) { _setSource(2, u, v); }
    void SetSourceBottomRightVertex(float u, float v) { _setSource(3, u, v); }

    void SetPosition(float x, float y)
    {
        mfX = x;
        mfY = y;
    }
    void GetPosition(float& x, float& y) const
    {
        x = mfX;
        y = mfY;
    }
    float GetX() const { return mfX; }
    float GetY() const { return mfY; }
    void SetWidth(float width) { mfWidth = width; }
    void SetHeight(float height) { mfHeight = height; }
    float GetWidth() const { return mfWidth; }
    float GetHeight() const { return mfHeight; }
    // Radians, clockwise on screen, about the position plus the origin.
    void SetRotation(float radians) { mfRotation = radians; }
    float GetRotation() const { return mfRotation; }
    void SetRotationOrigin(float x, float y)
    {
        mfOriginX = x;
        mfOriginY = y;
    }
    void GetRotationOrigin(float& x, float& y) const
    {
        x = mfOriginX;
        y = mfOriginY;
    }

    void SetColor(const Color& color);
    void SetCornerColor(ECorner corner, const Color& color) { maColors[corner] = color; }
    const Color& GetCornerColor(ECorner corner) const { return maColors[corner]; }
    const Color& GetColor() const { return maColors[kTopLeft]; }

    void SetBlendMode(EBlendMode mode) { muBlendMode = mode; }
    uint8_t GetBlendMode() const { return muBlendMode; }

    // The top-left corner the alignment gives.
    void GetTopLeft(float& x, float& y) const;
    // Moves a point named by the alignments of a width x height block to the block's top-left corner.
    static void AlignToTopLeft(SpriteXAlignment xAlignment, SpriteYAlignment yAlignment, float width, float height,
                               float& x, float& y);

    // Writes the six vertices (two triangles) at index `first` of the locked
    // buffer (of the 2D vertex format); returns 6.
    unsigned UpdateVertices(VertexBuffer* buffer, unsigned first) const;
    // Applies the named parts of the render state (nothing for a hidden sprite).
    void SetRenderState(uint32_t mask) const;
    static uint32_t RenderStateCompare(const Sprite& a, const Sprite& b);

private:
    void _setSource(unsigned corner, float u, float v)
    {
        mafSource[2 * corner] = u;
        mafSource[2 * corner + 1] = v;
    }

    unsigned muFlags = 0;
    Texture* mpTexture = nullptr;
    // Top-left, top-right, bottom-left, bottom-right (u, v) in texels.
    float mafSource[8] = {};
    SpriteXAlignment meXAlignment = kAlignLeft;
    SpriteYAlignment meYAlignment = kAlignTop;
    float mfX = 0.0f;
    float mfY = 0.0f;
    float mfWidth = 0.0f;
    float mfHeight = 0.0f;
    float mfRotation = 0.0f;
    float mfOriginX = 0.0f;
    float mfOriginY = 0.0f;
    Color maColors[kCorners] = {Color(255, 255, 255, 255), Color(255, 255, 255, 255), Color(255, 255, 255, 255),
                                Color(255, 255, 255, 255)};
    uint8_t muBlendMode = kBlendAlpha;
};

} // namespace Qorv
