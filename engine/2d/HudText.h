#pragma once
// A text atom of a HUD element: a UCS-2 string with its font bank, line
// height, colour, offset from the element's anchor, alignment, sort layer and
// visibility. The atom draws through its embedded Text only while its element
// has lent it a renderer (set up) and it is visible; a new atom is hidden.
#include "engine/2d/Sprite.h"
#include "engine/2d/Text.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/Color.h"

namespace Qorv {

class HudElement;
class SpriteBank;
class SpriteRenderer;

class HudText
{
public:
    QORV_TOKEN_NEW(&Memory::DefaultToken)

    static constexpr unsigned kMaxLength = 287; // characters; the terminator makes 288
    enum : unsigned
    {
        kFlagHidden = 0x1
    };

    HudText();
    ~HudText(); // leaves its element
    HudText(const HudText&) = delete;
    HudText& operator=(const HudText&) = delete;

    // Copies at most 287 characters (a longer string is cut); null: empty. A
    // shown atom whose text is reserved for another length leaves the
    // renderer and comes back reserved anew; an empty string frees the
    // text's storage.
    void SetString(const unsigned short* text);
    void SetHeight(float height) { mText.SetLineHeight(height); }
    void SetSpriteBank(const SpriteBank* bank) { mText.SetSpriteBank(bank); }
    void SetColor(const Color& color) { mText.SetColor(color); }
    void SetPosition(float x, float y)
    {
        mfX = x;
        mfY = y;
    }
    void SetXAlignment(Sprite::SpriteXAlignment alignment);
    void SetYAlignment(Sprite::SpriteYAlignment alignment);
    // 0 left, 1 centre, 2 right; other values are taken as left.
    void SetJustification(int justification);
    void SetMaxLineWidth(float width); // the text's wrap width; 0 never wraps
    void SetDropShadowParams(bool on, const Color& color, float x, float y);
    void SetVisible(bool visible);
    void SetLayer(unsigned short layer) { mText.SetLayer(layer); }

    // Called by the element: lend or take back the renderer.
    void SetupResources(SpriteRenderer* renderer);
    void ReleaseResources();
    // Places the text at the anchor plus the offset; hidden follows the element.
    void Place(float anchorX, float anchorY, bool elementHidden);

    const unsigned short* GetString() const { return maString; }
    unsigned GetLength() const { return muLength; }
    float GetHeight() const { return mText.GetLineHeight(); }
    const SpriteBank* GetSpriteBank() const { return mText.GetSpriteBank(); }
    const Color& GetColor() const { return mText.GetColor(); }
    float GetX() const { return mfX; }
    float GetY() const { return mfY; }
    Sprite::SpriteXAlignment GetXAlignment() const { return meXAlignment; }
    Sprite::SpriteYAlignment GetYAlignment() const { return meYAlignment; }
    int GetJustification() const { return miJustification; }
    float GetMaxLineWidth() const { return mfMaxLineWidth; }
    bool HasDropShadow() const { return mbDropShadow; }
    bool IsVisible() const { return (muFlags & kFlagHidden) == 0; }
    bool IsSetUp() const { return mpRenderer != nullptr; }
    unsigned short GetLayer() const { return mText.GetLayer(); }
    HudElement* GetElement() const { return mpElement; }
    const Text& GetText() const { return mText; }

private:
    friend class HudElement;

    void _show();
    void _hide();

    unsigned short maString[kMaxLength + 1] = {};
    unsigned muLength = 0;
    unsigned muFlags = kFlagHidden;
    float mfX = 0.0f; // offset from the anchor
    float mfY = 0.0f;
    Text mText; // keeps the font bank, line height, colour and layer
    SpriteRenderer* mpRenderer = nullptr;
    Sprite::SpriteXAlignment meXAlignment = Sprite::kAlignLeft;
    Sprite::SpriteYAlignment meYAlignment = Sprite::kAlignTop;
    int miJustification = 0;
    float mfMaxLineWidth = 0.0f;
    bool mbDropShadow = false;
    Color mShadowColor = Color(255, 255, 255, 255);
    float mfShadowX = 0.0f;
    float mfShadowY = 0.0f;
    HudElement* mpElement = nullptr;
};

} // namespace Qorv
