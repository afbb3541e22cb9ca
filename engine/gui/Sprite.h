#pragma once
// A 2D sprite: a positioned, sized and coloured rectangle drawn by a
// SpriteRenderer, in frame-buffer pixels (y grows downwards). The alignment
// says which point of the sprite its position names. A sprite without a
// definition is a flat rectangle of its colour.
#include "engine/core/Memory.h"
#include "engine/gfx/Color.h"

namespace Qorv {

struct SpriteDefinition;

class Sprite {
public:
    QORV_TOKEN_NEW(&Memory::DefaultToken)

    enum SpriteXAlignment { kAlignLeft, kAlignCentreX, kAlignRight };
    enum SpriteYAlignment { kAlignBottom, kAlignCentreY, kAlignTop };
    enum : unsigned { kFlagHFlip = 0x1, kFlagVFlip = 0x2, kFlagHidden = 0x4 };

    void SetFlags(unsigned flags) { muFlags |= flags; }
    void ClearFlags(unsigned flags) { muFlags &= ~flags; }
    unsigned GetFlags() const { return muFlags; }
    bool IsHidden() const { return (muFlags & kFlagHidden) != 0; }

    void SetAlignment(SpriteXAlignment x, SpriteYAlignment y);
    void SetPosition(float x, float y);
    void SetWidth(float width);
    void SetHeight(float height);
    void SetColor(const Color& color);
    void SetDefinition(const SpriteDefinition* definition) { mpDefinition = definition; }

    float GetX() const { return mfX; }
    float GetY() const { return mfY; }
    float GetWidth() const { return mfWidth; }
    float GetHeight() const { return mfHeight; }
    const Color& GetColor() const { return mColor; }
    const SpriteDefinition* GetDefinition() const { return mpDefinition; }
    // The top-left corner the alignment gives.
    void GetTopLeft(float& x, float& y) const;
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
    Color mColor = Color(255, 255, 255, 255);
    const SpriteDefinition* mpDefinition = nullptr;
};

} // namespace Qorv
