#pragma once
// An image atom of a HUD element: one definition of a sprite bank shown by
// an embedded Sprite at an offset from the element's anchor. The atom is in
// its element's renderer only while set up (renderer lent) and visible; a new
// atom is hidden.
#include "engine/2d/Sprite.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/Color.h"

namespace Qorv {

class HudElement;
class SpriteBank;
class SpriteRenderer;

class HudSprite
{
public:
    QORV_TOKEN_NEW(&Memory::DefaultToken)

    HudSprite();
    virtual ~HudSprite(); // leaves its element
    HudSprite(const HudSprite&) = delete;
    HudSprite& operator=(const HudSprite&) = delete;

    virtual void SetIndex(unsigned index);
    virtual void SetVisible(bool visible);

    // The offset from the anchor; it takes effect at the element's next update.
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
    void SetWidth(float width) { mSprite.SetWidth(width); }
    void SetHeight(float height) { mSprite.SetHeight(height); }
    void SetRotation(float radians) { mSprite.SetRotation(radians); }
    void SetRotationOrigin(float x, float y) { mSprite.SetRotationOrigin(x, y); }
    void SetColor(const Color& color) { mSprite.SetColor(color); }
    void SetXAlignment(Sprite::SpriteXAlignment alignment);
    void SetYAlignment(Sprite::SpriteYAlignment alignment);
    void SetHFlip(bool flip) { _setFlag(Sprite::kFlagHFlip, flip); }
    void SetVFlip(bool flip) { _setFlag(Sprite::kFlagVFlip, flip); }
    void SetSpriteBank(const SpriteBank* bank) { mpBank = bank; }
    void SetLayer(unsigned short layer) { mSprite.SetLayer(layer); }

    // Called by the element: lend or take back the renderer.
    void SetupResources(SpriteRenderer* renderer);
    void ReleaseResources();
    // Places the sprite at the anchor plus the offset; hidden follows the element.
    void Place(float anchorX, float anchorY, bool elementHidden);

    bool IsVisible() const { return (muFlags & Sprite::kFlagHidden) == 0; }
    bool IsSetUp() const { return mbSetUp; }
    unsigned GetIndex() const { return muIndex; }
    unsigned GetFlags() const { return muFlags; }
    const Color& GetColor() const { return mSprite.GetColor(); }
    float GetWidth() const { return mSprite.GetWidth(); }
    float GetHeight() const { return mSprite.GetHeight(); }
    float GetRotation() const { return mSprite.GetRotation(); }
    unsigned short GetLayer() const { return mSprite.GetLayer(); }
    const SpriteBank* GetSpriteBank() const { return mpBank; }
    Sprite* GetSprite() { return &mSprite; }
    const Sprite* GetSprite() const { return &mSprite; }
    HudElement* GetElement() const { return mpElement; }

protected:
    void _setFlag(unsigned flag, bool on);
    SpriteRenderer* _getRenderer() const { return mpRenderer; }

private:
    friend class HudElement;

    void _show();

    unsigned muIndex = 0;
    unsigned muFlags = Sprite::kFlagHidden;
    float mfX = 0.0f; // offset from the anchor
    float mfY = 0.0f;
    SpriteRenderer* mpRenderer = nullptr;
    const SpriteBank* mpBank = nullptr;
    bool mbSetUp = false;
    Sprite mSprite; // keeps the size, colour, rotation and layer
    HudElement* mpElement = nullptr;
};

} // namespace Qorv
