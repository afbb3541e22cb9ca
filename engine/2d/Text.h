#pragma once
// A line of UCS-2 text drawn with a sprite bank: one sprite per character of
// its reserved buffer. A character's sprite shows the bank's definition of
// index (code - 32) when the bank has one, else a flat cell; cells are half
// the line height wide. Characters beyond the string, and every character
// while flag 1 (hidden) is set, are empty cells.
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/Color.h"

namespace Qorv {

class Sprite;
class SpriteBank;
class SpriteRenderer;

class Text
{
public:
    QORV_TOKEN_NEW(&Memory::DefaultToken)

    enum : unsigned
    {
        kFlagHidden = 0x1
    };

    Text() = default;
    ~Text(); // removes it from its renderer
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

    void SetSpriteBank(const SpriteBank* bank);
    // Room for length characters; false when out of memory. Only before AddToRenderer.
    bool ReserveBufferLength(unsigned length);
    void SetPosition(float x, float y);
    void SetLineHeight(float height);
    void SetColor(const Color& color);
    // The draw layer of every character cell; read by a renderer when the text is added.
    void SetLayer(unsigned short layer);
    void SetFlags(unsigned flags);
    void ClearFlags(unsigned flags);
    // Copies up to the reserved length; null gives the empty text.
    void SetString(const unsigned short* text);
    // False when the renderer has no room for every character.
    bool AddToRenderer(SpriteRenderer* renderer);
    void RemoveFromRenderer();

    const unsigned short* GetString() const { return mpString ? mpString : &skEmpty; }
    unsigned GetLength() const { return muLength; }
    unsigned GetFlags() const { return muFlags; }
    bool IsHidden() const { return (muFlags & kFlagHidden) != 0; }
    float GetX() const { return mfX; }
    float GetY() const { return mfY; }
    float GetLineHeight() const { return mfLineHeight; }
    const Color& GetColor() const { return mColor; }
    const SpriteBank* GetSpriteBank() const { return mpBank; }
    unsigned short GetLayer() const { return muLayer; }
    const Sprite* GetCharacterSprite(unsigned index) const;

private:
    void _layout();

    static const unsigned short skEmpty;
    const SpriteBank* mpBank = nullptr;
    Sprite* mpSprites = nullptr;
    unsigned short* mpString = nullptr;
    unsigned muCapacity = 0;
    unsigned muLength = 0;
    unsigned muFlags = 0;
    unsigned short muLayer = 0;
    float mfX = 0.0f;
    float mfY = 0.0f;
    float mfLineHeight = 0.0f;
    Color mColor = Color(255, 255, 255, 255);
    SpriteRenderer* mpRenderer = nullptr;
};

} // namespace Qorv
