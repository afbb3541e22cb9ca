/*
 * Draws a caption, a track with two end pieces and a thumb inside a frame, and lets left and right
 * step the value. Input changes only the value and runs the callback; the thumb moves at the next
 * PositionResources. Each state has its own caption and sprites, and ShowResources swaps the
 * visible set. Measuring and placing both use GetBodySize and _captionWidth, so the space asked
 * for and the layout agree.
 */
#include "engine/gui/SliderWidget.h"

#include "engine/gui/LayoutSupport.h"

namespace Qorv {

SliderWidget::SliderWidget(const char* name) : Widget(kTypeSlider, name)
{
    mLook.mfGap = 15.0f;
}

Widget* SliderWidget::Create(const char* name)
{
    return new SliderWidget(name);
}

void SliderWidget::_limitValue()
{
    // The maximum is tested last, so it wins if the minimum lies above it.
    if (mfValue < mfMinimum)
        mfValue = mfMinimum;
    if (mfValue > mfMaximum)
        mfValue = mfMaximum;
}

Widget* SliderWidget::HandleDPadInput(UserInput input)
{
    if (input == kUserInputLeft || input == kUserInputRight)
    {
        // The value is limited before the callback, so a handler finds it in range: with maximum
        // 10 and step 3, a value of 9 becomes 12 and then 10. The callback also runs when the
        // value was already at its limit and did not move.
        mfValue += input == kUserInputLeft ? -mfStep : mfStep;
        _limitValue();
        ExecCallback(kEventValueChanged);
        return this;
    }
    // Up and down go to the base class; any other input stays with the slider.
    if (input == kUserInputUp || input == kUserInputDown)
        return Widget::HandleDPadInput(input);
    return this;
}

void SliderWidget::GetBodySize(float& width, float& height) const
{
    // At either end of the range half the thumb hangs over the track, so each side needs room for
    // that half or the end piece, whichever is wider. A track of 100 with ends of 8 and a thumb of
    // 20 gives 100 + 2 * 10 = 120.
    const float halfThumb = mfThumbWidth * 0.5f;
    width = mfTrackLength + 2.0f * (halfThumb > mfEndWidth ? halfThumb : mfEndWidth);
    height = mfTrackHeight > mfThumbHeight ? mfTrackHeight : mfThumbHeight;
}

void SliderWidget::UpdateTransition(float fade)
{
    const uint8_t alpha = FadeOf(fade);
    maCaptions[GetState()].SetFadeAlpha(alpha);
    for (SpriteResource& sprite : maSprites[GetState()])
        sprite.SetFadeAlpha(alpha);
}

float SliderWidget::_captionWidth()
{
    GuiTextResource& caption = maCaptions[GetState()];
    if (!caption.IsValid())
        return 0.0f;
    // Measuring also changes the caption: the height set here is the one it is drawn with, as the
    // foreground pass sets only its position and layer.
    caption.SetWidth(0.0f);
    caption.SetHeight(mLook.mfLineHeight);
    return caption.GetWidth();
}

void SliderWidget::GetRequiredSpace(float& width, float& height)
{
    float bodyWidth, bodyHeight;
    GetBodySize(bodyWidth, bodyHeight);
    mLook.Measure(_captionWidth(), bodyWidth, bodyHeight, GetXPad(), GetYPad(), width, height);
}

void SliderWidget::UpdatePlacement(float x, float y, float width, float height, uint16_t layer)
{
    // The frame is on the widget's own layer, the caption and track one above it and the thumb two
    // above, hence layer + 2 as the top.
    _placeAndGrow(x, y, width, height, layer, static_cast<uint16_t>(layer + 2));
}

void SliderWidget::UpdateResources()
{
    ShowResources();
    PositionResources();
}

void SliderWidget::ShowResources()
{
    // The previous state's set is hidden first. When both states are the same, the code below
    // shows that set again; in the reverse order it would stay hidden.
    maCaptions[GetPreviousState()].Hide();
    for (SpriteResource& sprite : maSprites[GetPreviousState()])
        sprite.Hide();
    for (SpriteResource& sprite : maSprites[GetState()])
    {
        if (IsMapped())
            sprite.Show();
        else
            sprite.Hide();
    }
    if (IsMapped())
        maCaptions[GetState()].Show();
    else
        maCaptions[GetState()].Hide();
}

void SliderWidget::PositionResources()
{
    if (!IsMapped())
        return;
    PositionBackgroundResources();
    PositionForegroundResources();
    // Cleared only after both passes, because each of them tests kChangeLayer.
    _clearChangeMask();
}

void SliderWidget::PositionBackgroundResources()
{
    float px, py, pw, ph;
    GetPlacement(px, py, pw, ph);
    SpriteResource* pieces[ControlLayout::kPieceCount];
    // The frame's pieces are consecutive entries of the state's sprite array, starting at
    // kSpriteFrame.
    for (unsigned i = 0; i < ControlLayout::kPieceCount; ++i)
        pieces[i] = &maSprites[GetState()][kSpriteFrame + i];
    mLook.PlaceFrame(pieces, px + GetXPad(), py + GetYPad(), pw - 2.0f * GetXPad(), ph - 2.0f * GetYPad());
    if (_hasChanged(kChangeLayer))
        for (SpriteResource* piece : pieces)
            piece->SetLayer(GetLayer());
}

void SliderWidget::PositionForegroundResources()
{
    float px, py, pw, ph;
    GetPlacement(px, py, pw, ph);
    float bodyWidth, bodyHeight;
    GetBodySize(bodyWidth, bodyHeight);
    ControlLayout::SPoint caption, body;
    mLook.PlaceForeground(px + GetXPad(), py + GetYPad(), pw - 2.0f * GetXPad(), ph - 2.0f * GetYPad(), _captionWidth(),
                          bodyWidth, bodyHeight, caption, body);
    PositionForegroundSprites(caption.mfX, caption.mfY, body.mfX, body.mfY, bodyWidth, bodyHeight);
}

void SliderWidget::PositionForegroundSprites(float captionX, float captionY, float sliderX, float sliderY,
                                             float sliderWidth, float sliderHeight)
{
    SpriteResource* sprites = maSprites[GetState()];
    const bool relayer = _hasChanged(kChangeLayer);
    const uint16_t above = static_cast<uint16_t>(GetLayer() + 1);
    maCaptions[GetState()].SetPosition(captionX, captionY);
    if (relayer)
        maCaptions[GetState()].SetLayer(above);

    // Everything is laid out from the centre of the body. With sliderX 50 and a width of 120 the
    // centre is 110, so a track of 100 starts at 60 and a left end of 8 at 52.
    const float mx = sliderX + sliderWidth * 0.5f, my = sliderY + sliderHeight * 0.5f;
    const float t = mfTrackLength, th = mfTrackHeight, e = mfEndWidth;
    const float rects[3][4] = {
        {mx - t * 0.5f - e, my - th * 0.5f, e, th}, // left end
        {mx - t * 0.5f, my - th * 0.5f, t, th},     // track
        {mx + t * 0.5f, my - th * 0.5f, e, th},     // right end
    };
    // The rows match the first three sprites of the state: left end, track, right end.
    for (unsigned i = 0; i < 3; ++i)
    {
        sprites[i].SetPosition(rects[i][0], rects[i][1]);
        sprites[i].SetWidth(rects[i][2]);
        sprites[i].SetHeight(rects[i][3]);
        if (relayer)
            sprites[i].SetLayer(above);
    }

    // Limited again here, so the thumb stays on the track even if the value or the range changed
    // without a step.
    _limitValue();
    // An empty range has no position along the track: the thumb rests at its start.
    const float range = mfMaximum - mfMinimum;
    const float along = range != 0.0f ? (mfValue - mfMinimum) / range : 0.0f;
    SpriteResource& thumb = sprites[kSpriteThumb];
    // The thumb's centre follows the value. For value 5 in 0 to 10, along is 0.5; on a track from
    // 60 to 160 the centre is 110, and a thumb of 20 starts at 100.
    thumb.SetPosition(mx - t * 0.5f + t * along - mfThumbWidth * 0.5f, my - mfThumbHeight * 0.5f);
    thumb.SetWidth(mfThumbWidth);
    thumb.SetHeight(mfThumbHeight);
    if (relayer)
        thumb.SetLayer(static_cast<uint16_t>(GetLayer() + 2));
}

void SliderWidget::AddResourcesToRenderer(ResourceRenderer* renderer)
{
    // The sets of all states are added, not just the current one, so a change of state only has to
    // show and hide.
    for (unsigned s = 0; s < kStateCount; ++s)
    {
        for (SpriteResource& sprite : maSprites[s])
            if (sprite.IsValid())
                sprite.AddToRenderer(renderer);
        if (maCaptions[s].IsValid())
            maCaptions[s].AddToRenderer(renderer);
    }
}

void SliderWidget::RemoveResourcesFromRenderer(ResourceRenderer* renderer)
{
    for (unsigned s = 0; s < kStateCount; ++s)
    {
        // Validity is not tested here, so a resource that became invalid after it was added is
        // still taken out.
        maCaptions[s].RemoveFromRenderer(renderer);
        for (SpriteResource& sprite : maSprites[s])
            sprite.RemoveFromRenderer(renderer);
    }
}

} // namespace Qorv
