/*
 * Keeps one flag, mbChecked, and uses it with the widget state to pick the one caption and sprite
 * set that is drawn. A toggle changes only the flag and runs the callback; the swapped set appears
 * when UpdateResources next runs, which first shows the right set and then positions it. Measuring
 * and positioning both go through _captionWidth and the shared look, so the required size and the
 * final placement rest on the same caption width. The change mask is read by both positioning
 * steps and cleared after them.
 */
#include "engine/gui/CheckboxWidget.h"

#include "engine/gui/LayoutSupport.h"

namespace Qorv {

CheckboxWidget::CheckboxWidget(const char* name) : Widget(kTypeCheckbox, name)
{
    mLook.mfGap = 10.0f;
}

Widget* CheckboxWidget::Create(const char* name)
{
    return new CheckboxWidget(name);
}

// Returning this means the checkbox itself answers the input; only Up and Down go on to the base
// class, which may name another widget.
Widget* CheckboxWidget::HandleDPadInput(UserInput input)
{
    if (input == kUserInputLeft || input == kUserInputRight)
    {
        // The flag flips before the callback runs, so a listener that calls IsChecked reads the
        // new value.
        mbChecked = !mbChecked;
        ExecCallback(kEventValueChanged);
        return this;
    }
    if (input == kUserInputUp || input == kUserInputDown)
        return Widget::HandleDPadInput(input);
    return this;
}

void CheckboxWidget::UpdateTransition(float fade)
{
    const uint8_t alpha = FadeOf(fade);
    maCaptions[GetState()][mbChecked].SetFadeAlpha(alpha);
    for (SpriteResource& sprite : maSprites[GetState()][mbChecked])
        sprite.SetFadeAlpha(alpha);
}

// Measuring writes to the live caption: its width is reset to 0 and its height set to the line
// height before the width is read back. The invalid case returns first, leaving an unassigned
// caption untouched.
float CheckboxWidget::_captionWidth()
{
    GuiTextResource& caption = maCaptions[GetState()][mbChecked];
    if (!caption.IsValid())
        return 0.0f;
    caption.SetWidth(0.0f);
    caption.SetHeight(mLook.mfLineHeight);
    return caption.GetWidth();
}

void CheckboxWidget::GetRequiredSpace(float& width, float& height)
{
    // With the default look, no pads and a caption 80 wide, the 10 x 10 box gives 80 + 10 + gap 10
    // = 100 wide and max(20, 10) = 20 high.
    mLook.Measure(_captionWidth(), mfBoxWidth, mfBoxHeight, GetXPad(), GetYPad(), width, height);
}

void CheckboxWidget::UpdatePlacement(float x, float y, float width, float height, uint16_t layer)
{
    // The second layer is the topmost one this widget draws on, where the caption and the box sit.
    _placeAndGrow(x, y, width, height, layer, static_cast<uint16_t>(layer + 1));
}

void CheckboxWidget::UpdateResources()
{
    ShowResources();
    PositionResources();
}

void CheckboxWidget::ShowResources()
{
    // Both checked sets of the previous state go; a toggle within one state swaps them too.
    for (unsigned checked = 0; checked < 2; ++checked)
    {
        maCaptions[GetPreviousState()][checked].Hide();
        for (SpriteResource& sprite : maSprites[GetPreviousState()][checked])
            sprite.Hide();
    }
    GuiTextResource& caption = maCaptions[GetState()][mbChecked];
    SpriteResource* sprites = maSprites[GetState()][mbChecked];
    for (unsigned i = 0; i < kSpriteCount; ++i)
    {
        if (IsMapped())
            sprites[i].Show();
        else
            sprites[i].Hide();
    }
    if (IsMapped())
        caption.Show();
    else
        caption.Hide();
}

void CheckboxWidget::PositionResources()
{
    // Leaving here while unmapped also keeps the change mask, so a layer change made while hidden
    // is still applied at the first positioning after mapping.
    if (!IsMapped())
        return;
    PositionBackgroundResources();
    PositionForegroundResources();
    _clearChangeMask();
}

void CheckboxWidget::PositionBackgroundResources()
{
    float px, py, pw, ph;
    GetPlacement(px, py, pw, ph);
    SpriteResource* pieces[ControlLayout::kPieceCount];
    // Piece i sits in sprite slot i + 1, because slot 0 holds the box.
    for (unsigned i = 0; i < ControlLayout::kPieceCount; ++i)
        pieces[i] = &maSprites[GetState()][mbChecked][kSpriteFrame + i];
    mLook.PlaceFrame(pieces, px + GetXPad(), py + GetYPad(), pw - 2.0f * GetXPad(), ph - 2.0f * GetYPad());
    // Only the current set is positioned, but both checked sets get the layer: the mask is cleared
    // afterwards, so a later toggle in this state would otherwise show a set with an old layer.
    if (_hasChanged(kChangeLayer))
        for (unsigned checked = 0; checked < 2; ++checked)
            for (unsigned i = 0; i < ControlLayout::kPieceCount; ++i)
                maSprites[GetState()][checked][kSpriteFrame + i].SetLayer(GetLayer());
}

void CheckboxWidget::PositionForegroundResources()
{
    float px, py, pw, ph;
    GetPlacement(px, py, pw, ph);
    ControlLayout::SPoint caption, box;
    mLook.PlaceForeground(px + GetXPad(), py + GetYPad(), pw - 2.0f * GetXPad(), ph - 2.0f * GetYPad(), _captionWidth(),
                          mfBoxWidth, mfBoxHeight, caption, box);
    PositionForegroundSprites(caption.mfX, caption.mfY, box.mfX, box.mfY);
}

void CheckboxWidget::PositionForegroundSprites(float captionX, float captionY, float boxX, float boxY)
{
    maCaptions[GetState()][mbChecked].SetPosition(captionX, captionY);
    SpriteResource& box = maSprites[GetState()][mbChecked][kSpriteBox];
    box.SetPosition(boxX, boxY);
    box.SetWidth(mfBoxWidth);
    box.SetHeight(mfBoxHeight);
    if (_hasChanged(kChangeLayer))
    {
        const uint16_t above = static_cast<uint16_t>(GetLayer() + 1);
        for (unsigned checked = 0; checked < 2; ++checked)
        {
            maCaptions[GetState()][checked].SetLayer(above);
            maSprites[GetState()][checked][kSpriteBox].SetLayer(above);
        }
    }
}

void CheckboxWidget::AddResourcesToRenderer(ResourceRenderer* renderer)
{
    for (unsigned s = 0; s < kStateCount; ++s)
    {
        for (unsigned i = 0; i < kSpriteCount; ++i)
            for (unsigned checked = 0; checked < 2; ++checked)
                if (maSprites[s][checked][i].IsValid())
                    maSprites[s][checked][i].AddToRenderer(renderer);
        for (unsigned checked = 0; checked < 2; ++checked)
            if (maCaptions[s][checked].IsValid())
                maCaptions[s][checked].AddToRenderer(renderer);
    }
}

void CheckboxWidget::RemoveResourcesFromRenderer(ResourceRenderer* renderer)
{
    // No validity test is needed as in adding, since removing a resource that was never added does
    // nothing.
    for (unsigned s = 0; s < kStateCount; ++s)
    {
        for (unsigned checked = 0; checked < 2; ++checked)
            maCaptions[s][checked].RemoveFromRenderer(renderer);
        for (unsigned checked = 0; checked < 2; ++checked)
            for (SpriteResource& sprite : maSprites[s][checked])
                sprite.RemoveFromRenderer(renderer);
    }
}

} // namespace Qorv
