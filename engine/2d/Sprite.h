#pragma once
// A 2D sprite: a positioned, sized and coloured rectangle drawn by a
// SpriteRenderer, in frame-buffer pixels (y grows downwards). The alignment
// says which point of the sprite its position names. A sprite without a
// definition is a flat rectangle of its colour.
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/Color.h"

namespace Qorv {

struct SpriteDefinition;

class Sprite
{
public:
    QORV_TOKEN_NEW(&Memory::DefaultToken)

    enum SpriteXAlignment
    {
        kAlignLeft,
        kAlignCentreX,
        kAlignRight
    };
    enum SpriteYAlignment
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

    void SetFlags(unsigned flags) { muFlags |= flags; }
    void ClearFlags(unsigned flags) { muFlags &= ~flags; }
    unsigned GetFlags() const { return muFlags; }
    bool IsHidden() const { return (muFlags & kFlagHidden) != 0; }

    void SetAlignment(SpriteXAlignment x, SpriteYAlignment y);
    void SetPosition(float x, float y);
    void SetWidth(float width);
    void SetHeight(float height);
    void SetColor(const Color& color);
    // Radians, clockwise on screen, about the position plus the origin.
    void SetRotation(float radians) { mfRotation = radians; }
    void SetRotationOrigin(float x, float y)
    {
        mfOriginX = x;
        mfOriginY = y;
    }
    // Lower layers draw first; a renderer reads the layer when the sprite is added.
    void SetLayer(unsigned short layer) { muLayer = layer; }
    void SetDefinition(const SpriteDefinition* definition) { mpDefinition = definition; }

    float GetX() const { return mfX; }
    float GetY() const { return mfY; }
    float GetWidth() const { return mfWidth; }
    float GetHeight() const { return mfHeight; }
    const Color& GetColor() const { return mColor; }
    const SpriteDefinition* GetDefinition() const { return mpDefinition; }
    // The top-left corner the alignment gives.
    void GetTopLeft(float& x, float& y) const;
    // Moves a point named by the alignments of a width x height block to the block's top-left corner.
    static void AlignToTopLeft(SpriteXAlignment xAlignment, SpriteYAlignment yAlignment, float width, float height,
                               float& x, float& y);
    float GetRotation() const { return mfRotation; }
    void GetRotationOrigin(float& x, float& y) const
    {
        x = mfOriginX;
        y = mfOriginY;
    }
    unsigned short GetLayer() const { return muLayer; }
    SpriteXAlignment GetXAlignment() const { return meXAlignment; }
    SpriteYAlignment GetYAlignment() const { return meYAlignment; }

private:
    unsigned muFlags = 0;
    SpriteXAlignment meXAlignment = kAlignLeft;
    SpriteYAlignment meYAlignment = kAlignTop;
    float mfX = 0.0f;
    float mfY = 0.0f;
    float mfWidth = 0.0f;
    float mfHeight = 0.0f;
    float mfRotation = 0.0f;
    float mfOriginX = 0.0f;
    float mfOriginY = 0.0f;
    unsigned short muLayer = 0;
    Color mColor = Color(255, 255, 255, 255);
    const SpriteDefinition* mpDefinition = nullptr;
};

} // namespace Qorv
