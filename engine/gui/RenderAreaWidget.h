#pragma once
// A leaf that shows the top-left part of a texture at the area's aspect
// ratio, pixel for pixel when the area fits inside the texture.
#include "engine/gui/SpriteResource.h"
#include "engine/gui/Widget.h"

namespace Qorv {

class Texture;

class RenderAreaWidget : public Widget
{
public:
    explicit RenderAreaWidget(const char* name);
    ~RenderAreaWidget() override; // drops its texture reference
    static Widget* Create(const char* name);

    bool IsOfType(WidgetTypeId type) const override { return type == kTypeAny || type == kTypeRenderArea; }
    void UpdateTransition(float fade) override;
    void GetRequiredSpace(float& width, float& height) override;
    void UpdatePlacement(float x, float y, float width, float height, uint16_t layer) override;
    void UpdateResources() override;
    void AddResourcesToRenderer(ResourceRenderer* renderer) override;
    void RemoveResourcesFromRenderer(ResourceRenderer* renderer) override;

    void ShowResources();
    void PositionResources();

    // Holds one reference; null lets the texture go (the sprite becomes invalid).
    void SetTexture(Texture* texture);
    Texture* GetTexture() const { return mpTexture; }
    // The source rectangle for an area of width x height; nothing without a texture.
    void SetRenderTargetSubRect(float width, float height);
    const SpriteResource& GetSprite() const { return mSprite; }

private:
    SpriteResource mSprite;
    Texture* mpTexture = nullptr;
};

} // namespace Qorv
