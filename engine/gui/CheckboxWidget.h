#pragma once
// A caption beside or above a box that Left and Right toggle, in a nine-piece
// frame. Each visual state has two sets (unchecked, checked) of a caption and
// ten sprites: the box, then the frame pieces. The frame draws at the
// widget's layer, caption and box one above.
#include "engine/gui/ControlLayout.h"
#include "engine/gui/GuiTextResource.h"
#include "engine/gui/SpriteResource.h"
#include "engine/gui/Widget.h"

namespace Qorv {

class CheckboxWidget : public Widget
{
public:
    enum : unsigned
    {
        kSpriteBox = 0,
        kSpriteFrame = 1, // the nine frame pieces follow
        kSpriteCount = 10,
    };

    explicit CheckboxWidget(const char* name);
    static Widget* Create(const char* name);

    bool IsOfType(WidgetTypeId type) const override { return type == kTypeAny || type == kTypeCheckbox; }
    // Left and Right toggle (ValueChanged); Up and Down follow the links.
    Widget* HandleDPadInput(UserInput input) override;
    void UpdateTransition(float fade) override;
    void GetRequiredSpace(float& width, float& height) override;
    void UpdatePlacement(float x, float y, float width, float height, uint16_t layer) override;
    void UpdateResources() override;
    void AddResourcesToRenderer(ResourceRenderer* renderer) override;
    void RemoveResourcesFromRenderer(ResourceRenderer* renderer) override;

    void ShowResources();
    void PositionResources();
    void PositionBackgroundResources();
    void PositionForegroundResources();
    void PositionForegroundSprites(float captionX, float captionY, float boxX, float boxY);

    // value and look
    void SetChecked(bool checked) { mbChecked = checked; }
    bool IsChecked() const { return mbChecked; }
    ControlLayout::SCaptionedLook& GetLook() { return mLook; }
    void SetBoxSize(float width, float height)
    {
        mfBoxWidth = width;
        mfBoxHeight = height;
    }
    GuiTextResource& GetCaption(WidgetState state, bool checked) { return maCaptions[_index(state)][checked]; }
    SpriteResource& GetSprite(WidgetState state, bool checked, unsigned slot)
    {
        return maSprites[_index(state)][checked][slot < kSpriteCount ? slot : 0];
    }

private:
    static unsigned _index(WidgetState state) { return state < kStateCount ? state : kStateNormal; }
    // The current caption's width at the caption line height (0 when invalid).
    float _captionWidth();

    ControlLayout::SCaptionedLook mLook;
    float mfBoxWidth = 10.0f;
    float mfBoxHeight = 10.0f;
    bool mbChecked = false;
    GuiTextResource maCaptions[kStateCount][2];
    SpriteResource maSprites[kStateCount][2][kSpriteCount];
};

} // namespace Qorv
