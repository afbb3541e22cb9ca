#pragma once
// A widget's sprite: one Sprite from a sprite bank, hidden until shown, and
// a colour that a fade scales without changing it.
#include "engine/2d/Sprite.h"
#include "engine/gfx/device/Color.h"
#include "engine/gui/DrawableResource.h"

namespace Qorv {

class SpriteBank;
class Texture;

class SpriteResource : public DrawableResource
{
public:
    SpriteResource();
    static DrawableResource* Create();

    bool IsValid() const override { return mbValid; }
    void SetPosition(float x, float y) override { mSprite.SetPosition(x, y); }
    void GetPosition(float& x, float& y) const override { mSprite.GetPosition(x, y); }
    void SetWidth(float width) override { mSprite.SetWidth(width); }
    float GetWidth() const override { return mSprite.GetWidth(); }
    void SetHeight(float height) override { mSprite.SetHeight(height); }
    float GetHeight() const override { return mSprite.GetHeight(); }
    void SetLayer(uint16_t layer) override { mSprite.SetLayer(layer); }
    uint16_t GetLayer() const override { return mSprite.GetLayer(); }
    void Show() override { mSprite.ClearFlags(Sprite::kFlagHidden); }
    void Hide() override { mSprite.SetFlags(Sprite::kFlagHidden); }
    // Only a valid sprite goes in.
    void AddToRenderer(ResourceRenderer* renderer) override;
    void RemoveFromRenderer(ResourceRenderer* renderer) override;

    // Valid only when the bank fills the sprite from the definition `index`.
    void SetSprite(const SpriteBank* bank, unsigned index);
    // A whole texture in place of a bank's definition; valid when non-null.
    void SetTexture(Texture* texture);
    void SetSpriteSourceRect(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom);
    // Stored and drawn at once.
    void SetColor(const Color& color);
    const Color& GetColor() const { return mColor; }
    // Draws the stored colour with its alpha scaled by fade / 255.
    void SetFadeAlpha(uint8_t fade);

    const Sprite& GetSprite() const { return mSprite; }

private:
    bool mbValid = false;
    Color mColor = Color(255, 255, 255, 255);
    Sprite mSprite;
};

} // namespace Qorv
