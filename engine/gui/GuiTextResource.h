#pragma once
// A widget's text: one Text in a named font, hidden until shown and centre
// justified, with a colour that a fade scales without changing it. Named
// apart from the "TEXT" asset handler, Qorv::TextResource: both are linked
// into every program.
#include "engine/2d/Text.h"
#include "engine/gfx/device/Color.h"
#include "engine/gui/DrawableResource.h"

namespace Qorv {

class GuiTextResource : public DrawableResource
{
public:
    GuiTextResource();
    static DrawableResource* Create();

    bool IsValid() const override { return mbValid; }
    void SetPosition(float x, float y) override { mText.SetPosition(x, y); }
    void GetPosition(float& x, float& y) const override { mText.GetPosition(x, y); }
    // The display-bound width.
    void SetWidth(float width) override { mText.SetDisplayBoundWidth(width); }
    // The laid-out block's width (the layout runs first when something changed).
    float GetWidth() const override;
    // The line height.
    void SetHeight(float height) override { mText.SetLineHeight(height); }
    // 0 without lines, else the first line plus the spaced rest.
    float GetHeight() const override;
    void SetLayer(uint16_t layer) override { mText.SetLayer(layer); }
    uint16_t GetLayer() const override { return mText.GetLayer(); }
    void Show() override { mText.ClearFlags(Text::kFlagHidden); }
    void Hide() override { mText.SetFlags(Text::kFlagHidden); }
    void AddToRenderer(ResourceRenderer* renderer) override;
    void RemoveFromRenderer(ResourceRenderer* renderer) override;

    // The bank of that name in the sprite-bank manager; without one the
    // resource becomes invalid and the text keeps its font.
    void SetSpriteBank(const char* name);
    // UTF-16, terminated; the buffer is re-reserved when the string needs more room.
    void SetString(const unsigned short* text);
    void SetColor(const Color& color);
    const Color& GetColor() const { return mColor; }
    void SetFadeAlpha(uint8_t fade);

    Text& GetText() { return mText; }
    const Text& GetText() const { return mText; }

private:
    bool mbValid = false;
    Color mColor = Color(255, 255, 255, 255);
    // Measuring lays the text out, which a const getter may do.
    mutable Text mText;
};

} // namespace Qorv
