/*
 * Declares a widget that owns its sprite by value, so the two live and die together. Sprite and
 * colour setters act on the sprite at once, while a new placement reaches it through
 * PositionResources.
 */
#pragma once
// A leaf that shows one sprite filling its placement less the pads, at its layer.
#include "engine/gfx/device/Color.h"
#include "engine/gui/SpriteResource.h"
#include "engine/gui/Widget.h"

namespace Qorv {

class SpriteBank;

class LabelWidget : public Widget
{
public:
    explicit LabelWidget(const char* name) : Widget(kTypeLabel, name) {}
    static Widget* Create(const char* name);

    // Besides its own kind it answers only to kTypeAny, so a query for containers passes it by.
    bool IsOfType(WidgetTypeId type) const override { return type == kTypeAny || type == kTypeLabel; }
    void UpdateTransition(float fade) override;
    void GetRequiredSpace(float& width, float& height) override;
    void UpdatePlacement(float x, float y, float width, float height, uint16_t layer) override;
    void UpdateResources() override;
    void AddResourcesToRenderer(ResourceRenderer* renderer) override;
    void RemoveResourcesFromRenderer(ResourceRenderer* renderer) override;

    // UpdateResources runs this and then PositionResources, which does nothing while the label is
    // unmapped.
    void ShowResources();
    void PositionResources();

    void SetSprite(const SpriteBank* bank, unsigned index) { mSprite.SetSprite(bank, index); }
    void SetColor(const Color& color) { mSprite.SetColor(color); }
    const SpriteResource& GetSprite() const { return mSprite; }

private:
    SpriteResource mSprite;
};

} // namespace Qorv
