#pragma once
// A caption beside or above a track with a thumb that Left and Right step
// through [minimum, maximum], in a nine-piece frame. Each visual state has a
// caption and thirteen sprites: left end, track, right end, thumb, then the
// frame pieces. The frame draws at the widget's layer, caption, ends and
// track one above, the thumb two above. A slider whose minimum equals its
// maximum keeps the thumb at the track's start.
#include "engine/gui/ControlLayout.h"
#include "engine/gui/GuiTextResource.h"
#include "engine/gui/SpriteResource.h"
#include "engine/gui/Widget.h"

namespace Qorv {

class SliderWidget : public Widget
{
public:
    enum : unsigned
    {
        kSpriteLeftEnd = 0,
        kSpriteTrack = 1,
        kSpriteRightEnd = 2,
        kSpriteThumb = 3,
        kSpriteFrame = 4, // the nine frame pieces follow
        kSpriteCount = 13,
    };

    explicit SliderWidget(const char* name);
    static Widget* Create(const char* name);

    bool IsOfType(WidgetTypeId type) const override { return type == kTypeAny || type == kTypeSlider; }
    // Left and Right step the value (ValueChanged, also at a limit); Up and Down follow the links.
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
    void PositionForegroundSprites(float captionX, float captionY, float sliderX, float sliderY, float sliderWidth,
                                   float sliderHeight);

    // value
    void SetRange(float minimum, float maximum)
    {
        mfMinimum = minimum;
        mfMaximum = maximum;
    }
    void SetStep(float step) { mfStep = step; }
    void SetValue(float value) { mfValue = value; }
    float GetValue() const { return mfValue; }
    float GetMinimum() const { return mfMinimum; }
    float GetMaximum() const { return mfMaximum; }

    // look
    ControlLayout::SCaptionedLook& GetLook() { return mLook; }
    void SetThumbSize(float width, float height)
    {
        mfThumbWidth = width;
        mfThumbHeight = height;
    }
    void SetTrack(float length, float height, float endWidth)
    {
        mfTrackLength = length;
        mfTrackHeight = height;
        mfEndWidth = endWidth;
    }
    // The track with its ends or the thumb's overhang, whichever is wider, by the taller of track and thumb.
    void GetBodySize(float& width, float& height) const;
    GuiTextResource& GetCaption(WidgetState state) { return maCaptions[_index(state)]; }
    SpriteResource& GetSprite(WidgetState state, unsigned slot)
    {
        return maSprites[_index(state)][slot < kSpriteCount ? slot : 0];
    }

private:
    static unsigned _index(WidgetState state) { return state < kStateCount ? state : kStateNormal; }
    float _captionWidth();
    void _limitValue();

    ControlLayout::SCaptionedLook mLook;
    float mfThumbWidth = 10.0f;
    float mfThumbHeight = 10.0f;
    float mfTrackLength = 100.0f;
    float mfTrackHeight = 5.0f;
    float mfEndWidth = 5.0f;
    float mfMinimum = 0.0f;
    float mfMaximum = 1.0f;
    float mfValue = 0.5f;
    float mfStep = 0.1f;
    GuiTextResource maCaptions[kStateCount];
    SpriteResource maSprites[kStateCount][kSpriteCount];
};

} // namespace Qorv
