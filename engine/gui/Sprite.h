#pragma once
// A 2D sprite: a positioned, sized and coloured rectangle drawn by a
// SpriteRenderer. (The drawing side arrives with the 2D layer.)
namespace Qorv {

struct Color;

class Sprite {
public:
    enum SpriteXAlignment { kAlignLeft, kAlignCentreX, kAlignRight };
    enum SpriteYAlignment { kAlignTop, kAlignCentreY, kAlignBottom };

    void SetAlignment(SpriteXAlignment x, SpriteYAlignment y);
    void SetPosition(float x, float y);
    void SetWidth(float width);
    void SetHeight(float height);
    void SetColor(const Color& color);

    float GetX() const { return mfX; }
    float GetY() const { return mfY; }
    float GetWidth() const { return mfWidth; }
    float GetHeight() const { return mfHeight; }

private:
    SpriteXAlignment meXAlignment = kAlignLeft;
    SpriteYAlignment meYAlignment = kAlignTop;
    float mfX = 0.0f;
    float mfY = 0.0f;
    float mfWidth = 0.0f;
    float mfHeight = 0.0f;
};

} // namespace Qorv
