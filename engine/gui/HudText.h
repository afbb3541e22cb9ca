#pragma once
// A text of a HUD element: a UCS-2 string with its font bank, line height,
// colour, position in the element, alignment, sort layer and visibility.
// This build keeps the values for the HUD layers; nothing draws them yet.
#include "engine/core/Memory.h"
#include "engine/gfx/Color.h"
#include "engine/gui/Sprite.h"

namespace Qorv {

class HudElement;
class SpriteBank;

class HudText {
public:
    QORV_TOKEN_NEW(&Memory::DefaultToken)

    static constexpr unsigned kMaxLength = 127;

    HudText() = default;
    ~HudText(); // leaves its element
    HudText(const HudText&) = delete;
    HudText& operator=(const HudText&) = delete;

    void SetString(const unsigned short* text); // copies at most 127 characters; null: empty
    void SetHeight(float height) { mfHeight = height; }
    void SetSpriteBank(const SpriteBank* bank) { mpBank = bank; }
    void SetColor(const Color& color) { mColor = color; }
    void SetPosition(float x, float y)
    {
        mfX = x;
        mfY = y;
    }
    void SetXAlignment(Sprite::SpriteXAlignment alignment) { meXAlignment = alignment; }
    void SetYAlignment(Sprite::SpriteYAlignment alignment) { meYAlignment = alignment; }
    void SetVisible(bool visible) { mbVisible = visible; }
    void SetLayer(unsigned short layer) { muLayer = layer; }

    const unsigned short* GetString() const { return maString; }
    float GetHeight() const { return mfHeight; }
    const SpriteBank* GetSpriteBank() const { return mpBank; }
    const Color& GetColor() const { return mColor; }
    float GetX() const { return mfX; }
    float GetY() const { return mfY; }
    Sprite::SpriteXAlignment GetXAlignment() const { return meXAlignment; }
    Sprite::SpriteYAlignment GetYAlignment() const { return meYAlignment; }
    bool IsVisible() const { return mbVisible; }
    unsigned short GetLayer() const { return muLayer; }
    HudElement* GetElement() const { return mpElement; }

private:
    friend class HudElement;

    unsigned short maString[kMaxLength + 1] = {};
    const SpriteBank* mpBank = nullptr;
    Color mColor = Color(255, 255, 255, 255);
    float mfHeight = 0.0f;
    float mfX = 0.0f;
    float mfY = 0.0f;
    Sprite::SpriteXAlignment meXAlignment = Sprite::kAlignLeft;
    Sprite::SpriteYAlignment meYAlignment = Sprite::kAlignTop;
    bool mbVisible = true;
    unsigned short muLayer = 0;
    HudElement* mpElement = nullptr;
};

} // namespace Qorv
