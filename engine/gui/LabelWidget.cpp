/*
 * Drives one sprite from the widget's layout. The parent asks for the required space, hands back a
 * placement, and UpdateResources then carries visibility, position and size over to the sprite.
 */
#include "engine/gui/LabelWidget.h"

#include "engine/gui/LayoutSupport.h"

namespace Qorv {

Widget* LabelWidget::Create(const char* name)
{
    return new LabelWidget(name);
}

void LabelWidget::UpdateTransition(float fade)
{
    mSprite.SetFadeAlpha(FadeOf(fade));
}

void LabelWidget::GetRequiredSpace(float& width, float& height)
{
    // A width of 100 with an x pad of 4 asks for 108; PositionResources takes the same pads off
    // again, leaving the sprite 100.
    width = GetWidth() + 2.0f * GetXPad();
    height = GetHeight() + 2.0f * GetYPad();
}

void LabelWidget::UpdatePlacement(float x, float y, float width, float height, uint16_t layer)
{
    _placeAndGrow(x, y, width, height, layer, layer);
}

void LabelWidget::UpdateResources()
{
    ShowResources();
    PositionResources();
}

void LabelWidget::ShowResources()
{
    if (IsMapped())
        mSprite.Show();
    else
        mSprite.Hide();
}

void LabelWidget::PositionResources()
{
    // Leaves before the change mask is cleared, so a layer change made while unmapped still
    // reaches the sprite after mapping.
    if (!IsMapped())
        return;
    float x, y, width, height;
    GetPlacement(x, y, width, height);
    mSprite.SetPosition(x + GetXPad(), y + GetYPad());
    mSprite.SetWidth(width - 2.0f * GetXPad());
    mSprite.SetHeight(height - 2.0f * GetYPad());
    if (_hasChanged(kChangeLayer))
        mSprite.SetLayer(GetLayer());
    _clearChangeMask();
}

void LabelWidget::AddResourcesToRenderer(ResourceRenderer* renderer)
{
    if (mSprite.IsValid())
        mSprite.AddToRenderer(renderer);
}

void LabelWidget::RemoveResourcesFromRenderer(ResourceRenderer* renderer)
{
    mSprite.RemoveFromRenderer(renderer);
}

} // namespace Qorv
