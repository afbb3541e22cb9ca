#pragma once
// A leaf that shows one text in a named font. Its requested width is the
// wrap width (0: no wrapping, as wide as its longest line) and its requested
// height the line height; it needs the text's whole height. The text is
// repositioned only when something changed since it was last placed.
#include "engine/gfx/device/Color.h"
#include "engine/gui/GuiTextResource.h"
#include "engine/gui/Widget.h"

namespace Qorv {

class TextLabelWidget : public Widget
{
public:
    explicit TextLabelWidget(const char* name) : Widget(kTypeTextLabel, name) {}
    static Widget* Create(const char* name);

    bool IsOfType(WidgetTypeId type) const override { return type == kTypeAny || type == kTypeTextLabel; }
    void UpdateTransition(float fade) override;
    void GetRequiredSpace(float& width, float& height) override;
    void UpdatePlacement(float x, float y, float width, float height, uint16_t layer) override;
    void UpdateResources() override;
    void AddResourcesToRenderer(ResourceRenderer* renderer) override;
    void RemoveResourcesFromRenderer(ResourceRenderer* renderer) override;

    void ShowResources();
    void PositionResources();

    // Without a bank of that name the text is invalid: it measures and draws nothing.
    void SetSpriteBank(const char* font) { mText.SetSpriteBank(font); }
    void SetString(const unsigned short* text) { mText.SetString(text); }
    void SetColor(const Color& color) { mText.SetColor(color); }
    GuiTextResource& GetTextResource() { return mText; }
    const GuiTextResource& GetTextResource() const { return mText; }

private:
    GuiTextResource mText;
};

} // namespace Qorv
