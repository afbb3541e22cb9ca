/*
 * Measures, places and fades one text for the layout. GetRequiredSpace hands changed sizes to the
 * text and reports its measure plus padding, UpdatePlacement records the rectangle, and
 * UpdateResources shows or hides the text and moves it. The change mask is cleared only after
 * positioning, so measuring does not use up a change that placing still needs.
 */
#include "engine/gui/TextLabelWidget.h"

#include "engine/gui/LayoutSupport.h"

namespace Qorv {

Widget* TextLabelWidget::Create(const char* name)
{
    return new TextLabelWidget(name);
}

void TextLabelWidget::UpdateTransition(float fade)
{
    mText.SetFadeAlpha(FadeOf(fade));
}

void TextLabelWidget::GetRequiredSpace(float& width, float& height)
{
    width = GetWidth();
    height = GetHeight();
    if (mText.IsValid())
    {
        // Measuring needs the wrap width and line height the text will be drawn with.
        if (_hasChanged(kChangeWidth))
            mText.SetWidth(GetWidth());
        if (_hasChanged(kChangeHeight))
            mText.SetHeight(GetHeight());
        // With no requested width, a text 120 wide and a padding of 4 ask for 128.
        if (GetWidth() == 0.0f)
            width = mText.GetWidth();
        height = mText.GetHeight();
    }
    width += 2.0f * GetXPad();
    height += 2.0f * GetYPad();
}

void TextLabelWidget::UpdatePlacement(float x, float y, float width, float height, uint16_t layer)
{
    _placeAndGrow(x, y, width, height, layer, layer);
}

void TextLabelWidget::UpdateResources()
{
    ShowResources();
    PositionResources();
}

void TextLabelWidget::ShowResources()
{
    if (IsMapped())
        mText.Show();
    else
        mText.Hide();
}

void TextLabelWidget::PositionResources()
{
    // A hidden label keeps its change mask, so the pending changes are applied once it is mapped.
    if (!IsMapped() || GetChangeMask(GetState()) == 0)
        return;
    float x, y, width, height;
    GetPlacement(x, y, width, height);
    mText.SetPosition(x + GetXPad(), y + GetYPad());
    mText.SetWidth(GetWidth());
    mText.SetHeight(GetHeight());
    if (_hasChanged(kChangeLayer))
        mText.SetLayer(GetLayer());
    _clearChangeMask();
}

void TextLabelWidget::AddResourcesToRenderer(ResourceRenderer* renderer)
{
    if (mText.IsValid())
        mText.AddToRenderer(renderer);
}

void TextLabelWidget::RemoveResourcesFromRenderer(ResourceRenderer* renderer)
{
    mText.RemoveFromRenderer(renderer);
}

} // namespace Qorv
